// The player as gimmicks see it.
#include "field/gimmick/FMGimmickPlayer.h"

#include "FMGimmickPlayerRecords.h"

#include "field/brain/FMBrainBase.h"
#include "field/brain/FMBrainUser.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"

namespace {

// The player as its brain and its reach report it.
class FMBrainPlayerQueries final : public FMGimmickPlayerQueries {
public:
    // A player without a brain counts as not in the air, so callers need no null check of their
    // own.
    bool isInAir(const FMICharacter& player) const override {
        const FMBrainBase* brain = player.getBrain();
        return brain != nullptr && brain->isInAir();
    }
    // Without a brain this gives 0, which isInWandHitWindow treats as outside the wand action,
    // since it asks for 1.
    int32_t getSubState(const FMICharacter& player) const override {
        const FMBrainBase* brain = player.getBrain();
        return brain != nullptr ? brain->getSubState() : 0;
    }
    int32_t getBrainState(const FMICharacter& player) const override {
        const FMBrainBase* brain = player.getBrain();
        return brain != nullptr ? brain->getState() : 0;
    }
    // The cast gives null both for a missing brain and for a brain of another kind, so both answer
    // false.
    bool isUserBrain(const FMICharacter& player) const override {
        return dynamic_cast<const FMBrainUser*>(player.getBrain()) != nullptr;
    }
    // On the ground and not held by its brain's input lock.
    bool canAct(const FMICharacter& player) const override {
        // A player without a brain cannot be held, so being grounded is enough.
        const FMBrainBase* brain = player.getBrain();
        return player.isGrounded() && (brain == nullptr || !brain->isHold());
    }
    float getWandProgress(const FMICharacter& player) const override {
        const FMBrainBase* brain = player.getBrain();
        return brain != nullptr ? brain->getActionProgress() : 0.0f;
    }
    Vector3 getWandHitPoint(const FMICharacter& player) const override { return player.getFrontPosition(); }
    float getWandHitRadius(const FMICharacter& player) const override { return player.getReachRadius(); }
    // Does nothing unless the brain is an FMBrainUser.
    void clearActFlag(FMICharacter& player) const override {
        if (auto* brain = dynamic_cast<FMBrainUser*>(player.getBrain()))
            brain->blockWandAction();
    }
    void clearJumpFlag(FMICharacter& player) const override {
        if (auto* brain = dynamic_cast<FMBrainUser*>(player.getBrain()))
            brain->disableJump();
    }
};

const FMGimmickPlayerQueries g_defaultPlayerQueries;
const FMBrainPlayerQueries g_brainPlayerQueries;

} // namespace

namespace gimmickplayerrecords {

// queries() dereferences this pointer unchecked, so whatever is put here must be non-null and
// outlive its use.
const FMGimmickPlayerQueries* g_playerQueries = &g_defaultPlayerQueries;
extern const FMGimmickPlayerQueries* const g_defaultQueries = &g_defaultPlayerQueries;

} // namespace gimmickplayerrecords

namespace {

using gimmickplayerrecords::g_playerQueries;
using gimmickplayerrecords::g_defaultQueries;

} // namespace

Vector3 FMGimmickPlayerQueries::getWandHitPoint(const FMICharacter& player) const { return player.getPosition(); }

// FMBrainPlayerQueries does not override this, so the plain radius also holds while the brain
// queries are installed.
float FMGimmickPlayerQueries::getAccessRadius(const FMICharacter& player) const { return player.getRadius(); }

namespace FMGimmickPlayer {

// The reference names the object current at the time of the call. One kept across an install or
// remove goes on answering from the earlier object.
const FMGimmickPlayerQueries& queries() { return *g_playerQueries; }

const FMGimmickPlayerQueries& brainQueries() { return g_brainPlayerQueries; }

// Replaces only the default, so queries put in place by someone else stay, and a second call
// changes nothing.
void installBrainQueries() {
    if (g_playerQueries == &g_defaultPlayerQueries)
        g_playerQueries = &g_brainPlayerQueries;
}

// Undoes only installBrainQueries. Any other queries in place are left alone.
void removeBrainQueries() {
    if (g_playerQueries == &g_brainPlayerQueries)
        g_playerQueries = &g_defaultPlayerQueries;
}

FMICharacter* get() { return FMGlobal::getPlayer(); }

// Goes through the installed queries, so replaced ones decide the result. Progress is asked for
// only in sub-state 1, and both ends of the window count as inside.
bool isInWandHitWindow(const FMICharacter& player) {
    if (g_playerQueries->getSubState(player) != 1)
        return false;
    const float progress = g_playerQueries->getWandProgress(player);
    return progress >= kWandHitStart && progress <= kWandHitEnd;
}

} // namespace FMGimmickPlayer
