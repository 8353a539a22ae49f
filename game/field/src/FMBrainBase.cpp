// The field brain's shared values and movers.
#include "field/FMBrainBase.h"

FMBrainBase::FMBrainBase() : m_customPos(0.0f, 0.0f, 0.0f), m_customRot(0.0f, 0.0f, 0.0f), m_pathTarget(0.0f, 0.0f, 0.0f) {}

void FMBrainBase::update(float dt) {
    if (m_timer > 0.0f) {
        m_timer -= dt;
        if (m_timer < 0.0f)
            m_timer = 0.0f;
    }
    m_rotationMover.update(dt);
    m_scaleMover.update(dt);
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
