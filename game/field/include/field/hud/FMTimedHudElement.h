// A field notice timed by its owner instead of by layout animations: shown with an in phase, held
// (optionally looping) and hidden with an out phase, each lasting the seconds set for it. The news
// header uses it while its layout has no described panes; the notices whose
// panes are described use the layout-driven bases of field/hud/FMHudElementBase.h.
#pragma once

#include <cstdint>

class FMTimedHudElement {
public:
    enum class Phase { Hidden, In, Shown, Out };

    explicit FMTimedHudElement(bool loops = false) : m_loops(loops) {}
    virtual ~FMTimedHudElement() = default;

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
