// The data-load table's reset that only tests call: the entries of the tables without a library of
// their own withdrawn.
#include "DataLoadEntriesRecords.h"

using namespace dataloadentryrecords;

void DataLoadTable::removeEntries() {
    for (size_t i = 0; i < kEntriesCount; ++i) {
        setEntry(kEntries[i].index, nullptr);
        setRelease(kEntries[i].index, nullptr);
    }
}
