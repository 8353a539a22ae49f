// The battle's set-up record.
#include "battle/flow/setup/BtlSetupData.h"

#include <algorithm>

#include "battle/data/BtlPlacementGrid.h"
#include "core/rules/MonsterDataManager.h"
#include "save/party/UserDataParty.h"
#include "vxgl/math/Random.h"

// Collects who fights and the encounter's values, then works out where the monsters stand. Members
// and monsters are appended, so filling again without clear adds to the earlier entries. clear
// empties the three lists only; the single values taken from an encounter row stay until the next
// row replaces them. createCharacters calls placeMonsters once the monsters are listed and before
// it makes them.
void BtlSetupData::clear() {
    m_fieldActions.clear();
    m_monsters.clear();
    m_party.clear();
}

void BtlSetupData::addPartyMember(int32_t memberNo, int32_t position) { m_party.push_back(PartyEntry{memberNo, position}); }

void BtlSetupData::fillPartyFromCurrentParty() {
    const int32_t* squad = UserDataParty::squad();
    for (int32_t place = 0; place < UserDataParty::kSlotCount; ++place) {
        // Empty places are skipped but still counted: with 2, -1, 5 in the first three places,
        // member 5 gets position 2, not 1.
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
    // The rolled total is a cap shared by the groups in order. With n = 3 and group counts 2, 2
    // and 1, the groups add 2, 1 and 0 monsters; counts that sum to less than n give fewer than n.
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

void BtlSetupData::placeMonsters() {
    struct Placing {
        size_t entry;
        int32_t size;
    };
    std::vector<Placing> order;
    order.reserve(m_monsters.size());
    for (size_t i = 0; i < m_monsters.size(); ++i) {
        // A negative y means no place: createCharacters moves a monster only when y is at least 0.
        m_monsters[i].position = Vector3(-1.0f, -1.0f, -1.0f);
        order.push_back(Placing{i, MonsterDataManager::getSize(m_monsters[i].enemyIndex)});
    }
    // Larger monsters pick first, while the grid is emptiest, and equal sizes keep their listed
    // order. Sizes 1, 3, 1 are placed as entries 1, 0, 2; m_monsters itself is not reordered.
    std::stable_sort(order.begin(), order.end(), [](const Placing& a, const Placing& b) { return a.size > b.size; });
    BtlPlacementGrid grid;
    for (const Placing& placing : order) {
        MonsterEntry& entry = m_monsters[placing.entry];
        grid.pick(BtlPlacementGrid::footprintOfEnemy(entry.enemyIndex), entry.position);
    }
}
