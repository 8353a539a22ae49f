// The interface every field character's brain answers: the questions the character, the field
// states, the gimmicks and the character scripts ask about where the character comes from, where
// it wants to go and how it moves. Each operation here is neutral (does nothing, answers 0, false
// or the zero vector); FMBrainBase and the concrete brains answer from their own data.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

struct FMEnemyPlacement;

class FMIBrain {
public:
    FMIBrain() = default;
    virtual ~FMIBrain() = default;
    FMIBrain(const FMIBrain&) = delete;
    FMIBrain& operator=(const FMIBrain&) = delete;

    // The owner's model has finished loading.
    virtual void reset() {}
    virtual void applyData() {}
    virtual void setThinkState(int32_t state) { (void)state; }
    // The enemy brain takes its placement record and picks its encounter group from it.
    virtual void setEncountData(const FMEnemyPlacement* placement) { (void)placement; }
    virtual void clearIdleTime() {}
    virtual int32_t getThinkState() const { return 0; }
    virtual Vector3 getPositionToPlayerLeave(float distance) const { (void)distance; return zero(); }
    virtual Vector3 getRandomRangePosition() const { return zero(); }
    virtual float getWaitTime() const { return 0.0f; }
    // Field units per second.
    virtual float getMoveSpeed() const { return 0.0f; }
    virtual int32_t getMoveMotionIndex() const { return 0; }
    virtual int32_t getMoveMotionNo() const { return 0; }
    // The wand action's progress, 0 to 2.
    virtual float getActionProgress() const { return 0.0f; }
    virtual Vector3 getOriginPosition() const { return zero(); }
    virtual Vector3 getOriginRotation() const { return zero(); }
    virtual Vector3 getInPosition() const { return zero(); }
    virtual Vector3 getInRotation() const { return zero(); }
    virtual Vector3 getOutPosition() const { return zero(); }
    virtual Vector3 getOutRotation() const { return zero(); }
    virtual int32_t getEncountGroup() const { return 0; }
    virtual bool isRangeIn(const Vector3& position) const { (void)position; return false; }
    virtual bool isMaxRangeIn(const Vector3& position) const { (void)position; return false; }
    virtual bool isReservedState() const { return false; }
    // Jumping or falling: the owner applies its vertical velocity and gravity meanwhile.
    virtual bool isInAir() const { return false; }
    // Whether the player may talk or use a gimmick now.
    virtual bool canInteract() const { return false; }
    virtual Vector3 getPositionToPlayerBehind() const { return zero(); }
    virtual Vector3 getPositionToPlayerEscape(float angle) const { (void)angle; return zero(); }

protected:
    static Vector3 zero() { return Vector3(0.0f, 0.0f, 0.0f); }
};
