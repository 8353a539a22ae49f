// The start wait.
#include "battle/flow/state/BtlStateStartWait.h"

#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/flow/GameModeBattle.h"

// Fires live trigger 0 and moves to the next state, at once on entry when battle variable 7 is 0
// and otherwise at the first update.
void BtlStateStartWait::startTime() {
    if (BtlLiveMgr* live = getBattle()->getLiveMgr())
        live->trigger(0);
    setTransition(BTL_TRANSITION_RESET, kNextState);
}

void BtlStateStartWait::enter() {
    if (getBattle()->getBattleVar(7) == 0)
        startTime();
}

bool BtlStateStartWait::update(float) {
    startTime();
    return true;
}
