// The common base of the field brains: the brain of one field character holds the character's
// position (with the mover an event or a script started), its timed rotation and scale, the move
// it produced this frame, its kind and default kind, the values the character scripts share with
// it (state, timer, custom values, two range flags) and the hold and keep flags the character
// core and the owner's brain change read. The owner reads position, rotation and move after each
// update; the concrete brains (player, enemy, NPC, event) answer the interface's queries.
#pragma once

#include <cstdint>
#include <memory>

#include "camera/MoveData.h"
#include "field/brain/FMIBrain.h"
#include "field/brain/FMRotation.h"
#include "field/brain/FMScale.h"
#include "vxgl/math/Vector.h"

class FMICharacter;
class TrackingBase;

// Think states of the enemy and NPC brains.
enum FMThinkState : int32_t {
    THINK_STATE_NORMAL = 0,
    THINK_STATE_JOIN = 1,
    THINK_STATE_BREAK_AWAY = 2,
};

class FMBrainBase : public FMIBrain {
public:
    // The brain sits at the origin, unrotated and at scale one until bind places it.
    explicit FMBrainBase(FMICharacter* owner = nullptr);
    ~FMBrainBase() override;

    int32_t getThinkState() const override { return -1; }
    int32_t getMoveMotionIndex() const override { return -1; }
    int32_t getMoveMotionNo() const override { return -1; }
    int32_t getEncountGroup() const override { return -1; }

    // Places the brain when its owner builds it (the last argument is not read).
    virtual void bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t unused = 0);
    virtual void release() {}
    virtual void onNotify() {}
    // Ends the brain's own chatter (the NPC's notice balloon); nothing for brains that do not chat.
    virtual void stopChatter() {}
    // The player's control step with the frame time and the field camera's yaw (radians).
    virtual bool control(float dt, float cameraYaw);
    // Counts the timer down to 0; true.
    virtual bool update(float dt);
    virtual void setIsNeedMove(bool flag) { (void)flag; }
    virtual void setObjectivePointInPath(const Vector3& position) { (void)position; }
    virtual TrackingBase* getPathTracker() const { return nullptr; }
    virtual bool isArrivedDestination() const { return false; }
    virtual bool isNeedMove() const { return false; }
    virtual bool isAlwaysMove() const { return false; }
    virtual bool isPathFinished() const { return true; }
    // The wand action for the player (1 while it runs), a constructor value for event brains.
    virtual int32_t getSubState() const { return -1; }
    // Whether touching an enemy starts no encounter; only the player's brain can say so.
    virtual bool isContactSuppressed() const { return false; }

    // ---- position, with the mover that may drive it ----
    const Vector3& getPosition() const { return m_move->getPosition(); }
    // Also drops the running mover.
    void setPosition(const Vector3& position);
    // The position resolved by collision: a running mover keeps going from there, its target at
    // the new height.
    void syncPosition(const Vector3& position);
    // Replaces (and deletes) the running mover; null stops any move.
    void setMoveData(MoveData* mover) { m_move->setMoveData(mover); }
    Move* getMove() const { return m_move.get(); }
    MoveData* getMoveData() const { return m_move->getMoveData(); }
    bool isMoving() const;
    // The mover's mark: cleared by the mover once at most t seconds of it remain.
    void setMoveMark(float t);
    bool isBeforeMoveMark() const;

    // ---- rotation and scale ----
    const Vector3& getRotation() const { return m_rotation->getCurrent(); }
    // At once.
    void setRotation(const Vector3& rotation) { m_rotation->start(rotation, rotation, 0.0f); }
    void startRotation(const Vector3& from, const Vector3& to, float time) { m_rotation->start(from, to, time); }
    bool isRotating() const { return m_rotation->isMoving(); }
    FMRotation& getTimedRotation() { return *m_rotation; }
    const Vector3& getScale() const { return m_scale->getCurrent(); }
    void setScale(const Vector3& scale) { m_scale->set(scale, scale, 0.0f); }
    void startScale(const Vector3& from, const Vector3& to, float time) { m_scale->start(from, to, time, 0); }
    bool isScaling() const { return m_scale->isMoving(); }
    FMScale& getTimedScale() { return *m_scale; }

    // ---- kind and what a brain change reads ----
    // The default kind while the stored kind is BRAIN_MODE_DEFAULT (5).
    int32_t getKind() const { return m_kind == 5 ? m_prevKind : m_kind; }
    int32_t getStoredKind() const { return m_kind; }
    void setKind(int32_t kind) { m_kind = kind; }
    int32_t getPrevKind() const { return m_prevKind; }
    void setPrevKind(int32_t kind) { m_prevKind = kind; }
    // Read once by the owner's brain change: set, the brain is kept instead of replaced.
    bool takeKeepOnChange() {
        const bool keep = m_keepOnChange;
        m_keepOnChange = false;
        return keep;
    }
    void setKeepOnChange(bool keep) { m_keepOnChange = keep; }

    FMICharacter* getOwner() const { return m_owner; }
    // The displacement the brain produced this frame (field units); the owner's collision body
    // takes it as the frame's movement.
    const Vector3& getMoveDelta() const { return m_moveDelta; }
    void setMoveDelta(const Vector3& delta) { m_moveDelta = delta; }
    // Set on held enemies and on the player during a gimmick reaction: the enemy waits, the
    // player's control step is skipped.
    bool isHold() const { return m_isHold; }
    void setHold(bool hold) { m_isHold = hold; }

    // ---- values shared with the character scripts ----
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

protected:
    // For the concrete brains' updates: steps a running mover by dt and takes its position,
    // answering the displacement (zero when no mover runs); and steps the timed rotation and scale.
    Vector3 stepMover(float dt);
    void stepRotationAndScale(float dt) {
        m_rotation->update(dt);
        m_scale->update(dt);
    }

private:
    std::unique_ptr<Move> m_move;
    std::unique_ptr<FMRotation> m_rotation;
    std::unique_ptr<FMScale> m_scale;
    FMICharacter* m_owner = nullptr;
    int32_t m_state = 0;
    float m_timer = 0.0f;
    int32_t m_customParam = 0;
    Vector3 m_customPos{0.0f, 0.0f, 0.0f};
    Vector3 m_customRot{0.0f, 0.0f, 0.0f};
    Vector3 m_moveDelta{0.0f, 0.0f, 0.0f};
    int32_t m_kind = 0;
    int32_t m_prevKind = 0;
    bool m_isHold = false;
    bool m_isRange = false;
    bool m_isJudgeRange = true;
    bool m_keepOnChange = false;
};
