// A pulsing value for field icons: a phase 0..1 moved by the frame time over a period, bouncing,
// wrapping or running once, mapped from one value to another.
#pragma once

#include <cstdint>

template <class T> class UtilBlink;

template <> class UtilBlink<float> {
public:
    // 0 bounces, 1 rises and wraps, 2 falls and wraps, 3 rises once, 4 falls once.
    void start(int32_t mode, float from, float to, float period);
    void update(float dt);
    float getValue() const { return m_from + (m_to - m_from) * m_phase; }
    float getPhase() const { return m_phase; }
    int32_t getDirection() const { return m_direction; }

private:
    int32_t m_mode = 0;
    int32_t m_direction = -1;  // 0 rising, 1 falling, -1 stopped
    float m_from = 0.0f;
    float m_to = 0.0f;
    float m_period = 0.0f;
    float m_phase = 0.0f;
};
