// The encounter table: row lookup, keys, the empty rows, enemy queries and the battle set-up
// built from a row.
#include <gtest/gtest.h>

#include <vector>

#include "DemoTables.h"
#include "HeapTestSupport.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/battle/BattleSetupFactory.h"
#include "data/tags/TagTables.h"
#include "field/battle/EncountTable.h"
#include "save/achievement/AchievementXml.h"

namespace {

// Copies the enemy ids in slot order and returns the set-up to the heap, so tests can call it
// repeatedly; the framework heaps must already exist. A null set-up is reported with EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::vector<int32_t> setupEnemies(int32_t rowIndex) {
    BtlSetupData* setup = createBattleSetup(rowIndex);
    EXPECT_NE(setup, nullptr);
    std::vector<int32_t> enemies;
    if (setup == nullptr)
        return enemies;
    for (const BtlSetupData::MonsterEntry& entry : setup->getMonsters())
        enemies.push_back(entry.enemyIndex);
    destroyGameObject(setup);
    return enemies;
}

// The set-up of the row a key picks, as the field builds it for an encounter.
BtlSetupData* createBattleSetupForKey(int32_t key) { return createBattleSetup(pickEncountRecord(key)); }

TEST(EncountTableTest, KeysPickTheirOwnRowAndOthersNone) {
    // A key is its own row number from 0 to 442; anything outside gives -1, or a null record.
    // Being empty does not make a row missing.
    EXPECT_EQ(pickEncountRecord(24), 24) << "an empty row is still a row";
    EXPECT_EQ(pickEncountRecord(0), 0);
    EXPECT_EQ(pickEncountRecord(442), 442);
    EXPECT_EQ(pickEncountRecord(443), -1);
    EXPECT_EQ(pickEncountRecord(-1), -1);
    EXPECT_EQ(getEncountRecord(443), nullptr);
    EXPECT_EQ(getEncountRecord(-1), nullptr);
    // The list starts with an entry of its own so that a lookup that cleared it first would be
    // noticed.
    std::vector<int32_t> found{7};
    EXPECT_TRUE(collectEncountRecords(39, found));
    EXPECT_EQ(found, (std::vector<int32_t>{7, 39})) << "appended to what the list held";
    EXPECT_FALSE(collectEncountRecords(500, found));
}

TEST(EncountTableTest, EveryRowKeepsItsIdAndExactly73AreEmpty) {
    int32_t empty = 0;
    for (int32_t i = 0; i < kEncountRowCount; ++i) {
        const EncountRecord& row = *getEncountRecord(i);
        // A wrong id ends the test at once, because the column checks below would then be reading
        // some other row.
        ASSERT_EQ(row[0], i);
        EXPECT_EQ(row[1], 1);
        EXPECT_EQ(row[14], i == 416 ? 417 : -1) << "only the demo's chained fight names a next wave, row " << i;
        // Column 2 at -1 is what marks a row as empty; column 5 holds its first enemy.
        if (row[2] == -1) {
            ++empty;
            EXPECT_EQ(row[5], -1) << "an empty row has no enemy, row " << i;
            EXPECT_EQ(row[4], 0);
        } else {
            EXPECT_NE(row[5], -1) << "every other row leads to a fight, row " << i;
            EXPECT_LE(row[3], row[4]);
        }
    }
    // The total catches a change in rows that the samples below do not touch.
    EXPECT_EQ(empty, 73);
    for (int32_t id : {24, 28, 79, 232, 239, 262, 299, 322, 351, 360, 418, 442})
        EXPECT_EQ((*getEncountRecord(id))[2], -1) << id;
    // Several of these are direct neighbours of the empty samples, such as 23 beside 24 and 29
    // beside 28, so a table shifted by one row fails.
    for (int32_t id : {23, 29, 80, 231, 240, 361, 417})
        EXPECT_NE((*getEncountRecord(id))[2], -1) << id;
    const EncountRecord& row413 = *getEncountRecord(413);
    EXPECT_EQ(row413[5], 99);
    EXPECT_EQ(row413[15], 60);
}

