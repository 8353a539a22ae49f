// What the library's item and monster pages list and show: monster values by difficulty (the
// battle's factors), attribute evaluations, area and drop lines, and the item page's sections,
// over small enemy, item, recipe and library tables and field queries standing in for the field.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "LibraryPageFixtures.h"
#include "TableTestSupport.h"
#include "core/rules/MonsterDataManager.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"
#include "data/tables/TextNameTable.h"
#include "data/text/TextTable.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/library/LibraryData.h"
#include "menu/library/LibraryPageContents.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataKnowledge.h"

namespace library_page_contents_test {

using namespace library_pages;
using library::PageLine;

class LibraryPageContentsTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        UserDataKnowledge::reset();
        writePageTables(demoSink());
        installFieldStandIns(true);
    }
    void TearDown() override {
        installFieldStandIns(false);
        UserDataKnowledge::reset();
        releasePageTables();
        TableFileTest::TearDown();
    }
};

TEST_F(LibraryPageContentsTest, MonsterValuesScaleByDifficultyAsTheBattleDoes) {
    struct Case {
        int32_t monster;
        int32_t difficulty;
        library::MonsterValues values;  // hp, attack, defense, speed, luck
    };
    const Case cases[] = {
        // Division 0 at level 1: the base values times the factors, truncated.
        {0, 0, {70, 4, 7, 9, 6}},
        {0, 1, {100, 7, 10, 12, 9}},
        {0, 2, {150, 8, 12, 15, 11}},  // attack 8.75 shows 8
        {0, 3, {300, 10, 15, 18, 13}},
        {0, 4, {600, 21, 30, 24, 18}},
        // Another division: only the hit points' factors differ (2.5 and 5.0 at levels 3 and 4).
        {1, 3, {250, 10, 15, 18, 13}},
        {1, 4, {500, 21, 30, 24, 18}},
        // A stored level without factors shows the values unscaled.
        {0, 7, {100, 7, 10, 12, 9}},
        {1, -1, {100, 7, 10, 12, 9}},
        // Level 5: four steps of growth on the base; a negative growth lowers the value.
        {2, 1, {170, 15, 14, 12, 5}},
        // Sums past 32 bits clamp instead of wrapping.
        {3, 1, {INT32_MAX, INT32_MIN, 1000000, 1000000, 1000000}},
    };
    for (const Case& c : cases) {
        library::MonsterValues values;
        ASSERT_TRUE(library::computeMonsterValues(c.monster, c.difficulty, values)) << c.monster;
        EXPECT_EQ(values, c.values) << "monster " << c.monster << " difficulty " << c.difficulty;
    }
    library::MonsterValues untouched{1, 2, 3, 4, 5};
    EXPECT_FALSE(library::computeMonsterValues(kMonsterRows, 1, untouched));  // no record
    EXPECT_FALSE(library::computeMonsterValues(-1, 1, untouched));
    EXPECT_EQ(untouched, (library::MonsterValues{1, 2, 3, 4, 5}));
}

