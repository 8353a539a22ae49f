// The data-load table's release order: in which order the tables are destroyed at shut-down, by
// the releases their entries installed. A table that is not part of the game yet has installed
// nothing; its place is kept so the order stays fixed. It is data of its own, apart from the
// entries that install the releases, so the table's pass reads it without calling back into them.
#include "core/dataload/DataLoadTable.h"

#include <iterator>

#include "data/character/SkinStringXml.h"

namespace {

struct ReleasePlace {
    const char* table;
    // The data-load entry whose installed release runs here; -1 for a table without an entry.
    int32_t entry;
    // What releases a table without an entry at its place; null when its own subsystem's shut-down
    // step releases it.
    DataLoadTable::Release unlisted = nullptr;
};

// The destruction order of the tables (the shader data of entry 0 goes with the shader manager).
const ReleasePlace kReleaseOrder[] = {
    {"character database", 1},
    {"curve data", 2},
    {"item tables", 3},
    {"system messages", 4},
    {"map control", 12},
    {"simple events", 13},
    {"marquee", 14},
    {"friend data", 5},
    {"NPC parts configuration", 36},
    {"field NPC data", 6},
    {"mission manager", 7},
    {"bonus table", 8},
    {"goal definitions", 10},
    {"field sound maps", 9},
    {"system data registry", 11},
    {"sky and weather", 15},
    {"visual effects", 16},
    {"event characters' shared table", -1},
    {"skin string table", -1, &SkinStringXml::releaseInstance},
    {"text tables", 17},
    {"battle boss and field tables", 18},
    {"party data", 19},
    {"enemy data", 20},
    {"skill data", 21},
    {"school map", 22},
    {"support-member fragment fields", 24},
    {"fragment tables", 23},
    {"battle live data", 25},
    {"layout list", 26},
    {"day events", 28},
    {"craft recipes", 27},
    {"action list", 29},
    {"resident effects", 30},
    {"dungeons", 31},
    {"growth skills", 32},
    {"library", 33},
    {"story summary", 34},
    {"main-menu release conditions", 35},
    {"chat channel data", 37},
    {"monster-raising data", 38},
    {"talk topics", 39},
    {"battle voices", 40},
    {"jukebox data", -1},
    {"event shadow parameters", 41},
};

} // namespace

int32_t DataLoadTable::getReleaseCount() { return int32_t(std::size(kReleaseOrder)); }

const char* DataLoadTable::getReleaseName(int32_t index) {
    return index >= 0 && index < getReleaseCount() ? kReleaseOrder[index].table : nullptr;
}

int32_t DataLoadTable::getReleaseEntry(int32_t index) {
    return index >= 0 && index < getReleaseCount() ? kReleaseOrder[index].entry : -1;
}

DataLoadTable::Release DataLoadTable::getUnlistedRelease(int32_t index) {
    return index >= 0 && index < getReleaseCount() ? kReleaseOrder[index].unlisted : nullptr;
}
