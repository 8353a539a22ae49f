// Frame speed choice and frame-time adjustment.
#include "core/gamemode/FrameSpeedController.h"

void FrameSpeedController::beginFrame() {
    if (m_fast) {
        m_currentPercent = m_fastPercent;
        m_maxStep = kNoLimit;
    } else {
        m_currentPercent = m_normalPercent;
        m_maxStep = kNormalMaxStep;
    }
}

bool FrameSpeedController::apply(float& dt) const {
    const float limit = getMaxStep();
    if (limit >= 0.0f && dt > limit)
        dt = limit;
    if (m_currentPercent != kNormalPercent)
        dt = dt * getRate();
    return true;
}
