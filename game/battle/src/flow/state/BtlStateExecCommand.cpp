// The execution of the actor's action.
#include "battle/flow/state/BtlStateExecCommand.h"

#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlHelpMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

// The support-member buttons, opened while helps are on offer.
constexpr int32_t kExecSupportHudPart = 4;

} // namespace

// Starts the turn character's action, or skips it through one of several early exits. Each path
// ends in the wait state, so that state follows whether or not an action was begun.
void BtlStateExecCommand::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    // Variables 16 and 28 are one-time requests: both are read and cleared before the first exit,
    // so neither carries over to a later action.
    const bool dropTargetAction = battle->getBattleVar(16) != 0;
    battle->setBattleVar(16, 0);
    const bool keepTargets = battle->getBattleVar(28) != 0;
    battle->setBattleVar(28, 0);
    if (charas == nullptr) {
        setTransition(BTL_TRANSITION_RESET, kWaitState);
        return;
    }
    if (dropTargetAction) {
        // An event took the target's next action away: its wait is booked and the action goes.
        if (BtlChara* target = charas->getTarget()) {
            // The wait is read and booked before popAction(), while the action it belongs to is
            // still the current one. A dead target loses its action without a booking.
            if (target->getFlag(BTL_FLAG_ALIVE))
                if (BtlTimeline* timeline = battle->getTimeline())
                    timeline->finishAction(target, target->getCurrentActionWait());
            target->popAction();
        }
        if (BtlChara* actor = charas->getActor()) {
            actor->resetTransform();
            actor->playIdlePose();
        }
        setTransition(BTL_TRANSITION_RESET, kWaitState);
        return;
    }
    // This resets the actor of the action before; the actor slot passes to the turn character only
    // further down.
    if (keepTargets)
        if (BtlChara* actor = charas->getActor()) {
            actor->resetTransform();
            actor->playIdlePose();
        }
    // A nonzero variable 22 ends the state before the turn character becomes the actor, and no
    // action begins.
    if (battle->getBattleVar(22) != 0) {
        setTransition(BTL_TRANSITION_RESET, kWaitState);
        return;
    }
    BtlChara* actor = charas->getTurnChara();
    charas->setActor(actor);
    if (actor == nullptr) {
        setTransition(BTL_TRANSITION_RESET, kWaitState);
        return;
    }
    // The candidates are built anew for the turn character's current action. If the action reports
    // no targets, the old list stays.
    if (keepTargets && battle->getCmdSelect() != nullptr) {
        int32_t group = 0;
        int32_t filter = 0;
        if (actor->getCurrentActionTargets(group, filter))
            battle->getCmdSelect()->build(group, 0);
    }
    const BtlTimeline* timeline = battle->getTimeline();
    // Only monsters are stopped here, and only when the current timeline entry is not an action
    // entry. A monster on an action entry goes on even if it cannot act.
    if (actor->getSide() == BTL_SIDE_MONSTER && timeline != nullptr && !timeline->isCurrentActionEntry() &&
        !actor->isInState(BTL_STATE_CAN_ACT)) {
        setTransition(BTL_TRANSITION_RESET, kWaitState);
        return;
    }
    // Read before beginAction(), so the check on kinds below uses the kind the action had when it
    // started.
    const int32_t kind = actor->getCurrentActionKind();
    actor->publishActionVariables();
    if (actor->getCurrentAction() != nullptr)
        BtlRunStats::countAction();
    actor->beginAction();
    BtlHelpMgr* help = battle->getHelpMgr();
    // Old offers go first, so hasEntries() below speaks only for this action.
    if (help != nullptr)
        help->clear();
    // Skills, items and the other actions of kinds 0 .. 4 give the support members' rules their
    // chance to offer help while the action runs.
    if (kind >= 0 && kind <= 4)
        charas->notifyReactionsBefore(actor, charas->getTarget());
    BtlHudMgr* hud = battle->getHudMgr();
    // The same flag drives the buttons and the prompt, so they open and close together.
    const bool offers = help != nullptr && help->hasEntries();
    if (hud != nullptr) {
        if (offers)
            hud->openPart(kExecSupportHudPart);
        else
            hud->closePart(kExecSupportHudPart);
    }
    if (help != nullptr)
        help->setPromptOpen(offers);
    setTransition(BTL_TRANSITION_RESET, kWaitState);
}
