// The thinking part of a field character: the values its steps and the character's scripts share
// (state, timer, custom parameter, position and rotation, two range flags), its mode, the
// character's position, rotation and scale of record with their movers, the move it wants this
// frame, the path target the character walks to, and the virtual queries the enemy, NPC, player
// and event brains answer from their own data. The base answers neutral values.
#pragma once

#include <cstdint>

#include "ambrix/curve/AXCurve.h"
#include "camera/UtilMove.h"
#include "vxgl/math/Vector.h"

class FMICharacter;
struct FMEnemyPlacement;

// Think states of the enemy brain.
enum FMThinkState : int32_t {
    THINK_STATE_NORMAL = 0,
    THINK_STATE_JOIN = 1,
    THINK_STATE_BREAK_AWAY = 2,
};

class FMBrainBase {
public:
    FMBrainBase();
    virtual ~FMBrainBase() = default;
    FMBrainBase(const FMBrainBase&) = delete;
    FMBrainBase& operator=(const FMBrainBase&) = delete;

    // Counts the timer down (never below 0) and steps the rotation, scale and position movers;
    // the position move becomes this frame's move vector.
    virtual void update(float dt);

    // ---- mode and what a brain change keeps ----
    // Mode 5 (default) answers the default mode.
    int32_t getMode() const { return m_mode == 5 ? m_defaultMode : m_mode; }
    int32_t getRawMode() const { return m_mode; }
    void setMode(int32_t mode) { m_mode = mode; }
    int32_t getDefaultMode() const { return m_defaultMode; }
    void setDefaultMode(int32_t mode) { m_defaultMode = mode; }
    // Read once: a brain change finds it set, keeps the brain and clears it.
    bool takeKeepFlag() {
        const bool kept = m_keepOnce;
        m_keepOnce = false;
        return kept;
    }
    void setKeepFlag(bool keep) { m_keepOnce = keep; }
    bool getPreCollision() const { return m_preCollision; }
    void setPreCollision(bool flag) { m_preCollision = flag; }
    // The value a user brain keeps across brain changes (its move state).
    virtual int32_t getSavedValue() const { return 0; }

    // ---- placement of record ----
    const Vector3& getPosition() const { return m_position; }
    void setPosition(const Vector3& position) { m_position = position; }
    const Vector3& getRotation() const { return m_rotation; }
    void setRotation(const Vector3& rotation) { m_rotation = rotation; }
    const Vector3& getScale() const { return m_scale; }
    void setScale(const Vector3& scale) { m_scale = scale; }
    // The displacement the brain wants this frame.
    const Vector3& getMoveVector() const { return m_moveVector; }
    void setMoveVector(const Vector3& move) { m_moveVector = move; }
    // A linear move of the position over seconds; the brain's update walks it.
    void startPositionMove(const Vector3& from, const Vector3& to, float seconds);
    void clearPositionMove() { m_positionMover.stop(); }
    bool isPositionMoving() const { return m_positionMover.isMoving(); }
    // Seconds the position move holds before it starts; the hold counts down in update.
    void setPositionPreWait(float seconds) { m_preWait = seconds; }
    bool isPositionPreWaiting() const { return m_positionMover.isMoving() && m_preWait > 0.0f; }
    const UtilMove<Vector3>& getPositionMover() const { return m_positionMover; }

    // ---- values shared with scripts ----
    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    float getTimer() const { return m_timer; }
    void setTimer(float seconds) { m_timer = seconds; }
    int32_t getCustomParam() const { return m_customParam; }
    void setCustomParam(int32_t value) { m_customParam = value; }
    const Vector3& getCustomPos() const { return m_customPos; }
    void setCustomPos(const Vector3& position) { m_customPos = position; }
    const Vector3& getCustomRot() const { return m_customRot; }
    void setCustomRot(const Vector3& rotation) { m_customRot = rotation; }
    bool getIsRange() const { return m_isRange; }
    void setIsRange(bool flag) { m_isRange = flag; }
    bool getIsJudgeRange() const { return m_isJudgeRange; }
    void setIsJudgeRange(bool flag) { m_isJudgeRange = flag; }

    // ---- path target (the path tracker's destination) ----
    void setPathTarget(const Vector3& target);
    void clearPathTarget() { m_hasPathTarget = false; }
    bool hasPathTarget() const { return m_hasPathTarget; }
    const Vector3& getPathTarget() const { return m_pathTarget; }
    // True while the path tracker has an active target or a position move runs.
    bool isMovePosition() const { return m_hasPathTarget || m_positionMover.isMoving(); }

