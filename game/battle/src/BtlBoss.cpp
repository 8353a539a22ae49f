// The boss of a battle.
#include "battle/BtlBoss.h"

#include "battle/chara/BtlCharaMonster.h"

// Both tests cast to the monster class first, so a null pointer or a character of another class
// answers false.
bool BtlBoss::isMob13cBody() const {
    const auto* body = dynamic_cast<const BtlCharaMonster*>(m_bossChara);
    return body != nullptr && body->getEnemyIndex() == kSpecialBodyEnemy;
}

bool BtlBoss::isBossPart(const BtlChara* chara) const {
    const auto* monster = dynamic_cast<const BtlCharaMonster*>(chara);
    return m_bossBattle && monster != nullptr && monster->isPart();
}
