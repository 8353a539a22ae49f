// What gimmicks, their behaviours and the gimmick manager read of the player character and its
// brain, gathered in one place: the player's position and access radius come from the published
// player; what only the movement brain knows (in the air, its sub-state, the wand swing, its act
// and jump flags) comes from the brain queries the field world installs. Without installed
// queries the player stands on the ground, idle, free to act, and never swings the wand.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class FMICharacter;

class FMGimmickPlayerQueries {
public:
    virtual ~FMGimmickPlayerQueries() = default;
    virtual bool isInAir(const FMICharacter&) const { return false; }
    // 0 idle, 1 swinging the wand; others are the brain's own.
    virtual int32_t getSubState(const FMICharacter&) const { return 0; }
    // The brain's reported state; non-zero keeps the gimmick info pane closed.
    virtual int32_t getBrainState(const FMICharacter&) const { return 0; }
    virtual bool isUserBrain(const FMICharacter&) const { return true; }
    // Able to act: not held by a motion, a fall or the input lock.
    virtual bool canAct(const FMICharacter&) const { return true; }
    // The swing's progress, 0 to 2 over a full swing.
    virtual float getWandProgress(const FMICharacter&) const { return 0.0f; }
    virtual Vector3 getWandHitPoint(const FMICharacter& player) const;
    virtual float getWandHitRadius(const FMICharacter&) const { return 0.0f; }
    virtual float getAccessRadius(const FMICharacter& player) const;
    virtual void clearActFlag(FMICharacter&) const {}
    virtual void clearJumpFlag(FMICharacter&) const {}
};

namespace FMGimmickPlayer {

// The wand's hit window of a swing: sub-state 1 and progress 0.75 to 1.1, both included.
inline constexpr float kWandHitStart = 0.75f;
inline constexpr float kWandHitEnd = 1.1f;

// Installs the brain's queries (not owned); null goes back to the defaults.
void setQueries(const FMGimmickPlayerQueries* queries);
const FMGimmickPlayerQueries& queries();
// The queries that read the player's own brain (in the air, the wand action, the brain's state,
// its input hold and act and jump flags) and its strike reach. The field world installs them
// while it runs, unless other queries are in place, and takes back only its own.
const FMGimmickPlayerQueries& brainQueries();
void installBrainQueries();
void removeBrainQueries();

// The published player, or null.
FMICharacter* get();
bool isInWandHitWindow(const FMICharacter& player);

} // namespace FMGimmickPlayer
