// The event process data, "ROOT:Event/eventprocess/EventProcessDataAll.epd": numbered command
// lists per event index. The event manager runs list 0 of an event the event check found as its
// pre-process page (998); an event that ends runs the list its start record names as its
// post-process page (999). The file is a flat sequence of little-endian int32 words: the event
// count, then per event its list count and per list its word count and words.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

inline constexpr const char* kEventProcessDataPath = "eventprocess/EventProcessDataAll.epd";
// The buffer callers fetch a list into; the file's lists stay below it.
inline constexpr int32_t kEventProcessWordCapacity = 1000;

class EventProcessData {
public:
    // Empties the table, then reads an image; lists of no words leave no entry. Stops after the
    // entry during which the program was asked to quit.
    void parse(std::span<const uint8_t> bytes);
    // Empties the table and reads the file; a missing file leaves it empty.
    void load();
    void clear() { m_events.clear(); }

    // Copies the list's words into out and answers their count. A list the table does not have,
    // or one longer than out can hold (refused, with a diagnostic), gives the single word ECT_END
    // and 0.
    int32_t getWords(int32_t eventIndex, int32_t list, std::span<uint32_t> out) const;
    size_t getEventCount() const { return m_events.size(); }

private:
    // The tests' reader of the private state (tests/support/event).
    friend struct EventProbe;
    std::map<int32_t, std::map<int32_t, std::vector<uint32_t>>> m_events;
};

// The one instance the application creates while it loads and frees at shut-down.
EventProcessData* createEventProcessData();
void destroyEventProcessData();
EventProcessData* getEventProcessData();
// Reads the file into the instance (nothing when there is none).
void loadEventProcessData();
// getWords of the instance; without one every list is absent.
int32_t getEventProcessWords(int32_t eventIndex, int32_t list, std::span<uint32_t> out);
