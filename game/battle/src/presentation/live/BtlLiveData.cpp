// Loading the commentary tables: tag attributes become indices, lines are grouped by their entry,
// entries fill the 72 slots in file order.
#include "battle/presentation/live/BtlLiveData.h"

#include <new>
#include <string>

#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlRecordList.h"

namespace {

// The one instance, made by the first getInstance() and dropped by release(). The flag below
// belongs to it and tells release() how it was allocated.
BtlLiveData* g_liveData = nullptr;
// Made with plain new when the program has no framework heaps (tools, fuzz targets).
bool g_liveDataOnHeap = false;

// One line record as text; readLines() turns the tags into indices.
struct BtlLiveLineRaw {
    std::string messId;
    std::string messTag;
    std::string entryTag;
    std::string charaTag;
    std::string faceTag;
    std::string beginEvent;
    std::string endEvent;
    int32_t voiceNo = 0;
};

// An empty attribute becomes -1 without a lookup. For a condition tag this matters:
// BtlLiveMgr::checkCondition() lets -1 pass.
int32_t liveTagIndex(TagGroup group, const std::string& name) {
    return name.empty() ? -1 : findTag(group, name.c_str());
}

// Ties record attributes to members. The quoted names are the file's spelling, so messID and the
// member messId differ in case.
void bindLineRaw(FileXmlLoader& loader) {
    loader.reset();
    loader.addString(&BtlLiveLineRaw::messId, "messID");
    loader.addString(&BtlLiveLineRaw::messTag, "messTag");
    loader.addString(&BtlLiveLineRaw::entryTag, "entryTag");
    loader.addString(&BtlLiveLineRaw::charaTag, "charaTag");
    loader.addString(&BtlLiveLineRaw::faceTag, "faceTag");
    loader.addString(&BtlLiveLineRaw::beginEvent, "beginEvent");
    loader.addString(&BtlLiveLineRaw::endEvent, "endEvent");
    loader.addInt(&BtlLiveLineRaw::voiceNo, "voiceNo");
}

// The loader binds named members, so the five parameters are five members here.
struct BtlLiveEntryRawFlat {
    std::string entryTag;
    std::string condTag;
    int32_t initRate = 0;
    int32_t addRate = 0;
    int32_t priority = 0;
    std::string timingTag;
    std::string prm1, prm2, prm3, prm4, prm5;
};

// prm1 to prm5 end up in slot.prm[0] to slot.prm[4], which is how checkCondition() addresses them.
void bindEntryRaw(FileXmlLoader& loader) {
    loader.reset();
    loader.addString(&BtlLiveEntryRawFlat::entryTag, "entryTag");
    loader.addString(&BtlLiveEntryRawFlat::condTag, "condTag");
    loader.addInt(&BtlLiveEntryRawFlat::initRate, "initRate");
    loader.addInt(&BtlLiveEntryRawFlat::addRate, "addRate");
    loader.addInt(&BtlLiveEntryRawFlat::priority, "priority");
    loader.addString(&BtlLiveEntryRawFlat::timingTag, "timingTag");
    loader.addString(&BtlLiveEntryRawFlat::prm1, "prm1");
    loader.addString(&BtlLiveEntryRawFlat::prm2, "prm2");
    loader.addString(&BtlLiveEntryRawFlat::prm3, "prm3");
    loader.addString(&BtlLiveEntryRawFlat::prm4, "prm4");
    loader.addString(&BtlLiveEntryRawFlat::prm5, "prm5");
}

} // namespace

BtlLiveData::BtlLiveData() = default;

BtlLiveData* BtlLiveData::getInstance() {
    if (g_liveData == nullptr) {
        // The choice is stored before the object is made, because release() must free it the same
        // way even if the heap state has changed by then. If creation fails the pointer stays null
        // and the next call tries again.
        g_liveDataOnHeap = getGameObjectHeap() != nullptr;
        g_liveData = g_liveDataOnHeap ? createGameObject<BtlLiveData>() : new (std::nothrow) BtlLiveData();
    }
    return g_liveData;
}

// Ends the life of the lists and entries, so pointers from getLines() and getEntry() must not be
// kept across it. A later getInstance() starts with a new object.
void BtlLiveData::release() {
    if (g_liveDataOnHeap)
        destroyGameObject(g_liveData);
    else
        delete g_liveData;
    g_liveData = nullptr;
}

// Registers loading and release as a pair, or clears both.
void BtlLiveData::installDataLoadEntry(bool install) {
    DataLoadTable::setEntry(kDataLoadEntry, install ? &BtlLiveData::loadAll : DataLoadTable::Entry(nullptr));
    DataLoadTable::setRelease(kDataLoadEntry, install ? &BtlLiveData::release : nullptr);
}

// Lines come first; if they fail, the entries are not read.
bool BtlLiveData::loadAll() { return loadLines() && loadEntries(); }

