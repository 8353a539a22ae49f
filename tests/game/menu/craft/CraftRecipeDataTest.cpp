// The craft recipe table: rows grouped into exactly 33 recipes, the lookups by index and result
// item, and what a file that does not fit the table leaves, over files written by the recipe
// writer and read through the encoded data reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "MenuDataTables.h"
#include "MenuTables.h"
#include "TableTestSupport.h"
#include "TableXml.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"
#include "data/text/TextTable.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/craft/CraftRecipeItems.h"
#include "save/sections/UserDataKnowledge.h"

namespace {

// Each test writes a recipe table, loads it into the one shared CraftRecipeData and compares what
// the lookups answer. item() turns an id into the tag name a file row carries, so item(47) in a
// row and 47 in an expectation are the same item. The recipes, item records, recipe knowledge and
// tag lookups are process-wide state, so the fixture installs the tags before a test and drops all
// four after it. A test has to write its file before it calls load, because loading replaces the
// recipes only when the file can be read.
std::string item(int32_t id) { return ItemTagTable::itemName(id); }

class CraftRecipeDataTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        ItemTagTable::install();
    }
    // Undoes the shared state before the base class takes down its own part. Without the release,
    // recipes loaded by one test would still answer in the next, and the check that nothing exists
    // before a first load would fail.
    void TearDown() override {
        CraftRecipeData::release();
        ItemStatusData::releaseInstance();
        UserDataKnowledge::reset();
        setItemTagLookups({});
        TableFileTest::TearDown();
    }
    // The checks are EXPECT because gtest's ASSERT macros need a function returning void. A failed
    // write or load is therefore reported but does not stop the calling test. The reference points
    // at the shared instance and holds until TearDown releases it.
    CraftRecipeData& load(const std::vector<CraftFileRecipe>& recipes) {
        EXPECT_TRUE(writeCraftRecipeTable(demoSink(), recipes));
        CraftRecipeData* data = CraftRecipeData::getInstance();
        EXPECT_TRUE(data->load());
        return *data;
    }
    // Dereferences the recipe without a null check, so the table must be loaded and the index must
    // lie in 0 to 32. The list is returned as a copy.
    static std::vector<CraftMaterial> materials(const CraftRecipeData& data, int32_t recipe) {
        return data.getRecipe(recipe)->materials;
    }
};

TEST_F(CraftRecipeDataTest, AFileOfFiveRecipesLeavesTheOtherTwentyEightEmpty) {
    std::vector<CraftFileRecipe> recipes;
    // Recipe r makes item 47 + r from two of item r, so recipe 4 makes item 51. Only recipe 1
    // names an event.
    for (int32_t r = 0; r < 5; ++r)
        recipes.push_back({item(47 + r), r == 1 ? tabletest::tag(TagGroup::Event, 21) : "", {{item(r), 2}}});
    recipes[3].eventStart = "EVENT_NOT_AN_EVENT";
    const CraftRecipeData& data = load(recipes);

    ASSERT_EQ(data.getRecipeCount(), CraftRecipeData::kRecipeCount);
    EXPECT_EQ(data.getResultItem(4), 51);
    EXPECT_EQ(data.getRecipe(1)->event, 21);
    EXPECT_EQ(data.getRecipe(0)->event, -1) << "an empty ev_start: no event needed";
    EXPECT_EQ(data.getRecipe(3)->event, -1) << "an unknown event";
    EXPECT_EQ(materials(data, 2), (std::vector<CraftMaterial>{{2, 2}}));
    // The first and the last slot the file left unfilled. They are real recipes without a result,
    // unlike index 33, which gives null.
    for (int32_t r : {5, 32}) {
        const CraftRecipe* empty = data.getRecipe(r);
        ASSERT_NE(empty, nullptr) << r;
        EXPECT_EQ(empty->resultItem, -1);
        EXPECT_EQ(empty->event, -1);
        EXPECT_TRUE(empty->materials.empty());
    }
    EXPECT_EQ(data.getRecipe(33), nullptr);
    EXPECT_EQ(data.getRecipe(-1), nullptr);
    EXPECT_EQ(data.getResultItem(33), -1);
}

