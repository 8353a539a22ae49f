// The monster data over files written by the table writers: the demo set's lookups, the row rules
// of each file, the deferred build on a worker, and the treasure table's bound.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "DemoDataTables.h"
#include "../TableTestSupport.h"
#include "data/records/XmlLoaderParseArg.h"

using namespace tabletest;

namespace {

const char* const kEnemyFiles[] = {
    "Saves/enemy/enemy_data.xml",    "Saves/enemy/movement_data.xml", "Saves/enemy/think_data.xml",
    "Saves/enemy/monster_skill.xml", "Saves/enemy/reaction_data.xml", "Saves/enemy/drop_data.xml",
    "Saves/enemy/size_data.xml",     "Saves/enemy/treasure_data.xml", "Saves/enemy/enemy_parts.xml",
};

// Collects deferred build jobs instead of running them.
std::vector<XmlLoader::parseArg::base*> g_queued;
void queueForLater(XmlLoader::parseArg::base* job) { g_queued.push_back(job); }

class EnemyXmlTest : public TableFileTest {
protected:
    void TearDown() override {
        setDataLoadJobQueue(nullptr);
        for (XmlLoader::parseArg::base* job : g_queued)
            delete job;
        g_queued.clear();
        TableFileTest::TearDown();
    }
    // Every file with no rows, so a test writes only the files it is about.
    void writeEmptyFiles() {
        for (const char* file : kEnemyFiles)
            writeTable(file, TableXml());
    }
    static std::string monster(int value) { return tag(TagGroup::Monster, value); }
};

TEST_F(EnemyXmlTest, DemoTablesLoadAndAnswerTheirLookups) {
    ASSERT_TRUE(writeDemoEnemyTables(demoSink()));
    EnemyXml* enemies = EnemyXml::getInstance();
    EXPECT_EQ(enemies->getEnemy(0), nullptr);  // nothing before loading
    ASSERT_TRUE(enemies->loadAll());

    for (const int outside : {-1, kEnemyMonsterCount})
        EXPECT_EQ(enemies->getEnemy(outside), nullptr) << outside;
    const EnemyRecord* first = enemies->getEnemy(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->common, "skill/DEMO_MONSTER_COMMON.ebd");
    EXPECT_EQ(first->chara, 100);
    ASSERT_EQ(first->modes.size(), 1u);
    EXPECT_EQ(first->modes[0].skills.size(), size_t(kEnemySkillsPerRow));
    EXPECT_EQ(first->modes[0].pattern, 0);
    EXPECT_EQ(first->drops.size(), size_t(kEnemyDropCount));
    const EnemyRecord* boss = enemies->getEnemy(5);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->modes.size(), 2u);
    EXPECT_EQ(boss->division, 1);
    // The demo boss fights with demo monster 0's values, on a character of its own.
    const EnemyRecord* demoBoss = enemies->getEnemy(kDemoBossMonster);
    ASSERT_NE(demoBoss, nullptr);
    EXPECT_EQ(demoBoss->chara, 100 + kDemoBossMonster);
    ASSERT_EQ(demoBoss->modes.size(), 1u);
    EXPECT_EQ(demoBoss->modes[0].skills, first->modes[0].skills);
    EXPECT_EQ(demoBoss->modes[0].pattern, first->modes[0].pattern);
    EXPECT_EQ(demoBoss->drops.size(), size_t(kEnemyDropCount));
    // A monster the data never names has a record without modes or drops.
    ASSERT_NE(enemies->getEnemy(100), nullptr);
    EXPECT_TRUE(enemies->getEnemy(100)->modes.empty());
    EXPECT_TRUE(enemies->getEnemy(100)->drops.empty());

