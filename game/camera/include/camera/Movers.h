// The five kinds of event movers: straight at a speed bent by an acceleration (MdNormal), around
// a centre (MdCircle), straight with a linearly changing speed (MdAccel), a ballistic arc through
// a peak (MdAbsh) and straight with an eased timing (MdFixAccel). Positions are field units,
// times seconds. A mover whose arguments give no motion is made idle and never moves.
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
    // speed in units per second (0 counts as 1); acceleration in the mover's own frame (x
    // sideways, y up, z along the path). The path ends on the target after distance / speed.
    MdNormal(const Vector3& start, const Vector3& target, float speed, const Vector3& acceleration);
    int32_t getKind() const override { return MOVE_NORMAL; }
    Vector3 getStartPosition() const override { return m_start; }
    // The speed the mover was made with (0 counted as 1).
    float getPathSpeed() const { return m_speed; }
    const Vector3& getAcceleration() const { return m_acceleration; }
    Vector3 getVelocity() const override { return m_velocity; }
    // Both act only while more than a 30 Hz frame of the move remains; a position that has passed
    // the target ends the move.
    void syncPosition(const Vector3& p) override;
    void syncPositionKeepTime(const Vector3& p) override;
    Vector3 predictPosition(float dt) const override;

private:
    void move(float dt) override;

    Vector3 m_start;
    float m_speed;
    Vector3 m_acceleration;
    Vector3 m_velocity{0.0f, 0.0f, 0.0f};
};

class MdCircle final : public MoveData {
public:
    // Orientation, angles and angular speeds in degrees; the radius and height change linearly
    // from the start angle to the end angle.
    MdCircle(const Vector3& centre, const Vector3& orientation, float startRadius, float endRadius,
             float height, float startAngle, float endAngle, float startSpeed, float endSpeed);
    int32_t getKind() const override { return MOVE_CIRCLE; }
    Vector3 predictPosition(float dt) const override { return predictOnCopy(*this, dt); }
    const Vector3& getOrientation() const { return m_orientationDegrees; }
    // startRadius, endRadius, height, startAngle, endAngle, startSpeed, endSpeed, as given.
    float getParam(int32_t i) const { return m_params[i]; }
    float getRadius() const { return m_radius; }
    float getAngle() const { return m_angle; }

private:
    void move(float dt) override;
    bool landsOnTarget() const override { return false; }

    Vector3 m_orientationDegrees;
    float m_params[7];
    Vector3 m_orientation; // radians
    float m_startRadius, m_endRadius, m_fullHeight;
    float m_startAngle, m_endAngle, m_angle;
    float m_angularSpeed, m_endAngularSpeed, m_angularAcceleration = 0.0f;
    float m_radius;
};

class MdAccel final : public MoveData {
public:
    // From speed to endSpeed over the distance; clamp 1 keeps the speed from passing endSpeed.
    MdAccel(const Vector3& start, const Vector3& target, float speed, float endSpeed, int32_t clamp);
    int32_t getKind() const override { return MOVE_ACCEL; }
    Vector3 getStartPosition() const override { return m_start; }
    float getSpeed() const override { return m_speed; }
    void setSpeed(float speed) override { m_speed = speed; }
    Vector3 predictPosition(float dt) const override { return predictOnCopy(*this, dt); }
    float getEndSpeed() const { return m_endSpeed; }
    int32_t getClamp() const { return m_clamp; }
    float getAcceleration() const { return m_acceleration; }

private:
    void move(float dt) override;

    Vector3 m_start;
    float m_speed;
    float m_endSpeed;
    int32_t m_clamp;
    float m_acceleration = 0.0f;
};

class MdAbsh final : public MoveData {
public:
    static constexpr float kGravity = 9.8f;

    // A launch at speed that rises peakHeight above the start and comes down on the target.
    MdAbsh(const Vector3& start, const Vector3& target, float speed, float peakHeight);
    int32_t getKind() const override { return MOVE_ABSH; }
    Vector3 getStartPosition() const override { return m_start; }
    float getLaunchSpeed() const { return m_speed; }
    Vector3 predictPosition(float dt) const override { return predictOnCopy(*this, dt); }
    float getPeakHeight() const { return m_peakHeight; }

private:
    void move(float dt) override;

    Vector3 m_start;
    float m_speed;
    float m_peakHeight;
    Vector3 m_velocity{0.0f, 0.0f, 0.0f};
    float m_gravity = kGravity;
};

class MdFixAccel final : public MoveData {
public:
    // percent 0 is linear; a positive one starts faster and ends slower, a negative the reverse.
    MdFixAccel(const Vector3& start, const Vector3& target, float duration, int32_t percent);
    int32_t getKind() const override { return MOVE_FIX_ACCEL; }
    Vector3 getStartPosition() const override { return m_start; }
    Vector3 predictPosition(float dt) const override { return predictOnCopy(*this, dt); }
    float getDuration() const { return m_duration; }
    int32_t getPercent() const { return m_percent; }

private:
    void move(float dt) override;

    Vector3 m_start;
    float m_duration;
    int32_t m_percent;
};
