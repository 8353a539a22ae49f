// The wait before the result.
#include "battle/flow/state/BtlStateEndWait.h"

#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlCharaMgr.h"

// Removes the support characters and picks the state that follows the battle. With variable 7 at
// zero enter() asks for the result at once; update() decides by variable 9, where only 1 leads to
// the result.
void BtlStateEndWait::enter() {
    GameModeBattle* battle = getBattle();
    if (BtlCharaMgr* charas = battle->getCharaMgr())
        charas->removeAllSupportCharas();
    if (battle->getBattleVar(7) == 0)
        setTransition(BTL_TRANSITION_RESET, kResultStartState);
}

bool BtlStateEndWait::update(float) {
    setTransition(BTL_TRANSITION_RESET, getBattle()->getBattleVar(9) == 1 ? kResultStartState : kAfterBattleState);
    return true;
}
