/*
 * Looks up what a craft recipe yields and gathers the recipes whose result is of a given item
 * kind. A missing recipe table or name shows as -1, so callers test the sign.
 */
#include "menu/craft/CraftRecipeItems.h"

#include "data/items/ItemStatusData.h"
#include "menu/craft/CraftRecipeData.h"
#include "save/sections/UserDataKnowledge.h"

namespace {

// A recipe counts as known from knowledge level 3 on.
constexpr int32_t kKnownRecipeLevel = 2;

} // namespace

int32_t getRecipeItem(int32_t recipe) {
    const CraftRecipeData* recipes = CraftRecipeData::getInstance();
    return recipes != nullptr ? recipes->getResultItem(recipe) : -1;
}

int32_t getRecipeItemNameTextId(int32_t recipe) {
    const int32_t item = getRecipeItem(recipe);
    return item >= 0 ? getItemNameTextId(item) : -1;
}

// Matches are appended in ascending recipe order and out is not cleared, so several kinds can be
// gathered into one vector.
void collectRecipesOfKind(int32_t kind, bool knownOnly, std::vector<int32_t>& out) {
    for (int32_t recipe = 0; recipe < CraftRecipeData::kRecipeCount; ++recipe) {
        const int32_t item = getRecipeItem(recipe);
        if (item < 0 || getItemKind(item) != kind)
            continue;
        if (knownOnly && UserDataKnowledge::getRecipeLevel(recipe) <= kKnownRecipeLevel)
            continue;
        out.push_back(recipe);
    }
}
