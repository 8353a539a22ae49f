// Monster data queries over the demo enemy tables: header, size, drop, mode, think and skill
// answers inside the table, and the fixed answers outside every range.
#include "core/rules/MonsterDataManager.h"

#include <gtest/gtest.h>

#include "DemoDataTables.h"
#include "TableTestSupport.h"
#include "TableXml.h"
#include "data/tags/TagForwarders.h"
#include "data/text/TextTable.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"

namespace {

using tabletest::TableFileTest;

class MonsterDataManagerTest : public TableFileTest {
protected:
    // The demo drops name one item; the item table is not loaded here, so its tag answers 7.
    static int32_t demoItem(const char* tag) { return std::string(tag) == "ITEM_MAT_MAGIC_GRASS" ? 7 : -1; }
    void SetUp() override {
        TableFileTest::SetUp();
        ItemTagLookups items;
        items.item = &demoItem;
        setItemTagLookups(items);
        ASSERT_TRUE(writeDemoEnemyTables(demoSink()));
        ASSERT_TRUE(EnemyXml::getInstance()->loadAll());
    }
    void TearDown() override {
        setItemTagLookups(ItemTagLookups{});
        TableFileTest::TearDown();
    }
    using M = MonsterDataManager;
};

TEST_F(MonsterDataManagerTest, HeaderQueriesAnswerInsideAndTheirFixedValuesOutside) {
    EXPECT_EQ(M::getCharaId(2), 102);
    EXPECT_EQ(M::getTurn(2), 4);
    EXPECT_EQ(M::getMoney(2), 60);
    EXPECT_EQ(M::getExp(2), 30);
    EXPECT_STREQ(M::getCommon(2), "skill/DEMO_MONSTER_COMMON.ebd");
    EXPECT_EQ(M::getIcon(2), 2);
    EXPECT_EQ(M::getDivision(5), 1);
    for (int32_t outside : {-1, 146}) {
        EXPECT_EQ(M::getMonster(outside), nullptr);
        EXPECT_EQ(M::getNameId(outside), -1);
        EXPECT_EQ(M::getCharaId(outside), -1);
        EXPECT_EQ(M::getRace(outside), -1);
        EXPECT_EQ(M::getIcon(outside), -1);
        EXPECT_EQ(M::getSize(outside), -1);
        EXPECT_EQ(M::getTurn(outside), 0);
        EXPECT_EQ(M::getMoney(outside), 0);
        EXPECT_EQ(M::getExp(outside), 0);
        EXPECT_EQ(M::getCommon(outside), nullptr);
    }
    EXPECT_STREQ(M::getTagName(0), "MONSTER_MOB10A_BODY");
    EXPECT_STREQ(M::getTagName(25), "MONSTER_MOB11B_PARTS_05");
    EXPECT_STREQ(M::getTagName(47), "MONSTER_MOB14_PARTS_B");
    EXPECT_STREQ(M::getTagName(60), "MONSTER_HOLLOW_00");
    EXPECT_STREQ(M::getTagName(67), "MONSTER_THORN_03");
    EXPECT_STREQ(M::getTagName(99), "MONSTER_WANDS_03");
    EXPECT_STREQ(M::getTagName(100), "MONSTER_THORN_10");
    EXPECT_STREQ(M::getTagName(145), "MONSTER_RESERVE_45");
    EXPECT_STREQ(M::getTagName(146), "MissingNumber");
    EXPECT_STREQ(M::getTagName(-1), "MissingNumber");

    ASSERT_NE(M::getSizeData(4), nullptr);
    EXPECT_EQ(M::getSizeData(4)->vs, -4);
    EXPECT_EQ(M::getSizeData(4)->hb, 2);
    EXPECT_EQ(M::getSizeData(-1), nullptr);
    EXPECT_EQ(M::getSizeData(5), nullptr);
}

TEST_F(MonsterDataManagerTest, DropsAndModesAreRangeChecked) {
    EXPECT_EQ(M::getDropRate(0, 1), 40);
    EXPECT_EQ(M::getDropItem(0, 2), 7);
    EXPECT_EQ(M::getDropItem(0, 3), -1);
    // A monster the data never names has no drops and no modes.
    EXPECT_EQ(M::getDropItem(100, 0), -1);
    EXPECT_EQ(M::getDropRate(100, 0), 0);
    std::vector<EnemyDropEntry> drops;
    EXPECT_TRUE(M::appendDrop(0, 0, drops));
    EXPECT_FALSE(M::appendDrop(100, 0, drops));
    EXPECT_FALSE(M::appendDrop(0, -1, drops));
    EXPECT_EQ(drops.size(), 1u);

    // The boss's second form: level 3 + 4 x 5 + 5.
    EXPECT_EQ(M::getLevel(5, 1), 28);
    EXPECT_EQ(M::getHp(5, 1), 60 * 28);
    EXPECT_EQ(M::getAtkNum(5, 1), 2);
    EXPECT_EQ(M::getLvHp(5, 1), 40);
    // A mode index equal to the mode count, and the other outsides, answer 1.
    for (auto [a, b] : {std::pair{5, 2}, {0, 1}, {0, -1}, {146, 0}, {100, 0}}) {
        EXPECT_FALSE(M::isValidMode(a, b));
        EXPECT_EQ(M::getLevel(a, b), 1);
        EXPECT_EQ(M::getBurstMax(a, b), 1);
        EXPECT_EQ(M::getReactions(a, b), nullptr);
        EXPECT_EQ(M::getThinkPatterns(a, b), nullptr);
        EXPECT_EQ(M::getMovement(a, b, 0), -1);
        EXPECT_EQ(M::getSkillCount(a, b), -1);
    }
    std::vector<int32_t> attributes;
    M::appendAttributes(3, 0, attributes);
    EXPECT_EQ(attributes.size(), 1u);
    EXPECT_EQ(M::getMovement(1, 0, 8), (1 + 8) % 4);
    EXPECT_EQ(M::getMovement(1, 0, 9), -1);
}

TEST_F(MonsterDataManagerTest, ThinkEntriesFollowTheModesPattern) {
    ASSERT_NE(M::getThinkPatterns(0, 0), nullptr);
    EXPECT_EQ(M::getThinkPatterns(0, 0)[0], 0);
    EXPECT_EQ(M::getThinkPatterns(0, 0)[1], 1);
    EXPECT_EQ(M::getThinkRate(0, 0, 0), 70);
    EXPECT_EQ(M::getThinkRate(0, 0, 1), 30);
    EXPECT_EQ(M::getThinkSet(0, 0, 1), 1);
    EXPECT_EQ(M::getThinkEntry(0, 0, 2), nullptr);
    EXPECT_EQ(M::getThinkRate(0, 0, 2), -1);
    EXPECT_EQ(M::getThinkSet(0, 0, 2), 0);
    EXPECT_EQ(M::getThinkTarget(146, 0, 0), -1);
}

TEST_F(MonsterDataManagerTest, SkillSlotsCountUpToTheFirstEmptyOne) {
    // Slots 0 to 2 hold skills, the rest are empty.
    EXPECT_EQ(M::getSkillCount(1, 0), 3);
    const int32_t second = M::getSkill(1, 0, 1);
    EXPECT_NE(second, -1);
    EXPECT_EQ(M::findSkillSlot(1, 0, second), 1);
    EXPECT_EQ(M::findSkillSlot(1, 0, 9999), -1);
    EXPECT_EQ(M::getSkill(1, 0, 3), -1);
    EXPECT_EQ(M::getSkill(1, 0, 19), -1);
    EXPECT_EQ(M::getSkill(1, 0, -1), -1);
    ASSERT_NE(M::getSkillList(1, 0), nullptr);
    EXPECT_EQ(M::getSkillList(1, 0)->size(), size_t(kEnemySkillsPerRow));
    // Difficulty skills: none below game level 2, then one more per level up to three.
    const int32_t have = static_cast<int32_t>(M::getMonster(1)->modes[0].difficultySkills.size());
    for (auto [level, wanted] : {std::pair{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 3}})
        EXPECT_EQ(M::getActiveDifficultySkillCount(1, 0, level), std::min(wanted, have)) << level;
}

TEST_F(MonsterDataManagerTest, SkillSlotsEndAtNineteenWhenTwoRowsFillOneMode) {
    // Two skill rows for monster 1's mode 0, every slot filled: the mode's list holds 38 entries,
    // but the slots a query addresses are 0 to 18.
    TableXml skills;
    for (int row = 0; row < 2; ++row) {
        skills.row().set("monster_tag", getTagName(TagGroup::Monster, 1, "")).set("mode", 0);
        for (int i = 0; i < kEnemySkillsPerRow; ++i)
            skills.set("skill_tag_" + std::to_string(i), getTagName(TagGroup::Skill, 40 + i % 3, ""));
    }
    writeTable("Saves/enemy/monster_skill.xml", skills);
    EnemyXml::releaseInstance();
    ASSERT_TRUE(EnemyXml::getInstance()->loadAll());
    ASSERT_NE(M::getSkillList(1, 0), nullptr);
    ASSERT_EQ(M::getSkillList(1, 0)->size(), size_t(2 * kEnemySkillsPerRow));
    EXPECT_EQ(M::getSkill(1, 0, 18), 40);
    for (int32_t slot : {19, 20, 37, 38})
        EXPECT_EQ(M::getSkill(1, 0, slot), -1) << slot;
    EXPECT_EQ(M::getSkillCount(1, 0), kEnemySkillsPerRow);
}

TEST_F(MonsterDataManagerTest, SkillTagsAndParametersGoThroughTheSkillQueries) {
    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(SkillData::getInstance()->loadAll());
    // Monster 1's slots hold demo skills 43 to 45 (action tags 3 to 5); its difficulty skill is
    // skill 61 (action tag 1).
    EXPECT_EQ(M::findSkillWithTag(1, 0, 4), 1);
    EXPECT_EQ(M::findSkillWithTag(1, 0, 19), -1);
    EXPECT_EQ(M::findSkillWithTag(146, 0, 4), -1);
    SystemDataOption::setGameOptionLevel(1);
    EXPECT_FALSE(M::hasDifficultySkillWithTag(1, 0, 1));
    EXPECT_FALSE(M::hasSkillWithTag(1, 0, 1));
    SystemDataOption::setGameOptionLevel(2);
    EXPECT_TRUE(M::hasDifficultySkillWithTag(1, 0, 1));
    EXPECT_TRUE(M::hasSkillWithTag(1, 0, 1));
    EXPECT_TRUE(M::hasSkillWithTag(1, 0, 5));
    // Skill 43's first range rolls 123 to 143.
    const int32_t rolled = M::sumSkillParam(1, 3, 0, 0);
    EXPECT_GE(rolled, 123);
    EXPECT_LE(rolled, 143);
    EXPECT_EQ(M::sumSkillParam(1, 3, 0, 5), 0);
    std::map<int32_t, int32_t> accumulated;
    EXPECT_EQ(M::accumulateSkillParams(1, accumulated, 0, 3), 1);
    EXPECT_EQ(accumulated.size(), 1u); // skill 43's roll, keyed by its first range's roll
    SystemDataOption::setGameOptionLevel(5);
    EXPECT_EQ(M::accumulateSkillParams(1, accumulated, 0, 3), 4);
    EXPECT_EQ(M::accumulateSkillParams(146, accumulated, 0, 3), 0);
    EXPECT_NE(M::getSkillRandomMacro(1, 0, 0), nullptr);
    EXPECT_EQ(M::getSkillRandomMacro(1, 0, 3), nullptr);
    SystemDataOption::resetToDefaults();
}

TEST_F(MonsterDataManagerTest, KnowledgeDecidesWhatThePlayerIsShown) {
    UserDataKnowledge::reset();
    std::vector<int32_t> dropping;
    M::collectMonstersDroppingItem(7, dropping);
    EXPECT_TRUE(dropping.empty()); // nobody known yet
    UserDataKnowledge::setMonsterLevel(2, 1, true);
    UserDataKnowledge::setMonsterLevel(4, 10, true);
    M::collectMonstersDroppingItem(7, dropping);
    // Every demo drop gives item 7, yet each monster is listed once.
    EXPECT_EQ(dropping, (std::vector<int32_t>{2, 4}));
    dropping.clear();
    M::collectMonstersDroppingItem(-1, dropping);
    EXPECT_TRUE(dropping.empty());

    std::string name;
    M::getDisplayName(name, 2);
    EXPECT_EQ(name, "\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F"); // "？？？？" in UTF-8
    M::getDisplayName(name, 4);
    EXPECT_EQ(name, TextTable::getText(M::getNameId(4)));
    M::getDisplayName(name, 146);
    EXPECT_EQ(name, "");
    UserDataKnowledge::reset();
}

// Placements standing in for the field's: monster 3 leads encounter 9, monster 4 encounter 2.
const MonsterFieldPlacement kPlacements[] = {
    {7, -1, 9},   // appears from the start
    {2, 40, 9},   // appears after event 40
    {5, -1, -1},  // leads into no encounter
    {-1, -1, 9},  // on no map
    {400, -1, 9}, // past the last map
    {7, -1, 2},
    {7, 41, 9},
};
int32_t placementCount() { return int32_t(std::size(kPlacements)); }
bool placementAt(int32_t i, MonsterFieldPlacement& out) {
    if (i < 0 || i >= placementCount())
        return false;
    out = kPlacements[i];
    return true;
}
bool leads(int32_t group, int32_t monster) { return (group == 9 && monster == 3) || (group == 2 && monster == 4); }

TEST(MonsterMapQueries, MapsOfAMonsterComeFromThePlacementsItsEncountersLead) {
    using M = MonsterDataManager;
    UserDataEvent::reset();
    std::vector<int32_t> maps;
    M::collectMapsOfMonster(3, maps, false);
    EXPECT_TRUE(maps.empty());  // no field installed: no map
    M::setFieldServices({&placementCount, &placementAt, &leads});

    M::collectMapsOfMonster(3, maps, false);
    EXPECT_EQ(maps, (std::vector<int32_t>{2, 7}));  // map order, each map once
    maps.clear();
    M::collectMapsOfMonster(3, maps, true);
    EXPECT_EQ(maps, (std::vector<int32_t>{7}));  // event 40 has not run
    UserDataEvent::setExecuted(40, true, 0);
    maps.clear();
    M::collectMapsOfMonster(3, maps, true);
    EXPECT_EQ(maps, (std::vector<int32_t>{2, 7}));
    maps.clear();
    M::collectMapsOfMonster(4, maps, false);
    EXPECT_EQ(maps, (std::vector<int32_t>{7}));

    EXPECT_TRUE(M::isMonsterOnMap(3, 2, false));
    EXPECT_FALSE(M::isMonsterOnMap(3, 5, false));
    EXPECT_FALSE(M::isMonsterOnMap(5, 7, false));
    EXPECT_FALSE(M::isMonsterOnMap(146, 7, false));
    EXPECT_FALSE(M::isMonsterOnMap(3, 368, false));

    // Marks add to what is already set.
    std::vector<bool> marks(368, false);
    marks[100] = true;
    M::markMapsOfMonster(4, marks, false);
    EXPECT_TRUE(marks[100]);
    EXPECT_TRUE(marks[7]);
    EXPECT_FALSE(marks[2]);

    M::setFieldServices({});
    UserDataEvent::reset();
}

} // namespace
