// The peripheral tables' places in the data-load table and the skin-cloth creation step.
#include "core/app/PeripheralTableEntries.h"

#include "core/app/AppSteps.h"
#include "core/dataload/DataLoadTable.h"
#include "data/items/BonusData.h"
#include "data/story/DayEventData.h"
#include "data/character/EffectPackData.h"
#include "data/story/EventShadowParamTable.h"
#include "data/story/FriendData.h"
#include "data/character/SkinClothExtensionCore.h"

namespace {

// A table's entry: its singleton (null only without memory) loaded by its own load operation.
template <class Table, bool (Table::*Load)()>
bool loadPeripheralTable() {
    Table* table = Table::getInstance();
    return table != nullptr && (table->*Load)();
}

// The tables without an entry of their own leave with the last entry's.
void releaseEventShadowAndUnlistedTables() {
    EventShadowParamTable::releaseInstance();
    EffectPackData::releaseInstance();
    SkinClothExtensionCore::releaseInstance();
}

struct PeripheralTableEntry {
    int32_t index;
    DataLoadTable::Entry load;
    DataLoadTable::Release release;
};

constexpr PeripheralTableEntry kPeripheralTables[] = {
    {kFriendDataLoadEntry, &loadPeripheralTable<FriendData, &FriendData::load>, &FriendData::releaseInstance},
    {kBonusDataLoadEntry, &loadPeripheralTable<BonusData, &BonusData::loadAll>, &BonusData::releaseInstance},
    {kDayEventDataLoadEntry, &loadPeripheralTable<DayEventData, &DayEventData::loadAll>, &DayEventData::releaseInstance},
    {kEventShadowDataLoadEntry, &loadPeripheralTable<EventShadowParamTable, &EventShadowParamTable::loadAll>,
     &releaseEventShadowAndUnlistedTables},
};

// Characters register their cloth objects from here on; the table's data is not read.
bool createSkinClothExtension() { return SkinClothExtensionCore::createInstance() != nullptr; }

} // namespace

void installPeripheralTableEntries() {
    for (const PeripheralTableEntry& entry : kPeripheralTables) {
        DataLoadTable::setEntry(entry.index, entry.load);
        DataLoadTable::setRelease(entry.index, entry.release);
    }
    setAppStep(APP_STEP_CREATE_SKIN_CLOTH, &createSkinClothExtension);
}