    ASSERT_NE(enemies->getTreasure(kEnemyTreasureCount - 1), nullptr);
    EXPECT_EQ(enemies->getTreasure(kEnemyTreasureCount), nullptr);
    EXPECT_EQ(enemies->getTreasure(1)->moneyMin, 25);
    ASSERT_NE(enemies->getSize(4), nullptr);
    EXPECT_EQ(enemies->getSize(5), nullptr);
    ASSERT_NE(enemies->getThinkList(0), nullptr);
    EXPECT_EQ(enemies->getThinkList(0)->size(), 2u);  // the second row continues the pattern
    EXPECT_EQ(enemies->getThinkList(kEnemyPatternCount), nullptr);
    ASSERT_EQ(enemies->getPartsList().size(), 2u);  // monster 5's, then the demo boss's
    EXPECT_EQ(enemies->getPartsList()[1].monster, kDemoBossMonster);
    EXPECT_EQ(enemies->getPartsList()[1].partMonster[0], kDemoBossPartMonster);
    EXPECT_EQ(enemies->getPartsList()[0].monster, 5);
    EXPECT_EQ(enemies->getPartsList()[0].partMonster[0], 4);
    EXPECT_FLOAT_EQ(enemies->getPartsList()[0].partPos[1].getX(), 150.0f);
    EXPECT_EQ(enemies->getPartsList()[0].partMonster[2], -1);

    // Loading again rebuilds the tables instead of adding to them.
    ASSERT_TRUE(enemies->loadAll());
    EXPECT_EQ(enemies->getEnemy(5)->modes.size(), 2u);
    EXPECT_EQ(enemies->getPartsList().size(), 2u);
}

TEST_F(EnemyXmlTest, DeferredBuildOnAWorkerMatchesTheWholeLoad) {
    ASSERT_TRUE(writeDemoEnemyTables(demoSink()));
    ASSERT_TRUE(EnemyXml::getInstance()->loadAll());
    std::vector<EnemyRecord> records;
    for (int m = 0; m < kEnemyMonsterCount; ++m)
        records.push_back(*EnemyXml::getInstance()->getEnemy(m));
    std::vector<EnemyTreasureRecord> treasure;
    for (int t = 0; t < kEnemyTreasureCount; ++t)
        treasure.push_back(*EnemyXml::getInstance()->getTreasure(t));
    std::vector<EnemyThinkEntry> think = *EnemyXml::getInstance()->getThinkList(1);
    EnemyXml::releaseInstance();

    setDataLoadJobQueue(queueForLater);
    EnemyXml* deferred = EnemyXml::getInstance();
    ASSERT_TRUE(deferred->readAll());
    ASSERT_EQ(g_queued.size(), 1u);
    EXPECT_EQ(deferred->getEnemy(0), nullptr);  // read, not built yet
    bool built = false;
    std::thread parse([&] { built = g_queued[0]->parse(); });
    parse.join();
    ASSERT_TRUE(built);
    for (int m = 0; m < kEnemyMonsterCount; ++m)
        EXPECT_EQ(*deferred->getEnemy(m), records[size_t(m)]) << m;
    for (int t = 0; t < kEnemyTreasureCount; ++t)
        EXPECT_EQ(*deferred->getTreasure(t), treasure[size_t(t)]) << t;
    EXPECT_EQ(*deferred->getThinkList(1), think);
}

