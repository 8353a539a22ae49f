// The places of the school map: name and description texts, the parent place, the events that
// open, close and end the place, and the parts of the day in which it is closed. Read from
// "Saves/SchoolMap/SchoolMap.xml" (encoded).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int32_t kSchoolMapPlaceCount = 29;  // SCHOOL_MAP_ values
inline constexpr int32_t kSchoolMapTimeZoneCount = 6;

struct SchoolMapEntry {
    int32_t index = 0;  // position in the file
    int32_t name_id = 0;
    int32_t comment_id = 0;
    int32_t parent = -1;    // SCHOOL_MAP_ value
    int32_t ev_begin = -1;  // EVENT_ values
    int32_t ev_end = -1;
    int32_t ev_ex = -1;
    // Set: the place is closed in that part of the day.
    std::array<uint8_t, kSchoolMapTimeZoneCount> time_zone{};
};

class SchoolMapData {
public:
    static inline constexpr const char* kPath = "Saves/SchoolMap/SchoolMap.xml";

    static SchoolMapData* getInstance();
    static void releaseInstance();

    bool loadAll() { return load(); }
    // Replaces the list; false (list as it was) when the file cannot be read or parsed.
    bool load();

    // Null outside the list.
    const SchoolMapEntry* getEntry(int32_t index) const;
    const std::vector<SchoolMapEntry>& getEntries() const { return m_entries; }

private:
    std::vector<SchoolMapEntry> m_entries;
};
