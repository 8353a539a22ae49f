// The close of a decided battle.
#include "battle/state/BtlStateDeadBoss.h"

#include "battle/BtlBoss.h"
#include "battle/BtlCameraScripts.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"

// Plays the close of a decided battle, then moves to kEndWaitState. When checkResult is 0 and the
// boss is not a mob 13c body, enter sets the closing camera and tries the boss's dead macro. If
// the macro starts, update holds the state until the waiting event ends; otherwise enter asks for
// the next state at once.
void BtlStateDeadBoss::enter() {
    GameModeBattle* battle = getBattle();
    BtlBoss* boss = battle->getBoss();
    if (battle->checkResult() == 0 && (boss == nullptr || !boss->isMob13cBody())) {
        btlcamera::cameraPreset(battle, kClosePreset);
        if (boss != nullptr && boss->playDeadMacro()) {
            if (BtlChara* actor = battle->getCharaMgr() != nullptr ? battle->getCharaMgr()->getActor() : nullptr)
                actor->playIdlePose();
            setWaitingEvent(true);
            return;
        }
    }
    setTransition(BTL_TRANSITION_RESET, kEndWaitState);
}

bool BtlStateDeadBoss::update(float) {
    if (!isWaitingEvent())
        setTransition(BTL_TRANSITION_RESET, kEndWaitState);
    return true;
}
