// The item screen's tabs over a small item table: which held items each tab lists and in what
// order, and the count of different items held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoTableNames.h"
#include "MenuDataTables.h"
#include "data/items/ItemStatusData.h"
#include "menu/mainmenu/MainMenuItemTabs.h"
#include "save/sections/UserDataItem.h"

namespace {

class ItemTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDataItem::reset();
        // Kinds by id: 0 material, 1 heal, 2 field, 3 accessory, 4 important, repeating.
        std::vector<ItemTableRow> rows(20);
        for (size_t id = 0; id < rows.size(); ++id)
            rows[id].kind = demoTagName(TagGroup::ItemKind, int32_t(id % 5));
        const std::string text = itemTableXml(rows).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
    }
    void TearDown() override {
        ItemStatusData::releaseInstance();
        UserDataItem::reset();
    }
    static std::vector<int32_t> tab(int32_t t) {
        std::vector<int32_t> out = {77};
        itemmenu::collectTabItems(t, out);
        return out;
    }
};

TEST_F(ItemTabsTest, TabsListHeldItemsByKindWithTheOtherTabOrderedFieldAccessoryImportant) {
    // Held: an important item (4) below a field item (7) and an accessory (8) in id order, two
    // of each heal and material kind, and item 12 (field) held and then used up.
    for (int32_t id : {4, 7, 8, 1, 6, 0, 5, 13, 12})
        UserDataItem::setCount(id, id == 13 ? 99 : 2);
    UserDataItem::addCount(12, -2);
    EXPECT_EQ(tab(itemmenu::kTabAll), (std::vector<int32_t>{0, 1, 4, 5, 6, 7, 8, 13}));
    EXPECT_EQ(tab(itemmenu::kTabUse), (std::vector<int32_t>{1, 6}));
    EXPECT_EQ(tab(itemmenu::kTabMaterials), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(tab(itemmenu::kTabOther), (std::vector<int32_t>{7, 8, 13, 4}))
        << "every field item before every accessory before every important item";
    EXPECT_TRUE(tab(4).empty());
    EXPECT_TRUE(tab(-1).empty());
    EXPECT_EQ(itemmenu::countHeldItems(), 8);
}

} // namespace
