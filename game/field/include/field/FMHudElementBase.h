// A field HUD element: a part of a field layout shown with an in animation, held (optionally with a
// loop animation) and hidden with an out animation. The phases last as long as their animations;
// an element whose layout lacks an animation passes that phase in the next update.
#pragma once

#include <cstdint>

class FMHudElementBase {
public:
    enum class Phase { Hidden, In, Shown, Out };

    explicit FMHudElementBase(bool loops = false) : m_loops(loops) {}
    virtual ~FMHudElementBase() = default;

    virtual void update(float dt);
    // Starts the in animation unless the element is already shown or coming in; an out phase
    // under way is stopped first.
    virtual void show();
    // Starts the out animation unless the element is already hidden or going out.
    virtual void hide();
    virtual void reset() { enter(Phase::Hidden); }

    bool isShown() const { return m_phase == Phase::In || m_phase == Phase::Shown; }
    bool isInPlaying() const { return m_phase == Phase::In; }
    bool isOutPlaying() const { return m_phase == Phase::Out; }
    bool isLooping() const { return m_loops && m_phase == Phase::Shown; }
    Phase getPhase() const { return m_phase; }
    // How often the in animation has started (a restart shows here).
    int32_t getInStarts() const { return m_inStarts; }

    void setDurations(float in, float out) {
        m_inSeconds = in;
        m_outSeconds = out;
    }

private:
    void enter(Phase phase);

    bool m_loops;
    Phase m_phase = Phase::Hidden;
    float m_remaining = 0.0f;
    float m_inSeconds = 0.0f;
    float m_outSeconds = 0.0f;
    int32_t m_inStarts = 0;
};
