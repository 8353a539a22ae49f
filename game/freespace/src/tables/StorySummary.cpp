// Loading the story summary and finding the current one.
#include "freespace/tables/StorySummary.h"

#include <string>

#include "../FreeTimeSingleton.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlRecordList.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Loads the story summary rows and finds the entry that fits the saved event state. load turns the
// tags and text names into ids once, so findCurrent compares event ids only and reads no strings.
// Until a load succeeds, m_entries has nothing to search and findCurrent returns null.
FreeTimeSingleton<StorySummary> g_storySummary;

struct SummaryRow {
    std::string start, end, title, text;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&SummaryRow::start, "evStart");
        loader.addString(&SummaryRow::end, "evEnd");
        loader.addString(&SummaryRow::title, "str_title");
        loader.addString(&SummaryRow::text, "str_text");
    }
};

} // namespace

StorySummary* StorySummary::getInstance() { return g_storySummary.get(); }
StorySummary* StorySummary::peekInstance() { return g_storySummary.peek(); }
void StorySummary::release() { g_storySummary.release(); }

bool StorySummary::load() {
    FileXmlLoader loader;
    loader.reset();
    SummaryRow::bind(loader);
    std::vector<SummaryRow> rows;
    // The buffer is dereferenced only after loadEncoded succeeds; the && keeps a failed read away
    // from it.
    const bool ok = loader.loadEncoded(kFile) &&
                    parseXmlRecords(loader, loader.textBuffer()->data(), loader.textBuffer()->size(), rows, kFile);
    loader.release();
    if (!ok)
        return false;
    // The old entries go only after a full parse, so a failed load leaves the previous table in
    // place.
    m_entries.clear();
    m_entries.reserve(rows.size());
    for (const SummaryRow& row : rows)
        m_entries.push_back({findEventTag(row.start.c_str()), findEventTag(row.end.c_str()),
                             TextTable::findTextId(row.title.c_str()), TextTable::findTextId(row.text.c_str())});
    return true;
}

// Where ranges overlap, the earlier row in the file wins. The pointer refers into m_entries and
// goes stale on the next load.
const StorySummary::Entry* StorySummary::findCurrent() const {
    for (const Entry& entry : m_entries)
        if (UserDataEvent::isBetween(entry.startEvent, entry.endEvent, false))
            return &entry;
    return nullptr;
}
