// Loading the day-event table.
#include "data/story/DayEventData.h"

#include <string>

#include "../records/DataTableHolder.h"
#include "../records/TableIndex.h"
#include "../records/TableRows.h"
#include "data/tags/TagTables.h"

namespace {

// Keeps the one shared day-event table and fills it from its file. Each element is first read as
// text and then stored as a record whose event, start, end and time tags have been resolved to
// ids, so later readers compare numbers and not strings. Records keep the order of the file, which
// is what getRecord's index counts.
DataTableHolder<DayEventData> g_dayEventTable;

// One element of the file as written.
struct DayEventRow {
    std::string event;
    std::string start;
    std::string end;
    std::string time;
    int32_t point = 0;

    static void bind(FileXmlLoader& loader) {
        loader.addString(&DayEventRow::event, "event");
        loader.addString(&DayEventRow::start, "start");
        loader.addString(&DayEventRow::end, "end");
        loader.addString(&DayEventRow::time, "time");
        loader.addInt(&DayEventRow::point, "point");
    }
};

} // namespace

DayEventData* DayEventData::getInstance() { return g_dayEventTable.get(); }
void DayEventData::releaseInstance() { g_dayEventTable.release(); }

bool DayEventData::loadAll() { return load(); }

bool DayEventData::load() {
    std::vector<DayEventRow> rows;
    if (!loadTableRows(kFile, rows))
        return false;
    // Reached only after a successful read, so a failed reload keeps the earlier records.
    m_records.clear();
    m_records.reserve(rows.size());
    for (const DayEventRow& row : rows) {
        DayEventRecord record;
        // event, start and end share one tag table; time is looked up in another, the one for
        // parts of the day.
        record.eventId = findEventTag(row.event.c_str());
        record.timePart = findTimePartTag(row.time.c_str());
        record.point = row.point;
        record.startEventId = findEventTag(row.start.c_str());
        record.endEventId = findEventTag(row.end.c_str());
        m_records.push_back(record);
    }
    return true;
}

const DayEventRecord* DayEventData::getRecord(int32_t index) const { return tableRowAt(m_records, index); }
