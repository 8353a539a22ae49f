// The item-use behaviour.
#include "field/gimmick/FMGimmickBehaviorSelectItem.h"

#include "field/character/FMICharacter.h"
#include "field/gimmick/FMIGimmick.h"
#include "field/gimmick/FMGimmickPlayer.h"

// Fires once an item has been chosen, passing the first result to the gimmick as its use item.
bool FMGimmickBehaviorSelectItem::canUse() const {
    const FMICharacter* player = FMGimmickPlayer::get();
    if (player == nullptr)
        return true;
    const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
    return !queries.isInAir(*player) && queries.getSubState(*player) == 0;
}

bool FMGimmickBehaviorSelectItem::check(int32_t& kind, int32_t frontStateId) {
    // While the selection is in front, results stay untouched.
    if (frontStateId == kSelectItemStateId)
        return false;
    if (m_results.empty() || m_results.front() == -1)
        return false;
    m_gimmick->setUseItemId(m_results.front());
    // Emptied so that one choice does not fire twice.
    m_results.clear();
    kind = m_execKind;
    return true;
}
