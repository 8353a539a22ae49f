// The five kinds of event movers and the values each is made with: straight at a speed bent by an
// acceleration (MdNormal), around a centre (MdCircle), straight with a changing speed (MdAccel),
// a ballistic arc (MdAbsh) and straight with an eased timing (MdFixAccel). Their motion steps are
// not built yet: a mover holds its start, target and parameters and does not move.
#pragma once

#include <cstdint>

#include "camera/MoveData.h"

enum MoveKind : int32_t {
    MOVE_NORMAL = 0,
    MOVE_CIRCLE = 1,
    MOVE_ACCEL = 2,
    MOVE_ABSH = 3,
    MOVE_FIX_ACCEL = 4,
};

class MdNormal final : public MoveData {
public:
    MdNormal(const Vector3& start, const Vector3& target, float speed, const Vector3& acceleration)
        : m_start(start), m_speed(speed), m_acceleration(acceleration) {
        m_position = start;
        m_target = target;
    }
    int32_t getKind() const override { return MOVE_NORMAL; }
    float getSpeed() const { return m_speed; }
    const Vector3& getAcceleration() const { return m_acceleration; }

private:
    Vector3 m_start;
    float m_speed;
    Vector3 m_acceleration;
};

class MdCircle final : public MoveData {
public:
    // Angles and angular speeds in degrees.
    MdCircle(const Vector3& centre, const Vector3& orientation, float startRadius, float endRadius,
             float height, float startAngle, float endAngle, float startSpeed, float endSpeed)
        : m_orientation(orientation), m_params{startRadius, endRadius,  height,  startAngle,
                                               endAngle,    startSpeed, endSpeed} {
        m_target = centre;
    }
    int32_t getKind() const override { return MOVE_CIRCLE; }
    const Vector3& getOrientation() const { return m_orientation; }
    // startRadius, endRadius, height, startAngle, endAngle, startSpeed, endSpeed.
    float getParam(int32_t i) const { return m_params[i]; }

private:
    Vector3 m_orientation;
    float m_params[7];
};

class MdAccel final : public MoveData {
public:
    MdAccel(const Vector3& start, const Vector3& target, float speed, float endSpeed, int32_t clamp)
        : m_speed(speed), m_endSpeed(endSpeed), m_clamp(clamp) {
        m_position = start;
        m_target = target;
    }
    int32_t getKind() const override { return MOVE_ACCEL; }
    float getSpeed() const { return m_speed; }
    float getEndSpeed() const { return m_endSpeed; }
    int32_t getClamp() const { return m_clamp; }

private:
    float m_speed;
    float m_endSpeed;
    int32_t m_clamp;
};

class MdAbsh final : public MoveData {
public:
    MdAbsh(const Vector3& start, const Vector3& target, float speed, float peakHeight)
        : m_speed(speed), m_peakHeight(peakHeight) {
        m_position = start;
        m_target = target;
    }
    int32_t getKind() const override { return MOVE_ABSH; }
    float getSpeed() const { return m_speed; }
    float getPeakHeight() const { return m_peakHeight; }

private:
    float m_speed;
    float m_peakHeight;
};

class MdFixAccel final : public MoveData {
public:
    MdFixAccel(const Vector3& start, const Vector3& target, float duration, int32_t percent)
        : m_duration(duration), m_percent(percent) {
        m_position = start;
        m_target = target;
        m_remainingTime = duration;
    }
    int32_t getKind() const override { return MOVE_FIX_ACCEL; }
    float getDuration() const { return m_duration; }
    int32_t getPercent() const { return m_percent; }

private:
    float m_duration;
    int32_t m_percent;
};
