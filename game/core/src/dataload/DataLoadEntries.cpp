// The entries of the tables without a library of their own to install them (the release order
// they are destroyed in is DataLoadReleaseOrder.cpp's).
#include "core/dataload/DataLoadTable.h"

#include "DataLoadEntriesRecords.h"

#include "ambrix/curve/CurveData.h"
#include "ambrix/curve/CurveDataFile.h"
#include "data/text/TextDataXml.h"

namespace {

// Entry 2: the framework's curve-data table, which keyed curves take their shapes from.
bool loadGameCurveData() { return loadCurveData(kCurveDataFilePath, kGameCurveDataCount); }
void releaseGameCurveData() { unloadCurveData(); }

// Entry 11, the system data registry: both of its load steps succeed without reading a file.
bool loadSystemDataRegistry() { return true; }

// Entry 17: the text file is read here; its parse runs on the data-load worker.
bool loadTextTable() {
    TextDataXml* table = TextDataXml::getInstance();
    return table != nullptr && table->requestLoad();
}

using dataloadentryrecords::EntryInstall;

} // namespace

namespace dataloadentryrecords {

extern const EntryInstall kEntries[] = {
    {2, &loadGameCurveData, &releaseGameCurveData},
    {11, &loadSystemDataRegistry, nullptr},
    {17, &loadTextTable, &TextDataXml::releaseInstance},
};
extern const size_t kEntriesCount = sizeof(kEntries) / sizeof(kEntries[0]);

} // namespace dataloadentryrecords

namespace {

using dataloadentryrecords::kEntries;

} // namespace

void DataLoadTable::installEntries() {
    for (const EntryInstall& install : kEntries) {
        setEntry(install.index, install.entry);
        setRelease(install.index, install.release);
    }
}
