// The interval after a decided battle or before a boss phase.
#include "battle/flow/state/BtlStateStartInterval.h"

#include "battle/model/BtlBoss.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"

namespace {

// Restarts the battle for a boss that still has a phase, or hands a battle without one on to the
// reflect state. After the restart, update holds here while an info menu mode is found on some
// layer, then moves to the restart state.
constexpr int32_t kInfoMenuModeType = 16;
// findMode's layer value that looks at every layer.
constexpr int32_t kAnyLayer = 3;

} // namespace

void BtlStateStartInterval::enter() {
    GameModeBattle* battle = getBattle();
    const BtlBoss* boss = battle->getBoss();
    // A result of -1 is an undecided battle, so a decided one skips the restart even if the boss
    // has a phase.
    if (battle->checkResult() == -1 && boss != nullptr && boss->isBossBattle() &&
        boss->hasPhase()) {
        if (BtlCharaMgr* charas = battle->getCharaMgr())
            charas->removeAllSupportCharas();
        battle->refreshMonsters();
        battle->restartBattle();
        return;
    }
    setTransition(BTL_TRANSITION_RESET, kReflectState);
}

bool BtlStateStartInterval::update(float) {
    GameModeManager* manager = getBattle()->getManager();
    if (manager != nullptr && manager->findMode(kInfoMenuModeType, kAnyLayer) != nullptr)
        return true;
    setTransition(BTL_TRANSITION_RESET, kRestartState);
    return true;
}
