// The contents of the library's item and monster pages.
#include "menu/library/LibraryPageContents.h"

#include <algorithm>

#include "battle/model/chara/BtlFormula.h"
#include "core/rules/MonsterDataManager.h"
#include "data/items/ItemStatusData.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/library/LibraryData.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataKnowledge.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Gathers the lines and numbers for the library's item and monster pages from the monster tables,
// the recipes, the player's recorded knowledge and the field queries held here. The collect
// functions append to the caller's list through addUnique(), and buildItemSections() runs three of
// them for one item. A line pairs a name text with a flag, which for areas, materials and drops is
// set when the recorded knowledge is too low.
LibraryFieldQueries g_fieldQueries;

// Appends the line unless a line of the same name is already listed.
void addUnique(std::vector<library::PageLine>& lines, const library::PageLine& line) {
    // The first line of a name wins, flag included. Two maps with the same area name give one
    // line, with the flag of the map that came first.
    for (const library::PageLine& listed : lines)
        if (listed.nameText == line.nameText)
            return;
    lines.push_back(line);
}

int32_t areaOfMap(int32_t map) {
    // Without the save service the area is -1, which the caller passes on as the area to look up.
    return saveServices().areaOfFieldMap != nullptr ? saveServices().areaOfFieldMap(map) : -1;
}

// One value of the monster page: the level's growth on top of the base, then the difficulty
// factor, as the battle scales a monster's parameters.
int32_t scaledValue(int32_t level, int32_t growth, int32_t base, float factor) {
    // Level 1 gives exactly the base. Level 10 with growth 12, base 100 and factor 1.5 gives 9 *
    // 12 + 100 = 208, then 312. The product is formed in 64 bits so that it cannot overflow before
    // scaling, and the fraction is cut off at the end.
    const int64_t value = int64_t(level - 1) * growth + base;
    return truncToInt32(float(value) * factor);
}

} // namespace

void setLibraryFieldQueries(const LibraryFieldQueries& queries) { g_fieldQueries = queries; }

const LibraryFieldQueries& libraryFieldQueries() { return g_fieldQueries; }

