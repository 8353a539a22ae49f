// The day-event table: which story event belongs to which part of a school day, what it is worth
// and the events that open and close its window. Read from the encoded table
// "Saves/dayEvent/event_data.xml" into a flat list in file order.
#pragma once

#include <cstdint>
#include <vector>

struct DayEventRecord {
    int32_t eventId = -1;       // EVENT_ index; -1 when empty or unlisted
    int32_t timePart = -1;      // TIME_PART_ index
    int32_t point = 0;
    int32_t startEventId = -1;  // EVENT_ index
    int32_t endEventId = -1;    // EVENT_ index
};

class DayEventData {
public:
    static constexpr const char* kFile = "Saves/dayEvent/event_data.xml";

    static DayEventData* getInstance();
    static void releaseInstance();

    // The data-load table's entry: load.
    bool loadAll();
    // A missing or malformed file answers false and leaves the list as it was; otherwise the
    // list is replaced by the file's records.
    bool load();

    const std::vector<DayEventRecord>& getRecords() const { return m_records; }
    // The record at index; null outside the list.
    const DayEventRecord* getRecord(int32_t index) const;

private:
    std::vector<DayEventRecord> m_records;
};
