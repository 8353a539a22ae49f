// What the library's item and monster pages list and show: monster values by difficulty (the
// battle's factors), attribute evaluations, area and drop lines, and the item page's sections,
// over small enemy, item, recipe and library tables and field queries standing in for the field.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "DemoDataTables.h"
#include "MenuDataTables.h"
#include "MenuTables.h"
#include "TableTestSupport.h"
#include "core/MonsterDataManager.h"
#include "data/ItemStatusData.h"
#include "data/ItemTagTable.h"
#include "data/TagForwarders.h"
#include "data/TextNameTable.h"
#include "data/TextTable.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/library/LibraryData.h"
#include "menu/library/LibraryPageContents.h"
#include "save/SaveSectionServices.h"
#include "save/UserDataKnowledge.h"

namespace library_page_contents_test {

using library::PageLine;
using tabletest::tag;

std::string itemTag(int32_t item) { return ItemTagTable::itemName(item); }
int32_t itemName(int32_t item) { return getItemNameTextId(item); }
int32_t areaName(int32_t area) { return TextTable::nameToId(("STR_FM_INFO_AREA_00" + std::to_string(area)).c_str()); }

// The n-th STR_ name of a group.
std::string textName(const char* prefix, int32_t n) {
    const TextNameGroup* groups = getTextNameGroups();
    for (int g = 0; g < kTextNameGroupCount; ++g)
        if (std::string(groups[g].prefix) == prefix && n < groups[g].count)
            return std::string(prefix) + groups[g].entries[n].suffix;
    return "";
}
int32_t monsterName(int32_t m) { return TextTable::nameToId(textName("STR_MONSTER_NAME", m).c_str()); }

// Field maps 10 and 11 lie in area 1, map 20 in area 2, maps 30 to 35 in areas 3 to 8; map 40 has
// no area name.
int32_t areaOfMap(int32_t map) {
    if (map == 10 || map == 11)
        return 1;
    if (map == 20)
        return 2;
    return map >= 30 && map <= 35 ? map - 27 : -1;
}
int32_t areaNameOfMap(int32_t map) { return areaOfMap(map) >= 0 ? areaName(areaOfMap(map)) : -1; }

// Items gathered on which maps.
std::map<int32_t, std::vector<int32_t>> g_gatherMaps;
bool gathers(int32_t map, int32_t item) {
    for (int32_t m : g_gatherMaps[item])
        if (m == map)
            return true;
    return false;
}

// Monster 2 leads encounter 5, placed on maps 11, 10 and 40 (in placement order).
const MonsterFieldPlacement kPlacements[] = {{11, -1, 5}, {10, -1, 5}, {40, -1, 5}, {20, -1, -1}};
int32_t placementCount() { return int32_t(std::size(kPlacements)); }
bool placementAt(int32_t i, MonsterFieldPlacement& out) {
    if (i < 0 || i >= placementCount())
        return false;
    out = kPlacements[i];
    return true;
}
bool leads(int32_t group, int32_t monster) { return group == 5 && monster == 2; }

// One enemy of the fixture: its first stat set and drops.
struct Monster {
    int32_t division;
    int32_t lv, hp, atk, def, agi, luc;
    int32_t lvHp, lvAtk, lvDef, lvAgi, lvLuc;
    std::array<int32_t, 4> att;
    std::array<int32_t, 3> drops;
};
// 0 and 1: base values at level 1, divisions 0 and 1; 2: growth to level 5; 3: values past 32 bits;
// 4: no drops; 5: a drop of item 9 only.
const Monster kMonsters[] = {
    {0, 1, 100, 7, 10, 12, 9, 40, 3, 3, 3, 3, {8, -1, -1, -1}, {1, 2, -1}},
    {1, 1, 100, 7, 10, 12, 9, 40, 3, 3, 3, 3, {18, 23, 28, 33}, {2, -1, 2}},
    {0, 5, 50, 7, 10, 12, 9, 30, 2, 1, 0, -1, {-1, -1, -1, -1}, {9, 1, -1}},
    {0, 1000000, 1, 1, 1, 1, 1, 2000000000, -2000000000, 1, 1, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {0, 1, 10, 1, 1, 1, 1, 0, 0, 0, 0, 0, {-1, -1, -1, -1}, {-1, -1, -1}},
    {0, 1, 10, 1, 1, 1, 1, 0, 0, 0, 0, 0, {-1, -1, -1, -1}, {9, -1, -1}},
};
constexpr int32_t kMonsterRows = int32_t(std::size(kMonsters));

class LibraryPageContentsTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        ItemTagTable::install();
        UserDataKnowledge::reset();
        writeEnemies();
        writeItemsAndRecipes();
        writeLibraryMonsters();
        saveServices().areaOfFieldMap = &areaOfMap;
        setLibraryFieldQueries({&areaNameOfMap, &gathers});
        MonsterDataManager::setFieldServices({&placementCount, &placementAt, &leads});
        g_gatherMaps.clear();
    }
    void TearDown() override {
        MonsterDataManager::setFieldServices({});
        setLibraryFieldQueries({});
        saveServices().areaOfFieldMap = nullptr;
        UserDataKnowledge::reset();
        LibraryData::releaseInstance();
        CraftRecipeData::release();
        ItemStatusData::releaseInstance();
        setItemTagLookups({});
        TableFileTest::TearDown();
    }

