// The wait for the action's events.
#include "battle/flow/state/BtlStateWaitAction.h"

#include <vector>

#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/model/BtlHelpMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"

// Holds the battle until the action's pending events have ended, then leaves for the after-skill
// state. With nothing pending, enter leaves at once; otherwise update waits, lets the command's
// targets try to revive, and puts away the field action and the help prompt before it leaves.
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
    // A target that revives now plays its revival first; the others are looked at after it.
    if (const BtlCmdSelect* select = battle->getCmdSelect()) {
        std::vector<BtlChara*> targets;
        select->copyTargets(targets);
        for (BtlChara* target : targets) {
            if (target != nullptr && target->tryRevive()) {
                // A revival with a pending event starts a new wait. The targets are gone through
                // again after it, so a second one can still revive before the state ends.
                if (battle->isEventEndPending()) {
                    setWaitingEvent(true);
                    return true;
                }
            }
        }
    }
    if (BtlFieldActMgr* fieldActs = battle->getFieldActMgr(); fieldActs != nullptr && fieldActs->isRunning())
        fieldActs->setRunning(false);
    if (BtlHelpMgr* help = battle->getHelpMgr())
        help->setPromptOpen(false);
    setTransition(BTL_TRANSITION_RESET, kAfterSkillState);
    return true;
}
