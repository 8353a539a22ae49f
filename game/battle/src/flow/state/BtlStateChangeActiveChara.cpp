// The turn change.
#include "battle/flow/state/BtlStateChangeActiveChara.h"

#include "battle/model/BtlFieldActMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

void BtlStateChangeActiveChara::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* chara = charas != nullptr ? charas->getTurnChara() : nullptr;
    setWaitingEvent(false);
    if (chara != nullptr) {
        if (chara->hasActionsLeft() && chara->isInState(BTL_STATE_CAN_ACT)) {
            charas->setTurnChara(chara);
            if (chara->getSide() == BTL_SIDE_PARTY)
                charas->setLastPartyTurnChara(chara);
            charas->setActor(chara);
            chara->resetPose(true);
            chara->decideAction();
            // A revival or regeneration of the turn start plays as an event: the battle holds
            // until it has ended. Nothing is waited for when no event was queued for it.
            if (chara->onTurnStart() && battle->isEventEndPending()) {
                setWaitingEvent(true);
                return;
            }
        } else {
            chara->setActionsTaken(0);
            if (battle->getFieldActMgr() != nullptr && battle->getFieldActMgr()->isRunning()) {
                setTransition(BTL_TRANSITION_RESET, kFieldActionState);
                return;
            }
        }
    }
    setTransition(BTL_TRANSITION_RESET, kNextState);
}

bool BtlStateChangeActiveChara::update(float) {
    if (!isWaitingEvent())
        setTransition(BTL_TRANSITION_RESET, kNextState);
    return true;
}
