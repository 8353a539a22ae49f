// The battle's set-up record.
#include "battle/data/BtlSetupData.h"

#include "battle/BtlTimeline.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"
#include "battle/data/BtlPlacementGrid.h"
#include "save/UserDataParty.h"
#include "vxgl/math/Random.h"

// Collects who takes part in a battle and which field actions it starts with, then turns that
// record into characters and scheduled actions. The add and fill methods append, so clear has to
// come first when a record is filled afresh; it empties the three lists and touches no scalar
// value. createCharacters makes the party before the monsters, while findFreePlace looks at the
// living characters instead of the record.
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
        // The place is passed on even past empty slots, so a squad of 4, -1, 7 with known members
        // puts 4 at position 0 and 7 at position 2.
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
    // One total caps all three groups together and earlier groups are served first: a total of 4
    // with group counts 3 and 2 gives three monsters of the first group and one of the second.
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
        // Only the first member created while no actor is set becomes actor and turn character.
        if (charaMgr.getActor() == nullptr) {
            BtlChara* chara = charaMgr.findByBattleId(id);
            charaMgr.setTurnChara(chara);
            charaMgr.setActor(chara);
        }
    }
    for (MonsterEntry& entry : m_monsters) {
        if (entry.created)
            continue;
        BtlChara* monster = charaMgr.createMonster(entry.enemyIndex);
        if (monster == nullptr)
            continue;
        // A negative height means the entry's position is not applied, so the monster stays where
        // createMonster put it.
        if (entry.position.getY() >= 0.0f) {
            monster->setModelHomePosition(entry.position);
            monster->setModelPosition(entry.position);
        }
        if (charaMgr.getTarget() == nullptr)
            charaMgr.setTarget(monster);
    }
}

void BtlSetupData::scheduleFieldActions(BtlTimeline& timeline) const {
    for (int32_t id : m_fieldActions)
        if (id != -1)
            timeline.scheduleFieldAction(id);
}

bool BtlSetupData::findFreePlace(int32_t enemyIndex, const std::vector<BtlChara*>& charas, Vector3& out) {
    BtlPlacementGrid grid;
    for (const BtlChara* chara : charas) {
        // Fallen and escaped monsters give their cells back to newcomers.
        if (chara->getSide() != BTL_SIDE_MONSTER || !chara->getFlag(BTL_FLAG_ALIVE) || chara->getFlag(BTL_FLAG_ESCAPED))
            continue;
        int32_t col = 0;
        int32_t row = 0;
        // The home position counts, so a monster that is away from its place still holds its
        // cells.
        BtlPlacementGrid::positionToCell(chara->getModelHomePosition(), col, row);
        // A monster's index is its enemy's.
        grid.occupy(BtlPlacementGrid::footprintOfEnemy(chara->getIndex()), col, row);
    }
    return grid.pick(BtlPlacementGrid::footprintOfEnemy(enemyIndex), out);
}
