// The chat-channel table: its one instance, the two load steps and the reading of both files.
#include "battle/data/ChannelTable.h"

#include <cstring>
#include <iterator>
#include <new>

#include "core/gamemode/GameObjectHeap.h"
#include "data/tags/TagTables.h"
#include "data/records/XMLDocumentEncrypt.h"

namespace {

// Builds the list of chat channels from one XML file and hangs the articles of a second one on
// them. The single instance is made on the first get and lives until destroy. Loading runs as two
// steps, the second only when the first reports success. What an article contains is decided by a
// reader function installed from outside, which has to be in place before the files are read. An
// article's conditions and results are then finished, tested and applied through virtual-style
// hooks whose base forms do nothing.
ChannelTable* g_channelTable = nullptr;
// Articles read while this is null keep their default contents.
ChArticleData::Reader g_articleReader = nullptr;
// Made with plain new when the program has no framework heaps (tools, fuzz targets).
bool g_channelTableOnHeap = false;

using ChannelLoadStep = bool (*)(ChannelTable&);

// Slots 1 and 2 are the only steps; the others are empty.
constexpr ChannelLoadStep kChannelLoadSteps[ChannelTable::kLoadStepCount] = {
    nullptr,
    [](ChannelTable& table) { return table.readFiles(); },
    [](ChannelTable& table) { return table.finishLoad(); },
    nullptr,
    nullptr,
};

// Replaces a missing attribute with an empty string, so the tag lookups are always handed a valid
// pointer.
const char* channelAttribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value != nullptr ? value : "";
}

// The update kinds by value + 1: the first name stands for -1.
constexpr const char* kChannelUpdateNames[] = {"CHANNEL_UPDATE_NONE",   "CHANNEL_UPDATE_GLOBAL",
                                               "CHANNEL_UPDATE_PRIVATE", "CHANNEL_UPDATE_SCHOOL",
                                               "CHANNEL_UPDATE_TOWN",   "CHANNEL_UPDATE_LOCAL"};
constexpr int32_t kChannelUpdateNameCount = int32_t(std::size(kChannelUpdateNames));

} // namespace

// The table index is one above the value: CHANNEL_UPDATE_PRIVATE sits at index 2 and gives 1.
// Null, an unknown name and CHANNEL_UPDATE_NONE all give -1, so a caller cannot tell them apart.
int32_t findChannelUpdateKind(const char* name) {
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < kChannelUpdateNameCount; ++i)
        if (std::strcmp(name, kChannelUpdateNames[i]) == 0)
            return i - 1;
    return -1;
}

// The reverse lookup accepts -1 to 4; kind 4 reads index 5, the last name.
const char* getChannelUpdateName(int32_t kind) {
    return kind >= -1 && kind + 1 < kChannelUpdateNameCount ? kChannelUpdateNames[kind + 1] : "";
}

int32_t ChArticleConditionData::readArguments(const tinyxml2::XMLElement&, int32_t) { return 0; }
// The base condition never holds, so an article that carries a plain one fails checkConditions.
bool ChArticleConditionData::evaluate(int32_t, int32_t) const { return false; }
void ChArticleConditionData::finish(ChArticleData&) {}

int32_t ChArticleResultData::readArguments(const tinyxml2::XMLElement&, int32_t) { return 0; }
int32_t ChArticleResultData::apply(int32_t) { return 0; }
void ChArticleResultData::finish(ChArticleData&) {}

void setChArticleReader(ChArticleData::Reader reader) { g_articleReader = reader; }

// Releasing the parts in the body fixes the order as conditions, results, panes, whatever order
// the members are declared in.
ChArticleData::~ChArticleData() {
    for (std::unique_ptr<ChArticleConditionData>& condition : conditions)
        condition.reset();
    for (std::unique_ptr<ChArticleResultData>& result : results)
        result.reset();
    for (std::unique_ptr<ChannelArticlePane>& pane : panes)
        pane.reset();
}

void ChArticleData::read(const tinyxml2::XMLElement& element) {
    if (g_articleReader != nullptr)
        g_articleReader(*this, element);
}

// Each part receives the whole article. Null entries are allowed in both lists and skipped.
void ChArticleData::finish() {
    for (std::unique_ptr<ChArticleConditionData>& condition : conditions)
        if (condition != nullptr)
            condition->finish(*this);
    for (std::unique_ptr<ChArticleResultData>& result : results)
        if (result != nullptr)
            result->finish(*this);
}

