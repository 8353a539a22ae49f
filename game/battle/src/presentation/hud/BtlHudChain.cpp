// The chain counter.
#include "battle/presentation/hud/BtlHudChain.h"

#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"

// Counts a party member's hit on a monster into the chain's hit and damage totals and the monster
// damage, then raises the battle's stored best count and best damage whenever the running chain
// has passed them.
void BtlHudChain::addHit(const BtlChara* attacker, const BtlChara* target, int32_t damage) {
    if (attacker == nullptr || target == nullptr || attacker->getSide() != BTL_SIDE_PARTY ||
        target->getSide() != BTL_SIDE_MONSTER)
        return;
    ++m_chainHits;
    m_lastAttacker = attacker;
    m_chainDamage += damage;
    m_monsterDamage += damage;
    if (m_battle == nullptr)
        return;
    if (m_battle->getBattleVar(kBestCountValue) < m_chainHits)
        m_battle->setBattleVar(kBestCountValue, m_chainHits);
    if (m_battle->getBattleVar(kBestDamageValue) < m_chainDamage)
        m_battle->setBattleVar(kBestDamageValue, m_chainDamage);
}
