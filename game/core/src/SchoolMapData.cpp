// Loading the school map table.
#include "core/SchoolMapData.h"

#include <string>

#include "core/GameObjectHeap.h"
#include "data/FileXmlLoader.h"
#include "data/TagTables.h"
#include "data/XmlRecordList.h"

namespace {

SchoolMapData* g_instance = nullptr;

// One element as the file gives it, before the tags are resolved.
struct RawSchoolMapEntry {
    int32_t nameId = 0;
    int32_t commentId = 0;
    std::string parent;
    std::string evBegin;
    std::string evEnd;
    std::string evEx;
    // Six separate fields, because a pointer to member, which the loader's bindings take, cannot
    // name an element of an array.
    bool timeZone0 = false, timeZone1 = false, timeZone2 = false, timeZone3 = false, timeZone4 = false,
         timeZone5 = false;
};

// Ties each raw field to its name in the file; a field and its string must be changed together.
void addBindings(FileXmlLoader& loader) {
    loader.addInt(&RawSchoolMapEntry::nameId, "name_id");
    loader.addInt(&RawSchoolMapEntry::commentId, "comment_id");
    loader.addString(&RawSchoolMapEntry::parent, "parent");
    loader.addString(&RawSchoolMapEntry::evBegin, "ev_begin");
    loader.addString(&RawSchoolMapEntry::evEnd, "ev_end");
    loader.addString(&RawSchoolMapEntry::evEx, "ev_ex");
    loader.addBool(&RawSchoolMapEntry::timeZone0, "time_zone_0");
    loader.addBool(&RawSchoolMapEntry::timeZone1, "time_zone_1");
    loader.addBool(&RawSchoolMapEntry::timeZone2, "time_zone_2");
    loader.addBool(&RawSchoolMapEntry::timeZone3, "time_zone_3");
    loader.addBool(&RawSchoolMapEntry::timeZone4, "time_zone_4");
    loader.addBool(&RawSchoolMapEntry::timeZone5, "time_zone_5");
}

} // namespace

// Creates the table on first use without loading it; after releaseInstance the next call starts
// again with a new one.
SchoolMapData* SchoolMapData::getInstance() {
    if (g_instance == nullptr)
        g_instance = createGameObject<SchoolMapData>();
    return g_instance;
}

void SchoolMapData::releaseInstance() {
    destroyGameObject(g_instance);
    g_instance = nullptr;
}

// Reads everything into raw records first and resolves them afterwards. A failed read returns
// before the clear, so entries from an earlier load stay as they were.
bool SchoolMapData::load() {
    FileXmlLoader loader;
    addBindings(loader);
    std::vector<RawSchoolMapEntry> raw;
    if (!loadXmlRecords(loader, kPath, raw, kSizeAllowance))
        return false;
    // The raw records own their strings, so the loader is not needed for the steps below.
    loader.release();
    m_entries.clear();
    m_entries.reserve(kReserve);
    int32_t index = 0;
    for (const RawSchoolMapEntry& r : raw) {
        SchoolMapEntry entry;
        // The index is the record's position in the list just read, counted from 0.
        entry.index = index++;
        entry.name_id = r.nameId;
        entry.comment_id = r.commentId;
        // The four tag strings are turned into table values here, so the finished entry no longer
        // depends on the raw text.
        entry.parent = findSchoolMapTag(r.parent.c_str());
        entry.ev_begin = findEventTag(r.evBegin.c_str());
        entry.ev_end = findEventTag(r.evEnd.c_str());
        entry.ev_ex = findEventTag(r.evEx.c_str());
        // Array position equals the number in the field name: with only time_zone_0 and
        // time_zone_3 set, the entry gets 1, 0, 0, 1, 0, 0.
        const bool zones[SchoolMapEntry::kTimeZoneCount] = {r.timeZone0, r.timeZone1, r.timeZone2,
                                                            r.timeZone3, r.timeZone4, r.timeZone5};
        for (int32_t z = 0; z < SchoolMapEntry::kTimeZoneCount; ++z)
            entry.time_zone[z] = zones[z] ? 1 : 0;
        m_entries.push_back(entry);
    }
    return true;
}
