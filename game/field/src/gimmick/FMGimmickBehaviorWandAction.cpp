// The wand behaviour.
#include "field/gimmick/FMGimmickBehaviorWandAction.h"

#include "event/chara/Chara.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMIGimmick.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/gimmick/FMGimmickPlayer.h"

namespace {

// Fires a gimmick when the player's wand strikes it. check compares the hit point with the access
// range during the hit window, marks the object busy, calls the installed effect if there is one,
// and reports the request.
FMGimmickBehaviorWandAction::HitEffect g_wandHitEffect = nullptr;

} // namespace

void FMGimmickBehaviorWandAction::setHitEffect(HitEffect effect) { g_wandHitEffect = effect; }

bool FMGimmickBehaviorWandAction::canUse() const {
    const FMICharacter* player = FMGimmickPlayer::get();
    return player == nullptr || !FMGimmickPlayer::queries().isInAir(*player);
}

bool FMGimmickBehaviorWandAction::check(int32_t& kind, int32_t /*frontStateId*/) {
    const FMICharacter* player = FMGimmickPlayer::get();
    // The gimmick must still hold at least one item.
    if (player == nullptr || m_gimmick->getItemCount() < 1)
        return false;
    const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
    if (!m_hit && FMGimmickPlayer::isInWandHitWindow(*player) &&
        m_gimmick->isInAccessRange(queries.getWandHitPoint(*player), queries.getWandHitRadius(*player), false)) {
        FMIGimmickObject* object = m_gimmick->getObject();
        const FMICharacter* character = object != nullptr ? object->getCharacter() : nullptr;
        const Chara* model = character != nullptr ? character->getModel() : nullptr;
        // Without a model the strike is not taken, and neither busy nor m_hit is set.
        if (model == nullptr)
            return false;
        // canAccess refuses a busy object, so the gimmick is not offered again meanwhile.
        object->setBusy(true);
        if (g_wandHitEffect != nullptr)
            g_wandHitEffect(character->getCharaId(), 0);
        m_hit = true;
    }
    if (!m_hit)
        return false;
    m_gimmick->setUseItemId(-1);
    kind = kExecKind;
    // Reset so that the next strike is tested afresh.
    m_hit = false;
    return true;
}