TEST_F(EnemyXmlTest, RowsWithoutAKnownTagContinueTheMonsterBefore) {
    writeEmptyFiles();
    TableXml data;
    data.row().set("monster_tag", monster(3)).set("common", "first").set("hp", 10);
    data.row().set("monster_tag", monster(3)).set("common", "second").set("hp", 20);
    data.row().set("monster_tag", "").set("common", "third").set("hp", 30);
    data.row().set("monster_tag", "MONSTER_NOT_IN_THE_TABLE").set("hp", 40);
    data.row().set("monster_tag", monster(7)).set("hp", 50);
    writeTable(kEnemyFiles[0], data);

    TableXml skills;  // all 22 skill tags empty
    skills.row().set("monster_tag", monster(3)).set("mode", 1);
    writeTable(kEnemyFiles[3], skills);

    TableXml reactions;
    reactions.row().set("monster_tag", monster(3)).set("mode", 2).set("num", 1);
    reactions.row().set("monster_tag", monster(3)).set("mode", 1).set("num", 2);
    reactions.row().set("monster_tag", monster(7)).set("mode", 0).set("num", 3);
    reactions.row().set("monster_tag", monster(3)).set("mode", 0).set("num", 4);
    writeTable(kEnemyFiles[4], reactions);

    TableXml drops;
    drops.row().set("monster_tag", "").set("num_0", 9);
    drops.row().set("monster_tag", monster(7)).set("num_2", 5);
    writeTable(kEnemyFiles[5], drops);

    TableXml parts;
    parts.row().set("monster_tag", "MONSTER_NOT_IN_THE_TABLE").set("main_pos", "1,2,3");
    writeTable(kEnemyFiles[8], parts);

    EnemyXml* enemies = EnemyXml::getInstance();
    ASSERT_TRUE(enemies->loadAll());
    const EnemyRecord& a = *enemies->getEnemy(3);
    ASSERT_EQ(a.modes.size(), 4u);  // the unknown tag adds a mode to the monster before too
    EXPECT_EQ(a.common, "second");
    EXPECT_EQ(a.modes[2].hp, 30);
    EXPECT_EQ(a.modes[3].hp, 40);
    EXPECT_EQ(a.modes[1].skills, std::vector<int32_t>(kEnemySkillsPerRow, -1));
    EXPECT_EQ(a.modes[1].difficultySkills, std::vector<int32_t>(kEnemyDifficultySkillsPerRow, -1));
    // Mode 2 then 1: both in mode 2. The monster named again after another starts at mode 0.
    ASSERT_EQ(a.modes[2].reactions.size(), 2u);
    EXPECT_EQ(a.modes[2].reactions[1].num, 2);
    ASSERT_EQ(a.modes[0].reactions.size(), 1u);
    EXPECT_EQ(a.modes[0].reactions[0].num, 4);
    ASSERT_EQ(enemies->getEnemy(7)->modes[0].reactions.size(), 1u);
    // A drop row before any known tag sets the drops of record 0.
    ASSERT_EQ(enemies->getEnemy(0)->drops.size(), 3u);
    EXPECT_EQ(enemies->getEnemy(0)->drops[0].num, 9);
    EXPECT_EQ(enemies->getEnemy(7)->drops[2].num, 5);
    EXPECT_EQ(enemies->getEnemy(7)->drops[2].item, -1);
    ASSERT_EQ(enemies->getPartsList().size(), 1u);
    EXPECT_EQ(enemies->getPartsList()[0].monster, -1);
    EXPECT_FLOAT_EQ(enemies->getPartsList()[0].mainPos.getZ(), 3.0f);
}

TEST_F(EnemyXmlTest, AMissingFileFailsTheLoadAndQueuesNothing) {
    writeEmptyFiles();
    std::filesystem::remove(m_folder / "Saves_EN/enemy/movement_data.xml.e");
    EXPECT_FALSE(EnemyXml::getInstance()->loadAll());
    // enemy_data.xml was read and built before the failure.
    EXPECT_NE(EnemyXml::getInstance()->getEnemy(0), nullptr);
    EnemyXml::releaseInstance();

    setDataLoadJobQueue(queueForLater);
    EXPECT_FALSE(EnemyXml::getInstance()->readAll());
    EXPECT_TRUE(g_queued.empty());
}

TEST_F(EnemyXmlTest, TreasureRowsPastTheTableAreReportedAndLeftOut) {
    writeEmptyFiles();
    TableXml treasure;
    for (int t = 0; t <= kEnemyTreasureCount; ++t)
        treasure.row().set("money_min", t);
    writeTable(kEnemyFiles[7], treasure);
    EnemyXml* enemies = EnemyXml::getInstance();
    EXPECT_FALSE(enemies->loadAll());
    ASSERT_NE(enemies->getTreasure(kEnemyTreasureCount - 1), nullptr);
    EXPECT_EQ(enemies->getTreasure(kEnemyTreasureCount - 1)->moneyMin, kEnemyTreasureCount - 1);
    EXPECT_EQ(enemies->getTreasure(kEnemyTreasureCount), nullptr);
    // The same through the deferred build, run at once when no queue is running.
    EXPECT_FALSE(enemies->readAll());

    // A file that is present but not XML gives no rows: the table is emptied and loading goes on.
    writeEmptyFiles();
    writeTableText(kEnemyFiles[7], "<root><row money_min=");
    EXPECT_TRUE(enemies->loadAll());
    EXPECT_EQ(enemies->getTreasure(0)->moneyMin, 0);
}

} // namespace
