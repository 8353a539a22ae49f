// The rules of crafting.
#include "menu/craft/CraftRules.h"

#include <algorithm>
#include <cstring>

#include "menu/craft/CraftRecipeData.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"

namespace craft_rules {

namespace {

const CraftRecipe* findRecipe(int32_t recipe) {
    const CraftRecipeData* data = CraftRecipeData::findInstance();
    return data != nullptr ? data->getRecipe(recipe) : nullptr;
}

} // namespace

// Holding one of the materials is enough to learn a recipe, provided its event has run or is -1
// for none. Recipes at kKnownLevel or above are skipped, so a higher level is not overwritten.
void discoverRecipes() {
    for (int32_t i = 0; i < CraftRecipeData::kRecipeCount; ++i) {
        const CraftRecipe* recipe = findRecipe(i);
        if (recipe == nullptr)
            continue;
        const bool unlocked = recipe->event == -1 || UserDataEvent::isExecuted(recipe->event);
        if (!unlocked || UserDataKnowledge::getRecipeLevel(i) >= kKnownLevel)
            continue;
        for (const CraftMaterial& material : recipe->materials)
            if (UserDataItem::getCount(material.item) > 0) {
                UserDataKnowledge::setRecipeLevel(i, kKnownLevel, false);
                break;
            }
    }
}

// The scarcest material decides: 7 held at 2 apiece allow 3, 5 held at 1 apiece allow 5, so the
// answer is 3 unless kMaxCraftCount is lower. An unknown recipe gives 0. A material count of 0 or
// less sets no limit and stays out of the division.
int32_t getMaxCraftable(int32_t recipe) {
    const CraftRecipe* data = findRecipe(recipe);
    if (data == nullptr)
        return 0;
    int32_t maximum = kMaxCraftCount;
    for (const CraftMaterial& material : data->materials) {
        const int32_t allowance =
            material.count <= 0 ? kMaxCraftCount : UserDataItem::getCount(material.item) / material.count;
        maximum = std::min(maximum, allowance);
    }
    return maximum;
}

namespace {
CraftTally g_tally;
} // namespace

const CraftTally& craftTally() { return g_tally; }
void resetCraftTally() { g_tally = CraftTally{}; }

// Stock is not compared with the cost here; the caller chooses a count within getMaxCraftable
// beforehand. An unknown recipe or a count below 1 changes nothing, not even the tally.
void craft(int32_t recipe, int32_t count) {
    const CraftRecipe* data = findRecipe(recipe);
    if (data == nullptr || count < 1)
        return;
    // The old crafts value is read before the assignment, so it keeps rising while the other
    // fields describe the latest craft alone.
    g_tally = CraftTally{g_tally.crafts + 1, recipe, data->resultItem, count};
    for (const CraftMaterial& material : data->materials)
        UserDataItem::addCount(material.item, -(material.count * count));
    UserDataItem::addCount(data->resultItem, count);
    UserDataKnowledge::setItemLevel(data->resultItem, kCraftedLevel, false);
    UserDataKnowledge::setRecipeLevel(recipe, kCraftedLevel, false);
    // Counted after setRecipeLevel so that the recipe just made is included; before it, the last
    // recipe would be missing from the total.
    int32_t crafted = 0;
    for (int32_t i = 0; i < CraftRecipeData::kRecipeCount; ++i)
        crafted += UserDataKnowledge::getRecipeLevel(i) > kCraftedLevel - 1 ? 1 : 0;
    if (crafted == 1)
        PlatformAchievement::unlock(kFirstCraftAchievement);
    if (crafted == CraftRecipeData::kRecipeCount)
        PlatformAchievement::unlock(kAllCraftedAchievement);
}

std::string formatMessage(const char* text, const char* itemName) {
    std::string out = text != nullptr ? text : "";
    // The text is not run through printf: the first %s is replaced and any other percent sign
    // stays as written.
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, itemName != nullptr ? itemName : "");
    if (out.size() > kMessageBytes) {
        // If a three-byte character starts at kMessageBytes - 1, out[cut] is its second byte; one
        // step back reaches its first byte and the resize drops all three.
        size_t cut = kMessageBytes;
        // Back up over continuation bytes so the character that would be split goes whole.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0u) == 0x80u)
            --cut;
        out.resize(cut);
    }
    return out;
}

} // namespace craft_rules
