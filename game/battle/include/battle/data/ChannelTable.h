// The chat channels and their articles ("Saves/channel/channel.xml" and
// "Saves/channel/ch_article.xml"): one process-wide table, created on first request, filled by two
// load steps and destroyed on request. An entry owns its articles; an article owns its condition
// and result slots and its two pane entries. What an article element holds is read by a reader the
// chat channel installs (setChArticleReader): the condition and result kinds live above this
// library. Without one every article stays empty.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

class ChArticleData;

// A filled condition slot of an article. The kinds derive from it; this base holds nothing.
class ChArticleConditionData {
public:
    explicit ChArticleConditionData(int32_t kind) : m_kind(kind) {}
    virtual ~ChArticleConditionData() = default;
    ChArticleConditionData(const ChArticleConditionData&) = delete;
    ChArticleConditionData& operator=(const ChArticleConditionData&) = delete;

    // Reads the kind's arguments of condition slot from element; answers 0.
    virtual int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot);
    // Whether the condition holds now; a and b are the caller's and no kind reads them.
    virtual bool evaluate(int32_t a, int32_t b) const;
    // Runs once both files are read; no kind has anything to do.
    virtual void finish(ChArticleData& article);

    int32_t getKind() const { return m_kind; }

private:
    int32_t m_kind;
};

// A filled result slot of an article.
class ChArticleResultData {
public:
    explicit ChArticleResultData(int32_t kind) : m_kind(kind) {}
    virtual ~ChArticleResultData() = default;
    ChArticleResultData(const ChArticleResultData&) = delete;
    ChArticleResultData& operator=(const ChArticleResultData&) = delete;

    virtual int32_t readArguments(const tinyxml2::XMLElement& element, int32_t slot);
    // Changes the game as the result says; answers 0. a is the caller's and no kind reads it.
    virtual int32_t apply(int32_t a);
    virtual void finish(ChArticleData& article);

    int32_t getKind() const { return m_kind; }

private:
    int32_t m_kind;
};

// One of an article's two screen entries: a layout pane and the text shown in it.
struct ChannelArticlePane {
    std::string paneName;
    int32_t textId = -1;
};

class ChArticleData {
public:
    static constexpr int32_t kSlotCount = 5;
    static constexpr int32_t kPaneCount = 2;

    // Fills an article from its element.
    using Reader = void (*)(ChArticleData& article, const tinyxml2::XMLElement& element);

    ChArticleData() = default;
    // Frees the conditions (slots 0 to 4), then the results, then the pane entries.
    ~ChArticleData();
    ChArticleData(const ChArticleData&) = delete;
    ChArticleData& operator=(const ChArticleData&) = delete;

    std::array<std::unique_ptr<ChArticleConditionData>, kSlotCount> conditions;
    std::array<std::unique_ptr<ChArticleResultData>, kSlotCount> results;
    std::array<std::unique_ptr<ChannelArticlePane>, kPaneCount> panes;
    // The article's name text, -1 for none.
    int32_t nameTextId = -1;

    // Reads the article from its element through the installed reader; without one the article
    // stays empty.
    void read(const tinyxml2::XMLElement& element);
    // Each filled condition slot, then each filled result slot, gets its finishing step.
    void finish();
    // False at the first filled condition slot (in slot order) that does not hold; true when none
    // fails, so an article without conditions passes. a and b go to every condition unchanged.
    bool checkConditions(int32_t a, int32_t b) const;
    // The finishing steps, then every filled result slot in order.
    void applyResults(int32_t a);
};

// Installs the article reader (null removes it).
void setChArticleReader(ChArticleData::Reader reader);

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
// The name of update kind -1..4; the empty name for any other value.
const char* getChannelUpdateName(int32_t kind);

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
