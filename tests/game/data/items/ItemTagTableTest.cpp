// The item tag tables: names at the family boundaries, exact matches only, and the installed
// lookups behind the forwarders.
#include <gtest/gtest.h>

#include <string>

#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"

namespace {

// Maps item names to table positions and back, refuses near misses, and checks that the forwarders
// answer once the table has installed its lookups. The position checks call the table's static
// functions directly and need no setup. The forwarder check goes through lookups shared by the
// whole process, so the fixture empties them after each test and the order of the tests doesn't
// matter.
class ItemTagTableTest : public ::testing::Test {
protected:
    void TearDown() override { setItemTagLookups({}); }
};

TEST_F(ItemTagTableTest, EachFamilyStartsAndEndsAtItsPosition) {
    // Neighbouring rows pin both ends of a family, so a name added or dropped in between shifts
    // every later position. The mob block shows the arithmetic: from 117, ten mobs of six IDEA and
    // six OBJ names put MOB09_OBJ_05 at 117 + 9 * 12 + 6 + 5 = 236.
    const std::pair<const char*, int32_t> cases[] = {
        {"ITEM_MAT_MAGIC_GRASS", 0},
        {"ITEM_MAT_COBALT_GRASS", 1},
        {"ITEM_GDS_GEN_00", 2},
        {"ITEM_GDS_GEN_39", 41},
        {"ITEM_GDS_KEY_04", 46},
        {"ITEM_MIX_REC_00", 47},
        {"ITEM_MAT_CMN_03", 76},
        {"ITEM_MAT_HAP_00", 77},
        {"ITEM_MAT_ANG_06", 104},
        {"ITEM_MAT_HAP_SUR_00", 105},
        {"ITEM_MAT_ANG_HAP_02", 116},
        {"ITEM_MAT_MOB00_IDEA_00", 117},
        {"ITEM_MAT_MOB00_OBJ_00", 123},
        {"ITEM_MAT_MOB09_OBJ_05", 236},
        {"ITEM_DLC_ITEM_00", 237},
        {"ITEM_YOBI_ITEM_19", 264},
        {"ITEM_TREASURE_LV1_LOW", 265},
        {"ITEM_TREASURE_LV7_LOW", 271},
        {"ITEM_TREASURE_LV1_AVE", 272},
        {"ITEM_TREASURE_LV7_EXSPECIAL", 299},
        {"ITEM_TREASURE_STONE_LV1_LOW", 300},
        {"ITEM_TREASURE_STONE_LV1_AVE", 304},
        {"ITEM_TREASURE_MATERIAL_LV4_HIGH", 335},
        {"ITEM_TREASURE_DRAGON_EX_LV1", 336},
        {"ITEM_TREASURE_DEMON_EX_LV4", 347},
        {"ITEM_TREASURE_HOLY_GOODS", 348},
        {"ITEM_TREASURE_DRAGON_MATERIAL_LV1", 349},
        {"ITEM_TREASURE_ELEMENT_MATERIAL_LV3", 354},
        {"ITEM_TREASURE_SUN_BEAST", 355},
        {"ITEM_TREASURE_MOON_BIRD", 356},
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(ItemTagTable::findItem(name), index) << name;
        ASSERT_NE(ItemTagTable::itemName(index), nullptr) << index;
        EXPECT_EQ(std::string(ItemTagTable::itemName(index)), name);
    }
    EXPECT_EQ(ItemTagTable::itemName(ItemTagTable::kItemTagCount), nullptr);
    EXPECT_EQ(ItemTagTable::itemName(-1), nullptr);
}

TEST_F(ItemTagTableTest, OnlyExactNamesMatch) {
    // Near misses: one letter short, a trailing space, lower case, a number just past its family
    // (GEN ends at 39), and a name with the prefix of another table.
    for (const char* name : {"", "ITEM_MAT_MAGIC_GRAS", "ITEM_MAT_MAGIC_GRASS ", "item_mat_magic_grass",
                             "ITEM_GDS_GEN_40", "ITEM_TREASURE_LV8_LOW", "ITEM_USE_NONE"})
        EXPECT_EQ(ItemTagTable::findItem(name), -1) << name;
    EXPECT_EQ(ItemTagTable::findItem(nullptr), -1);
    EXPECT_EQ(ItemTagTable::findCategory("ITEM_CATEGORY_PLANT"), 0);
    EXPECT_EQ(ItemTagTable::findCategory("ITEM_CATEGORY_OBJET"), 35);
    EXPECT_EQ(ItemTagTable::findUse("ITEM_USE_EQUIP"), 3);
    EXPECT_EQ(ItemTagTable::findUse("ITEM_USE_NONE"), -1);
}

TEST_F(ItemTagTableTest, InstalledTheForwardersAnswerFromIt) {
    // Nothing is installed yet, so even a valid name gives -1. This relies on the lookups being
    // empty when the test starts.
    EXPECT_EQ(findItemTag("ITEM_MAT_COBALT_GRASS"), -1);
    ItemTagTable::install();
    EXPECT_EQ(findItemTag("ITEM_MAT_COBALT_GRASS"), 1);
    EXPECT_EQ(findItemCategoryTag("ITEM_CATEGORY_KEY"), 29);
    EXPECT_EQ(findItemUseTag("ITEM_USE_FIELD"), 2);
    EXPECT_EQ(findItemTag(""), -1);
}

} // namespace