// Replaces all line lists with the given records. The row type is local to this source file, so
// the class declares a template instead of naming it. Dropped lines do not count as failure.
template <class Raw>
bool BtlLiveData::readLines(const std::vector<Raw>& raws) {
    // Without this a second load would append to the old lines and double them.
    for (std::vector<BtlLiveLine>& list : m_lines)
        list.clear();
    for (const BtlLiveLineRaw& raw : raws) {
        BtlLiveLine line;
        line.textId = TextTable::findTextId(raw.messId.c_str());
        line.messageNo = liveTagIndex(TagGroup::BtlLiveMessage, raw.messTag);
        line.entry = liveTagIndex(TagGroup::BtlLiveEntry, raw.entryTag);
        line.charaId = liveTagIndex(TagGroup::Chara, raw.charaTag);
        line.face = liveTagIndex(TagGroup::BtlLiveFace, raw.faceTag);
        line.beginEvent = liveTagIndex(TagGroup::Event, raw.beginEvent);
        line.endEvent = liveTagIndex(TagGroup::Event, raw.endEvent);
        line.voiceNo = raw.voiceNo;
        // A line whose entry is unknown (or outside the table) belongs to no entry: dropped.
        if (line.entry >= 0 && line.entry < kEntryCount)
            m_lines[line.entry].push_back(line);
    }
    return true;
}

template <class Raw>
bool BtlLiveData::readEntries(const std::vector<Raw>& raws) {
    // All slots go back to defaults first: with 50 records, slots 50 to 71 stay default instead of
    // keeping older data.
    m_entries.assign(size_t(kEntryCount), BtlLiveEntry());
    // Records fill the slots in file order, whatever their own entry tag says; records past the
    // 72nd have no slot and are ignored.
    const size_t count = raws.size() < size_t(kEntryCount) ? raws.size() : size_t(kEntryCount);
    for (size_t i = 0; i < count; ++i) {
        const BtlLiveEntryRawFlat& raw = raws[i];
        BtlLiveEntry& slot = m_entries[i];
        // The record's own tag, which may differ from the slot number i. trigger() uses this value
        // to find the lines, while getEntry() goes by slot.
        slot.entry = liveTagIndex(TagGroup::BtlLiveEntry, raw.entryTag);
        slot.cond = liveTagIndex(TagGroup::BtlLiveCond, raw.condTag);
        slot.initRate = raw.initRate;
        slot.addRate = raw.addRate;
        slot.priority = raw.priority;
        slot.timing = liveTagIndex(TagGroup::BtlLiveTiming, raw.timingTag);
        const std::string* prms[5] = {&raw.prm1, &raw.prm2, &raw.prm3, &raw.prm4, &raw.prm5};
        // Each parameter text is turned into a number here, so conditions compare plain integers
        // later.
        for (int32_t p = 0; p < 5; ++p)
            slot.prm[p] = findTagValue(prms[p]->c_str());
    }
    return true;
}

// Can run before anything else has made the instance, since getInstance() creates it. The buffer
// holds the text until parsing is done.
bool BtlLiveData::loadLines() {
    BtlLiveData* data = getInstance();
    if (data == nullptr)
        return false;
    ByteBuffer text;
    const std::string file = readXmlRecordText(kLinesPath, text);
    return data->parseLines(text.data(), text.size(), file.c_str());
}

bool BtlLiveData::loadEntries() {
    BtlLiveData* data = getInstance();
    if (data == nullptr)
        return false;
    ByteBuffer text;
    const std::string file = readXmlRecordText(kEntriesPath, text);
    return data->parseEntries(text.data(), text.size(), file.c_str());
}

// Bind, parse, then fill. The loader is released whether parsing worked or not, and after a failed
// parse readLines() is not called, so the lines already loaded stay.
bool BtlLiveData::parseLines(const void* text, uint64_t length, const char* name) {
    FileXmlLoader loader;
    bindLineRaw(loader);
    std::vector<BtlLiveLineRaw> raws;
    const bool parsed = parseXmlRecords(loader, text, length, raws, name);
    loader.release();
    return parsed && readLines(raws);
}

// Same sequence as parseLines(): a failed parse leaves the entry table untouched.
bool BtlLiveData::parseEntries(const void* text, uint64_t length, const char* name) {
    FileXmlLoader loader;
    bindEntryRaw(loader);
    std::vector<BtlLiveEntryRawFlat> raws;
    const bool parsed = parseXmlRecords(loader, text, length, raws, name);
    loader.release();
    return parsed && readEntries(raws);
}

// Null means the number is outside the table; a valid entry without lines gives an empty list.
const std::vector<BtlLiveLine>* BtlLiveData::getLines(int32_t entry) const {
    return entry >= 0 && entry < kEntryCount ? &m_lines[entry] : nullptr;
}

// Tested against the table's real size, so an empty table gives null too.
const BtlLiveEntry* BtlLiveData::getEntry(int32_t entry) const {
    return entry >= 0 && entry < int32_t(m_entries.size()) ? &m_entries[size_t(entry)] : nullptr;
}

// Counts the lines kept, without those readLines() dropped for an unknown entry.
int32_t BtlLiveData::countLines() const {
    size_t n = 0;
    for (const std::vector<BtlLiveLine>& list : m_lines)
        n += list.size();
    return int32_t(n);
}
