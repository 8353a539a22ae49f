// The crafting rules over recipe files written by the recipe writer: discovery, the craftable
// maximum, what one craft changes in the save sections (counts, knowledge, library bits and the
// crafting achievements in the local achievements store), and the messages built from texts that
// are data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTables.h"
#include "TableTestSupport.h"
#include "TempFolder.h"
#include "ambrix/system/SteamServices.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"
#include "menu/craft/CraftListWindow.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/craft/CraftRules.h"
#include "platform/store/Steam.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"

namespace craft_rules_test {

std::string item(int32_t id) { return ItemTagTable::itemName(id); }

// Library item entry of an item: its id plus 100, so a wrong mapping shows.
int32_t libraryEntryOf(int32_t itemId) { return itemId + 100 < 265 ? itemId + 100 : -1; }

class CraftRulesTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        ItemTagTable::install();
        UserDataItem::reset();
        UserDataKnowledge::reset();
        UserDataEvent::reset();
        UserDataLibrary::reset();
        saveServices().libraryItemEntry = &libraryEntryOf;
    }
    void TearDown() override {
        saveServices().libraryItemEntry = nullptr;
        PlatformAchievement::finalize();
        PlatformAchievement::bindServiceForTest(nullptr);
        if (m_storeStarted)
            steamShutdown();
        CraftRecipeData::release();
        UserDataItem::reset();
        UserDataKnowledge::reset();
        UserDataEvent::reset();
        UserDataLibrary::reset();
        setItemTagLookups({});
        TableFileTest::TearDown();
    }
    void load(const std::vector<CraftFileRecipe>& recipes) {
        ASSERT_TRUE(writeCraftRecipeTable(demoSink(), recipes));
        ASSERT_TRUE(CraftRecipeData::getInstance()->load());
    }
    // A local store with no achievement achieved, read once.
    void startStore() {
        std::string text;
        for (int i = 0; i < PlatformAchievement::kAchievementCount; ++i)
            text += "ACH_" + std::to_string(i) + "\t0\tname\tdesc\n";
        nerith_test::writeWholeFile(m_store, text);
        ASSERT_TRUE(platform::SteamAPI_InitService(platform::SteamServiceKind::Local, m_store));
        steamSetup();
        m_storeStarted = true;
        PlatformAchievement::bindServiceForTest(nullptr);
        PlatformAchievement::initialize();
        for (int i = 0; i < 60; ++i)
            steamRunCallbacks();
    }
    // The stored line of achievement position p (index p - 1).
    std::string storedLine(int32_t position) {
        const std::string text = nerith_test::readWholeFile(m_store);
        const std::string key = "ACH_" + std::to_string(position - 1) + "\t";
        const size_t at = text.find(key);
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }

    nerith_test::TempFolder m_storeFolder;
    std::string m_store = m_storeFolder.file("achievements.txt");
    bool m_storeStarted = false;
};

TEST_F(CraftRulesTest, TheMaximumIsTheSmallestAllowanceOfTheHeldMaterials) {
    load({{item(50), "", {{item(1), 3}, {item(2), 1}}},
          {item(51), "", {{item(1), 1}}},
          {item(52), "", {{item(3), 2}}},
          {item(53), "", {{item(1), 0}}}});
    struct Case {
        int32_t held1, held2, held3;
        int32_t recipe;
        int32_t expected;
    };
    for (const Case& c : {Case{7, 99, 0, 0, 2}, Case{99, 1, 0, 0, 1}, Case{2, 99, 0, 0, 0}, Case{99, 99, 0, 1, 99},
                          Case{0, 0, 0, 2, 0}, Case{0, 0, 1, 2, 0}, Case{0, 0, 5, 2, 2},
                          Case{0, 0, 0, 3, 99}, Case{5, 5, 5, 33, 0}, Case{5, 5, 5, -1, 0}}) {
        UserDataItem::setCount(1, c.held1);
        UserDataItem::setCount(2, c.held2);
        UserDataItem::setCount(3, c.held3);
        EXPECT_EQ(craft_rules::getMaxCraftable(c.recipe), c.expected)
            << "recipe " << c.recipe << " held " << c.held1 << "/" << c.held2 << "/" << c.held3;
    }
}

// A recipe is known once its event has run and one material was held at discovery; levels never
// fall, and a recipe already known is left alone.
TEST_F(CraftRulesTest, DiscoveryNeedsTheEventAndAHeldMaterialAndNeverLowersALevel) {
    const std::string event = tabletest::tag(TagGroup::Event, 21);
    load({{item(50), "", {{item(1), 1}, {item(2), 1}}},
          {item(51), event, {{item(1), 1}}},
          {item(52), "", {{item(3), 1}}},
          {item(53), "", {{item(1), 1}}}});
    UserDataItem::setCount(2, 1);
    UserDataItem::setCount(1, 4);
    ASSERT_TRUE(UserDataKnowledge::setRecipeLevel(3, 10, true));
    craft_rules::discoverRecipes();
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(0), 3) << "the second material is held";
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(1), 0) << "its event has not run";
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(2), 0) << "no material held";
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(3), 10);

    UserDataEvent::setExecuted(21, true, 0);
    UserDataItem::setCount(1, 0);
    UserDataItem::setCount(2, 0);
    craft_rules::discoverRecipes();
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(1), 0) << "the material is no longer held";
    UserDataItem::setCount(1, 1);
    craft_rules::discoverRecipes();
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(1), 3);
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(0), 3) << "stays known without its materials";
}