TEST_F(LibraryPageContentsTest, AttributeCodesSetTheFourEvaluationsInOrder) {
    using Codes = std::array<int32_t, 4>;
    const std::pair<Codes, Codes> cases[] = {
        {{-1, -1, -1, -1}, {3, 3, 3, 3}},
        {{8, -1, -1, -1}, {1, 1, 1, 1}},
        {{9, -1, -1, -1}, {2, 2, 2, 2}},
        {{18, 23, 28, 33}, {1, 2, 0, 4}},
        {{22, 27, 32, 21}, {4, 1, 2, 0}},
        {{19, 8, -1, -1}, {1, 1, 1, 1}},   // a later code overwrites an earlier one
        {{9, 18, -1, -1}, {1, 2, 2, 2}},
        {{34, 35, 36, 37}, {2, 2, 2, 2}},
        {{37, 30, 17, 38}, {3, 3, 3, 1}},  // 17 and 38 change nothing
    };
    for (const auto& [codes, values] : cases)
        EXPECT_EQ(library::evaluateAttributes(codes), values) << codes[0] << " " << codes[1];
    const EnemyModeRecord* set = MonsterDataManager::getMode(1, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(library::evaluateAttributes(set->attributes), (Codes{1, 2, 0, 4}));
}

TEST_F(LibraryPageContentsTest, MonsterAreaAndDropLines) {
    UserDataKnowledge::setFieldMapLevel(11, 10, true);
    UserDataKnowledge::setItemLevel(1, 10, true);
    UserDataKnowledge::setItemLevel(2, 9, true);
    // Maps 11 and 10 share area 1 (known through map 11); map 40 has no area name.
    std::vector<PageLine> areas;
    library::collectMonsterAreaLines(2, areas);
    EXPECT_EQ(areas, (std::vector<PageLine>{{areaName(1), false}}));
    areas.clear();
    library::collectMonsterAreaLines(0, areas);
    EXPECT_TRUE(areas.empty());

    using Drops = std::array<PageLine, 3>;
    EXPECT_EQ(library::monsterDropLines(0), (Drops{{{itemName(1), false}, {itemName(2), true}, {-1, false}}}));
    EXPECT_EQ(library::monsterDropLines(1), (Drops{{{itemName(2), true}, {-1, false}, {itemName(2), true}}}));
    EXPECT_EQ(library::monsterDropLines(4), Drops{});
    EXPECT_EQ(library::monsterDropLines(-1), Drops{});
}

TEST_F(LibraryPageContentsTest, ItemSectionsTakeTheFirstTwoListsThatHaveLines) {
    // Item 2: gathered on maps 20 and 10, dropped by monsters 0 and 1 (1 has no permitted
    // entry), and crafted into nothing; item 12 is gathered and crafted; item 13 only crafted.
    g_gatherMaps[2] = {10, 20};
    g_gatherMaps[12] = {31};
    UserDataKnowledge::setFieldMapLevel(20, 10, true);
    for (int32_t m : {0, 1, 2})
        UserDataKnowledge::setMonsterLevel(m, 1, true);
    UserDataKnowledge::setItemLevel(2, 1, true);

    std::vector<library::ItemSection> sections = library::buildItemSections(2);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].kind, library::kItemGatheredAt);
    EXPECT_EQ(sections[0].lines, (std::vector<PageLine>{{areaName(1), true}, {areaName(2), false}}));
    EXPECT_EQ(sections[1].kind, library::kItemDroppedBy);
    EXPECT_EQ(sections[1].lines, (std::vector<PageLine>{{monsterName(0), false}}));

    // Gathered, dropped (by the known monster 2) and crafted: the materials are not shown.
    g_gatherMaps[9] = {33};
    std::vector<library::ItemSection> three = library::buildItemSections(9);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].kind, library::kItemGatheredAt);
    EXPECT_EQ(three[1].kind, library::kItemDroppedBy);

    // Gathered and crafted: the materials follow in the second section, each once, the
    // unseen ones marked.
    sections = library::buildItemSections(12);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[1].kind, library::kItemCraftedFrom);
    EXPECT_EQ(sections[1].lines, (std::vector<PageLine>{{itemName(1), true}, {itemName(2), false}}));

    // Only crafted: the first section holds the materials.
    sections = library::buildItemSections(13);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].kind, library::kItemCraftedFrom);
    EXPECT_EQ(sections[0].lines, (std::vector<PageLine>{{itemName(4), true}}));

    // Nothing known of item 20, and no item at all.
    EXPECT_TRUE(library::buildItemSections(20).empty());
    EXPECT_TRUE(library::buildItemSections(-1).empty());
}

TEST_F(LibraryPageContentsTest, GatheringOverManyAreasListsEachAreaOnce) {
    g_gatherMaps[5] = {30, 31, 32, 33, 34, 35, 10, 11, 40};
    std::vector<PageLine> lines;
    library::collectGatherLines(5, lines);
    std::vector<int32_t> names;
    for (const PageLine& line : lines)
        names.push_back(line.nameText);
    // In map order: maps 10 and 11 (one area) come before maps 30 to 35.
    EXPECT_EQ(names, (std::vector<int32_t>{areaName(1), areaName(3), areaName(4), areaName(5), areaName(6),
                                           areaName(7), areaName(8)}));
    // Without the field's queries there is nowhere to gather.
    setLibraryFieldQueries({});
    lines.clear();
    library::collectGatherLines(5, lines);
    EXPECT_TRUE(lines.empty());
}

TEST(LibraryItemTypeIcon, CategoriesPickTheirIcon) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 5}, {1, 4}, {4, 6}, {2, 5}, {3, 5}, {-1, 5}};
    for (const auto& [category, icon] : cases)
        EXPECT_EQ(library::itemTypeIcon(category), icon) << category;
}

} // namespace library_page_contents_test
