// The motion of the five event mover kinds.
#include "camera/Movers.h"

#include <cmath>

#include "vxgl/math/ScalarMath.h"

namespace {

// Derives each mover's duration, speeds and accelerations in its constructor, then advances the
// position in small steps through move. MoveData::update takes dt off m_remainingTime before it
// calls move, so a step sees the time left after it. A mover runs only if its constructor set
// m_isMoving, and the update after the time has reached 0 clears that again. MdCircle takes its
// angles in degrees and turns them into radians for the trigonometry.
constexpr float kDegreesToRadians = 0.017453292f;

// A zero vector comes back as zero, since it has no direction and 1 / length would divide by 0.
Vector3 unitOr(const Vector3& v) {
    const float length = v.length();
    return length != 0.0f ? v * (1.0f / length) : Vector3(0.0f, 0.0f, 0.0f);
}

// Row-vector rotations: p x R.
Vector3 rotateY(const Vector3& p, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Vector3(p.getX() * c - p.getZ() * s, p.getY(), p.getX() * s + p.getZ() * c);
}
Vector3 rotateX(const Vector3& p, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Vector3(p.getX(), p.getY() * c - p.getZ() * s, p.getY() * s + p.getZ() * c);
}
Vector3 rotateZ(const Vector3& p, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Vector3(p.getX() * c - p.getY() * s, p.getX() * s + p.getY() * c, p.getZ());
}

// The yaw from start to target (the angle of the horizontal direction against +Z).
float yawTowards(const Vector3& start, const Vector3& target) {
    return std::atan2(target.getX() - start.getX(), target.getZ() - start.getZ());
}

} // namespace

// ---- MdNormal ----

MdNormal::MdNormal(const Vector3& start, const Vector3& target, float speed, const Vector3& acceleration)
    : m_start(start), m_speed(speed), m_acceleration(acceleration) {
    m_position = start;
    m_target = target;
    const float distance = (target - start).length();
    if (distance == 0.0f)
        return;
    if (m_speed == 0.0f)
        m_speed = 1.0f;
    m_velocity = unitOr(target - start) * m_speed;
    // The acceleration's z axis turned onto the path: (0, 0, 1) becomes the path's direction.
    const float yaw = yawTowards(start, target);
    const float c = std::cos(yaw), s = std::sin(yaw);
    m_acceleration = Vector3(acceleration.getX() * c + acceleration.getZ() * s, acceleration.getY(),
                             -acceleration.getX() * s + acceleration.getZ() * c);
    m_remainingTime = distance / m_speed;
    // move lowers the velocity by the acceleration, so half of the total change is added up front
    // and the two halves cancel over the whole time, apart from step error. With an acceleration
    // of 2 and 4 seconds the extra velocity runs from +4 to -4, which bends the path but not its
    // end.
    m_velocity = m_velocity + m_acceleration * (m_remainingTime * 0.5f);
    m_isMoving = true;
}

void MdNormal::move(float dt) {
    m_position = m_position + m_velocity * dt;
    m_velocity = m_velocity - m_acceleration * dt;
}

// The float nearest 1/30 s: below it a synchronised position would leave no step to arrive in.
constexpr float kSyncMinimumRemaining = 0.033333335f;

// Keeps the velocity and derives the time again from the distance left. A position at least as far
// from the start as the target counts as arrival: the time goes to 0 and the next update stops the
// mover.
void MdNormal::syncPosition(const Vector3& p) {
    if (!(m_remainingTime > kSyncMinimumRemaining))
        return;
    if ((m_target - m_start).length() > (p - m_start).length()) {
        m_position = p;
        const float speed = m_velocity.length();
        m_remainingTime = speed != 0.0f ? (m_target - m_position).length() / speed : 0.0f;
    } else {
        m_remainingTime = 0.0f;
    }
}