// The demo's making station after the first battle (its grass held, nothing else) knows every
// recipe: more than the list's window of rows, so the list scrolls. Only four were known there, a
// list that never filled its window.
TEST_F(CraftRulesTest, TheDemoRecipesAreKnownOnceTheFirstBattlesGrassIsHeld) {
    load(demoCraftRecipes());
    UserDataItem::setCount(ItemTagTable::findItem("ITEM_MAT_COBALT_GRASS"), 1);
    craft_rules::discoverRecipes();
    int known = 0;
    for (int32_t r = 0; r < CraftRecipeData::kRecipeCount; ++r)
        known += UserDataKnowledge::getRecipeLevel(r) >= craft_rules::kKnownLevel ? 1 : 0;
    EXPECT_EQ(known, kDemoCraftRecipes);
    EXPECT_GT(known, CraftListWindow::kVisibleRows);
    EXPECT_EQ(craft_rules::getMaxCraftable(0), 1) << "the first recipe takes only the grass";
}

TEST_F(CraftRulesTest, CraftingMovesCountsRaisesKnowledgeAndUnlocksTheFirstAndTheLastAchievement) {
    std::vector<CraftFileRecipe> recipes;
    recipes.push_back({item(50), "", {{item(1), 2}, {item(2), 1}}});
    for (int32_t r = 1; r < CraftRecipeData::kRecipeCount; ++r)
        recipes.push_back({item(60 + r), "", {{item(1), 1}}});
    load(recipes);
    startStore();
    UserDataItem::setCount(1, 5);
    UserDataItem::setCount(2, 9);
    UserDataItem::setCount(50, 98);

    craft_rules::craft(0, 2);
    EXPECT_EQ(UserDataItem::getCount(1), 1);
    EXPECT_EQ(UserDataItem::getCount(2), 7);
    EXPECT_EQ(UserDataItem::getCount(50), 99) << "capped";
    EXPECT_EQ(UserDataKnowledge::getItemLevel(50), 10);
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(0), 10);
    EXPECT_TRUE(UserDataLibrary::itemNew().test(libraryEntryOf(50)));
    EXPECT_EQ(storedLine(36), "ACH_35\t1\tname\tdesc") << "the first crafted recipe";
    EXPECT_EQ(storedLine(37), "ACH_36\t0\tname\tdesc");

    // Nothing for a missing recipe or a count below 1.
    craft_rules::craft(33, 1);
    craft_rules::craft(0, 0);
    EXPECT_EQ(UserDataItem::getCount(1), 1);

    for (int32_t r = 1; r < CraftRecipeData::kRecipeCount - 1; ++r)
        ASSERT_TRUE(UserDataKnowledge::setRecipeLevel(r, 10, true));
    craft_rules::craft(1, 1);
    EXPECT_EQ(storedLine(37), "ACH_36\t0\tname\tdesc") << "crafting a crafted recipe again";
    UserDataItem::setCount(1, 3);
    craft_rules::craft(CraftRecipeData::kRecipeCount - 1, 1);
    EXPECT_EQ(storedLine(37), "ACH_36\t1\tname\tdesc") << "the 33rd recipe crafted";
}

// The message texts are data: only their first "%s" takes the name, every other '%' stays as
// written, and a long result is cut whole characters short of 128 bytes.
TEST_F(CraftRulesTest, MessagesPutTheNameInTheFirstPlaceholderOnlyAndStayShort) {
    struct Case {
        const char* text;
        const char* name;
        std::string expected;
    };
    for (const Case& c : {Case{"Make %s?", "Tonic", "Make Tonic?"}, Case{"%n%s%d", "Tonic", "%nTonic%d"},
                          Case{"%s and %s", "A", "A and %s"}, Case{"100%", "A", "100%"},
                          Case{"%s", "%s%n", "%s%n"}, Case{nullptr, "A", ""}, Case{"Got %s", nullptr, "Got "}})
        EXPECT_EQ(craft_rules::formatMessage(c.text, c.name), c.expected) << (c.text != nullptr ? c.text : "null");

    const std::string longName(300, 'x');
    const std::string cut = craft_rules::formatMessage("Make %s?", longName.c_str());
    EXPECT_EQ(cut, "Make " + std::string(122, 'x'));

    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\xC3\xA9"; // two bytes each
    const std::string whole = craft_rules::formatMessage("%s", wide.c_str());
    EXPECT_EQ(whole.size(), 126u) << "the 64th character would not fit";
    EXPECT_EQ(whole, wide.substr(0, 126));
}

} // namespace craft_rules_test