// Conditions are joined by "and", stopping at the first that fails; an article without conditions
// passes.
bool ChArticleData::checkConditions(int32_t a, int32_t b) const {
    for (const std::unique_ptr<ChArticleConditionData>& condition : conditions)
        if (condition != nullptr && !condition->evaluate(a, b))
            return false;
    return true;
}

void ChArticleData::applyResults(int32_t a) {
    // Finishing runs here again after the load has already done it, so a part's finish has to
    // tolerate repeated calls.
    finish();
    for (std::unique_ptr<ChArticleResultData>& result : results)
        if (result != nullptr)
            result->apply(a);
}

ChannelTable::~ChannelTable() { clear(); }

void ChannelTable::create() {
    if (g_channelTable != nullptr)
        return;
    // The choice of allocator is remembered because destroy has to release the table the same way
    // it was made.
    g_channelTableOnHeap = getGameObjectHeap() != nullptr;
    g_channelTable = g_channelTableOnHeap ? createGameObject<ChannelTable>() : new (std::nothrow) ChannelTable();
}

// A failed creation leaves the pointer null, so the result can be null and the next call tries
// again.
ChannelTable* ChannelTable::get() {
    if (g_channelTable == nullptr)
        create();
    return g_channelTable;
}

// Unlike get, this never creates the table.
ChannelTable* ChannelTable::peek() { return g_channelTable; }

void ChannelTable::destroy() {
    if (g_channelTable == nullptr)
        return;
    if (g_channelTableOnHeap)
        destroyGameObject(g_channelTable);
    else
        delete g_channelTable;
    // Without this reset, create would take the freed table for a live one.
    g_channelTable = nullptr;
}

bool ChannelTable::runLoadSteps() { return runLoadStep(1) && runLoadStep(2); }

bool ChannelTable::runLoadStep(int32_t index) {
    if (index < 0 || index >= kLoadStepCount || kChannelLoadSteps[index] == nullptr)
        return false;
    return kChannelLoadSteps[index](*this);
}

bool ChannelTable::readFiles() {
    XMLDocumentEncrypt document;
    // Old entries are dropped only once the file has loaded, so a failed load leaves them in
    // place.
    if (document.loadFile(kChannelPath) == 0) {
        clear();
        if (const tinyxml2::XMLElement* root = document.RootElement())
            for (const tinyxml2::XMLElement* channel = root->FirstChildElement("channel"); channel != nullptr;
                 channel = channel->NextSiblingElement("channel")) {
                auto entry = std::make_unique<ChannelTableEntry>();
                entry->updateKind = findChannelUpdateKind(channelAttribute(*channel, "update_tag"));
                entry->fieldMapTag = findFieldMapTag(channelAttribute(*channel, "field_tag"));
                // Unknown kinds are skipped before a number is given out, which keeps each number
                // equal to the entry's index: of three channels with a bad second one, the others
                // become 0 and 1.
                if (entry->updateKind == -1)
                    continue;
                entry->number = int32_t(m_entries.size());
                m_entries.push_back(std::move(entry));
            }
    }
    if (document.loadFile(kArticlePath) == 0) {
        if (const tinyxml2::XMLElement* root = document.RootElement())
            for (const tinyxml2::XMLElement* article = root->FirstChildElement("ch_article"); article != nullptr;
                 article = article->NextSiblingElement("ch_article")) {
                // Articles go to the entry at their channel tag's index, not by entry number; one
                // that names no kept entry is dropped.
                const int32_t at = findChannelTag(channelAttribute(*article, "tag"));
                if (at < 0 || at >= int32_t(m_entries.size()))
                    continue;
                addArticle(*m_entries[size_t(at)], *article);
            }
    }
    // Runs after both files, when the articles are all in place. The step reports success even if
    // a file did not load, so step 2 still follows.
    finishArticles();
    return true;
}

ChArticleData* ChannelTable::addArticle(ChannelTableEntry& entry, const tinyxml2::XMLElement& element) {
    auto article = std::make_unique<ChArticleData>();
    article->read(element);
    entry.articles.push_back(std::move(article));
    // The article itself lives on the heap, so this pointer survives growth of the vector and ends
    // with the entry.
    return entry.articles.back().get();
}

void ChannelTable::finishArticles() {
    for (std::unique_ptr<ChannelTableEntry>& entry : m_entries)
        for (std::unique_ptr<ChArticleData>& article : entry->articles)
            article->finish();
}

void ChannelTable::clear() { m_entries.clear(); }

const ChannelTableEntry* ChannelTable::getEntry(int32_t i) const {
    return i >= 0 && i < int32_t(m_entries.size()) ? m_entries[size_t(i)].get() : nullptr;
}
