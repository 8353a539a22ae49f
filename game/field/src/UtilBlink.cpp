// The field icons' pulsing value.
#include "field/UtilBlink.h"

// Moves a phase between 0 and 1, with start() choosing the initial end and direction by mode. Mode
// 0 bounces, modes 1 and 2 wrap, and modes 3 and 4 stop at their end by setting the direction to
// -1, which makes update() idle until the next start().
void UtilBlink<float>::start(int32_t mode, float from, float to, float period) {
    m_from = from;
    m_to = to;
    m_period = period;
    m_mode = mode;
    if (mode == 0 || mode == 2 || mode == 4) {
        m_phase = 1.0f;
        m_direction = 1;
    } else if (mode == 1 || mode == 3) {
        m_phase = 0.0f;
        m_direction = 0;
    }
}

void UtilBlink<float>::update(float dt) {
    if (m_direction == -1)
        return;
    // A zero period gives no movement instead of a division by zero.
    const float step = m_period != 0.0f ? dt / m_period : 0.0f;
    m_phase += m_direction == 0 ? step : -step;
    switch (m_mode) {
    case 0:
        if (m_phase > 1.0f) {
            // The overshoot is reflected, not cut off: 1.1 becomes 0.9.
            m_phase = 2.0f - m_phase;
            m_direction = 1;
        } else if (m_phase < 0.0f) {
            m_phase = -m_phase;
            m_direction = 0;
        }
        break;
    case 1:
        if (m_phase > 1.0f)
            m_phase = 0.0f;
        break;
    case 2:
        if (m_phase < 0.0f)
            m_phase = 1.0f;
        break;
    case 3:
        if (m_phase >= 1.0f) {
            m_phase = 1.0f;
            m_direction = -1;
        }
        break;
    case 4:
        if (m_phase <= 0.0f) {
            m_phase = 0.0f;
            m_direction = -1;
        }
        break;
    default:
        break;
    }
}
