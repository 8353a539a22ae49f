// What the menus ask of a craft recipe's made item: the item itself, its name, and the recipes
// whose item is of a kind. The recipe table lives with the menus and the item tables below them,
// so these queries sit here, above both.
#pragma once

#include <cstdint>
#include <vector>

// The item recipe 0..32 makes (its result item); -1 when the recipe does not exist or makes
// nothing.
int32_t getRecipeItem(int32_t recipe);
// The name text id of the item recipe 0..32 makes; -1 for any other recipe or one without an item.
int32_t getRecipeItemNameTextId(int32_t recipe);
// Appends, in recipe order, every recipe 0..32 whose made item has the kind; with knownOnly only
// those whose knowledge level is above 2. Recipes that make nothing are never appended.
void collectRecipesOfKind(int32_t kind, bool knownOnly, std::vector<int32_t>& out);
