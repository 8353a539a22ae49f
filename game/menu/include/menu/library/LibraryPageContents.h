// What the library's item and monster pages show, worked out apart from their panes: the lists of
// areas, monsters and materials an item page names, the monster page's five values scaled by the
// difficulty setting, its four attribute evaluations and its area and drop lines.
//
// The field's area records and gathering points live in the field library above this one: the
// field installs how they are read (setLibraryFieldQueries). The area number of a field map comes
// from the save sections' field entry, as the area knowledge level does.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct LibraryFieldQueries {
    // The name text id of the field map's area; -1 when it has none.
    int32_t (*areaNameTextOfMap)(int32_t map) = nullptr;
    // Whether one of the map's available gathering points can yield the item.
    bool (*mapGathersItem)(int32_t map, int32_t item) = nullptr;
};
void setLibraryFieldQueries(const LibraryFieldQueries& queries);
const LibraryFieldQueries& libraryFieldQueries();

namespace library {

inline constexpr int32_t kFieldMapCount = 368;
// A page list shows four rows; from the fifth line on its more mark shows.
inline constexpr int32_t kPageRows = 4;
// The knowledge level at which an area or an item counts as fully known.
inline constexpr int32_t kFullyKnownLevel = 10;

// One row of a page list: the text id of its name and whether the "not yet fully known" suffix
// follows the name.
struct PageLine {
    int32_t nameText = -1;
    bool partlyKnown = false;
    bool operator==(const PageLine&) const = default;
};

// The areas of the maps in order, one line per area name (first appearance kept); maps without an
// area name give no line. An area is partly known while its knowledge level is below 10.
void collectAreaLines(const std::vector<int32_t>& maps, std::vector<PageLine>& out);

// ---- item page ----
enum ItemSectionKind : int32_t {
    kItemGatheredAt = 0,
    kItemDroppedBy = 1,
    kItemCraftedFrom = 2,
};
struct ItemSection {
    int32_t kind = kItemGatheredAt;
    std::vector<PageLine> lines;
};
// The areas whose maps can yield the item by gathering.
void collectGatherLines(int32_t item, std::vector<PageLine>& out);
// The known monsters that drop the item and have a permitted library entry.
void collectDropperLines(int32_t item, std::vector<PageLine>& out);
// The materials of the first recipe that makes the item; a material never seen is partly known.
void collectMaterialLines(int32_t item, std::vector<PageLine>& out);
// The sections an item page shows: of gathered-at, dropped-by and crafted-from in this order, the
// first two that have a line.
std::vector<ItemSection> buildItemSections(int32_t item);
// The number of the type icon "listchange_%02d" of an item category.
int32_t itemTypeIcon(int32_t category);

// ---- monster page ----
struct MonsterValues {
    int32_t hp = 0;
    int32_t attack = 0;
    int32_t defense = 0;
    int32_t speed = 0;
    int32_t luck = 0;
    bool operator==(const MonsterValues&) const = default;
};
// The values of the monster's first stat set at its level ((level - 1) x growth + base), each
// scaled by the battle's factor of the difficulty level and truncated toward zero; the sums are
// taken in 64 bits and the results clamped to 32 bits. False (out untouched) when the monster has
// no stat set.
bool computeMonsterValues(int32_t monster, int32_t difficulty, MonsterValues& out);
// The four evaluations (0..4, texture "stt_eval_%02d") the attribute codes give, in code order.
std::array<int32_t, 4> evaluateAttributes(const std::array<int32_t, 4>& codes);
// The areas of the field maps the monster is met on.
void collectMonsterAreaLines(int32_t monster, std::vector<PageLine>& out);
// The monster's three drop slots: the item's name, or a line with name -1 for an empty slot. An
// item is partly known while its knowledge level is below 10.
std::array<PageLine, 3> monsterDropLines(int32_t monster);

} // namespace library
