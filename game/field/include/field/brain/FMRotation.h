// The brain's timed rotation: Euler angles (radians) that run from a start to a target at a
// constant rate over a time, and the facing turns built on it (towards the camera, a gimmick or a
// character, from the owner's position). The moving flag drops on the update after the one that
// reached the target, so a caller that tests it after its update sees the arrival frame as moving.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class FMICharacter;

class Rot {
public:
    Rot() = default;
    virtual ~Rot() = default;
    Rot(const Rot&) = delete;
    Rot& operator=(const Rot&) = delete;

    // Turns from `from` to face from character a to character b: the yaw of the horizontal
    // direction a -> b measured from +z, each axis taking the short way. Nothing when time <= 0 or
    // the two positions coincide.
    virtual void startLookBetween(int32_t charaA, int32_t charaB, const Vector3& from, float time);
    // Nothing when time <= 0.
    virtual void start(const Vector3& from, const Vector3& to, float time);
    bool isMoving() const { return m_isMoving; }
    const Vector3& getCurrent() const { return m_current; }
    const Vector3& getTarget() const { return m_target; }
    void update(float dt);
    // Adds or subtracts whole turns until the angle lies in [-pi, pi].
    static float wrapAngle(float angle);
    // Of the angle and its equivalent a turn nearer zero, the one of smaller magnitude.
    static float shortestTurn(float angle);

protected:
    float m_timeLeft = 0.0f;
    Vector3 m_current{0.0f, 0.0f, 0.0f};
    Vector3 m_target{0.0f, 0.0f, 0.0f};
    Vector3 m_rate{0.0f, 0.0f, 0.0f};
    bool m_isMoving = false;
};

class FMRotation final : public Rot {
public:
    // Faces character b (charaA is not read).
    void startLookBetween(int32_t charaA, int32_t charaB, const Vector3& from, float time) override;
    // A time <= 0 puts the value at `from` at once and leaves the rotation still.
    void start(const Vector3& from, const Vector3& to, float time) override;
    // Each facing turn does nothing when its target does not exist.
    void startFaceCamera(float time);
    void startFaceGimmick(int32_t gimmickId, int32_t ignored, float time);
    // Character 0 is the player.
    void startFaceCharacter(int32_t charaNo, const Vector3& from, float time);
    // The turn from `from` to face the point q from the owner's position p. The yaw is
    // atan2(-d.z, d.x): a quarter turn away from the heading atan2(d.x, d.z) the steering and the
    // look-between turn use. Saved rotations and event data rely on the facing turns as they
    // stand, so they keep it; nothing else should copy it.
    static Vector3 faceTarget(const Vector3& p, const Vector3& q, const Vector3& from);

    void setOwner(FMICharacter* owner) { m_owner = owner; }
    FMICharacter* getOwner() const { return m_owner; }

private:
    void startFacing(const Vector3& q, const Vector3& from, float time);

    FMICharacter* m_owner = nullptr;
};
