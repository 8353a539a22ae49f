// The places of the school map, one per element of "Saves/SchoolMap/SchoolMap.xml" (read
// encoded): the place's name and description text ids, its parent place, the events that open
// and close it, and the parts of the day in which it is closed. Loaded once by the data-load
// table; read by the school map screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SchoolMapEntry {
    static constexpr int32_t kTimeZoneCount = 6;

    int32_t index = 0;
    int32_t name_id = 0;
    int32_t comment_id = 0;
    // SCHOOL_MAP_ tag value; -1 when empty or unlisted.
    int32_t parent = -1;
    // EVENT_ tag values; -1 when empty or unlisted.
    int32_t ev_begin = -1;
    int32_t ev_end = -1;
    int32_t ev_ex = -1;
    // Set: the place is closed in that part of the day.
    uint8_t time_zone[kTimeZoneCount] = {};
};

class SchoolMapData {
public:
    static constexpr const char* kPath = "Saves/SchoolMap/SchoolMap.xml";
    static constexpr uint32_t kSizeAllowance = 0x40000;
    static constexpr size_t kReserve = 29;

    // Created on first use in the User heap; null when there is no room.
    static SchoolMapData* getInstance();
    static void releaseInstance();

    bool loadAll() { return load(); }
    // False when the file is missing or malformed; the list is then left as it was.
    bool load();

    const std::vector<SchoolMapEntry>& getEntries() const { return m_entries; }

private:
    std::vector<SchoolMapEntry> m_entries;
};
