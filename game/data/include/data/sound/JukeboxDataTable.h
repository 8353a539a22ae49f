// The jukebox tracks of the free-time music list, one record per element of the encoded table
// "Saves/channel/jukebox_data.xml": the track's name tag, the music it plays, its picture, the
// event that unlocks it, its length, its use kind and its volume. The music list loads it each
// time it builds its entries.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct JukeboxRecord {
    std::string strTag;
    std::string refBgmTag;
    int32_t viewImage = 0;
    std::string startEventTag;
    // Seconds.
    int32_t sec = 0;
    int32_t useTag = 0;
    float volume = 0.0f;
};

class JukeboxDataTable {
public:
    static constexpr const char* kFile = "Saves/channel/jukebox_data.xml";
    using Loader = bool (*)(JukeboxDataTable& table);

    // The table, created empty on first use; null only when no memory is left.
    static JukeboxDataTable* getInstance();
    static void releaseInstance();

    // Runs the load table's loaders in order; false at the first that fails (what was read
    // stays).
    bool loadAll();
    // The one loader: reads the file and replaces the records; false when it is missing or not
    // XML, which keeps the records the table held.
    bool loadRecords();
    const std::vector<JukeboxRecord>& getRecords() const { return m_records; }
    // Replaces the records (tools and tests that hold the tracks in memory).
    void setRecords(std::vector<JukeboxRecord> records) { m_records = std::move(records); }

private:
    std::vector<JukeboxRecord> m_records;
};
