// The monster in battle.
#include "battle/chara/BtlCharaMonster.h"

#include "core/MonsterDataManager.h"

// Builds a monster combatant from the monster data of its enemy index, creating a model and a name
// number only when it is not a part.
BtlCharaMonster::BtlCharaMonster(GameModeBattle* battle, int32_t enemyIndex, bool part)
    : BtlChara(battle), m_part(part) {
    m_index = enemyIndex;
    setFlag(BTL_FLAG_COMBATANT, true);
    setCharaId(MonsterDataManager::getCharaId(enemyIndex));
    initParams();
    if (!part) {
        createModel(getCharaId(), false);
        // The monster target panel shows the model number as the monster's name.
        setModelNo(MonsterDataManager::getNameId(enemyIndex));
    }
}

// Reads m_index, so the constructor has to set it before this call.
void BtlCharaMonster::initParams() {
    const int32_t enemy = m_index;
    // The same HP value fills slot 1 (current) and slot 3 (maximum), so the monster starts at full
    // health.
    const int32_t hp = MonsterDataManager::getHp(enemy, 0);
    setBaseParam(0, MonsterDataManager::getLevel(enemy, 0));
    setBaseParam(1, hp);
    setBaseParam(3, hp);
    setBaseParam(5, MonsterDataManager::getAtk(enemy, 0));
    setBaseParam(6, MonsterDataManager::getDef(enemy, 0));
    setBaseParam(7, MonsterDataManager::getAgi(enemy, 0));
    setBaseParam(8, MonsterDataManager::getLuc(enemy, 0));
    recalcParams();
    const int32_t actions = MonsterDataManager::getAtkNum(enemy, 0);
    // A count of zero or less becomes 1, which leaves the monster at least one action per turn.
    m_actionsPerTurn = actions > 0 ? actions : 1;
}
