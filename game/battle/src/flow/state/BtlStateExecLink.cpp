// The party's link attack.
#include "battle/flow/state/BtlStateExecLink.h"

#include <vector>

#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlHelpMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaAction.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

constexpr int32_t kLinkSupportPart = 4;

} // namespace

// Gives the partner slots to the other two of characters 0 to 2, lower id first: 0 gets 1 and 2, 1
// gets 0 and 2, 2 gets 0 and 1. Another id leaves the slots as they are.
void BtlStateExecLink::assignPartners(int32_t charaId) {
    BtlCharaMgr* charas = getBattle()->getCharaMgr();
    if (charas == nullptr || charaId < 0 || charaId > 2)
        return;
    const int32_t first = charaId == 0 ? 1 : 0;
    const int32_t second = charaId == 2 ? 1 : 2;
    charas->setPartner1(charas->findByCharaId(first));
    charas->setPartner2(charas->findByCharaId(second));
}

// Prepares the link action on the current actor and plays the cut-in. The action itself is not
// begun here: update() begins it after the cut-in, so m_savedActor has to keep its owner. Without
// an actor the state leaves at once.
void BtlStateExecLink::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    m_savedActor = charas != nullptr ? charas->getActor() : nullptr;
    m_phase = 0;
    if (m_savedActor == nullptr) {
        setTransition(BTL_TRANSITION_RESET, kAfterSkillState);
        return;
    }
    BtlChara* target = charas->getTarget();
    BtlCharaAction* action = m_savedActor->pushAction(BTL_ACTION_LINK, kLinkSkillIndex, 0, nullptr, 0);
    BtlCmdSelect* select = battle->getCmdSelect();
    // A target that is already a monster is kept. Otherwise the candidates are built from the link
    // action's own target type and one is picked by weight.
    if ((target == nullptr || target->getSide() != BTL_SIDE_MONSTER) && action != nullptr && select != nullptr) {
        int32_t group = 0;
        int32_t filter = 0;
        action->getTargetType(group, filter);
        select->build(group, filter);
        // With no candidate the link goes on without a target.
        target = select->pickWeightedTarget();
        charas->setTarget(target);
    }
    // The action stores the target by battle id, with -1 standing for no target.
    if (action != nullptr)
        action->setTargetId(target != nullptr ? target->getBattleId() : -1);
    if (BtlPartyList* plan = battle->getPartyList())
        plan->setLinkDone(true);
    BtlHelpMgr* help = battle->getHelpMgr();
    if (help != nullptr) {
        help->clear();
        // The reactions are notified with the link's real actor, before the slot passes to
        // character 0 for the cut-in.
        charas->notifyReactionsBefore(m_savedActor, target);
        BtlHudMgr* hud = battle->getHudMgr();
        const bool offered = help->hasEntries();
        if (hud != nullptr) {
            if (offered)
                hud->openPart(kLinkSupportPart);
            else
                hud->closePart(kLinkSupportPart);
        }
        help->setPromptOpen(offered);
    }
    // The cut-in runs with character 0 as actor and 1 and 2 as partners, whoever started the link.
    // update() then sets the roles again from the saved actor.
    charas->setActor(charas->findByCharaId(0));
    assignPartners(0);
    BtlRunStats::countLink();
    btlskill::playMacro(contextOf(battle), kCutInMacro, nullptr, true, true);
    setWaitingEvent(true);
}

// Comes past the wait twice: with m_phase at 0 after the cut-in, when it begins the link action,
// and at 1 after that action, when it closes the state.
bool BtlStateExecLink::update(float) {
    if (isWaitingEvent())
        return true;
    GameModeBattle* battle = getBattle();
    if (m_phase == 0) {
        // Raised before the check on the saved actor, so if that actor is gone the same call falls
        // through and ends the link.
        m_phase = 1;
        // The saved actor may have left during the cut-in; then there is no link action to wait on.
        if (BtlCharaMgr* charas = battle->getCharaMgr(); charas != nullptr && charas->contains(m_savedActor)) {
            charas->setActor(m_savedActor);
            assignPartners(m_savedActor->getCharaId());
            m_savedActor->beginAction();
            setWaitingEvent(true);
            return true;
        }
    }
    // The prompt opened in enter() stays up through the cut-in and the action and is closed only
    // here.
    if (BtlHelpMgr* help = battle->getHelpMgr())
        help->setPromptOpen(false);
    setTransition(BTL_TRANSITION_RESET, kAfterSkillState);
    return true;
}
