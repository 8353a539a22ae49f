// The help before the action.
#include "battle/flow/state/BtlStateHelpSkillBefore.h"

#include "battle/model/BtlHelpMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

constexpr int32_t kHelpBeforeTiming = 1;

} // namespace

// Writes the action's kind and skill index to the actor's variables 13 and 14 before notifying the
// help reactions, then starts the first chosen help. If there is none, the flow goes straight on
// to the action.
void BtlStateHelpSkillBefore::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr) {
        actor->setVar(13, actor->getCurrentActionKind());
        actor->setVar(14, actor->getCurrentActionSkillIndex());
    }
    if (charas != nullptr)
        charas->notifyHelpReactions(charas->getActor(), charas->getTarget());
    BtlHelpMgr* help = battle->getHelpMgr();
    if (help != nullptr && help->startChosenHelp(kHelpBeforeTiming))
        setWaitingEvent(battle->isEventEndPending());
    else
        setTransition(BTL_TRANSITION_RESET, kExecState);
}

// Runs after each help has ended. It tidies the actor and target, then starts the next chosen help
// and waits again, or goes on to the action when none is left.
bool BtlStateHelpSkillBefore::update(float) {
    if (isWaitingEvent())
        return true;
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlHelpMgr* help = battle->getHelpMgr();
    // The help is over: the actor stands back in its idle pose with its transform undone, and the
    // target returns to its place.
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    BtlChara* target = charas != nullptr ? charas->getTarget() : nullptr;
    if (actor != nullptr) {
        actor->playIdlePose();
        actor->resetTransform();
    }
    if (target != nullptr)
        target->resetPose(true);
    // The help itself can decide the battle. The action is then dropped: the remaining offers are
    // cleared and the end check follows.
    if (battle->checkResult() != -1) {
        if (help != nullptr)
            help->clear();
        setTransition(BTL_TRANSITION_RESET, kEndCheckState);
        // With this set, a further update() returns at its first check and does not repeat the
        // tidying or replace the transition.
        setWaitingEvent(true);
        return true;
    }
    battle->undimScene();
    if (charas != nullptr)
        charas->setGroupVisible(true, BtlCharaMgr::kSelectEveryone);
    // If the help started without a pending event, the flag is false and the next update() moves
    // straight on.
    if (help != nullptr && help->startChosenHelp(kHelpBeforeTiming)) {
        setWaitingEvent(battle->isEventEndPending());
        return true;
    }
    setTransition(BTL_TRANSITION_RESET, kExecState);
    // Cleared only when no chosen help is left, since startChosenHelp() above still needs the
    // entries.
    if (help != nullptr)
        help->clear();
    // The target's pose was reset above, so the actor is put at the place the target has after
    // that reset.
    if (actor != nullptr && target != nullptr)
        actor->setModelPosition(target->getModelPosition());
    if (charas != nullptr)
        charas->resetGroupState(BtlCharaMgr::kSelectParty);
    return true;
}
