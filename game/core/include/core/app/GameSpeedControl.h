// The game's speed: normally the frame time passes at 100 % and no frame step is longer than
// 0.066666 s; while the message balloons fast-forward, time passes at 180 % and long frames are not
// cut. The application asks at the start of every frame and adjusts the frame time it hands on.
#pragma once

#include <cstdint>

class GameSpeedControl {
public:
    static constexpr int32_t kNormalRate = 100;
    static constexpr int32_t kFastRate = 180;
    // Seconds; a negative step means no limit.
    static constexpr float kNormalMaxStep = 0.066666f;
    static constexpr float kNoMaxStep = -1.0f;

    // Chooses this frame's rate and step limit from the fast-forward flag (nothing when bypassed).
    void beginFrame();
    // Limits dt to the step (when there is one), then scales it by the rate. Always true.
    bool adjustDelta(float& dt) const;

    void setFastForward(bool on) { m_isFastForward = on; }
    bool isFastForward() const { return m_isFastForward; }
    void setBypass(bool on) { m_isBypassed = on; }
    int32_t getRate() const { return m_rate; }
    float getMaxStep() const { return m_maxStep; }

private:
    bool m_isBypassed = false;
    bool m_isFastForward = false;
    int32_t m_rate = kNormalRate;
    float m_maxStep = kNormalMaxStep;
};
