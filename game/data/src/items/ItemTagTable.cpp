// The item tag tables, built by families into fixed storage (nothing on any heap: the lookups are
// used from the data load until the very end of the run).
#include "data/items/ItemTagTable.h"

#include <cstdio>
#include <cstring>

#include "data/tags/TagForwarders.h"

namespace {

// The size includes the terminator, so snprintf would cut a name after 47 characters. The longest
// built here, such as ITEM_TREASURE_ELEMENT_MATERIAL_LV3, has 34.
constexpr size_t kItemNameBytes = 48;

struct ItemNameStore {
    char names[ItemTagTable::kItemTagCount][kItemNameBytes] = {};
    int32_t count = 0;

    template <class... Args>
    void add(const char* format, Args... args) {
        // Once the store is full, further names are dropped without a report, and count cannot
        // pass the array size.
        if (count < ItemTagTable::kItemTagCount)
            std::snprintf(names[count++], kItemNameBytes, format, args...);
    }
};

// The families, in table order.
void buildItemNames(ItemNameStore& store) {
    // A name's position is the index findItem returns, so these calls must keep their order. An
    // insertion shifts the index of each later name; the two here take 0 and 1, and
    // ITEM_GDS_GEN_00 follows at 2.
    store.add("ITEM_MAT_MAGIC_GRASS");
    store.add("ITEM_MAT_COBALT_GRASS");
    for (int n = 0; n < 40; ++n)
        store.add("ITEM_GDS_GEN_%02d", n);
    for (int n = 0; n < 5; ++n)
        store.add("ITEM_GDS_KEY_%02d", n);
    for (int n = 0; n < 26; ++n)
        store.add("ITEM_MIX_REC_%02d", n);
    for (int n = 0; n < 4; ++n)
        store.add("ITEM_MAT_CMN_%02d", n);
    // The mood is the outer loop, so its seven names stay together: HAP fills 77 to 83 and SUR
    // starts at 84.
    for (const char* mood : {"HAP", "SUR", "SAD", "ANG"})
        for (int n = 0; n < 7; ++n)
            store.add("ITEM_MAT_%s_%02d", mood, n);
    for (const char* pair : {"HAP_SUR", "SUR_SAD", "SAD_ANG", "ANG_HAP"})
        for (int n = 0; n < 3; ++n)
            store.add("ITEM_MAT_%s_%02d", pair, n);
    // Each mob takes twelve places, six IDEA names and then six OBJ names. The block starts at
    // 117, so ITEM_MAT_MOB03_OBJ_02 is 117 + 3 * 12 + 6 + 2 = 161.
    for (int mob = 0; mob < 10; ++mob) {
        for (int n = 0; n < 6; ++n)
            store.add("ITEM_MAT_MOB%02d_IDEA_%02d", mob, n);
        for (int n = 0; n < 6; ++n)
            store.add("ITEM_MAT_MOB%02d_OBJ_%02d", mob, n);
    }
    for (int n = 0; n < 8; ++n)
        store.add("ITEM_DLC_ITEM_%02d", n);
    for (int n = 0; n < 20; ++n)
        store.add("ITEM_YOBI_ITEM_%02d", n);
    constexpr const char* kGrades[] = {"LOW", "AVE", "HIGH", "SPECIAL", "EXSPECIAL"};
    // The grade varies slowest although the level comes first in the name. From a start of 265,
    // ITEM_TREASURE_LV2_AVE is 265 + 7 + 1 = 273.
    for (const char* grade : kGrades)
        for (int level = 1; level <= 7; ++level)
            store.add("ITEM_TREASURE_LV%d_%s", level, grade);
    // Only the first three grades, LOW to HIGH, are used here. Each kind takes twelve places from
    // 300 on, so ITEM_TREASURE_PLANT_LV3_HIGH is 300 + 12 + 2 * 4 + 2 = 322.
    for (const char* kind : {"STONE", "PLANT", "MATERIAL"})
        for (int grade = 0; grade < 3; ++grade)
            for (int level = 1; level <= 4; ++level)
                store.add("ITEM_TREASURE_%s_LV%d_%s", kind, level, kGrades[grade]);
    for (const char* kind : {"DRAGON", "ELEMENT", "DEMON"})
        for (int level = 1; level <= 4; ++level)
            store.add("ITEM_TREASURE_%s_EX_LV%d", kind, level);
    store.add("ITEM_TREASURE_HOLY_GOODS");
    for (const char* kind : {"DRAGON", "ELEMENT"})
        for (int level = 1; level <= 3; ++level)
            store.add("ITEM_TREASURE_%s_MATERIAL_LV%d", kind, level);
    store.add("ITEM_TREASURE_SUN_BEAST");
    store.add("ITEM_TREASURE_MOON_BIRD");
}

const ItemNameStore& itemNames() {
    static ItemNameStore store;
    // The names are built on first use, and a count of 0 doubles as the mark that this has not
    // happened yet.
    if (store.count == 0)
        buildItemNames(store);
    return store;
}

// The position in the list is the category index. Each place must hold a name, because findIn
// hands them all to strcmp, which does not accept null.
constexpr const char* kCategoryNames[ItemTagTable::kCategoryTagCount] = {
    "ITEM_CATEGORY_PLANT",        "ITEM_CATEGORY_FOODSTUFF",    "ITEM_CATEGORY_ANIMAL",   "ITEM_CATEGORY_LOAM",
    "ITEM_CATEGORY_ORE",          "ITEM_CATEGORY_LIQUID",       "ITEM_CATEGORY_PAPER",    "ITEM_CATEGORY_FUEL",
    "ITEM_CATEGORY_POWDER",       "ITEM_CATEGORY_WOOD",         "ITEM_CATEGORY_JEWEL",    "ITEM_CATEGORY_THREAD",
    "ITEM_CATEGORY_MEDICAL",      "ITEM_CATEGORY_POISON",       "ITEM_CATEGORY_MAGICITEM", "ITEM_CATEGORY_MYSTIC",
    "ITEM_CATEGORY_ELIXIL",       "ITEM_CATEGORY_NEUTRALIZE",   "ITEM_CATEGORY_CLOTH",    "ITEM_CATEGORY_BOMB",
    "ITEM_CATEGORY_MEDICINE",     "ITEM_CATEGORY_METAL",        "ITEM_CATEGORY_CAKE",     "ITEM_CATEGORY_FOOD",
    "ITEM_CATEGORY_WEAPON_INGOT", "ITEM_CATEGORY_WEAPON_CLOTH", "ITEM_CATEGORY_WEAPON",   "ITEM_CATEGORY_ARMOR",
    "ITEM_CATEGORY_ACCESSORY",    "ITEM_CATEGORY_KEY",          "ITEM_CATEGORY_CATALYST", "ITEM_CATEGORY_FLOWER",
    "ITEM_CATEGORY_SAND",         "ITEM_CATEGORY_GELBEAD",      "ITEM_CATEGORY_FISH",     "ITEM_CATEGORY_OBJET",
};
constexpr const char* kUseNames[ItemTagTable::kUseTagCount] = {"ITEM_USE_BATTLE", "ITEM_USE_ALWAYS", "ITEM_USE_FIELD",
                                                               "ITEM_USE_EQUIP"};

template <size_t N>
int32_t findIn(const char* const (&names)[N], const char* tag) {
    // strcmp must not be given null, so a null tag is answered as unknown. Matching is exact and
    // case-sensitive.
    if (tag == nullptr)
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], tag) == 0)
            return int32_t(i);
    return -1;
}

} // namespace

