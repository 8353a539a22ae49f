// The have-item behaviour.
#include "field/gimmick/FMGimmickBehaviorReactHaveItem.h"

#include "field/notices/FMAdvertiseCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMGimmickPlayer.h"

// Fires when m_held is set, provided the front state is not the alternative selection; it then
// hides the access icon.
bool FMGimmickBehaviorReactHaveItem::canUse() const {
    const FMICharacter* player = FMGimmickPlayer::get();
    if (player == nullptr)
        return true;
    // A player in the air or in a sub-state other than 0 cannot use the gimmick; without a player
    // it stays usable.
    const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
    return !queries.isInAir(*player) && queries.getSubState(*player) == 0;
}

bool FMGimmickBehaviorReactHaveItem::check(int32_t& kind, int32_t frontStateId) {
    if (frontStateId == kSelectAlternativeStateId || !m_held)
        return false;
    kind = kExecKind;
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideAccessIcon(false);
    return true;
}
