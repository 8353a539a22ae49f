// The game-speed control's per-frame choice and the frame-time adjustment.
#include "core/app/GameSpeedControl.h"

// Picks the rate and step limit once per frame; adjustDelta then applies them to the frame time,
// and a bypass leaves both alone.
void GameSpeedControl::beginFrame() {
    if (m_isBypassed)
        return;
    m_rate = m_isFastForward ? kFastRate : kNormalRate;
    m_maxStep = m_isFastForward ? kNoMaxStep : kNormalMaxStep;
}

bool GameSpeedControl::adjustDelta(float& dt) const {
    if (m_isBypassed)
        return true;
    // A negative limit means no clamp; clamping comes before scaling, so it bounds the unscaled
    // time.
    if (m_maxStep >= 0.0f && dt > m_maxStep)
        dt = m_maxStep;
    if (m_rate != kNormalRate)
        dt *= float(m_rate) / 100.0f;
    return true;
}
