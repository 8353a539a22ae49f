// Knowledge levels: raise-only setters over six tables.
#include "save/UserDataKnowledge.h"

#include <algorithm>
#include <cstring>

#include "save/SaveSectionServices.h"
#include "save/UserDataLibrary.h"

namespace {

// Levels start at 0, which is also what the getters return for an invalid index, so callers cannot
// tell the two apart.
struct KnowledgeState {
    int32_t item[UserDataKnowledge::kItemCount] = {};
    int32_t recipe[UserDataKnowledge::kRecipeCount] = {};
    int32_t fieldMap[UserDataKnowledge::kFieldMapCount] = {};
    int32_t monster[UserDataKnowledge::kMonsterCount] = {};
    int32_t potential[UserDataKnowledge::kPotentialCount] = {};
    int32_t eff[UserDataKnowledge::kEffCount] = {};
};

KnowledgeState g_state;

// Stores a level if it is higher than the present one or if force is set, and returns whether it
// stored. With 2 stored, levels 1 and 2 return false, 3 is stored, and 1 is stored with force. N
// is deduced from the table, so the bounds follow its size.
template <size_t N>
bool setLevel(int32_t (&levels)[N], int32_t index, int32_t level, bool force) {
    if (index < 0 || size_t(index) >= N)
        return false;
    if (levels[index] >= level && !force)
        return false;
    levels[index] = level;
    return true;
}

template <size_t N>
int32_t getLevel(const int32_t (&levels)[N], int32_t index) {
    return index >= 0 && size_t(index) < N ? levels[index] : 0;
}

// Gives -1 without a service. The setter refuses that value and getLevel turns it into 0.
int32_t recipeOf(int32_t itemId) {
    return saveServices().recipeOfItem != nullptr ? saveServices().recipeOfItem(itemId) : -1;
}

} // namespace

// The library mark depends on the level having been stored, so repeating the same level without
// force does not bring back a mark the player has already cleared.
bool UserDataKnowledge::setItemLevel(int32_t itemId, int32_t level, bool force) {
    if (!setLevel(g_state.item, itemId, level, force))
        return false;
    // The comparison is for equality: storing a level other than kLibraryLevel sets no mark, even
    // a higher one.
    if (level == kLibraryLevel && saveServices().libraryItemEntry != nullptr)
        UserDataLibrary::itemNew().set(saveServices().libraryItemEntry(itemId));
    return true;
}
int32_t UserDataKnowledge::getItemLevel(int32_t itemId) { return getLevel(g_state.item, itemId); }

bool UserDataKnowledge::setRecipeLevel(int32_t recipe, int32_t level, bool force) {
    return setLevel(g_state.recipe, recipe, level, force);
}
int32_t UserDataKnowledge::getRecipeLevel(int32_t recipe) { return getLevel(g_state.recipe, recipe); }

bool UserDataKnowledge::setRecipeLevelOfItem(int32_t itemId, int32_t level, bool force) {
    const int32_t recipe = recipeOf(itemId);
    return recipe >= 0 && setRecipeLevel(recipe, level, force);
}
int32_t UserDataKnowledge::getRecipeLevelOfItem(int32_t itemId) {
    // Tested here so that the recipe lookup is not called with an item id outside the table.
    if (itemId < 0 || itemId >= kItemCount)
        return 0;
    return getRecipeLevel(recipeOf(itemId));
}

bool UserDataKnowledge::setFieldMapLevel(int32_t map, int32_t level, bool force) {
    return setLevel(g_state.fieldMap, map, level, force);
}
int32_t UserDataKnowledge::getFieldMapLevel(int32_t map) { return getLevel(g_state.fieldMap, map); }

// Derived on each call as the highest level among the area's field maps, so it follows
// setFieldMapLevel at once. Maps at levels 1, 3 and 2 give 3, and an area without maps gives 0.
// The cost is one service call per field map.
int32_t UserDataKnowledge::getAreaLevel(int32_t area) {
    if (area < 0 || area >= kAreaCount || saveServices().areaOfFieldMap == nullptr)
        return 0;
    int32_t best = 0;
    for (int32_t map = 0; map < kFieldMapCount; ++map)
        if (saveServices().areaOfFieldMap(map) == area)
            best = std::max(best, g_state.fieldMap[map]);
    return best;
}

// Follows the same rule as setItemLevel: a refused level returns early and leaves the library
// marks alone.
bool UserDataKnowledge::setMonsterLevel(int32_t monsterId, int32_t level, bool force) {
    if (!setLevel(g_state.monster, monsterId, level, force))
        return false;
    if (level == kLibraryLevel && saveServices().libraryMonsterEntry != nullptr)
        UserDataLibrary::monsterNew().set(saveServices().libraryMonsterEntry(monsterId));
    return true;
}
int32_t UserDataKnowledge::getMonsterLevel(int32_t monsterId) { return getLevel(g_state.monster, monsterId); }

bool UserDataKnowledge::setPotentialLevel(int32_t index, int32_t level, bool force) {
    return setLevel(g_state.potential, index, level, force);
}
int32_t UserDataKnowledge::getPotentialLevel(int32_t index) { return getLevel(g_state.potential, index); }
bool UserDataKnowledge::setEffLevel(int32_t index, int32_t level, bool force) {
    return setLevel(g_state.eff, index, level, force);
}
int32_t UserDataKnowledge::getEffLevel(int32_t index) { return getLevel(g_state.eff, index); }

void UserDataKnowledge::reset() { g_state = KnowledgeState(); }

void UserDataKnowledge::write() {
    writeArray("item", g_state.item, sizeof g_state.item, 4);
    writeArray("recipe", g_state.recipe, sizeof g_state.recipe, 4);
    writeArray("fieldMap", g_state.fieldMap, sizeof g_state.fieldMap, 4);
    writeArray("monster", g_state.monster, sizeof g_state.monster, 4);
    writeArray("potential", g_state.potential, sizeof g_state.potential, 4);
    writeArray("eff", g_state.eff, sizeof g_state.eff, 4);
}

// Fills the tables directly and bypasses setLevel. A lower saved level therefore replaces a higher
// current one, and no library marks are set by loading. The field names have to match those in
// write().
bool UserDataKnowledge::read() {
    readArray("item", g_state.item, sizeof g_state.item, 4, nullptr);
    readArray("recipe", g_state.recipe, sizeof g_state.recipe, 4, nullptr);
    readArray("fieldMap", g_state.fieldMap, sizeof g_state.fieldMap, 4, nullptr);
    readArray("monster", g_state.monster, sizeof g_state.monster, 4, nullptr);
    readArray("potential", g_state.potential, sizeof g_state.potential, 4, nullptr);
    readArray("eff", g_state.eff, sizeof g_state.eff, 4, nullptr);
    return true;
}
