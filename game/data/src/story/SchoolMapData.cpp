/*
 * Loads the places of the school map and answers which are open and which carry event or person
 * flags. Each place is known by its position in the table, and its tags are turned into numbers
 * while loading. Facts that depend on the running game come through one set of service functions
 * shared by the whole program, installed with setServices. A service left null counts as having no
 * answer, so the services have to be installed before the open and flag questions give full
 * results.
 */
#include "data/story/SchoolMapData.h"

#include <string>

#include "../records/DataTableHolder.h"
#include "data/text/TextTable.h"
#include "../records/TableIndex.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"

namespace {

DataTableHolder<SchoolMapData> g_schoolMapData;
// Kept outside the table object, so releasing the instance does not drop the installed services.
SchoolMapData::Services g_schoolMapServices;

// Without the counting service no event counts as run: places with a begin event stay shut, and
// end events close nothing.
bool schoolMapEventHasRun(int32_t event) {
    return g_schoolMapServices.eventExecCount != nullptr && g_schoolMapServices.eventExecCount(event) > 0;
}

struct SchoolMapRow {
    int32_t nameId, commentId;
    std::string parent, evBegin, evEnd, evEx;
    bool timeZone[kSchoolMapTimeZoneCount];
    static void bind(FileXmlLoader& loader) {
        loader.addInt(&SchoolMapRow::nameId, "name_id");
        loader.addInt(&SchoolMapRow::commentId, "comment_id");
        loader.addString(&SchoolMapRow::parent, "parent");
        loader.addString(&SchoolMapRow::evBegin, "ev_begin");
        loader.addString(&SchoolMapRow::evEnd, "ev_end");
        loader.addString(&SchoolMapRow::evEx, "ev_ex");
        bindArray(loader, XML_FIELD_BOOL, &SchoolMapRow::timeZone, "time_zone_%d");
    }
};

} // namespace

SchoolMapData* SchoolMapData::getInstance() { return g_schoolMapData.get(); }
void SchoolMapData::releaseInstance() { g_schoolMapData.release(); }

bool SchoolMapData::load() {
    std::vector<SchoolMapRow> rows;
    if (!loadTableRows(kPath, rows))
        return false;
    // Reached only after a successful read, so a failed load keeps the earlier entries.
    m_entries.clear();
    m_entries.reserve(kSchoolMapPlaceCount);
    for (const SchoolMapRow& row : rows) {
        SchoolMapEntry entry;
        // The size before the push is the row number, which keeps index equal to the position
        // getEntry uses.
        entry.index = int32_t(m_entries.size());
        entry.name_id = row.nameId;
        entry.comment_id = row.commentId;
        entry.parent = tagOf(findSchoolMapTag, row.parent);
        entry.ev_begin = tagOf(findEventTag, row.evBegin);
        entry.ev_end = tagOf(findEventTag, row.evEnd);
        entry.ev_ex = tagOf(findEventTag, row.evEx);
        for (int i = 0; i < kSchoolMapTimeZoneCount; ++i)
            entry.time_zone[size_t(i)] = row.timeZone[i] ? 1 : 0;
        m_entries.push_back(entry);
    }
    return true;
}

const SchoolMapEntry* SchoolMapData::getEntry(int32_t index) const { return tableRowAt(m_entries, index); }

void SchoolMapData::setServices(const Services& services) { g_schoolMapServices = services; }

// Overwrites whatever index the caller put in the entries, because getChildren and isAnyPlaceOpen
// pass that index on as a position.
void SchoolMapData::setEntries(std::vector<SchoolMapEntry> entries) {
    m_entries = std::move(entries);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].index = int32_t(i);
}

// Lists direct children only, in table order.
std::vector<int32_t> SchoolMapData::getChildren(int32_t parent) const {
    std::vector<int32_t> children;
    for (const SchoolMapEntry& entry : m_entries)
        if (entry.parent == parent)
            children.push_back(entry.index);
    return children;
}

const char* SchoolMapData::getCommentText(int32_t index) const {
    const SchoolMapEntry* entry = getEntry(index);
    return entry != nullptr ? TextTable::getText(entry->comment_id) : nullptr;
}

int32_t SchoolMapData::getLinkedFieldMap(int32_t index, bool* notFound) const {
    int32_t fieldMap = -1;
    const bool found = getEntry(index) != nullptr && g_schoolMapServices.linkedFieldMap != nullptr &&
                       g_schoolMapServices.linkedFieldMap(index, &fieldMap);
    if (notFound != nullptr)
        *notFound = !found;
    // The service may have written to fieldMap even when it reports failure, so -1 is returned
    // then. notFound may be null.
    return found ? fieldMap : -1;
}

// With begin event 10 and end event 20, the place opens once 10 has run and shuts again once 20
// has. A set ev_ex shuts it as soon as that event has run, even inside the window.
bool SchoolMapData::isOpen(int32_t index) const {
    const SchoolMapEntry* entry = getEntry(index);
    if (entry == nullptr)
        return false;
    // An event the place does not name never holds it shut. The window is tested also when both
    // its events are set: a place whose story has not reached it, or has passed it, stays shut.
    const bool begun = entry->ev_begin == -1 || schoolMapEventHasRun(entry->ev_begin);
    const bool ended = entry->ev_end != -1 && schoolMapEventHasRun(entry->ev_end);
    if (!begun || ended)
        return false;
    if (entry->ev_ex != -1 && schoolMapEventHasRun(entry->ev_ex))
        return false;
    const int32_t zone = g_schoolMapServices.timeZone != nullptr ? g_schoolMapServices.timeZone() : -1;
    // A flag of 1 shuts the place in that time zone and 0 leaves it open. If the zone is unknown
    // or out of range, time does not restrict the place.
    return zone < 0 || zone >= kSchoolMapTimeZoneCount || entry->time_zone[size_t(zone)] == 0;
}

bool SchoolMapData::isAnyPlaceOpen() const {
    for (const SchoolMapEntry& entry : m_entries)
        if (isOpen(entry.index))
            return true;
    return false;
}

bool SchoolMapData::hasEventFlag(int32_t index) const {
    if (getEntry(index) == nullptr)
        return false;
    // The way there is asked also for a place without a link; only a linked place has NPCs.
    if (g_schoolMapServices.placeHasLinkEvent != nullptr && g_schoolMapServices.placeHasLinkEvent(index))
        return true;
    // Starts as true, and the NPC service is asked only when a field map was really found, so it
    // never receives the -1.
    bool notFound = true;
    const int32_t fieldMap = getLinkedFieldMap(index, &notFound);
    return !notFound && g_schoolMapServices.mapHasNpcEvent != nullptr && g_schoolMapServices.mapHasNpcEvent(fieldMap);
}

bool SchoolMapData::hasPersonFlag(int32_t index) const {
    bool notFound = true;
    const int32_t fieldMap = getLinkedFieldMap(index, &notFound);
    return !notFound && g_schoolMapServices.mapHasPeople != nullptr && g_schoolMapServices.mapHasPeople(fieldMap);
}