// Keeps the time instead and derives the velocity again, with the acceleration's share rebuilt for
// the shorter time. With 6 units and 2 seconds left and no acceleration the new speed is 3.
void MdNormal::syncPositionKeepTime(const Vector3& p) {
    if (!(m_remainingTime > kSyncMinimumRemaining))
        return;
    if ((p - m_start).length() < (m_target - m_start).length()) {
        m_position = p;
        if (m_velocity.length() == 0.0f)
            m_remainingTime = 0.0f;
        else
            m_velocity = (m_target - m_position) * (1.0f / m_remainingTime) +
                         m_acceleration * (m_remainingTime * 0.5f);
    } else {
        m_remainingTime = 0.0f;
    }
}

Vector3 MdNormal::predictPosition(float dt) const {
    if (!m_isMoving)
        return m_position;
    if (m_remainingTime - dt <= 0.0f)
        return m_target;
    // A straight line at the current velocity; the change that acceleration makes within dt is
    // left out.
    return m_position + m_velocity * dt;
}

// ---- MdAccel ----

MdAccel::MdAccel(const Vector3& start, const Vector3& target, float speed, float endSpeed, int32_t clamp)
    : m_start(start), m_speed(speed), m_endSpeed(endSpeed), m_clamp(clamp) {
    m_position = start;
    m_target = target;
    const float average = (speed + endSpeed) / 2.0f;
    // An average speed of 0 or less never covers the distance: the mover stays idle rather than
    // running an infinite or negative time.
    if (average <= 0.0f)
        return;
    // Under constant acceleration the mean speed covers the distance: 12 units from speed 2 to 4
    // take 12 / 3 = 4 seconds, with an acceleration of 0.5. A distance of 0 gives no time, so the
    // mover stays idle.
    m_remainingTime = (target - start).length() / average;
    if (m_remainingTime > 0.0f) {
        m_acceleration = (endSpeed - speed) / m_remainingTime;
        m_isMoving = true;
    }
}

void MdAccel::move(float dt) {
    m_speed += m_acceleration * dt;
    if (m_clamp == 1 &&
        ((m_acceleration >= 0.0f && m_speed > m_endSpeed) || (m_acceleration < 0.0f && m_speed < m_endSpeed)))
        m_speed = m_endSpeed;
    m_position = m_position + unitOr(m_target - m_start) * (m_speed * dt);
}

// ---- MdAbsh ----

MdAbsh::MdAbsh(const Vector3& start, const Vector3& target, float speed, float peakHeight)
    : m_start(start), m_speed(speed), m_peakHeight(peakHeight) {
    m_target = target;
    if (speed <= 0.0f)
        return;
    m_position = start;
    // A peak of 0 gives no arc; a negative one has no square root to take.
    if (peakHeight <= 0.0f)
        return;
    m_isMoving = true;
    const Vector3 d = target - start;
    const float h0 = d.getY();
    const Vector3 horizontal(d.getX(), 0.0f, d.getZ());
    const float length = horizontal.length();
    const float drop = peakHeight - h0;
    if (drop < 0.0f) {
        m_remainingTime = 0.0f; // the target lies above the peak: the first step stops the mover
        return;
    }
    // Heights are relative to the start. Climb and fall last in proportion to sqrt(peakHeight) and
    // sqrt(drop), which gives a launch slope of 2b / length. A peak of 4 and a target 3 higher and
    // 12 away give drop 1, b = 4 + 2 * 1 = 6 and slope 1, so 45 degrees, with 2/3 of the time
    // spent climbing.
    const float b = peakHeight + std::sqrt(peakHeight) * std::sqrt(drop);
    const float angle = std::atan(2.0f * b / length);
    const float horizontalSpeed = speed * std::cos(angle);
    const float verticalSpeed = speed * std::sin(angle);
    if (length == 0.0f)
        return;
    m_remainingTime = length / horizontalSpeed;
    const float riseTime =
        m_remainingTime * std::sqrt(peakHeight) / (std::sqrt(peakHeight) + std::sqrt(drop));
    m_gravity = verticalSpeed / riseTime;
    m_velocity = unitOr(horizontal) * horizontalSpeed;
    m_velocity[1] = verticalSpeed;
}

