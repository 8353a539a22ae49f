// The field brain's shared values and movers.
#include "field/FMBrainBase.h"

// Advances a field brain's timer and its rotation, scale and position moves once per update. The
// start methods only load the movers; the values change in the following updates.
FMBrainBase::FMBrainBase() : m_customPos(0.0f, 0.0f, 0.0f), m_customRot(0.0f, 0.0f, 0.0f), m_pathTarget(0.0f, 0.0f, 0.0f) {}

void FMBrainBase::update(float dt) {
    if (m_timer > 0.0f) {
        m_timer -= dt;
        if (m_timer < 0.0f)
            m_timer = 0.0f;
    }
    m_rotationMover.update(dt);
    if (m_rotationMover.isPlaying())
        m_rotation = m_rotationMover.getValue();
    m_scaleMover.update(dt);
    if (m_scaleMover.isPlaying())
        m_scale = m_scaleMover.getValue();
    // Cleared before the wait is checked, so a frame spent waiting reports no movement.
    m_moveVector = Vector3(0.0f, 0.0f, 0.0f);
    if (m_preWait > 0.0f) {
        // The frame that uses up the wait still returns: with 0.01 left and a dt of 0.016 the
        // position move begins on the next update, and the spare 0.006 is dropped.
        m_preWait -= dt;
        return;
    }
    if (m_positionMover.isMoving()) {
        m_positionMover.update(dt);
        // Taken before m_position is overwritten, otherwise the step would always be zero.
        m_moveVector = m_positionMover.getValue() - m_position;
        m_position = m_positionMover.getValue();
    }
}

void FMBrainBase::startPositionMove(const Vector3& from, const Vector3& to, float seconds) {
    m_positionMover.start(from, to, seconds);
}

void FMBrainBase::setPathTarget(const Vector3& target) {
    m_pathTarget = target;
    m_hasPathTarget = true;
}

void FMBrainBase::startRotationMove(const Vector3& from, const Vector3& to, float seconds) {
    m_rotationMover.setCurveData(0, from, to, seconds);
}

void FMBrainBase::startScaleMove(const Vector3& from, const Vector3& to, float seconds) {
    m_scaleMover.setCurveData(0, from, to, seconds);
}
