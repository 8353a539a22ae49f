// Reading the craft recipes.
#include "menu/craft/CraftRecipeData.h"

#include "../MenuObjectHolder.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlRecordList.h"
#include "vxgl/system/Log.h"

namespace {

// Reads the craft recipes from an XML file into a fixed number of slots and answers lookups by
// recipe index or result item. In the file a row with a result item opens a recipe, and rows
// without one add materials to the recipe opened last. Rows that do not fit are counted while
// reading and logged afterwards; they do not make the load fail. A lookup that finds nothing gives
// null or -1.
MenuObjectHolder<CraftRecipeData> g_recipes;

using RecipeReader = bool (*)(CraftRecipeData&);
bool readRecipeFile(CraftRecipeData& data) { return data.readXml(); }
constexpr RecipeReader kRecipeReaders[] = {&readRecipeFile};

// What a file held that the recipes cannot take.
struct DroppedRecipeRows {
    int32_t pastLastRecipe = 0;
    int32_t resultsPastItems = 0;
    int32_t materialsWithoutItem = 0;
    int32_t materialsPastThird = 0;
};

void reportDroppedRecipeRows(const char* what, int32_t count) {
    // A count of zero logs nothing, so a file that fits completely adds no lines to the log.
    if (count > 0)
        vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, "craft", "%s: %d %s\n",
                       CraftRecipeData::kFile, count, what);
}

} // namespace

CraftRecipeData* CraftRecipeData::getInstance() { return g_recipes.get(); }
CraftRecipeData* CraftRecipeData::findInstance() { return g_recipes.peek(); }
void CraftRecipeData::release() { g_recipes.release(); }

bool CraftRecipeData::load() {
    for (RecipeReader reader : kRecipeReaders)
        if (!reader(*this))
            return false;
    return true;
}

bool CraftRecipeData::readXml() {
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&CraftRecipeRow::resultItem, "result_item");
    loader.addString(&CraftRecipeRow::materialItem, "material_item");
    loader.addString(&CraftRecipeRow::eventStart, "ev_start");
    loader.addInt(&CraftRecipeRow::needNum, "need_num");
    std::vector<CraftRecipeRow> rows;
    const bool parsed = loadXmlRecords(loader, kFile, rows);
    loader.release();
    if (!parsed)
        return false;

    // Done after the parse has succeeded, so a failed read keeps the earlier recipes. All slots
    // exist from here on, and those the file does not reach stay default recipes.
    m_recipes.assign(size_t(kRecipeCount), CraftRecipe());
    size_t write = 0;
    int32_t lastResult = -1;
    bool full = false;
    DroppedRecipeRows dropped;
    for (const CraftRecipeRow& row : rows) {
        // Once a row would have opened a 34th recipe, every later row belongs to recipes that do
        // not fit either.
        if (full) {
            ++dropped.pastLastRecipe;
            continue;
        }
        int32_t result = findItemTag(row.resultItem.c_str());
        // An item id past the limit is treated like an empty result, so the row opens no recipe
        // and its material goes to the current one.
        if (result >= kItemIdLimit) {
            ++dropped.resultsPastItems;
            result = -1;
        }
        if (result != -1) {
            // lastResult is -1 until the first result, which therefore lands in slot 0 instead of
            // 1. Rows (A, x), (none, y), (B, z) give recipe 0 result A with x and y, and recipe 1
            // result B with z.
            if (lastResult != -1) {
                // With 33 slots the last index is 32, so the next result gives 33 >= 33 and sets
                // full. Skipping the whole row keeps its material out of the last recipe.
                if (write + 1 >= m_recipes.size()) {
                    full = true;
                    ++dropped.pastLastRecipe;
                    continue;
                }
                ++write;
            }
            m_recipes[write].resultItem = result;
            // The event is read just from the row that opens the recipe; on later rows it is
            // ignored.
            m_recipes[write].event = findEventTag(row.eventStart.c_str());
            lastResult = result;
        }
        const int32_t material = findItemTag(row.materialItem.c_str());
        std::vector<CraftMaterial>& materials = m_recipes[write].materials;
        if (material == -1)
            ++dropped.materialsWithoutItem;
        else if (materials.size() >= size_t(kMaxMaterials))
            ++dropped.materialsPastThird;
        else
            materials.push_back({material, row.needNum});
    }
    reportDroppedRecipeRows("rows past the 33rd recipe ignored", dropped.pastLastRecipe);
    reportDroppedRecipeRows("result items past item 264 read as no result", dropped.resultsPastItems);
    reportDroppedRecipeRows("materials without an item dropped", dropped.materialsWithoutItem);
    reportDroppedRecipeRows("materials beyond a recipe's third dropped", dropped.materialsPastThird);
    return true;
}

const CraftRecipe* CraftRecipeData::getRecipe(int32_t index) const {
    // The size check covers calls made before anything was read, when the vector may still be
    // empty. The pointer leads into m_recipes, so another readXml replaces what it shows.
    return index >= 0 && index < kRecipeCount && size_t(index) < m_recipes.size() ? &m_recipes[size_t(index)] : nullptr;
}

int32_t CraftRecipeData::findRecipeByItem(int32_t itemId) const {
    // -1 is no item: the unfilled recipes' result must not match it.
    if (itemId < 0)
        return -1;
    // If several recipes make the same item, the one with the lowest index is returned.
    for (size_t i = 0; i < m_recipes.size(); ++i)
        if (m_recipes[i].resultItem == itemId)
            return int32_t(i);
    return -1;
}

int32_t CraftRecipeData::getResultItem(int32_t index) const {
    const CraftRecipe* recipe = getRecipe(index);
    return recipe != nullptr ? recipe->resultItem : -1;
}
