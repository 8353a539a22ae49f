// Installation of the field tables' data-load entries.
#include "field/mode/FieldDataTableEntries.h"

#include "core/dataload/DataLoadTable.h"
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

template <class Table>
void installFieldTableEntry(bool install) {
    DataLoadTable::setEntry(Table::kDataLoadEntry, install ? [] { return Table::getInstance()->load(); }
                                                           : DataLoadTable::Entry(nullptr));
    DataLoadTable::setRelease(Table::kDataLoadEntry, install ? &Table::destroyInstance : nullptr);
}

} // namespace

void installFieldDataTableEntries(bool install) {
    installFieldTableEntry<FMDataNpcXml>(install);
    installFieldTableEntry<FMDataMapControlXml>(install);
    installFieldTableEntry<FMDataSimpleEventXml>(install);
    installFieldTableEntry<FMVisualEffectTable>(install);
    installFieldTableEntry<FMDataNpcPartsConfigXml>(install);
    DataLoadTable::setEntry(FMDataMarqueeXml::kDataLoadEntry,
                            install ? [] { return FMDataMarqueeXml::getInstance()->reloadAllXml(); }
                                    : DataLoadTable::Entry(nullptr));
    DataLoadTable::setRelease(FMDataMarqueeXml::kDataLoadEntry, install ? &FMDataMarqueeXml::destroyInstance : nullptr);
    installMarqueeSaveService(install);
    installFieldTableEntry<SkyWeatherTable>(install);
    saveServices().mapControlDefaultVisibility = install ? &mapControlDefaultVisibility : nullptr;
}
