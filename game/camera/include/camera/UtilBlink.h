// A value that oscillates between two bounds: the phase sweeps 0..1 in `period` seconds and the
// value is low + (high - low) * phase. Modes: 0 ping-pong, 1 rising saw, 2 falling saw, 3 rise once,
// 4 fall once. update answers 1 while moving, 2 on a frame where the sweep turns or wraps, and 0
// when stopped (the one-shot modes stop at their end; a fresh object is stopped until set). Gimmick
// icons pulse with it and the player flashes with it when hit.
#pragma once

#include <algorithm>
#include <cstdint>

template <class T> class UtilBlink {
public:
    static constexpr int32_t kPingPong = 0;
    static constexpr int32_t kRisingSaw = 1;
    static constexpr int32_t kFallingSaw = 2;
    static constexpr int32_t kRiseOnce = 3;
    static constexpr int32_t kFallOnce = 4;

    UtilBlink() = default;
    virtual ~UtilBlink() = default;

    // Modes 0, 2 and 4 start at the top falling, 1 and 3 at the bottom rising; any other mode
    // keeps the phase and direction it had. spare is not kept.
    void set(int32_t mode, T low, T high, T spare, float period) {
        (void)spare;
        m_mode = mode;
        m_low = low;
        m_high = high;
        m_period = period;
        if (mode == kPingPong || mode == kFallingSaw || mode == kFallOnce) {
            m_phase = 1.0f;
            m_direction = kFalling;
        } else if (mode == kRisingSaw || mode == kRiseOnce) {
            m_phase = 0.0f;
            m_direction = kRising;
        }
    }

    uint8_t update(float dt) {
        const float step = m_period != 0.0f ? dt / m_period : 0.0f;
        if (m_direction == kStopped) {
            m_result = 0;
            return m_result;
        }
        m_phase += m_direction == kRising ? step : -step;
        m_result = 1;
        switch (m_mode) {
        case kPingPong:
            if (m_phase > 1.0f) {
                m_phase = 1.0f;
                m_direction = kFalling;
                m_result = 2;
            } else if (m_phase < 0.0f) {
                m_phase = 0.0f;
                m_direction = kRising;
                m_result = 2;
            }
            break;
        case kRisingSaw:
            if (m_phase > 1.0f) {
                m_phase = 0.0f;
                m_result = 2;
            }
            break;
        case kFallingSaw:
            if (m_phase < 0.0f) {
                m_phase = 1.0f;
                m_result = 2;
            }
            break;
        case kRiseOnce:
            if (m_phase > 1.0f) {
                m_phase = 1.0f;
                m_direction = kStopped;
                m_result = 0;
            }
            break;
        case kFallOnce:
            if (m_phase < 0.0f) {
                m_phase = 0.0f;
                m_direction = kStopped;
                m_result = 0;
            }
            break;
        default:
            break;
        }
        m_phase = std::clamp(m_phase, 0.0f, 1.0f);
        return m_result;
    }

    T value() const { return m_low + (m_high - m_low) * m_phase; }
    float phase() const { return m_phase; }
    uint8_t lastResult() const { return m_result; }

private:
    static constexpr int32_t kRising = 0;
    static constexpr int32_t kFalling = 1;
    static constexpr int32_t kStopped = -1;

    uint8_t m_result = 0;
    int32_t m_mode = kPingPong;
    int32_t m_direction = kStopped;
    T m_low{};
    T m_high{};
    float m_period = 0.0f;
    float m_phase = 0.0f;
};
