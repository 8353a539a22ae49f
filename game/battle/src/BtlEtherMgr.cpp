// The ether gauge's kind levels.
#include "battle/BtlEtherMgr.h"

#include "battle/BtlBoss.h"
#include "battle/GameModeBattle.h"
#include "save/UserDataEvent.h"

void BtlEtherMgr::computeLevels() {
    const bool bossBattle = m_battle != nullptr && m_battle->getBoss() != nullptr && m_battle->getBoss()->isBossBattle();
    for (int32_t kind = 0; kind < kKindCount; ++kind) {
        m_levels[kind] = 0;
        if (kind == kSupportKind && !bossBattle)
            continue;
        for (int32_t step = 3; step >= 0; --step)
            if (UserDataEvent::isExecuted(kUnlockEventBase + 4 * kind + step)) {
                m_levels[kind] = step + 1;
                break;
            }
    }
}
