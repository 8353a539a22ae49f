// The item tables: the item table "Saves/item/item_data.xml" (one record per item id 0 to 264:
// name, picture, sort order, use, kind, range, four categories, which playable characters may use
// it and six parameters), the item status table "Saves/item/item_status.xml" (each item's three
// effects and three potentials), the effect table "Saves/item/item_effect.xml" (effect ids 0 to 38:
// two actions each) and the potential table "Saves/item/item_potential.xml" (potential ids 0 and
// 1: two sub kinds with their value ranges). All four are encoded; a record's id is its position in
// its file, and tags that are empty or not in their tables read as -1.
//
// Lookups answer null for an id outside its fixed range and for one past the records a file held,
// so a short table never reads past what was loaded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/items/RandomRange.h"

inline constexpr int32_t kItemIdCount = 265;
inline constexpr int32_t kItemEffectIdCount = 39;
inline constexpr int32_t kItemPotentialIdCount = 2;
inline constexpr int32_t kItemCategorySlots = 4;
inline constexpr int32_t kItemCharaFlags = 3;
inline constexpr int32_t kItemParamCount = 6;
inline constexpr int32_t kItemStatusSlots = 3;
inline constexpr int32_t kItemEffectActions = 2;
inline constexpr int32_t kItemPotentialEntries = 2;
// ITEM_SUB_ kinds the action list looks at.
inline constexpr int32_t kItemSubAddUseEffect = 7;      // ITEM_SUB_BTL_ADD_USEEFFECT
inline constexpr int32_t kItemSubBlessingChange = 39;   // ITEM_SUB_CHANGE_ATT_BLESSING
inline constexpr int32_t kItemBlessingAttribute = 3;    // ATT_A_BLESS
// Potential ids of a status record that name no potential.
inline constexpr int32_t kItemNoPotential = -1;
inline constexpr int32_t kItemPotentialUnset = -2;

constexpr const char* kItemDataPath = "Saves/item/item_data.xml";
constexpr const char* kItemStatusPath = "Saves/item/item_status.xml";
constexpr const char* kItemEffectPath = "Saves/item/item_effect.xml";
constexpr const char* kItemPotentialPath = "Saves/item/item_potential.xml";

struct ItemDataRecord {
    int32_t nameTextId = -1;
    int32_t imageNumber = 0;
    int32_t order = 0;       // alphabetical sort key
    int32_t use = -1;        // ITEM_USE_ value
    int32_t kind = -1;       // ITEM_KIND_ value
    std::array<int32_t, kItemCategorySlots> categories{-1, -1, -1, -1};  // ITEM_CATEGORY_ values
    int32_t range = -1;      // RANGE_ value
    std::array<bool, kItemCharaFlags> charaFlags{};
    std::array<int32_t, kItemParamCount> params{};
    std::string nameString;
    std::string rangeString;
};

struct ItemStatusRecord {
    std::array<int32_t, kItemStatusSlots> effects{-1, -1, -1};     // ITEM_EFF_ values
    std::array<int32_t, kItemStatusSlots> potentials{-1, -1, -1};  // ITEM_POTENTIAL_ values
};

// act, attribute, the value ranges a and b and seven further values the effect file leaves 0.
using ItemEffectAction = RandomRange;

struct ItemEffectRecord {
    int32_t nameTextId = -1;
    int32_t hitSound = -1;  // SE_ value
    std::array<ItemEffectAction, kItemEffectActions> actions{};
};

struct ItemPotentialEntry {
    int32_t subKind = -1;  // ITEM_SUB_ value
    int32_t minimum = 0;
    int32_t maximum = 0;
};

struct ItemPotentialRecord {
    int32_t nameTextId = -1;
    std::array<ItemPotentialEntry, kItemPotentialEntries> entries{};
};

// One entry of an item's action list, as item use applies it.
struct ItemAction {
    ItemEffectAction values;
    int32_t rate = 0;
    int32_t source = -1;
    std::array<int32_t, 4> block{};
    float scale = 1.0f;
    int32_t extraA = 0;
    int32_t extraB = -1;
    int32_t extraC = 0;
    int32_t extraD = 0;
};

class ItemStatusData {
public:
    static ItemStatusData* getInstance();
    static void releaseInstance();

    // The item, status, effect and potential files in that order; false at the first that cannot
    // be read or parsed (the later tables stay empty); stops early, answering true, when the
    // framework is quitting.
    bool loadAll();
    // Each empties its table first.
    bool loadItems();
    bool loadStatus();
    bool loadEffects();
    bool loadPotentials();
    // The item table from its text in memory (loadItems reads the file into it); false, the table
    // then empty, when it does not parse. name is the text's name in the problem notes.
    bool parseItems(const char* text, size_t length, const char* name = "(text)");

    int32_t getItemCount() const { return int32_t(m_items.size()); }
    int32_t getStatusCount() const { return int32_t(m_status.size()); }
    int32_t getEffectCount() const { return int32_t(m_effects.size()); }
    int32_t getPotentialCount() const { return int32_t(m_potentials.size()); }

    // Through the singleton (null while it does not exist): null outside the id ranges (items
    // 0 .. 264, effects 0 .. 38, potentials 0 and 1) and past the records read.
    static const ItemDataRecord* find(int32_t itemId);
    static const ItemStatusRecord* findStatus(int32_t itemId);
    static const ItemEffectRecord* findEffect(int32_t effectId);
    static const ItemPotentialRecord* findPotential(int32_t potentialId);

private:
    std::vector<ItemDataRecord> m_items;
    std::vector<ItemStatusRecord> m_status;
    std::vector<ItemEffectRecord> m_effects;
    std::vector<ItemPotentialRecord> m_potentials;
};

// Queries over the tables; an id outside its range answers -1, false or nothing.
int32_t getItemNameTextId(int32_t itemId);
int32_t getItemKind(int32_t itemId);
int32_t getItemRange(int32_t itemId);
// The item's first category; -1 without a record.
int32_t getItemCategory(int32_t itemId);
// Appends every item id whose kind equals kind, in id order.
void collectItemsOfKind(int32_t kind, std::vector<int32_t>& out);
// Whether one of the item's potentials (other than -1 and -2) has sub kind sub in either entry.
bool itemHasPotentialSub(int32_t itemId, int32_t sub);
// Whether potential 0 or 1 has sub kind sub in entry 0 or 1.
bool potentialHasSub(int32_t potentialId, int32_t sub, int32_t entry);
// A random value between the entry's minimum and maximum (either order); 0 for an entry outside 0
// and 1, -1 for a potential without a record.
int32_t potentialRoll(int32_t potentialId, int32_t entry);
// Appends the item's actions: those of its effects (attribute 3 on all of them when a potential
// changes the blessing attribute), then those of effects its potentials add, then one default
// action while the list holds fewer than two. Nothing for an item without a status record.
void buildItemActions(int32_t itemId, std::vector<ItemAction>& out);
