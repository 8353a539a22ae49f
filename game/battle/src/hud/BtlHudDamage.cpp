// Damage numbers and reaction messages as the HUD receives them.
#include "battle/hud/BtlHudDamage.h"

#include "battle/chara/BtlChara.h"

void BtlHudDamage::addNumber(int32_t value, int32_t kind, const BtlChara* chara) {
    m_numbers.push_back(Shown{kind, value, chara != nullptr ? chara->getBattleId() : -1});
}

void BtlHudDamage::addMessage(int32_t id, const BtlChara* chara, int32_t value) {
    m_messages.push_back(Shown{id, value, chara != nullptr ? chara->getBattleId() : -1});
}
