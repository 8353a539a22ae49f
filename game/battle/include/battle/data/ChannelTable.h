// The chat channels and their articles ("Saves/channel/channel.xml" and
// "Saves/channel/ch_article.xml"): one process-wide table, created on first request, filled by two
// load steps and destroyed on request. An entry owns its articles; an article owns the condition
// and result slots its element filled (none yet: the article's contents are read by the chat
// channel itself, so every slot stays empty here).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

class ChArticleData;

// A filled condition slot of an article; finished once both files are read.
class ChArticleConditionData {
public:
    virtual ~ChArticleConditionData() = default;
    virtual void finish(ChArticleData& article) = 0;
};

// A filled result slot of an article; finished after the article's conditions.
class ChArticleResultData {
public:
    virtual ~ChArticleResultData() = default;
    virtual void finish(ChArticleData& article) = 0;
};

class ChArticleData {
public:
    static constexpr int32_t kSlotCount = 5;

    std::array<std::unique_ptr<ChArticleConditionData>, kSlotCount> conditions;
    std::array<std::unique_ptr<ChArticleResultData>, kSlotCount> results;

    // Reads the article from its element. The slots are the chat channel's own records; none is
    // filled from the element here.
    void read(const tinyxml2::XMLElement& element);
    // Each filled condition slot, then each filled result slot, gets its finishing step.
    void finish();
};

struct ChannelTableEntry {
    std::vector<std::unique_ptr<ChArticleData>> articles;
    // Position among the entries kept by the last read of the channel file.
    int32_t number = -1;
    // -1 none, 0 global, 1 private, 2 school, 3 town, 4 local; the table keeps no -1 entry.
    int32_t updateKind = -1;
    // Index of the channel's field-map tag, -1 for none.
    int32_t fieldMapTag = -1;
};

// "CHANNEL_UPDATE_NONE" -1, "CHANNEL_UPDATE_GLOBAL" 0 ... "CHANNEL_UPDATE_LOCAL" 4; any other
// name (an empty one too) -1.
int32_t findChannelUpdateKind(const char* name);

class ChannelTable {
public:
    static constexpr int32_t kLoadStepCount = 5;
    static constexpr const char* kChannelPath = "Saves/channel/channel.xml";
    static constexpr const char* kArticlePath = "Saves/channel/ch_article.xml";

    ChannelTable() = default;
    ~ChannelTable();
    ChannelTable(const ChannelTable&) = delete;
    ChannelTable& operator=(const ChannelTable&) = delete;

    // Makes the table when there is none; a failed allocation leaves none.
    static void create();
    // The table, made first when there is none; null only when it could not be made.
    static ChannelTable* get();
    // The table without making one.
    static ChannelTable* peek();
    static void destroy();

    // Load steps 1 and 2 in order; false as soon as one fails.
    bool load() { return runLoadSteps(); }
    bool runLoadSteps();
    // The step in slot index (0 to 4); an empty slot or an index outside the table answers false.
    bool runLoadStep(int32_t index);

    // Step 1: reads both files; always true. A file that is missing or does not parse is left
    // out: with the channel file unread the entries stay as they are.
    bool readFiles();
    // Step 2: nothing to do.
    bool finishLoad() { return true; }

    // Appends an article read from element to entry.
    static ChArticleData* addArticle(ChannelTableEntry& entry, const tinyxml2::XMLElement& element);
    // Finishes every article of every entry, in table order.
    void finishArticles();
    // Releases every entry with its articles.
    void clear();

    // Hands every entry whose update kind is 0..4 to visitor, in table order.
    template <class Visitor>
    void visitEntries(Visitor&& visitor) const {
        for (const std::unique_ptr<ChannelTableEntry>& entry : m_entries)
            if (entry->updateKind >= 0 && entry->updateKind <= 4)
                visitor(*entry);
    }

    int32_t getEntryCount() const { return int32_t(m_entries.size()); }
    // Entry i; null outside the table.
    const ChannelTableEntry* getEntry(int32_t i) const;

private:
    std::vector<std::unique_ptr<ChannelTableEntry>> m_entries;
};