    // ---- movers ----
    void startRotationMove(const Vector3& from, const Vector3& to, float seconds);
    bool isMoveRotation() const { return m_rotationMover.isPlaying(); }
    Vector3 getRotationMoverValue() const { return m_rotationMover.getValue(); }
    void startScaleMove(const Vector3& from, const Vector3& to, float seconds);
    bool isMoveScale() const { return m_scaleMover.isPlaying(); }
    Vector3 getScaleMoverValue() const { return m_scaleMover.getValue(); }

    // ---- queries the brain kinds answer ----
    virtual void setThinkState(int32_t state) {}
    virtual int32_t getThinkState() const { return -1; }
    virtual Vector3 getPositionToPlayerLeave(float distance) const { return zero(); }
    virtual Vector3 getRandomRangePosition() const { return zero(); }
    virtual float getWaitTime() const { return 0.0f; }
    virtual float getMoveSpeed() const { return 0.0f; }
    virtual Vector3 getOriginPosition() const { return zero(); }
    virtual Vector3 getOriginRotation() const { return zero(); }
    virtual Vector3 getInPosition() const { return zero(); }
    virtual Vector3 getInRotation() const { return zero(); }
    virtual Vector3 getOutPosition() const { return zero(); }
    virtual Vector3 getOutRotation() const { return zero(); }
    virtual bool isRangeIn(const Vector3& position) const { return false; }
    virtual bool isMaxRangeIn(const Vector3& position) const { return false; }
    virtual Vector3 getPositionToPlayerBehind() const { return zero(); }
    virtual Vector3 getPositionToPlayerEscape(float distance) const { return zero(); }
    virtual void setIsNeedMove(bool flag) {}
    // Binds the brain to its character again at this placement (an NPC brain takes its entry,
    // people record and marker from the character).
    virtual void bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t flag) {}
    virtual void setObjectivePointInPath(const Vector3& position) {}
    virtual bool isArrivedDestination() const { return false; }
    virtual bool isNeedMove() const { return false; }
    // A ballistic move (a jump arc) runs: the character falls by its own fall velocity.
    virtual bool isBallisticMove() const { return false; }
    // The character counts as in view whatever the camera sees.
    virtual bool isAlwaysInView() const { return false; }
    // A brain that broke away may leave once this answers true.
    virtual bool isReadyToLeave() const { return true; }
    // The enemy brain takes its placement and picks its encounter group from it.
    virtual void setEncountData(const FMEnemyPlacement* placement) {}
    // The enemy brain's chosen encounter group; -1 elsewhere.
    virtual int32_t getEncountNo() const { return -1; }
    // The user brain: contacts with enemies start no encounter while this is true.
    virtual bool isContactSuppressed() const { return false; }
    // The user brain: the player may walk up to an NPC and talk.
    virtual bool canApproach() const { return false; }
    // The user brain: the pad's input is locked (the player takes no input).
    virtual bool isInputLocked() const { return false; }
    // The user brain: runs its movement mode with the frame time and the field camera's yaw;
    // answers whether the input moved the player.
    virtual bool runMovement(float dt, float cameraYaw) { return false; }
    // The user brain: the stick's tilt of this frame (0 at rest, 1 fully tilted).
    virtual float getStickTilt() const { return 0.0f; }
    // The NPC brain: the motion number and sub-index it walks in.
    virtual int32_t getWalkMotion() const { return 11; }
    virtual int32_t getWalkMotionSub() const { return -1; }
    // A fresh start: the enemy brain draws a new random wait, the others keep their state.
    virtual void reset() {}
    // Set when a user brain is made for the other world, where the player's motions run slower.
    bool isOtherWorld() const { return m_otherWorld; }
    void setOtherWorld(bool otherWorld) { m_otherWorld = otherWorld; }
    // While set, the enemy brain waits (its "ai_wait" script) instead of moving. Written on the
    // game thread between job passes.
    bool isWaiting() const { return m_waiting; }
    void setWaiting(bool waiting) { m_waiting = waiting; }

protected:
    static Vector3 zero() { return Vector3(0.0f, 0.0f, 0.0f); }

private:
    int32_t m_state = 0;
    float m_timer = 0.0f;
    int32_t m_customParam = 0;
    Vector3 m_customPos;
    Vector3 m_customRot;
    bool m_isRange = false;
    bool m_isJudgeRange = false;
    bool m_hasPathTarget = false;
    int32_t m_mode = -1;
    int32_t m_defaultMode = -1;
    bool m_keepOnce = false;
    bool m_waiting = false;
    bool m_preCollision = false;
    bool m_otherWorld = false;
    float m_preWait = 0.0f;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Vector3 m_rotation{0.0f, 0.0f, 0.0f};
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    Vector3 m_moveVector{0.0f, 0.0f, 0.0f};
    UtilMove<Vector3> m_positionMover;
    Vector3 m_pathTarget;
    ambrix::AXCurve<Vector3> m_rotationMover;
    ambrix::AXCurve<Vector3> m_scaleMover;
};
