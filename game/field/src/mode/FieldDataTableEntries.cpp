// Installation of the field tables' data-load entries.
#include "field/mode/FieldDataTableEntries.h"

#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/GameModeCreateData.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataMapControlXml.h"
#include "field/data/FMDataMarqueeXml.h"
#include "field/notices/FMMarqueeManager.h"
#include "field/data/FMDataNpcPartsConfigXml.h"
#include "field/data/FMDataNpcXml.h"
#include "field/data/FMDataSimpleEventXml.h"
#include "field/effect/FMVisualEffectTable.h"
#include "field/sky/SkyWeatherTable.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Plugs the field's data tables into the shared data-load table and takes them out again.
// installFieldDataTableEntries passes one bool on to every installer: true registers a load call
// and a release call under each table's own kDataLoadEntry, false overwrites both with null. The
// same switch sets or clears the save services' default-visibility function and the lookup for map
// start positions. The registered lambdas reach for a table's instance only when the entry is
// called, not at installation.
template <class Table>
void installFieldTableEntry(bool install) {
    DataLoadTable::setEntry(Table::kDataLoadEntry, install ? [] { return Table::getInstance()->load(); }
                                                           : DataLoadTable::Entry(nullptr));
    DataLoadTable::setRelease(Table::kDataLoadEntry, install ? &Table::destroyInstance : nullptr);
}

// The start position of a map with a record in the map information table.
bool mapStartPosition(int32_t mapNumber, float position[3]) {
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMMapRecord* record = info != nullptr ? info->getMapInfo(mapNumber) : nullptr;
    // Without the table or a record for this map, position keeps what it held, so a caller must
    // test the result before reading the three floats.
    if (record == nullptr)
        return false;
    position[0] = record->startPosition.getX();
    position[1] = record->startPosition.getY();
    position[2] = record->startPosition.getZ();
    return true;
}

} // namespace

void installFieldMapPositionLookup(bool install) { setMapPositionLookup(install ? &mapStartPosition : nullptr); }

void installFieldDataTableEntries(bool install) {
    installFieldTableEntry<FMDataNpcXml>(install);
    installFieldTableEntry<FMDataMapControlXml>(install);
    installFieldTableEntry<FMDataSimpleEventXml>(install);
    installFieldTableEntry<FMVisualEffectTable>(install);
    installFieldTableEntry<FMDataNpcPartsConfigXml>(install);
    // This table loads through reloadAllXml instead of load, so the template cannot serve it. The
    // null arm is spelled as an Entry because a lambda and a bare nullptr have no common type.
    DataLoadTable::setEntry(FMDataMarqueeXml::kDataLoadEntry,
                            install ? [] { return FMDataMarqueeXml::getInstance()->reloadAllXml(); }
                                    : DataLoadTable::Entry(nullptr));
    DataLoadTable::setRelease(FMDataMarqueeXml::kDataLoadEntry, install ? &FMDataMarqueeXml::destroyInstance : nullptr);
    installMarqueeSaveService(install);
    installFieldTableEntry<SkyWeatherTable>(install);
    saveServices().mapControlDefaultVisibility = install ? &mapControlDefaultVisibility : nullptr;
    installFieldMapPositionLookup(install);
}
