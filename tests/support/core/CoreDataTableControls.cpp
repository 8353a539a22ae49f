// The core data tables' reset that only tests call: their data-load entries withdrawn and the item
// tag lookups cleared.
#include "CoreDataTablesRecords.h"
#include "core/dataload/CoreDataTables.h"
#include "data/tags/TagForwarders.h"

using namespace coretablerecords;

void removeCoreDataTables() {
    for (size_t i = 0; i < kCoreTablesCount; ++i) {
        DataLoadTable::setEntry(kCoreTables[i].index, nullptr);
        DataLoadTable::setRelease(kCoreTables[i].index, nullptr);
    }
    setItemTagLookups({});
}
