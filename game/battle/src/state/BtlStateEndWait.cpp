// The wait before the result.
#include "battle/state/BtlStateEndWait.h"

#include "battle/GameModeBattle.h"
#include "battle/chara/BtlCharaMgr.h"

// Removes the support characters and leads on to the result. Battle variable 7 at 0 requests the
// result state on entry; update chooses by variable 9, where 1 means the result and other values
// kAfterBattleState.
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
