// The battle's set-up record: built by the field from one row of the encounter table, it lists
// the party members and the monsters, the stage, the advantage side, the field actions to
// schedule at the start and a bonus treasure. The battle takes it over and deletes it once set up.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/data/BtlEncountSource.h"
#include "vxgl/math/Vector.h"

class BtlBoss;
class BtlChara;
class BtlCharaMgr;


class BtlSetupData {
public:
    struct PartyEntry {
        int32_t memberNo = -1;
        int32_t position = -1;
    };
    struct MonsterEntry {
        int32_t enemyIndex = -1;
        int32_t flag = 0;
        Vector3 position{0.0f, -1.0f, 0.0f};
        int32_t hp = -1;
        int32_t mp = -1;
        bool created = false;
    };

    BtlSetupData() = default;

    void clear();
    void addPartyMember(int32_t memberNo, int32_t position);
    // One entry per slot of the current party that holds a member.
    void fillPartyFromCurrentParty();
    void addMonster(int32_t enemyIndex);
    // The monsters of an encounter-table row: a random count between its minimum and maximum,
    // filled from its three groups in order; then the row's values.
    void fillFromEncounter(const int32_t (&row)[kEncountColumnCount]);
    // The party (the first becomes actor and turn character) and monster characters: the monsters
    // placed on the stage grid, created at their places, then given the record's HP and MP.
    void createCharacters(BtlCharaMgr& charaMgr);
    // Every monster entry gets a place on a fresh grid, larger monsters first (equal sizes in list
    // order); an entry that finds none keeps (-1, -1, -1) and is created at its default place.
    void placeMonsters();
    // Each monster entry in order names its enemy to the boss.
    void registerWithBoss(BtlBoss& boss) const;
    // A free stage point for a monster of the enemy among the living monsters present (their home
    // positions block the grid); false when none is left.
    static bool findFreePlace(int32_t enemyIndex, const std::vector<BtlChara*>& charas, Vector3& out);

    const std::vector<PartyEntry>& getParty() const { return m_party; }
    const std::vector<MonsterEntry>& getMonsters() const { return m_monsters; }
    std::vector<MonsterEntry>& getMonsters() { return m_monsters; }
    const std::vector<int32_t>& getFieldActions() const { return m_fieldActions; }
    int32_t getStageId() const { return m_stageId; }
    void setStageId(int32_t id) { m_stageId = id; }
    int32_t getAdvantageSide() const { return m_advantageSide; }
    void setAdvantageSide(int32_t side) { m_advantageSide = side; }
    int32_t getEncounterKind() const { return m_encounterKind; }
    int32_t getEncounterKey() const { return m_encounterKey; }
    int32_t getValue6() const { return m_value6; }
    int32_t getValue39() const { return m_value39; }
    int32_t getTreasureValueA() const { return m_treasureValueA; }
    int32_t getTreasureValueB() const { return m_treasureValueB; }
    int32_t getColumn18() const { return m_column18; }
    int32_t getStageVariant() const { return m_stageVariant; }
    void setStageVariant(int32_t variant) { m_stageVariant = variant; }
    int32_t getChainCount() const { return m_chainCount; }
    void setChainCount(int32_t count) { m_chainCount = count; }

private:
    std::vector<PartyEntry> m_party;
    std::vector<MonsterEntry> m_monsters;
    int32_t m_stageId = 1;
    int32_t m_advantageSide = -1;
    int32_t m_encounterKind = 0;
    int32_t m_encounterKey = -1;
    int32_t m_value6 = -1;
    int32_t m_value39 = 0;
    int32_t m_treasureValueA = -1;
    int32_t m_treasureValueB = 0;
    int32_t m_column18 = 0;
    std::vector<int32_t> m_fieldActions;
    int32_t m_stageVariant = 0;
    int32_t m_chainCount = 0;
};