namespace library {

void collectAreaLines(const std::vector<int32_t>& maps, std::vector<PageLine>& out) {
    if (g_fieldQueries.areaNameTextOfMap == nullptr)
        return;
    for (int32_t map : maps) {
        const int32_t name = g_fieldQueries.areaNameTextOfMap(map);
        // A map without an area name adds no line.
        if (name < 0)
            continue;
        addUnique(out, {name, UserDataKnowledge::getAreaLevel(areaOfMap(map)) < kFullyKnownLevel});
    }
}

void collectGatherLines(int32_t item, std::vector<PageLine>& out) {
    if (item < 0 || g_fieldQueries.mapGathersItem == nullptr)
        return;
    std::vector<int32_t> maps;
    // Maps are tried in rising order, so the lines follow the map numbers.
    for (int32_t map = 0; map < kFieldMapCount; ++map)
        if (g_fieldQueries.mapGathersItem(map, item))
            maps.push_back(map);
    collectAreaLines(maps, out);
}

void collectDropperLines(int32_t item, std::vector<PageLine>& out) {
    std::vector<int32_t> monsters;
    MonsterDataManager::collectMonstersDroppingItem(item, monsters);
    for (int32_t monster : monsters) {
        const int32_t entry = findMonster(monster);
        // A monster that has no library entry, or whose entry is not permitted, is left out
        // altogether rather than listed with the flag set.
        if (entry != -1 && isMonsterPermitted(entry))
            addUnique(out, {MonsterDataManager::getNameId(monster), false});
    }
}

void collectMaterialLines(int32_t item, std::vector<PageLine>& out) {
    const CraftRecipeData* recipes = CraftRecipeData::findInstance();
    const CraftRecipe* recipe = recipes != nullptr ? recipes->getRecipe(recipes->findRecipeByItem(item)) : nullptr;
    if (recipe == nullptr)
        return;
    // A material is flagged just at level 0, while areas and monster drops are flagged anywhere
    // below kFullyKnownLevel.
    for (const CraftMaterial& material : recipe->materials)
        addUnique(out, {getItemNameTextId(material.item), UserDataKnowledge::getItemLevel(material.item) == 0});
}

std::vector<ItemSection> buildItemSections(int32_t item) {
    constexpr int32_t kSectionCount = 2;
    std::vector<ItemSection> sections;
    using Collect = void (*)(int32_t, std::vector<PageLine>&);
    // The order is the priority, as at most two non-empty lists are kept. An item that is
    // gathered, dropped and crafted shows the first two; one that is not gathered anywhere shows
    // the other two.
    const std::pair<int32_t, Collect> lists[] = {
        {kItemGatheredAt, &collectGatherLines},
        {kItemDroppedBy, &collectDropperLines},
        {kItemCraftedFrom, &collectMaterialLines},
    };
    for (const auto& [kind, collect] : lists) {
        if (int32_t(sections.size()) == kSectionCount)
            break;
        ItemSection section;
        section.kind = kind;
        collect(item, section.lines);
        if (!section.lines.empty())
            sections.push_back(std::move(section));
    }
    return sections;
}

int32_t itemTypeIcon(int32_t category) {
    switch (category) {
    case 1: return 4;
    case 4: return 6;
    default: return 5;
    }
}

bool computeMonsterValues(int32_t monster, int32_t difficulty, MonsterValues& out) {
    // The record of mode 0 is used for each difficulty; the difficulty enters through the factors
    // alone. Without a record, out is left untouched.
    const EnemyModeRecord* set = MonsterDataManager::getMode(monster, 0);
    if (set == nullptr)
        return false;
    // The hit-point factor's second column belongs to every division but 0.
    const bool otherDivision = MonsterDataManager::getDivision(monster) != 0;
    const int32_t level = set->lv;
    out.hp = scaledValue(level, set->lvHp, set->hp, btlformula::hpDifficultyScale(difficulty, otherDivision));
    out.attack = scaledValue(level, set->lvAtk, set->atk, btlformula::attackDifficultyScale(difficulty));
    out.defense = scaledValue(level, set->lvDef, set->def, btlformula::defenceDifficultyScale(difficulty));
    out.speed = scaledValue(level, set->lvAgi, set->agi, btlformula::speedDifficultyScale(difficulty));
    out.luck = scaledValue(level, set->lvLuc, set->luc, btlformula::luckDifficultyScale(difficulty));
    return true;
}

std::array<int32_t, 4> evaluateAttributes(const std::array<int32_t, 4>& codes) {
    std::array<int32_t, 4> values{3, 3, 3, 3};
    // Codes apply in order and later ones overwrite earlier ones. 8 and then 20 gives {0, 1, 1,
    // 1}, while 20 and then 8 gives all ones. Codes outside the handled ranges change nothing.
    for (int32_t code : codes) {
        if (code == 8) {
            values.fill(1);
        } else if (code == 9) {
            values.fill(2);
        } else if (code >= 18 && code <= 33) {
            // Codes 18 to 33 run in fours; the place in the four gives the evaluation, the four the value.
            constexpr int32_t kEvaluation[4] = {1, 2, 0, 4};
            // Code 23 is 5 past the start: 5 / 4 picks value 1, and 5 % 4 = 1 picks the evaluation
            // 2.
            values[size_t((code - 18) / 4)] = kEvaluation[(code - 18) % 4];
        } else if (code >= 34 && code <= 37) {
            // Each of these codes sets one value directly, so 36 sets value 2 to 2.
            values[size_t(code - 34)] = 2;
        }
    }
    return values;
}

void collectMonsterAreaLines(int32_t monster, std::vector<PageLine>& out) {
    std::vector<int32_t> maps;
    MonsterDataManager::collectMapsOfMonster(monster, maps, false);
    collectAreaLines(maps, out);
}

std::array<PageLine, 3> monsterDropLines(int32_t monster) {
    std::array<PageLine, 3> lines;
    for (int32_t slot = 0; slot < 3; ++slot) {
        const int32_t item = MonsterDataManager::getDropItem(monster, slot);
        // An empty slot keeps its default line, so a line's index stays equal to the drop slot.
        // Equal items are not merged here, unlike in the collected lists.
        if (item != -1)
            lines[size_t(slot)] = {getItemNameTextId(item), UserDataKnowledge::getItemLevel(item) < kFullyKnownLevel};
    }
    return lines;
}

} // namespace library
