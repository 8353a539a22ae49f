// The have-item behaviour.
#include "field/gimmick/FMGimmickBehaviorReactHaveItem.h"

#include "field/notices/FMAdvertiseCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/gimmick/FMGimmickPlayer.h"

namespace {

int32_t reactFrontFieldStateId() {
    const FMStateCore* states = FMStateCore::getInstance();
    return states != nullptr ? states->getCurrentStateId() : -1;
}

} // namespace

bool FMGimmickBehaviorReactHaveItem::canUse() const {
    const FMICharacter* player = FMGimmickPlayer::get();
    if (player == nullptr)
        return true;
    const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
    return !queries.isInAir(*player) && queries.getSubState(*player) == 0;
}

bool FMGimmickBehaviorReactHaveItem::check(int32_t& kind) {
    if (reactFrontFieldStateId() == kSelectAlternativeStateId || !m_held)
        return false;
    kind = kExecKind;
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideAccessIcon(false);
    return true;
}
