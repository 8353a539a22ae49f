/*
 * Loads the school map table from XML and serves its entries by position. Each record is first
 * read into a SchoolMapRow whose references are still text, then load() turns those tags into
 * numbers and appends a SchoolMapEntry. File order is therefore the index that getEntry() takes.
 * One shared instance is kept in a holder until releaseInstance().
 */
#include "data/SchoolMapData.h"

#include <string>

#include "DataTableHolder.h"
#include "TableIndex.h"
#include "TableRows.h"
#include "TableTagLookups.h"

namespace {

DataTableHolder<SchoolMapData> g_schoolMapData;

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
    // Cleared only after the rows were read, so a failed load keeps the earlier entries.
    m_entries.clear();
    m_entries.reserve(kSchoolMapPlaceCount);
    for (const SchoolMapRow& row : rows) {
        SchoolMapEntry entry;
        // The size before the push is the position this entry will get.
        entry.index = int32_t(m_entries.size());
        entry.name_id = row.nameId;
        entry.comment_id = row.commentId;
        // A tag that does not resolve is stored as -1 and does not fail the load.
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
