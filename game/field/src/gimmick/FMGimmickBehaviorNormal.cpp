// The button behaviour.
#include "field/gimmick/FMGimmickBehaviorNormal.h"

#include "data/text/PadCaptions.h"
#include "field/data/FMDataGimmick.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMIGimmick.h"
#include "field/gimmick/FMGimmickPlayer.h"

// Fires a gimmick on a button press, or without one when its access mode is automatic. canUse asks
// for a player on the ground in sub-state 0 and clears the use item id; check then reads the
// button of its slot.
bool FMGimmickBehaviorNormal::canUse() const {
    if (const FMICharacter* player = FMGimmickPlayer::get()) {
        const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
        if (queries.isInAir(*player) || queries.getSubState(*player) != 0)
            return false;
    }
    m_gimmick->setUseItemId(-1);
    return true;
}

int32_t FMGimmickBehaviorNormal::getCaption() const {
    if (m_gimmick->getTypeId() == kShopTypeId)
        return kShopCaptionTextId;
    return m_gimmick->getActionTextId(m_behaviorIndex);
}

bool FMGimmickBehaviorNormal::check(int32_t& kind, int32_t /*frontStateId*/) {
    const int32_t mode = m_gimmick->getAccessMode();
    // Leaves kind as the caller set it; checkBehaviors starts it at -1.
    if (mode == FM_GIMMICK_ACCESS_AUTO || mode == FM_GIMMICK_ACCESS_AUTO_UNUSED)
        return true;
    // A slot outside the button table falls back to the first button.
    const size_t slot = m_behaviorIndex >= 0 && m_behaviorIndex < int32_t(kButtons.size()) ? size_t(m_behaviorIndex) : 0;
    const int32_t button = kButtons[slot];
    // The button also acts and jumps: the brain must not take the same press.
    if (FMICharacter* player = FMGimmickPlayer::get()) {
        // The flags are cleared before the press is read, and whether or not there is one.
        const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
        if (queries.isUserBrain(*player)) {
            if (button == 0)
                queries.clearActFlag(*player);
            else if (button == 2)
                queries.clearJumpFlag(*player);
        }
    }
    if (!checkPadButton(button, 1, getCaption()))
        return false;
    kind = m_execKind;
    return true;
}
