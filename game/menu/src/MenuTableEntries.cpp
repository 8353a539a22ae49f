// Installation of the menus' start-up tables.
#include "menu/MenuTableEntries.h"

#include "MenuTableEntriesRecords.h"

#include "core/app/AppSteps.h"
#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/GameObjectHeap.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/library/LibraryData.h"
#include "menu/mainmenu/MenuReleaseConditions.h"
#include "menu/music/DLCBgm.h"
#include "menu/reinforce/ReinforcementBoardData.h"
#include "menu/reinforce/SupportMemberFieldTable.h"
#include "save/archive/SaveSectionServices.h"

namespace {

MenuTableCounts g_counts;
// The catalogue the creation step made (tests may build their own outside it).
DLCBgm* g_catalogue = nullptr;

bool loadSupportMemberFields() {
    SupportMemberFieldTable* table = SupportMemberFieldTable::getInstance();
    return table != nullptr && table->load();
}
void releaseSupportMemberFields() {
    if (const SupportMemberFieldTable* table = SupportMemberFieldTable::findInstance())
        g_counts.supportFields = int32_t(table->getFields().size());
    g_counts.recorded = true;
    SupportMemberFieldTable::release();
}

bool loadCraftRecipes() {
    CraftRecipeData* table = CraftRecipeData::getInstance();
    return table != nullptr && table->load();
}
void releaseCraftRecipes() {
    if (const CraftRecipeData* table = CraftRecipeData::findInstance()) {
        g_counts.recipes = table->getRecipeCount();
        g_counts.recipesWithResult = 0;
        for (int32_t i = 0; i < table->getRecipeCount(); ++i)
            g_counts.recipesWithResult += table->getResultItem(i) != -1 ? 1 : 0;
    }
    g_counts.recorded = true;
    CraftRecipeData::release();
}

void releaseLibrary() {
    if (const LibraryData* data = LibraryData::findInstance())
        for (int32_t kind = 0; kind < kLibraryKindCount; ++kind)
            g_counts.library[kind] = data->getLoadedCount(kind);
    g_counts.recorded = true;
    LibraryData::releaseInstance();
}

bool loadReleaseConditions() {
    MenuReleaseConditions* conditions = MenuReleaseConditions::getInstance();
    return conditions != nullptr && conditions->load();
}

bool createCatalogue() {
    if (g_catalogue == nullptr)
        g_catalogue = createGameObject<DLCBgm>();
    return g_catalogue != nullptr;
}
bool releaseCatalogue() {
    if (g_catalogue != nullptr) {
        g_counts.musicTargets = g_catalogue->getTargetCount();
        g_counts.musicPacks = int32_t(g_catalogue->getPacks().size());
        g_counts.recorded = true;
    }
    destroyGameObject(g_catalogue);
    g_catalogue = nullptr;
    return true;
}

bool releaseBoardData() {
    ReinforcementBoardData::release();
    return true;
}

int32_t libraryItemEntry(int32_t itemId) { return library::findItem(itemId); }
int32_t libraryMonsterEntry(int32_t monsterId) { return library::findMonster(monsterId); }
int32_t recipeOfItem(int32_t itemId) {
    const CraftRecipeData* table = CraftRecipeData::findInstance();
    return table != nullptr ? table->findRecipeByItem(itemId) : -1;
}
bool isDownloadableMusic(int32_t packNumber) {
    const DLCBgm* catalogue = DLCBgm::getInstance();
    return catalogue != nullptr && catalogue->hasPack(packNumber);
}
void beforeFragmentsWritten() {
    if (ReinforcementBoardData* board = ReinforcementBoardData::getInstance())
        board->onSave();
}
void afterFragmentsRead() {
    if (ReinforcementBoardData* board = ReinforcementBoardData::getInstance())
        board->onLoaded();
}

using menutablerecords::TableEntry;

} // namespace

namespace menutablerecords {

extern const TableEntry kTableEntries[] = {
    {SupportMemberFieldTable::kDataLoadEntry, &loadSupportMemberFields, &releaseSupportMemberFields},
    {CraftRecipeData::kDataLoadEntry, &loadCraftRecipes, &releaseCraftRecipes},
    {LibraryData::kDataLoadEntry, &LibraryData::loadAll, &releaseLibrary},
    {MenuReleaseConditions::kDataLoadEntry, &loadReleaseConditions, &MenuReleaseConditions::release},
};
extern const size_t kTableEntriesCount = sizeof(kTableEntries) / sizeof(kTableEntries[0]);

void installServices(bool install) {
    SaveSectionServices& services = saveServices();
    services.libraryItemEntry = install ? &libraryItemEntry : nullptr;
    services.libraryMonsterEntry = install ? &libraryMonsterEntry : nullptr;
    services.recipeOfItem = install ? &recipeOfItem : nullptr;
    services.isDownloadableMusic = install ? &isDownloadableMusic : nullptr;
    services.beforeFragmentsWritten = install ? &beforeFragmentsWritten : nullptr;
    services.afterFragmentsRead = install ? &afterFragmentsRead : nullptr;
}

} // namespace menutablerecords

namespace {

using menutablerecords::installServices;
using menutablerecords::kTableEntries;

} // namespace

void installMenuTableEntries() {
    for (const TableEntry& entry : kTableEntries) {
        DataLoadTable::setEntry(entry.index, entry.load);
        DataLoadTable::setRelease(entry.index, entry.release);
    }
    setAppStep(APP_STEP_CREATE_DLC_BGM, &createCatalogue);
    setAppStep(APP_STEP_RELEASE_DLC_BGM, &releaseCatalogue);
    setAppStep(APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT, &releaseBoardData);
    installServices(true);
}

const MenuTableCounts& getMenuTableCountsAtRelease() { return g_counts; }
