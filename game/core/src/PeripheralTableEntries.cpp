// The peripheral tables' data-load entries and their release.
#include "core/PeripheralTableEntries.h"

#include "core/AppSteps.h"
#include "core/DataLoadTable.h"
#include "data/BonusData.h"
#include "data/DayEventData.h"
#include "data/EffectPackData.h"
#include "data/EventShadowParamTable.h"
#include "data/FriendData.h"
#include "data/SkinClothExtensionCore.h"
#include "data/SkinStringXml.h"

namespace {

// Each entry creates its table on first use; a table that cannot be created fails its entry.
bool loadFriendData() {
    FriendData* table = FriendData::getInstance();
    return table != nullptr && table->load();
}

bool loadBonusData() {
    BonusData* table = BonusData::getInstance();
    return table != nullptr && table->loadAll();
}

bool loadDayEventData() {
    DayEventData* table = DayEventData::getInstance();
    return table != nullptr && table->loadAll();
}

bool loadEventShadowParams() {
    EventShadowParamTable* table = EventShadowParamTable::getInstance();
    return table != nullptr && table->loadAll();
}

// Characters register their cloth objects from here on; the table's data is not read.
bool createSkinClothExtension() { return SkinClothExtensionCore::createInstance() != nullptr; }

bool releaseDataTables() {
    releasePeripheralTables();
    return true;
}

} // namespace

void installPeripheralTableEntries() {
    DataLoadTable::setEntry(kFriendDataLoadEntry, &loadFriendData);
    DataLoadTable::setEntry(kBonusDataLoadEntry, &loadBonusData);
    DataLoadTable::setEntry(kDayEventDataLoadEntry, &loadDayEventData);
    DataLoadTable::setEntry(kEventShadowDataLoadEntry, &loadEventShadowParams);
    setAppStep(APP_STEP_CREATE_SKIN_CLOTH, &createSkinClothExtension);
    setAppStep(APP_STEP_RELEASE_DATA_TABLES, &releaseDataTables);
}

void releasePeripheralTables() {
    FriendData::releaseInstance();
    EffectPackData::releaseInstance();
    DayEventData::releaseInstance();
    BonusData::releaseInstance();
    EventShadowParamTable::releaseInstance();
    SkinStringXml::releaseInstance();
    SkinClothExtensionCore::releaseInstance();
}
