// Knowledge levels: raise-only setters over six tables.
#include "save/sections/UserDataKnowledge.h"

#include <algorithm>
#include <cstring>

#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataLibrary.h"

namespace {

// Keeps a level for each item, recipe, field map, monster, potential and eff, in six tables that
// start at 0. The setters go through setLevel(), which only raises a level unless forced and
// reports whether it stored anything. Items and monsters that are set to kLibraryLevel also get a
// new mark in UserDataLibrary. Services supply the links from items to recipes, from maps to areas
// and to library entries.
struct KnowledgeState {
    int32_t item[UserDataKnowledge::kItemCount] = {};
    int32_t recipe[UserDataKnowledge::kRecipeCount] = {};
    int32_t fieldMap[UserDataKnowledge::kFieldMapCount] = {};
    int32_t monster[UserDataKnowledge::kMonsterCount] = {};
    int32_t potential[UserDataKnowledge::kPotentialCount] = {};
    int32_t eff[UserDataKnowledge::kEffCount] = {};
};

KnowledgeState g_knowledgeState;

// N comes from the table passed in, so the range check follows a changed table size by itself.
template <size_t N>
bool setLevel(int32_t (&levels)[N], int32_t index, int32_t level, bool force) {
    if (index < 0 || size_t(index) >= N)
        return false;
    // An equal level counts as no change. With 2 stored, levels 1 and 2 return false and 3 is
    // stored; with force, 1 is stored too, and even a repeated 2 returns true.
    if (levels[index] >= level && !force)
        return false;
    levels[index] = level;
    return true;
}

// An index out of range reads as 0, the same as an entry that was never raised.
template <size_t N>
int32_t getLevel(const int32_t (&levels)[N], int32_t index) {
    return index >= 0 && size_t(index) < N ? levels[index] : 0;
}

// Without the service there is no recipe; the -1 makes the setter return false and the getter 0.
int32_t recipeOf(int32_t itemId) {
    return saveServices().recipeOfItem != nullptr ? saveServices().recipeOfItem(itemId) : -1;
}

} // namespace

// The library mark depends on a level having been stored, so repeating a call does not bring back
// a mark the player has cleared, unless it is forced.
bool UserDataKnowledge::setItemLevel(int32_t itemId, int32_t level, bool force) {
    if (!setLevel(g_knowledgeState.item, itemId, level, force))
        return false;
    // Tests for exactly kLibraryLevel; other levels are stored without a mark.
    if (level == kLibraryLevel && saveServices().libraryItemEntry != nullptr)
        UserDataLibrary::itemNew().set(saveServices().libraryItemEntry(itemId));
    return true;
}
int32_t UserDataKnowledge::getItemLevel(int32_t itemId) { return getLevel(g_knowledgeState.item, itemId); }

bool UserDataKnowledge::setRecipeLevel(int32_t recipe, int32_t level, bool force) {
    return setLevel(g_knowledgeState.recipe, recipe, level, force);
}
int32_t UserDataKnowledge::getRecipeLevel(int32_t recipe) { return getLevel(g_knowledgeState.recipe, recipe); }

bool UserDataKnowledge::setRecipeLevelOfItem(int32_t itemId, int32_t level, bool force) {
    const int32_t recipe = recipeOf(itemId);
    return recipe >= 0 && setRecipeLevel(recipe, level, force);
}
// Checks the item first, so that the service is asked only about ids inside the item table.
int32_t UserDataKnowledge::getRecipeLevelOfItem(int32_t itemId) {
    if (itemId < 0 || itemId >= kItemCount)
        return 0;
    return getRecipeLevel(recipeOf(itemId));
}

bool UserDataKnowledge::setFieldMapLevel(int32_t map, int32_t level, bool force) {
    return setLevel(g_knowledgeState.fieldMap, map, level, force);
}
int32_t UserDataKnowledge::getFieldMapLevel(int32_t map) { return getLevel(g_knowledgeState.fieldMap, map); }

// An area has no level of its own: it takes the highest among its maps. If its maps hold 1 and 3,
// the result is 3; an area without maps gives 0. Each call scans all the maps, and without the
// service the answer is 0.
int32_t UserDataKnowledge::getAreaLevel(int32_t area) {
    if (area < 0 || area >= kAreaCount || saveServices().areaOfFieldMap == nullptr)
        return 0;
    int32_t best = 0;
    for (int32_t map = 0; map < kFieldMapCount; ++map)
        if (saveServices().areaOfFieldMap(map) == area)
            best = std::max(best, g_knowledgeState.fieldMap[map]);
    return best;
}

// Works like setItemLevel(), with the monster's library entry and mark.
bool UserDataKnowledge::setMonsterLevel(int32_t monsterId, int32_t level, bool force) {
    if (!setLevel(g_knowledgeState.monster, monsterId, level, force))
        return false;
    if (level == kLibraryLevel && saveServices().libraryMonsterEntry != nullptr)
        UserDataLibrary::monsterNew().set(saveServices().libraryMonsterEntry(monsterId));
    return true;
}
int32_t UserDataKnowledge::getMonsterLevel(int32_t monsterId) { return getLevel(g_knowledgeState.monster, monsterId); }

bool UserDataKnowledge::setPotentialLevel(int32_t index, int32_t level, bool force) {
    return setLevel(g_knowledgeState.potential, index, level, force);
}
int32_t UserDataKnowledge::getPotentialLevel(int32_t index) { return getLevel(g_knowledgeState.potential, index); }
bool UserDataKnowledge::setEffLevel(int32_t index, int32_t level, bool force) {
    return setLevel(g_knowledgeState.eff, index, level, force);
}
int32_t UserDataKnowledge::getEffLevel(int32_t index) { return getLevel(g_knowledgeState.eff, index); }

// Replaces the whole state, so levels fall back to 0 without the raise-only rule.
void UserDataKnowledge::reset() { g_knowledgeState = KnowledgeState(); }

void UserDataKnowledge::write() {
    writeArray("item", g_knowledgeState.item, sizeof g_knowledgeState.item, 4);
    writeArray("recipe", g_knowledgeState.recipe, sizeof g_knowledgeState.recipe, 4);
    writeArray("fieldMap", g_knowledgeState.fieldMap, sizeof g_knowledgeState.fieldMap, 4);
    writeArray("monster", g_knowledgeState.monster, sizeof g_knowledgeState.monster, 4);
    writeArray("potential", g_knowledgeState.potential, sizeof g_knowledgeState.potential, 4);
    writeArray("eff", g_knowledgeState.eff, sizeof g_knowledgeState.eff, 4);
}

// Loads straight into the tables, past the setters: levels may go down, and no library marks are
// set, since UserDataLibrary reads its own marks.
bool UserDataKnowledge::read() {
    readArray("item", g_knowledgeState.item, sizeof g_knowledgeState.item, 4, nullptr);
    readArray("recipe", g_knowledgeState.recipe, sizeof g_knowledgeState.recipe, 4, nullptr);
    readArray("fieldMap", g_knowledgeState.fieldMap, sizeof g_knowledgeState.fieldMap, 4, nullptr);
    readArray("monster", g_knowledgeState.monster, sizeof g_knowledgeState.monster, 4, nullptr);
    readArray("potential", g_knowledgeState.potential, sizeof g_knowledgeState.potential, 4, nullptr);
    readArray("eff", g_knowledgeState.eff, sizeof g_knowledgeState.eff, 4, nullptr);
    return true;
}
