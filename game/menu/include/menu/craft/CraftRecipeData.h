// The 33 craft recipes, read on the loading thread from "Saves/Craft/craft_recipe.xml": each a
// result item, the event that unlocks it (-1 none) and up to three materials with the count each
// crafted item needs. The file lists one row per material; a row naming a result item starts a
// recipe and the rows after it with an empty result add their materials to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CraftMaterial {
    int32_t item = -1;   // ITEM_ tag index
    int32_t count = 0;   // needed per crafted item
    bool operator==(const CraftMaterial&) const = default;
};

struct CraftRecipe {
    int32_t resultItem = -1;  // item id 0..264; -1 unset
    int32_t event = -1;       // EVENT_ tag index; -1 needs no event
    std::vector<CraftMaterial> materials;
};

// One row element of the file.
struct CraftRecipeRow {
    std::string resultItem;
    std::string materialItem;
    std::string eventStart;
    int32_t needNum = 0;
};

class CraftRecipeData {
public:
    static constexpr int32_t kRecipeCount = 33;
    // The recipe window shows three material rows.
    static constexpr int32_t kMaxMaterials = 3;
    // Result items index the 265-entry item count and knowledge tables.
    static constexpr int32_t kItemIdLimit = 265;
    static constexpr const char* kFile = "Saves/Craft/craft_recipe.xml";
    static constexpr int32_t kDataLoadEntry = 27;

    // The table, created empty on first use; null only when no memory is left.
    static CraftRecipeData* getInstance();
    // The table when it exists; never creates it.
    static CraftRecipeData* findInstance();
    static void release();

    // Runs the table's readers in order; false at the first that fails.
    bool load();
    // Reads the file into exactly 33 recipes. False, with the recipes as they were, when the file
    // cannot be read or parsed. Rows that would open a 34th recipe are ignored, a result tag past
    // item 264 gives no result (the row then continues the current recipe), and a material
    // without an item or beyond a recipe's third is dropped; each is logged.
    bool readXml();

    // Recipe 0..32; null for any other index (and before a load).
    const CraftRecipe* getRecipe(int32_t index) const;
    // The first recipe whose result is itemId; -1 when none (and for -1, no item).
    int32_t findRecipeByItem(int32_t itemId) const;
    // The recipe's result item; -1 when the index has no recipe.
    int32_t getResultItem(int32_t index) const;
    int32_t getRecipeCount() const { return int32_t(m_recipes.size()); }

private:
    std::vector<CraftRecipe> m_recipes;
};
