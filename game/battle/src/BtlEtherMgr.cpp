// The ether gauge's kind levels.
#include "battle/BtlEtherMgr.h"

#include <algorithm>
#include <cmath>

#include "battle/BtlBoss.h"
#include "battle/GameModeBattle.h"
#include "save/UserDataEvent.h"

// Works out each kind's level from executed unlock events, and keeps the gauge between 0 and 100.
void BtlEtherMgr::computeLevels() {
    const bool bossBattle = m_battle != nullptr && m_battle->getBoss() != nullptr && m_battle->getBoss()->isBossBattle();
    for (int32_t kind = 0; kind < kKindCount; ++kind) {
        m_levels[kind] = 0;
        if (kind == kSupportKind && !bossBattle)
            continue;
        // Goes from the highest step down, so the first executed event decides: with steps 0 and 2
        // executed the level is 3, and with none it stays 0.
        for (int32_t step = 3; step >= 0; --step)
            if (UserDataEvent::isExecuted(kUnlockEventBase + 4 * kind + step)) {
                m_levels[kind] = step + 1;
                break;
            }
    }
}

void BtlEtherMgr::setGauge(float value) { m_gauge = std::clamp(value, 0.0f, 100.0f); }

// Rounds the sum to hundredths before setGauge clamps it: 10.0 plus 0.126 becomes 10.13.
void BtlEtherMgr::addGauge(float delta) { setGauge(std::floor(0.5f + (m_gauge + delta) * 100.0f) / 100.0f); }