TEST(EncountTableTest, EnemyQueries) {
    EXPECT_TRUE(isEncountFirstEnemy(39, 64));
    // Row 39 does contain 60, as the query below shows, but it does not lead with it.
    EXPECT_FALSE(isEncountFirstEnemy(39, 60));
    EXPECT_FALSE(isEncountFirstEnemy(443, 64));
    EXPECT_TRUE(encountHasEnemy(39, 60)) << "the second group counts";
    EXPECT_TRUE(encountHasEnemy(3, 72));
    EXPECT_FALSE(encountHasEnemy(3, 60));
    // Unused enemy places hold -1, so a plain comparison would find a match here; the query has to
    // refuse -1 itself.
    EXPECT_FALSE(encountHasEnemy(24, -1)) << "an empty row's -1 ids name no enemy";
    EXPECT_FALSE(encountHasEnemy(443, 64));
    EXPECT_FALSE(encountHasEnemy(-1, 64));
}

TEST(EncountTableTest, BattleSetupFillsTheFirstGroupsFirst) {
    // Set-ups are allocated from these heaps, so they must stand for the whole test and each
    // set-up must be destroyed before they go.
    testsupport::SmallFrameworkHeaps heaps;
    // The number of enemies is drawn at random, so the draw is repeated to give both outcomes a
    // chance to appear.
    for (int round = 0; round < 20; ++round) {
        // The first group's two 61s take the first places and the second group adds one 60,
        // whether 3 or 4 was drawn.
        EXPECT_EQ(setupEnemies(45), (std::vector<int32_t>{61, 61, 60})) << "a draw of 3 or 4 gives three";
        const std::vector<int32_t> row29 = setupEnemies(29);
        EXPECT_TRUE(row29 == std::vector<int32_t>{60} || row29 == (std::vector<int32_t>{60, 60}));
    }
    EXPECT_TRUE(setupEnemies(24).empty());
    EXPECT_TRUE(setupEnemies(443).empty()) << "outside the table the set-up has no enemies";
    BtlSetupData* setup = createBattleSetupForKey(413);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getMonsters().size(), 4u);
    EXPECT_EQ(setup->getEncounterKind(), 3);
    destroyGameObject(setup);
}

// A goal that counts kills of a monster can only be met when a battle the demo's field starts
// fields that monster: the first battle from the field (encounter 29) and the chained fight's two
// waves (416, 417).
TEST(EncountTableTest, TheDemoKillGoalsCountAMonsterTheFieldsEncountersFight) {
    const std::string goals = demodata::demoGoalTableText();
    AchievementXml* table = AchievementXml::getInstance();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->parse(goals.data(), goals.size()));
    const int32_t killCount = findAchievementWorkTag("ACHIEVEMENT_WORK_COND_BATTLE_MONSTER_KILL_COUNT");
    // Without a valid tag the comparison below could not pick out the kill goals.
    ASSERT_GE(killCount, 0);
    int32_t killGoals = 0;
    for (int32_t id = 0; id < table->getRecordCount(); ++id) {
        const AchievementRecord& goal = table->getRecord(id);
        if (goal.m_workCond != killCount)
            continue;
        ++killGoals;
        const int32_t monster = goal.m_prm[0];
        bool fought = false;
        // The monster needs to appear in just one of the three rows, so the answers are joined
        // with or.
        for (int32_t row : {29, 416, 417})
            fought = fought || encountHasEnemy(row, monster);
        EXPECT_TRUE(fought) << "goal " << id << " counts kills of monster " << monster
                            << ", which no encounter of the demo's field fights";
        EXPECT_GT(goal.m_prm[1], 0) << "goal " << id;
    }
    // Without this count the loop would also pass on a table with no kill goal, having checked
    // nothing.
    EXPECT_EQ(killGoals, 1);
    AchievementXml::release();
}

} // namespace
