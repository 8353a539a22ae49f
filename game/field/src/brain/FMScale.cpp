// The brain's timed scale.
#include "field/brain/FMScale.h"

#include "event/EventCmdArgList.h"

// Changes a scale evenly over a given time, with update() adding the rate and setting the exact
// target once the time is used up. A negative time is refused here and leaves a running change
// alone, and a time of zero jumps straight to the target.
void Scale::start(const Vector3& from, const Vector3& to, float time, int32_t mode) {
    if (time < 0.0f)
        return;
    m_current = from;
    m_target = to;
    m_mode = mode;
    m_timeLeft = time;
    if (time == 0.0f) {
        m_current = to;
        m_rate = Vector3(0.0f, 0.0f, 0.0f);
        m_isMoving = false;
        return;
    }
    m_rate = (to - from) * (1.0f / time);
    m_isMoving = true;
}

void Scale::startFromEventArgs(const EventCmdArgList& args, int32_t& cursor, const Vector3& from) {
    Vector3 to(0.0f, 0.0f, 0.0f);
    float time = 0.0f;
    int32_t mode = 0;
    // One cursor runs through the three reads, so their order is the layout of the event's
    // arguments: target, time, mode.
    args.readVector3(cursor, to);
    args.readFloat(cursor, time);
    args.readInt(cursor, mode);
    start(from, to, time, mode);
}

void Scale::update(float dt) {
    if (m_timeLeft < 0.0f)
        m_isMoving = false;
    if (!m_isMoving)
        return;
    m_timeLeft -= dt;
    m_current = m_current + m_rate * dt;
    if (m_timeLeft < 0.0f)
        m_current = m_target;
}

void FMScale::start(const Vector3& from, const Vector3& to, float time, int32_t mode) {
    if (time > 0.0f) {
        Scale::start(from, to, time, mode);
        return;
    }
    // Without a positive time this keeps m_current at from, unlike the base class, which jumps to
    // the target at zero.
    m_current = from;
    m_target = to;
    m_mode = mode;
    m_timeLeft = time;
    m_rate = to - from;
    m_isMoving = false;
}

void FMScale::startFromEventArgs(const EventCmdArgList& args, int32_t& cursor, const Vector3& from) {
    Scale::startFromEventArgs(args, cursor, from);
}
