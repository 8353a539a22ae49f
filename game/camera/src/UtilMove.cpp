// The two value mover instances and the accelerating mover.
#include "camera/UtilMove.h"

// Instantiates the plain mover for two value types and moves a float to its target under constant
// acceleration, starting from the velocity left by the previous movement.
template class UtilMove<float>;
template class UtilMove<Vector3>;

// With velocity 0, going from 0 to 10 in 2 seconds gives an acceleration of 5.
void UtilMoveAccel<float>::start(float from, float to, float duration) {
    m_value = from;
    m_start = from;
    m_target = to;
    m_remaining = duration;
    if (duration <= 0.0f) {
        m_value = m_target;
        m_acceleration = 0.0f;
        return;
    }
    // from + velocity x d + acceleration x d^2 / 2 = to.
    m_acceleration = 2.0f * ((to - from) / duration / duration - m_velocity / duration);
}

int32_t UtilMoveAccel<float>::update(float dt) {
    if (m_remaining > 0.0f) {
        // Snaps to the target, since the steps need not land on it; kMoveArrived is returned once,
        // then kMoveIdle.
        if (m_remaining - dt <= 0.0f) {
            m_value = m_target;
            m_remaining = 0.0f;
            return kMoveArrived;
        }
        m_velocity += m_acceleration * dt;
        m_value += m_velocity * dt;
        m_remaining -= dt;
        return kMoveRunning;
    }
    m_value = m_target;
    m_remaining = 0.0f;
    return kMoveIdle;
}
