// The commentary tables of boss battles, loaded once at start-up and read by every battle: the
// lines ("Saves/btlLive/live_data.xml"), grouped by the entry they belong to, and the 72 entries
// ("Saves/btlLive/live_entry.xml") that say when, under which condition and with what weight an
// entry's lines may be said.
#pragma once

#include <cstdint>
#include <vector>

struct BtlLiveLine {
    int32_t textId = -1;
    int32_t messageNo = -1;
    int32_t entry = -1;
    int32_t charaId = -1;
    int32_t face = -1;
    int32_t beginEvent = -1;
    int32_t endEvent = -1;
    int32_t voiceNo = -1;
};

// A slot that no record fills keeps timing -1 and priority -1: it never matches.
struct BtlLiveEntry {
    int32_t entry = -1;
    int32_t cond = -1;
    int32_t initRate = 0;
    int32_t addRate = 0;
    int32_t priority = -1;
    int32_t timing = -1;
    int32_t prm[5] = {-1, -1, -1, -1, -1};
};

class BtlLiveData {
public:
    static constexpr int32_t kEntryCount = 72;
    static constexpr int32_t kDataLoadEntry = 25;
    static constexpr const char* kLinesPath = "Saves/btlLive/live_data.xml";
    static constexpr const char* kEntriesPath = "Saves/btlLive/live_entry.xml";

    static BtlLiveData* getInstance();
    static void release();
    // Installs (or removes) the load and the release of data-load entry 25.
    static void installDataLoadEntry(bool install);
    // Lines, then entries; false at the first file that cannot be read or parsed.
    static bool loadAll();
    static bool loadLines();
    static bool loadEntries();
    // The conversions of the loads, from documents held in memory; name is the document's name in
    // the problem notes.
    bool parseLines(const void* text, uint64_t length, const char* name = kLinesPath);
    bool parseEntries(const void* text, uint64_t length, const char* name = kEntriesPath);

    const std::vector<BtlLiveLine>* getLines(int32_t entry) const;
    const std::vector<BtlLiveEntry>& getEntryTable() const { return m_entries; }
    const BtlLiveEntry* getEntry(int32_t entry) const;
    int32_t countLines() const;

    BtlLiveData();

private:
    template <class Raw>
    bool readLines(const std::vector<Raw>& raws);
    template <class Raw>
    bool readEntries(const std::vector<Raw>& raws);

    std::vector<BtlLiveLine> m_lines[kEntryCount];
    std::vector<BtlLiveEntry> m_entries;
};
