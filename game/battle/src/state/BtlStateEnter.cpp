// The battle's entry state.
#include "battle/state/BtlStateEnter.h"

#include "ambrix/core/Framework.h"
#include "battle/GameModeBattle.h"

// Sets up the stage on entry, then waits until the battle is ready before setting up the battle
// and choosing its music. m_setUp makes that second step run once per entry, however often update
// is called.
void BtlStateEnter::enter() {
    m_setUp = false;
    if (ambrix::AXFramework* framework = ambrix::AXFramework::getInstance())
        framework->setFrameDeltaCeiling(GameModeBattle::kFrameDeltaCeiling);
    getBattle()->setupStage();
}

bool BtlStateEnter::update(float) {
    if (m_setUp || !getBattle()->isReady())
        return true;
    getBattle()->setupBattle();
    getBattle()->selectBattleBgm();
    m_setUp = true;
    setTransition(BTL_TRANSITION_RESET, kNextState);
    return true;
}
