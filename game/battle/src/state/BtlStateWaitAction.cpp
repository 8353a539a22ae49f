// The wait for the action's events.
#include "battle/state/BtlStateWaitAction.h"

#include "battle/BtlFieldActMgr.h"
#include "battle/BtlHelpMgr.h"
#include "battle/GameModeBattle.h"

// Holds the battle until the action's events have ended, then moves to kAfterSkillState. When no
// event end is pending, enter requests that state directly; otherwise update waits, and clears the
// field action and the help prompt first.
void BtlStateWaitAction::enter() {
    if (getBattle()->isEventEndPending())
        setWaitingEvent(true);
    else
        setTransition(BTL_TRANSITION_RESET, kAfterSkillState);
}

bool BtlStateWaitAction::update(float) {
    if (isWaitingEvent())
        return true;
    GameModeBattle* battle = getBattle();
    // BtlStateWaitTurn reads this flag to choose its next state, so left set it would send the
    // next turn to kFieldActionState.
    if (BtlFieldActMgr* fieldActs = battle->getFieldActMgr(); fieldActs != nullptr && fieldActs->isRunning())
        fieldActs->setRunning(false);
    if (BtlHelpMgr* help = battle->getHelpMgr())
        help->setPromptOpen(false);
    setTransition(BTL_TRANSITION_RESET, kAfterSkillState);
    return true;
}
