// The battle's set-up record.
#include "battle/flow/setup/BtlSetupData.h"

#include <algorithm>

#include "battle/model/BtlBoss.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/data/BtlPlacementGrid.h"
#include "core/rules/MonsterDataManager.h"
#include "save/party/UserDataParty.h"
#include "vxgl/math/Random.h"

void BtlSetupData::clear() {
    m_fieldActions.clear();
    m_monsters.clear();
    m_party.clear();
}

void BtlSetupData::addPartyMember(int32_t memberNo, int32_t position) { m_party.push_back(PartyEntry{memberNo, position}); }

void BtlSetupData::fillPartyFromCurrentParty() {
    const int32_t* squad = UserDataParty::squad();
    for (int32_t place = 0; place < UserDataParty::kSlotCount; ++place) {
        const int32_t slot = squad != nullptr ? squad[place] : -1;
        if (slot >= 0 && UserDataParty::getMember(slot) != nullptr)
            addPartyMember(slot, place);
    }
}

void BtlSetupData::addMonster(int32_t enemyIndex) {
    MonsterEntry entry;
    entry.enemyIndex = enemyIndex;
    m_monsters.push_back(entry);
}

void BtlSetupData::fillFromEncounter(const int32_t (&row)[kEncountColumnCount]) {
    int32_t n = randRange(row[3], row[4]);
    for (int32_t group = 0; group < 3; ++group) {
        const int32_t monster = row[5 + 2 * group];
        if (monster == -1)
            continue;
        for (int32_t count = row[6 + 2 * group]; count > 0 && n > 0; --count, --n)
            addMonster(monster);
    }
    m_encounterKind = row[2];
    m_value39 = row[15];
    m_treasureValueA = row[16];
    m_treasureValueB = row[17];
    m_column18 = row[18];
    m_encounterKey = row[0];
    m_value6 = row[14];
    m_fieldActions.push_back(row[11]);
    m_fieldActions.push_back(row[12]);
    m_fieldActions.push_back(row[13]);
}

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

void BtlSetupData::placeMonsters() {
    struct Placing {
        size_t entry;
        int32_t size;
    };
    std::vector<Placing> order;
    order.reserve(m_monsters.size());
    for (size_t i = 0; i < m_monsters.size(); ++i) {
        m_monsters[i].position = Vector3(-1.0f, -1.0f, -1.0f);
        order.push_back(Placing{i, MonsterDataManager::getSize(m_monsters[i].enemyIndex)});
    }
    std::stable_sort(order.begin(), order.end(), [](const Placing& a, const Placing& b) { return a.size > b.size; });
    BtlPlacementGrid grid;
    for (const Placing& placing : order) {
        MonsterEntry& entry = m_monsters[placing.entry];
        grid.pick(BtlPlacementGrid::footprintOfEnemy(entry.enemyIndex), entry.position);
    }
}

void BtlSetupData::registerWithBoss(BtlBoss& boss) const {
    for (const MonsterEntry& entry : m_monsters)
        boss.setBossByMonster(entry.enemyIndex);
}


bool BtlSetupData::findFreePlace(int32_t enemyIndex, const std::vector<BtlChara*>& charas, Vector3& out) {
    return BtlCharaMgr::findFreePlace(enemyIndex, charas, out);
}
