// The set-up record's steps that act on the battle model: the characters made, the monsters named
// to the boss, a free place looked up. They sit apart from the record itself, which the field fills
// and which knows no model object.
#include "battle/flow/setup/BtlSetupData.h"

#include "battle/model/BtlBoss.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlCharaMonster.h"

void BtlSetupData::createCharacters(BtlCharaMgr& charaMgr) {
    for (const PartyEntry& entry : m_party) {
        const int32_t id = charaMgr.createPartyChara(entry.memberNo, entry.position);
        if (charaMgr.getActor() == nullptr) {
            BtlChara* chara = charaMgr.findByBattleId(id);
            charaMgr.setTurnChara(chara);
            charaMgr.setActor(chara);
        }
    }
    placeMonsters();
    for (MonsterEntry& entry : m_monsters) {
        if (entry.created)
            continue;
        BtlChara* monster = charaMgr.createMonster(entry.enemyIndex);
        if (monster == nullptr)
            continue;
        if (entry.position.getY() >= 0.0f) {
            monster->setModelHomePosition(entry.position);
            monster->setModelPosition(entry.position);
        }
        if (charaMgr.getTarget() == nullptr)
            charaMgr.setTarget(monster);
    }
    // Each entry's HP and MP go to the monsters of its enemy not yet given theirs.
    std::vector<BtlChara*> monsters;
    charaMgr.collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    for (const MonsterEntry& entry : m_monsters) {
        if (entry.created)
            continue;
        for (BtlChara* chara : monsters) {
            auto* monster = dynamic_cast<BtlCharaMonster*>(chara);
            if (monster != nullptr && monster->getEnemyIndex() == entry.enemyIndex && !monster->isHpOverridden())
                monster->applyHpMpOverride(entry.hp, entry.mp);
        }
    }
}

void BtlSetupData::registerWithBoss(BtlBoss& boss) const {
    for (const MonsterEntry& entry : m_monsters)
        boss.setBossByMonster(entry.enemyIndex);
}

bool BtlSetupData::findFreePlace(int32_t enemyIndex, const std::vector<BtlChara*>& charas, Vector3& out) {
    return BtlCharaMgr::findFreePlace(enemyIndex, charas, out);
}