void MdAbsh::move(float dt) {
    m_velocity[1] -= m_gravity * dt;
    m_position = m_position + m_velocity * dt;
    // Only a falling mover can land: without the velocity test a target well above the start would
    // count as reached on the first step of the climb.
    if (m_target.getY() >= m_position.getY() && m_velocity.getY() <= 0.0f) {
        m_position = m_target;
        m_remainingTime = 0.0f;
    }
}

// ---- MdFixAccel ----

MdFixAccel::MdFixAccel(const Vector3& start, const Vector3& target, float duration, int32_t percent)
    : m_start(start), m_duration(duration), m_percent(percent) {
    m_position = start;
    m_target = target;
    m_remainingTime = duration;
    m_isMoving = duration > 0.0f;
}

void MdFixAccel::move(float) {
    // The position follows from the elapsed time alone, so no step error builds up. k falls to 1
    // at the end, which puts the last point on the target. With 50 percent, half the time gives u
    // = 0.5, k = 1.25 and 0.625 of the way; above 100 percent the mover passes the target and
    // comes back.
    const float u = (m_duration - m_remainingTime) / m_duration;
    const float k = 1.0f + (m_remainingTime / m_duration) * static_cast<float>(m_percent) / 100.0f;
    m_position = m_start + (m_target - m_start) * (u * k);
}

// ---- MdCircle ----

MdCircle::MdCircle(const Vector3& centre, const Vector3& orientation, float startRadius, float endRadius,
                   float height, float startAngle, float endAngle, float startSpeed, float endSpeed)
    : m_orientationDegrees(orientation), m_params{startRadius, endRadius,  height,  startAngle,
                                                  endAngle,    startSpeed, endSpeed},
      m_orientation(orientation * kDegreesToRadians), m_startRadius(startRadius), m_endRadius(endRadius),
      m_fullHeight(height), m_startAngle(startAngle * kDegreesToRadians),
      m_endAngle(endAngle * kDegreesToRadians), m_angle(m_startAngle),
      m_angularSpeed(startSpeed * kDegreesToRadians), m_endAngularSpeed(endSpeed * kDegreesToRadians),
      m_radius(startRadius) {
    m_target = centre;
    if (m_startAngle == m_endAngle)
        return;
    const float average = (m_angularSpeed + m_endAngularSpeed) / 2.0f;
    if (average != 0.0f) {
        // Sweep and average speed must share a sign, or the time is negative and the mover stays
        // idle. From 0 to 180 degrees at 30 rising to 60 degrees per second, 180 / 45 gives 4
        // seconds.
        m_remainingTime = (m_endAngle - m_angle) / average;
        if (m_remainingTime > 0.0f)
            m_angularAcceleration = (m_endAngularSpeed - m_angularSpeed) / m_remainingTime;
    }
    m_isMoving = m_remainingTime > 0.0f;
}

void MdCircle::move(float dt) {
    m_angularSpeed += m_angularAcceleration * dt;
    m_angle += m_angularSpeed * dt;
    const bool forwards = m_endAngle > m_startAngle;
    if (m_remainingTime <= 0.0f && (forwards ? m_angle >= m_endAngle : m_angle <= m_endAngle)) {
        m_angle = m_endAngle;
        m_remainingTime = 0.0f;
    }
    const float c = (m_angle - m_startAngle) / (m_endAngle - m_startAngle);
    m_radius = m_startRadius + (m_endRadius - m_startRadius) * c;
    // Only the copy is wrapped: m_angle has to keep its full turns, because c measures progress
    // over the whole sweep, which may be longer than one turn.
    float wrapped = m_angle;
    wrapAngle(wrapped);
    Vector3 point(m_radius, m_fullHeight * c, 0.0f);
    // p x (Rz x Rx x Ry): Rz first, then Rx, then Ry by the angle; then the orientation's Y.
    point = rotateY(rotateX(rotateZ(point, m_orientation.getZ()), m_orientation.getX()), wrapped);
    point = rotateY(point, m_orientation.getY());
    m_position = m_target + point;
}
