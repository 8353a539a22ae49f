// Installs the field's application steps.
#include "field/FieldAppSteps.h"

#include "core/AppSteps.h"
#include "core/GameObjectHeap.h"
#include "field/FMDataInformation.h"
#include "field/FMDataManager.h"
#include "field/TownMapManager.h"
#include "save/SaveSectionServices.h"

namespace {

// Supplies the application steps that create, load and release the field data manager, and the
// save system's lookup from map to area. installFieldAppSteps() registers them and
// removeFieldAppSteps() clears the same entries. The steps share the manager through its global
// pointer: creation must precede loading, which fails without a manager.
int32_t areaOfFieldMapFromTable(int32_t map) {
    const FMDataInformation* table = FMDataInformation::getInstance();
    const FMAreaRecord* area = table != nullptr ? table->getAreaInfo(map) : nullptr;
    return area != nullptr ? area->area : -1;
}

bool createFieldData() {
    // A repeated create step succeeds and keeps the existing manager, so data already loaded is
    // not replaced.
    if (FMDataManager::getGlobal() != nullptr)
        return true;
    FMDataManager* manager = createGameObject<FMDataManager>();
    if (manager == nullptr)
        return false;
    manager->initialize();
    FMDataManager::setGlobal(manager);
    return true;
}

bool loadFieldData() {
    FMDataManager* manager = FMDataManager::getGlobal();
    return manager != nullptr && manager->loadGameData();
}

bool releaseFieldData() {
    FMDataManager* manager = FMDataManager::getGlobal();
    // The global is cleared before the manager is torn down, so nothing can fetch it halfway
    // through its release. Without a manager the step still succeeds.
    FMDataManager::setGlobal(nullptr);
    if (manager != nullptr) {
        manager->release();
        destroyGameObject(manager);
    }
    return true;
}

} // namespace

void installFieldAppSteps() {
    setAppStep(APP_STEP_CREATE_FIELD_DATA, &createFieldData);
    setAppStep(APP_STEP_LOAD_FIELD_DATA, &loadFieldData);
    setAppStep(APP_STEP_RELEASE_FIELD_DATA, &releaseFieldData);
    saveServices().areaOfFieldMap = &areaOfFieldMapFromTable;
    TownMapManager::registerCreator(true);
}

void removeFieldAppSteps() {
    setAppStep(APP_STEP_CREATE_FIELD_DATA, nullptr);
    setAppStep(APP_STEP_LOAD_FIELD_DATA, nullptr);
    setAppStep(APP_STEP_RELEASE_FIELD_DATA, nullptr);
    saveServices().areaOfFieldMap = nullptr;
    TownMapManager::registerCreator(false);
}