TEST_F(CraftRecipeDataTest, ResultRowsStartRecipesAndTheRowsAfterThemAddMaterials) {
    // A row naming a result opens a new recipe only if the current one already has a result. Item
    // 60 therefore lands in recipe 0, which so far holds just a material, and the next three
    // results open recipes 1, 2 and 3.
    const CraftRecipeData& data = load({
        {"", "", {{item(1), 1}}},                   // before any result: recipe 0
        {item(60), "", {{item(2), 2}, {item(3), 3}}},  // fills recipe 0; its second row continues it
        {item(61), "", {{item(4), 1}}},
        {item(61), "", {{item(5), 1}}},  // the same result again: a recipe of its own
        {item(60), "", {{item(6), 1}}},  // never merged with the earlier recipe of item 60
    });
    EXPECT_EQ(data.getResultItem(0), 60);
    EXPECT_EQ(materials(data, 0), (std::vector<CraftMaterial>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(data.getResultItem(1), 61);
    EXPECT_EQ(data.getResultItem(2), 61);
    EXPECT_EQ(materials(data, 2), (std::vector<CraftMaterial>{{5, 1}}));
    EXPECT_EQ(data.getResultItem(3), 60);

    // Items 60 and 61 are each made by two recipes, 0 and 3 and 1 and 2. The lowest index is the
    // answer.
    EXPECT_EQ(data.findRecipeByItem(60), 0);
    EXPECT_EQ(data.findRecipeByItem(61), 1);
    EXPECT_EQ(data.findRecipeByItem(62), -1) << "crafted by no recipe";
    // Unfilled recipes store -1 as their result, so a plain comparison would return recipe 4 here.
    EXPECT_EQ(data.findRecipeByItem(-1), -1) << "not the first unfilled recipe";
}

TEST_F(CraftRecipeDataTest, AnAbsentNeedNumIsZero) {
    TableXml xml;
    // The row is built by hand instead of through the recipe writer, so that the count attribute
    // is really missing from the file.
    xml.row().set("result_item", item(50)).set("material_item", item(1));
    ASSERT_NO_FATAL_FAILURE(writeTable(kCraftRecipeFile, xml));
    CraftRecipeData* data = CraftRecipeData::getInstance();
    ASSERT_TRUE(data->load());
    EXPECT_EQ(materials(*data, 0), (std::vector<CraftMaterial>{{1, 0}}));
}

TEST_F(CraftRecipeDataTest, RowsTheTableCannotHoldAreLeftOut) {
    std::vector<CraftFileRecipe> recipes;
    // Two recipes more than the table holds. Recipe r makes item 100 + r from item r % 4 and item
    // 4.
    for (int32_t r = 0; r < 35; ++r)
        recipes.push_back({item(100 + r), "", {{item(r % 4), 1}, {item(4), 1}}});
    // A result past the item ids (a treasure) is no result: its row continues recipe 1.
    recipes.insert(recipes.begin() + 2, CraftFileRecipe{item(ItemTagTable::kItemTagCount - 1), "", {{item(9), 9}}});
    // Recipe 0: five materials, one of them unknown and one missing: the first three items stay.
    recipes[0].materials = {{item(1), 1}, {"ITEM_NOT_AN_ITEM", 1}, {"", 1}, {item(2), 2}, {item(3), 3}, {item(5), 5}};
    const CraftRecipeData& data = load(recipes);

    ASSERT_EQ(data.getRecipeCount(), CraftRecipeData::kRecipeCount);
    EXPECT_EQ(materials(data, 0), (std::vector<CraftMaterial>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(data.getResultItem(1), 101);
    // Items 1 (1 % 4) and 4 are the recipe's own; item 9 comes from the inserted row and takes the
    // last free place.
    EXPECT_EQ(materials(data, 1), (std::vector<CraftMaterial>{{1, 1}, {4, 1}, {9, 9}}));
    EXPECT_EQ(data.getResultItem(2), 102);
    // Recipes 33 and 34, rows and continuations alike, have no place.
    EXPECT_EQ(data.getResultItem(32), 132);
    // Recipe 32 has one place left. If the rows of recipe 33 were added to the last recipe instead
    // of being skipped, item 1 (33 % 4) would show up here.
    EXPECT_EQ(materials(data, 32), (std::vector<CraftMaterial>{{0, 1}, {4, 1}}));
    EXPECT_EQ(data.findRecipeByItem(133), -1);
    EXPECT_EQ(data.findRecipeByItem(134), -1);
}

TEST_F(CraftRecipeDataTest, AFileThatCannotBeReadKeepsTheRecipesAsTheyWere) {
    CraftRecipeData* data = CraftRecipeData::getInstance();
    EXPECT_FALSE(data->load());
    // Null even for index 0: the empty recipes also come into being with the first successful
    // load.
    EXPECT_EQ(data->getRecipe(0), nullptr) << "no recipes before a load";

    load({{item(50), "", {{item(1), 1}}}});
    // The assertion on remove matters: it returns false when no such file exists, so a wrong path
    // stops the test here instead of letting the next load succeed.
    ASSERT_TRUE(std::filesystem::remove(m_folder / "Saves_EN" / "Craft" / "craft_recipe.xml.e"));
    EXPECT_FALSE(data->load());
    EXPECT_EQ(data->getRecipeCount(), CraftRecipeData::kRecipeCount);
    EXPECT_EQ(data->getResultItem(0), 50);

    // The text breaks off inside an attribute, so this load finds a file but cannot parse it.
    writeTableText(kCraftRecipeFile, "<root><row result_item=");
    EXPECT_FALSE(data->load()) << "not XML";
    EXPECT_EQ(data->getResultItem(0), 50);
}

// The made item's kind and name come from the item tables; knowledge above level 2 makes a
// recipe known. A made item without a record has kind -1; a recipe that makes nothing matches no
// kind at all.
TEST_F(CraftRecipeDataTest, RecipeItemsAnswerThroughTheItemTablesAndTheRecipeKnowledge) {
    load({{item(50), "", {{item(1), 1}}}, {item(51), "", {{item(1), 1}}}, {item(52), "", {{item(1), 1}}},
          {item(60), "", {{item(1), 1}}}});
    // Records for items 0 to 52 only, which leaves item 60, made by recipe 3, without one.
    std::vector<ItemTableRow> rows(53);
    rows[50].kind = rows[52].kind = tabletest::tag(TagGroup::ItemKind, 1);
    rows[51].kind = tabletest::tag(TagGroup::ItemKind, 2);
    rows[52].name = "STR_LIBRARY_ITEM_002";
    const std::string text = itemTableXml(rows).text();
    ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
    // Levels 2 and 3 lie on either side of the bound: recipe 0 stays unknown and recipe 2 is
    // known.
    ASSERT_TRUE(UserDataKnowledge::setRecipeLevel(0, 2, true));
    ASSERT_TRUE(UserDataKnowledge::setRecipeLevel(2, 3, true));

    EXPECT_EQ(getRecipeItem(2), 52);
    EXPECT_EQ(getRecipeItem(4), -1) << "a recipe that makes nothing";
    EXPECT_EQ(getRecipeItem(33), -1);
    EXPECT_EQ(getRecipeItemNameTextId(2), TextTable::findTextId("STR_LIBRARY_ITEM_002"));
    // Needed next to the equality above, which would also hold if both lookups failed with -1.
    EXPECT_NE(getRecipeItemNameTextId(2), -1);
    for (int32_t recipe : {3, 4, 33, -1})
        EXPECT_EQ(getRecipeItemNameTextId(recipe), -1) << "item 60 has no record; the others no item: " << recipe;

    struct Case {
        int32_t kind;
        bool knownOnly;
        std::vector<int32_t> expected;
    };
    // For kind 1, recipes 0 and 2 match, and the known-only filter drops recipe 0 at level 2.
    // Recipe 1 was given no level, so kind 2 with the filter is empty. Kind -1 finds recipe 3 but
    // none of the empty recipes from 4 on.
    for (const Case& c : {Case{1, false, {0, 2}}, Case{1, true, {2}}, Case{2, false, {1}}, Case{2, true, {}},
                          Case{-1, false, {3}}, Case{0, false, {}}}) {
        // The 99 already in the list shows that the function appends and does not clear what the
        // caller passed in.
        std::vector<int32_t> recipes = {99};
        collectRecipesOfKind(c.kind, c.knownOnly, recipes);
        std::vector<int32_t> expected = {99};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(recipes, expected) << "kind " << c.kind << " known only " << c.knownOnly;
    }
}

} // namespace
