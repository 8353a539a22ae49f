// Installation of the field tables' data-load entries.
#include "field/FieldDataTableEntries.h"

#include "core/DataLoadTable.h"
#include "field/FMDataMapControlXml.h"
#include "field/FMDataMarqueeXml.h"
#include "field/FMMarqueeManager.h"
#include "field/FMDataNpcPartsConfigXml.h"
#include "field/FMDataNpcXml.h"
#include "field/FMDataSimpleEventXml.h"
#include "field/FMVisualEffectTable.h"
#include "field/SkyWeatherTable.h"
#include "save/SaveSectionServices.h"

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
