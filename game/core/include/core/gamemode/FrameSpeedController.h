// Decides once per frame how much game time the frame stands for: normal speed with the step
// limited, or fast speed (message fast-forward) with the step scaled and not limited.
#pragma once

#include <cstdint>

class FrameSpeedController {
public:
    // The single-precision value of the decimal 0.066666 (bits 0x3D88882F), not 1/15.
    static constexpr float kNormalMaxStep = 0.066666f;
    static constexpr float kNoLimit = -1.0f;
    static constexpr int32_t kNormalPercent = 100;
    static constexpr int32_t kFastPercent = 180;

    FrameSpeedController() = default;
    ~FrameSpeedController() {}

    // Takes effect at the next beginFrame.
    void setFast(bool fast) { m_fast = fast; }
    bool isFast() const { return m_fast; }
    void beginFrame();
    // Limits, then scales dt in place; always true.
    bool apply(float& dt) const;
    float getMaxStep() const { return m_maxStep; }
    float getRate() const { return float(m_currentPercent) / 100.0f; }

private:
    bool m_fast = false;
    int32_t m_currentPercent = kNormalPercent;
    int32_t m_normalPercent = kNormalPercent;
    int32_t m_fastPercent = kFastPercent;
    float m_maxStep = kNormalMaxStep;
};
