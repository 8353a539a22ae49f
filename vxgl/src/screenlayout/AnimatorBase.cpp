// Playback of a layout animation.
#include "screenlayout/AnimatorBase.h"

#include <cmath>

#include "screenlayout/PaneBase.h"

namespace vxgl::scl {

void CAnimatorBase::startPlayback(int32_t mode) {
    if (mode == kPlayOnce)
        setFlag(kFlagPlayingOnce, true);
    else if (mode == kPlayLoop)
        setFlag(kFlagPlayingLoop, true);
}

void CAnimatorBase::play(int32_t mode, bool rewind) {
    if (isPlaying())
        return;
    m_speed = 1.0f;
    startPlayback(mode);
    if (rewind)
        m_currentFrame = m_startFrame;
    setFlag(kFlagTimeBased, true);
    setFlag(kFlagFrameChanged, true);
}

void CAnimatorBase::playAtSpeed(int32_t mode, float speed, bool rewind) {
    if (isPlaying())
        return;
    m_speed = speed;
    startPlayback(mode);
    if (rewind)
        m_currentFrame = speed >= 0.0f ? m_startFrame : m_endFrame;
    setFlag(kFlagTimeBased, true);
    setFlag(kFlagFrameChanged, true);
}

void CAnimatorBase::playAtRate(int32_t mode, float rate, bool rewind) {
    if (isPlaying())
        return;
    m_frameStep = rate;
    m_speed = rate;
    startPlayback(mode);
    if (rewind)
        m_currentFrame = rate >= 0.0f ? m_startFrame : m_endFrame;
    setFlag(kFlagFinished, false);
    setFlag(kFlagFrameChanged, true);
}

void CAnimatorBase::setFrame(float frame) {
    m_currentFrame = frame;
    setFlag(kFlagFinished, false);
    setFlag(kFlagFrameChanged, true);
}

void CAnimatorBase::stop() { m_flags &= ~0xFu; }

void CAnimatorBase::setFlag(int bit, bool on) {
    if (bit < 0 || bit >= 32)
        return;
    if (on)
        m_flags |= 1u << bit;
    else
        m_flags &= ~(1u << bit);
}

void CAnimatorBase::step(float dt) {
    if (!isPlaying())
        return;
    const float before = m_currentFrame;
    setFlag(kFlagFinished, false);
    const float delta = testFlag(kFlagTimeBased) ? dt / kFrameSeconds * m_speed : m_frameStep;
    float next = before + delta;
    if (next < m_startFrame || next > m_endFrame) {
        if (delta < 0.0f && before > m_startFrame) {
            next = m_startFrame;
        } else if (delta >= 0.0f && before < m_endFrame) {
            next = m_endFrame;
        } else if (testFlag(kFlagPlayingOnce)) {
            // The boundary was shown in the previous step: the playback ends.
            next = delta < 0.0f ? m_startFrame : m_endFrame;
            m_flags &= ~0xFu;
            setFlag(kFlagFinished, true);
        } else {
            next = delta < 0.0f ? m_endFrame : m_startFrame;
        }
    }
    m_currentFrame = next;
    if (std::fabs(m_currentFrame - before) > kFrameEpsilon)
        setFlag(kFlagFrameChanged, true);
}

void CAnimatorBase::apply() { setFlag(kFlagFrameChanged, false); }

void showAnimatorPanes(CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    for (CPaneBase* pane : animator->getTargets())
        if (pane != nullptr)
            pane->setVisible(true);
}

} // namespace vxgl::scl
