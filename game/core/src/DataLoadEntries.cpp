// The data-load table's entries 1 to 41 and its release order: which table each entry loads and
// in which order the tables are destroyed at shut-down. A table that is not part of the game yet
// has no function in either list; its place is kept so the order stays fixed.
#include "core/DataLoadTable.h"

#include <iterator>

#include "data/TextDataXml.h"

namespace {

// Entry 11, the system data registry: both of its load steps succeed without reading a file.
bool loadSystemDataRegistry() { return true; }

// Entry 17: the text file is read here; its parse runs on the data-load worker.
bool loadTextTable() {
    TextDataXml* table = TextDataXml::getInstance();
    return table != nullptr && table->requestLoad();
}

struct EntryInstall {
    int32_t index;
    DataLoadTable::Entry entry;
};

const EntryInstall kEntries[] = {
    {11, &loadSystemDataRegistry},
    {17, &loadTextTable},
};

struct Release {
    const char* table;
    void (*release)();
};

// The destruction order of the tables (the shader data of entry 0 goes with the shader manager).
const Release kReleaseOrder[] = {
    {"character database", nullptr},
    {"curve data", nullptr},
    {"item tables", nullptr},
    {"system messages", nullptr},
    {"map control", nullptr},
    {"simple events", nullptr},
    {"marquee", nullptr},
    {"friend data", nullptr},
    {"NPC parts configuration", nullptr},
    {"field NPC data", nullptr},
    {"mission manager", nullptr},
    {"bonus table", nullptr},
    {"goal definitions", nullptr},
    {"field sound maps", nullptr},
    {"system data registry", nullptr},
    {"sky and weather", nullptr},
    {"visual effects", nullptr},
    {"event characters' shared table", nullptr},
    {"skin string table", nullptr},
    {"text tables", &TextDataXml::releaseInstance},
    {"battle boss and field tables", nullptr},
    {"party data", nullptr},
    {"enemy data", nullptr},
    {"skill data", nullptr},
    {"school map", nullptr},
    {"support-member fragment fields", nullptr},
    {"fragment tables", nullptr},
    {"battle live data", nullptr},
    {"layout list", nullptr},
    {"day events", nullptr},
    {"craft recipes", nullptr},
    {"action list", nullptr},
    {"resident effects", nullptr},
    {"dungeons", nullptr},
    {"growth skills", nullptr},
    {"library", nullptr},
    {"story summary", nullptr},
    {"main-menu release conditions", nullptr},
    {"chat channel data", nullptr},
    {"monster-raising data", nullptr},
    {"talk topics", nullptr},
    {"battle voices", nullptr},
    {"jukebox data", nullptr},
    {"event shadow parameters", nullptr},
};

} // namespace

void DataLoadTable::installEntries() {
    for (const EntryInstall& install : kEntries)
        setEntry(install.index, install.entry);
}

void DataLoadTable::releaseAll() {
    for (const Release& release : kReleaseOrder)
        if (release.release != nullptr)
            release.release();
}

int32_t DataLoadTable::getReleaseCount() { return int32_t(std::size(kReleaseOrder)); }

const char* DataLoadTable::getReleaseName(int32_t index) {
    return index >= 0 && index < getReleaseCount() ? kReleaseOrder[index].table : nullptr;
}
