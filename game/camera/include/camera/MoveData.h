// The base of event movers: objects that carry a position from a start to a target over time, for
// cameras, effects and characters. Here is the state every mover shares (current and target
// position, remaining time, the moving flag, the near-end notice, the facing mode and the facing
// the movement gives), the frame step every kind shares, and the small operations the event
// commands and the movers share: the facing computed from a direction of movement, the speed
// towards the target and the angle wrap. The five kinds' own motion is in Movers.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "vxgl/math/Vector.h"

// Facing modes: turn to the horizontal direction of movement, or to the full direction.
inline constexpr int32_t kMoveFacingYaw = 1;
inline constexpr int32_t kMoveFacingYawPitch = 2;

class MoveData {
public:
    MoveData() = default;
    virtual ~MoveData() = default;
    MoveData& operator=(const MoveData&) = delete;

    // Movers are framework objects: while the User heap is operator new's heap (the game), they
    // come from it with the object category, so the heap's statistics count them as objects
    // rather than raw blocks; otherwise (programs on the host's allocator) from operator new.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* pointer) noexcept;

    // The frame step: while moving, the time runs down, the kind moves the position, the facing
    // follows the movement (when a facing mode is set), the near-end notice clears once the
    // remaining time is down to its threshold, and the mover lands on its target when time is up.
    void update(float dt);
    // The mover's kind (MOVE_NORMAL 0 to MOVE_FIX_ACCEL 4).
    virtual int32_t getKind() const = 0;

    // The owner's position p taken over while the move goes on (only straight speed movers follow;
    // others ignore it). The first form recomputes the time left from the speed, the second keeps
    // the time and bends the velocity so the mover still arrives when it runs out.
    virtual void syncPosition(const Vector3& p) {}
    virtual void syncPositionKeepTime(const Vector3& p) {}
    // The speed along the path (only the speed-changing mover has one; others 0).
    virtual float getSpeed() const { return 0.0f; }
    virtual void setSpeed(float speed) {}
    // The velocity (only the straight speed mover has one; others zero).
    virtual Vector3 getVelocity() const { return Vector3(0.0f, 0.0f, 0.0f); }
    // The position one step of dt ahead, the end point when that step ends the move; changes
    // nothing.
    virtual Vector3 predictPosition(float dt) const = 0;

    void setFacingMode(int32_t mode) { m_facingMode = mode; }
    int32_t getFacingMode() const { return m_facingMode; }
    void setRemainingTime(float seconds) { m_remainingTime = seconds; }
    float getRemainingTime() const { return m_remainingTime; }
    // Stores the threshold and raises the near-end notice; a mover clears the notice once its
    // remaining time has fallen to the threshold or below, and when it stops.
    void setNearEndThreshold(float seconds) {
        m_nearEndThreshold = seconds;
        m_isNearEndPending = true;
    }
    float getNearEndThreshold() const { return m_nearEndThreshold; }
    bool isNearEndPending() const { return m_isNearEndPending; }
    // Copies the facing rotation (pitch, yaw, roll in radians) out; answers whether it is valid.
    bool getFacing(Vector3& rotation) const;
    // The facing of a movement d: invalid (r unchanged) when d has next to no horizontal part;
    // otherwise yaw (mode 1) or pitch and yaw (mode 2) towards d.
    void computeFacing(const Vector3& direction, Vector3& rotation);
    // |target - position| x 0.01 / remaining time, halved unless whole is set; 0 with no time left.
    float getSpeedTo(const Vector3& position, bool whole) const;

    const Vector3& getPosition() const { return m_position; }
    // Where the move began; a mover that keeps no start point (the circle) answers where it is.
    virtual Vector3 getStartPosition() const { return m_position; }
    // Owners put the mover elsewhere (a camera keeping its eye at a distance); the move goes on
    // from there.
    void setPosition(const Vector3& p) { m_position = p; }
    // Ends the move where it stands.
    void stopMoving() {
        m_remainingTime = 0.0f;
        m_isMoving = false;
    }
    const Vector3& getTarget() const { return m_target; }
    // Owners move the end point (a brain keeps the target on the ground it was put on).
    void setTarget(const Vector3& target) { m_target = target; }
    bool isMoving() const { return m_isMoving; }

protected:
    // Copies are made only to look a step ahead.
    MoveData(const MoveData&) = default;
    // The step on a copy of the mover.
    template <class T> static Vector3 predictOnCopy(const T& mover, float dt) {
        T copy(mover);
        copy.update(dt);
        return copy.getPosition();
    }

    // The kind's motion for one step, with the remaining time already run down by dt.
    virtual void move(float dt) {}
    // Whether the step puts the mover on its target when its time is up (the circle ends on its
    // end angle instead).
    virtual bool landsOnTarget() const { return true; }

    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Vector3 m_target{0.0f, 0.0f, 0.0f};
    float m_remainingTime = 0.0f;
    bool m_isMoving = false;
    float m_nearEndThreshold = 0.0f;
    bool m_isNearEndPending = false;
    int32_t m_facingMode = 0;
    bool m_isFacingValid = false;
    Vector3 m_facing{0.0f, 0.0f, 0.0f};
    Vector3 m_previousPosition{0.0f, 0.0f, 0.0f};
};

// Brings an angle into [-pi, pi] by whole turns; a non-finite angle becomes 0.
void wrapAngle(float& angle);

// Owns at most one mover; a new mover replaces (and destroys) the previous one.
class MoveCtrl {
public:
    MoveCtrl() = default;
    ~MoveCtrl() { delete m_pMoveData; }
    MoveCtrl(const MoveCtrl&) = delete;
    MoveCtrl& operator=(const MoveCtrl&) = delete;

    void setMoveData(MoveData* mover) {
        delete m_pMoveData;
        m_pMoveData = mover;
    }
    MoveData* getMoveData() const { return m_pMoveData; }
    // Steps the mover when there is one.
    void update(float dt) {
        if (m_pMoveData != nullptr)
            m_pMoveData->update(dt);
    }
    void setNearEndThreshold(float seconds) {
        if (m_pMoveData != nullptr)
            m_pMoveData->setNearEndThreshold(seconds);
    }

private:
    MoveData* m_pMoveData = nullptr;
};

// A mover holder with the position it carries: the brains of the field keep their character's
// position here, and a mover, when one runs, moves it.
class Move : public MoveCtrl {
public:
    const Vector3& getPosition() const { return m_position; }
    void setPosition(const Vector3& p) { m_position = p; }

private:
    Vector3 m_position{0.0f, 0.0f, 0.0f};
};
