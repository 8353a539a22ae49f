// Bust-up portraits at the four balloon positions, as far as the save messages use them: a
// portrait is shown or not and may be moving; fading takes no action. The portrait models arrive
// with the event characters.
#pragma once

#include <array>
#include <cstdint>

class Buc {
public:
    void fadeTo(float) {}
    // True while the portrait is shown and one of its movements runs.
    bool isBusy() const { return m_shown && m_movingSeconds > 0.0f; }
    void update(float dt) {
        if (m_movingSeconds > 0.0f)
            m_movingSeconds -= dt;
    }
    void setShown(bool shown) { m_shown = shown; }
    void startMove(float seconds) { m_movingSeconds = seconds; }

private:
    bool m_shown = false;
    float m_movingSeconds = 0.0f;
};

class BucManager {
public:
    static constexpr int32_t kPortraitCount = 4;

    void update(float dt) {
        for (Buc& portrait : m_portraits)
            portrait.update(dt);
    }
    // Runs the queued portrait commands (none arrive before the event system sends them).
    void processQueue(float) {}
    // Null outside 0..3.
    Buc* getPortrait(int32_t index) {
        return index >= 0 && index < kPortraitCount ? &m_portraits[size_t(index)] : nullptr;
    }

private:
    std::array<Buc, kPortraitCount> m_portraits;
};