    void writeEnemies() {
        ASSERT_TRUE(writeDemoEnemyTables(demoSink()));
        TableXml enemies, drops;
        for (int32_t m = 0; m < kMonsterRows; ++m) {
            const Monster& x = kMonsters[m];
            enemies.row().set("monster_tag", tag(TagGroup::Monster, m))
                .set("name_id", textName("STR_MONSTER_NAME", m))
                .set("chara_tag", tag(TagGroup::Chara, 100 + m)).set("race_tag", tag(TagGroup::Race, 0))
                .set("icon", 20 + m).set("division", tag(TagGroup::MonsterDivision, x.division))
                .set("turn", 2).set("exp", 1).set("money", 1).set("size", tag(TagGroup::Size, 0)).set("common", "")
                .set("lv", x.lv).set("hp", x.hp).set("atk", x.atk).set("def", x.def).set("agi", x.agi)
                .set("luc", x.luc).set("stun", 1).set("stun_rec", 1).set("recover", 1).set("atk_num", 1)
                .set("burst_up", 1).set("burst_max", 1)
                .set("lv_hp", x.lvHp).set("lv_atk", x.lvAtk).set("lv_def", x.lvDef).set("lv_agi", x.lvAgi)
                .set("lv_luc", x.lvLuc);
            for (int k = 0; k < 4; ++k)
                enemies.set("att" + std::to_string(k), x.att[size_t(k)] >= 0 ? tag(TagGroup::Att, x.att[size_t(k)]) : "");
            drops.row().set("monster_tag", tag(TagGroup::Monster, m));
            for (int k = 0; k < 3; ++k) {
                const std::string n = std::to_string(k);
                drops.set("item_tag_" + n, x.drops[size_t(k)] >= 0 ? itemTag(x.drops[size_t(k)]) : "")
                    .set("rate_" + n, 50).set("quality_min_" + n, 1).set("quality_max_" + n, 1)
                    .set("potential_min_" + n, 0).set("potential_max_" + n, 0).set("num_" + n, 1);
            }
        }
        writeTable("Saves/enemy/enemy_data.xml", enemies);
        writeTable("Saves/enemy/drop_data.xml", drops);
        ASSERT_TRUE(EnemyXml::getInstance()->loadAll());
        ASSERT_NE(MonsterDataManager::getMode(kMonsterRows - 1, 0), nullptr);
    }
    // Items 0 to 20, item i named by the i-th item name; item 12 is made of items 1, 2 and 1
    // again, item 13 of item 4, item 9 of item 3.
    void writeItemsAndRecipes() {
        std::vector<ItemTableRow> rows(21);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].name = textName("STR_ITEM_NAME", int32_t(i));
            rows[i].kind = demoTagName(TagGroup::ItemKind, 0);
        }
        const std::string text = itemTableXml(rows).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
        ASSERT_TRUE(writeCraftRecipeTable(
            demoSink(), {{itemTag(12), "", {{itemTag(1), 1}, {itemTag(2), 1}, {itemTag(1), 2}}},
                         {itemTag(13), "", {{itemTag(4), 1}}},
                         {itemTag(9), "", {{itemTag(3), 1}}}}));
        ASSERT_TRUE(CraftRecipeData::getInstance()->load());
        ASSERT_NE(itemName(1), itemName(2));
    }
    // Library monster entries 0..5 name monsters 0..5; monster 1's entry is not permitted.
    void writeLibraryMonsters() {
        std::vector<LibraryFileRow> rows(size_t(LibraryData::kMonsterCount));
        for (int32_t m = 0; m < kMonsterRows; ++m) {
            rows[size_t(m)].tag = tag(TagGroup::Monster, m);
            rows[size_t(m)].permit = m != 1;
        }
        ASSERT_TRUE(writeLibraryTable(demoSink(), kLibraryMonster, rows));
        ASSERT_TRUE(LibraryData::getInstance()->loadTable(kLibraryMonster));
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