int32_t ItemTagTable::findItem(const char* tag) {
    if (tag == nullptr)
        return -1;
    const ItemNameStore& store = itemNames();
    for (int32_t i = 0; i < store.count; ++i)
        if (std::strcmp(store.names[i], tag) == 0)
            return i;
    return -1;
}

int32_t ItemTagTable::findCategory(const char* tag) { return findIn(kCategoryNames, tag); }
int32_t ItemTagTable::findUse(const char* tag) { return findIn(kUseNames, tag); }

const char* ItemTagTable::itemName(int32_t index) {
    const ItemNameStore& store = itemNames();
    // The reverse of findItem: index 0 gives ITEM_MAT_MAGIC_GRASS. The limit is the number of
    // names built, not the capacity, so an unused place yields null instead of an empty name.
    return index >= 0 && index < store.count ? store.names[index] : nullptr;
}

const char* ItemTagTable::categoryName(int32_t index) {
    return index >= 0 && index < kCategoryTagCount ? kCategoryNames[index] : nullptr;
}

const char* ItemTagTable::useName(int32_t index) {
    return index >= 0 && index < kUseTagCount ? kUseNames[index] : nullptr;
}

void ItemTagTable::install() {
    // Only registers the three functions; the item names are still built at the first findItem or
    // itemName call.
    setItemTagLookups(ItemTagLookups{&ItemTagTable::findItem, &ItemTagTable::findCategory, &ItemTagTable::findUse});
}
