// The helps and reactions after the action.
#include "battle/flow/state/BtlStateReactionSkillAfter.h"

#include "battle/model/BtlHelpMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

constexpr int32_t kHelpAfterTiming = 3;
// The action id of reactions queued for after the action.
constexpr int32_t kAfterActionId = 3;
constexpr int32_t kAfterSupportHudPart = 4;

} // namespace

void BtlStateReactionSkillAfter::enter() {
    GameModeBattle* battle = getBattle();
    if (battle->checkResult() != -1) {
        setTransition(BTL_TRANSITION_RESET, kEndCheckState);
        return;
    }
    BtlHelpMgr* help = battle->getHelpMgr();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (help == nullptr || !help->startChosenHelp(kHelpAfterTiming)) {
        if (help != nullptr)
            help->clear();
        bool started = battle->tryStartSpecialSkill() ||
                       (charas != nullptr && charas->runQueuedAction(kAfterActionId));
        // Nothing queued yet: the characters' reaction rules queue their reactions to the action.
        if (!started && charas != nullptr) {
            charas->findReactionWithAction(charas->getActor(), charas->getTarget());
            started = charas->runQueuedAction(kAfterActionId);
        }
        if (!started) {
            setTransition(BTL_TRANSITION_RESET, kEndCheckState);
            return;
        }
    }
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    // The character whose turn it is stands back in its pose while others react.
    if (BtlChara* turn = charas != nullptr ? charas->getTurnChara() : nullptr; turn != nullptr && turn != actor)
        turn->resetPose(false);
    BtlHudMgr* hud = battle->getHudMgr();
    const bool partyActor = actor != nullptr && actor->getSide() == BTL_SIDE_PARTY;
    if (hud != nullptr) {
        if (partyActor)
            hud->openPart(kAfterSupportHudPart);
        else
            hud->closePart(kAfterSupportHudPart);
    }
    if (help != nullptr)
        help->setPromptOpen(partyActor);
    setWaitingEvent(battle->isEventEndPending());
}

bool BtlStateReactionSkillAfter::update(float) {
    if (isWaitingEvent())
        return true;
    GameModeBattle* battle = getBattle();
    if (BtlHelpMgr* help = battle->getHelpMgr())
        help->setPromptOpen(false);
    setTransition(BTL_TRANSITION_RESET, kAfterSkillState);
    return true;
}
