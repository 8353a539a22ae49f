// The talk topic table ("Saves/channel/talk_matter.xml"): per topic its name and description texts,
// its topic tag (0..29), its category (0 event topic, 1 gimmick topic), its appearance window and
// five block windows (start and end events, -1 none). Read once by the data-load table; the topic
// states of the save data walk it. A missing file is no error: the table stays as it was (empty at
// start-up) and no topic is ever offered.
#pragma once

#include <cstdint>
#include <vector>

struct TalkMatterRecord {
    static constexpr int32_t kBlockCount = 5;
    int32_t nameTextId = -1;
    int32_t descriptionTextId = -1;
    int32_t topic = -1;
    int32_t category = -1;
    int32_t startEvent = -1;
    int32_t endEvent = -1;
    int32_t blockStart[kBlockCount] = {-1, -1, -1, -1, -1};
    int32_t blockEnd[kBlockCount] = {-1, -1, -1, -1, -1};
};

class TalkMatterTable {
public:
    static constexpr const char* kFile = "Saves/channel/talk_matter.xml";

    // The table, created empty on first use; null only when no memory is left.
    static TalkMatterTable* getInstance();
    static TalkMatterTable* peekInstance();
    static void destroyInstance();

    // Runs the table's load steps (one: the XML load). True for a missing file (records kept);
    // false for one that does not parse (records emptied).
    static bool load(TalkMatterTable& table);
    void clear() { m_records.clear(); }

    const std::vector<TalkMatterRecord>& getRecords() const { return m_records; }
    // The first record of the topic; null when none.
    const TalkMatterRecord* findByTopic(int32_t topic) const;

private:
    bool loadXml();
    std::vector<TalkMatterRecord> m_records;
};
