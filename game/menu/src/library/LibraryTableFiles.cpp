// Loading the library tables: each file is read whole and decoded, every element child of its
// root binds its attributes into a raw record, and each raw record becomes an entry once its names
// are looked up in the game's tag and text tables.
#include "menu/library/LibraryData.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "../MenuObjectHolder.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlRecordList.h"
#include "vxgl/system/Log.h"

namespace {

// Turns six XML tables into lists of entries that are looked up by kind and position. loadAll runs
// loadTable for one kind after another; that binds the XML attributes to a raw record type, parses
// the file through readLibraryRecords and resolves the strings to ids. The plain kinds end up in
// m_plain and the two paged kinds, words and help, in m_paged, both inside the object kept by this
// holder. Until a table is loaded its count is 0 and the finders return null for it. Entries keep
// the order of the parsed records, so an entry's index is its record's place in the file.
MenuObjectHolder<LibraryData> g_library;

// Indexed by kind, like kLibraryTableSizes below, so both lists must keep the order of the kind
// values. A swapped pair would read one kind's file into another kind's table.
constexpr const char* kLibraryFileNames[kLibraryKindCount] = {
    "LibraryFragmentEpisode.xml", "LibraryFragmentBase.xml", "LibraryMonster.xml",
    "LibraryItem.xml",            "LibraryWord.xml",         "LibraryHelp.xml",
};
// The expected entry counts. Loading fewer gives a warning and not a failure, and getWalkCount
// uses them as a ceiling for larger files.
constexpr int32_t kLibraryTableSizes[kLibraryKindCount] = {
    LibraryData::kFragEpiCount, LibraryData::kFragEffCount, LibraryData::kMonsterCount,
    LibraryData::kItemCount,    LibraryData::kWordCount,    LibraryData::kHelpCount,
};

bool isLibraryKind(int32_t kind) { return kind >= 0 && kind < kLibraryKindCount; }
// These kinds are stored in m_paged at kind - kLibraryWord, so the word and help values must stay
// next to each other, with word first.
bool isPagedLibraryKind(int32_t kind) { return kind == kLibraryWord || kind == kLibraryHelp; }

// The strings are the attribute names in the XML, so renaming one means changing the data files as
// well.
void addLibraryFields(FileXmlLoader& loader) {
    loader.addString(&LibraryRecord::tag, "tag");
    loader.addString(&LibraryRecord::noteId, "note_id");
    loader.addBool(&LibraryRecord::permit, "permit");
}

void addPagedLibraryFields(FileXmlLoader& loader) {
    loader.addString(&LibraryPagedRecord::tag, "tag");
    loader.addString(&LibraryPagedRecord::noteId, "note_id");
    loader.addBool(&LibraryPagedRecord::permit, "permit");
    loader.addString(&LibraryPagedRecord::startEv, "startEv");
    loader.addString(&LibraryPagedRecord::endEv, "endEv");
    // Both members are rows of strings, so each page is bound by byte offset: page 1 of the images
    // is "img1" at the start of img plus one sizeof(std::string). The arithmetic holds as long as
    // the pages are std::string elements stored back to back.
    const uint32_t images = xmlFieldOffset(&LibraryPagedRecord::img);
    const uint32_t texts = xmlFieldOffset(&LibraryPagedRecord::text);
    for (int32_t page = 0; page < LibraryPagedEntry::kPageCount; ++page) {
        // The longest name, "text" plus an int of up to 11 characters and the terminator, needs 16
        // bytes, so nothing is cut off.
        char name[32];
        std::snprintf(name, sizeof name, "img%d", page);
        loader.addField(XML_FIELD_STRING, images + uint32_t(page) * uint32_t(sizeof(std::string)), name);
        std::snprintf(name, sizeof name, "text%d", page);
        loader.addField(XML_FIELD_STRING, texts + uint32_t(page) * uint32_t(sizeof(std::string)), name);
    }
    loader.addString(&LibraryPagedRecord::tab, "tab");
}

// The entry id of a plain record's tag in the kind's tag table.
int32_t findLibraryEntryId(int32_t kind, const std::string& tag, int32_t* itemsOutOfRange) {
    switch (kind) {
    case kLibraryFragEpi:
        return findFragmentTag(tag.c_str());
    case kLibraryFragEff:
        return findFragmentBaseTag(tag.c_str());
    case kLibraryMonster:
        return findMonsterTag(tag.c_str());
    case kLibraryItem: {
        // Item tags past the item ids name treasures; the knowledge arrays stop at 265.
        const int32_t item = findItemTag(tag.c_str());
        // An id equal to kItemIdLimit already counts as out of range. A negative lookup result
        // passes this test and is returned as it is, without being counted.
        if (item < LibraryData::kItemIdLimit)
            return item;
        // Counted here and not logged, so that loadTable can write one line for the whole table.
        ++*itemsOutOfRange;
        return -1;
    }
    default:
        return -1;
    }
}

// Record and addFields must belong together, because the fields are bound as offsets into Record.
// The kind indexes the file names unchecked, so callers validate it first.
template <class Record>
bool readLibraryRecords(int32_t kind, std::vector<Record>& records, void (*addFields)(FileXmlLoader&)) {
    FileXmlLoader loader;
    loader.reset();
    addFields(loader);
    const std::string path = std::string(LibraryData::kFolder) + kLibraryFileNames[kind];
    // The result is held until the loader has been released, so a failed parse releases it too.
    const bool parsed = loadXmlRecords(loader, path.c_str(), records);
    loader.release();
    return parsed;
}

// loadTable still succeeds after this warning, and getWalkCount then stops at the loaded count.
void reportShortLibraryTable(int32_t kind, size_t loaded) {
    vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, "library",
                   "library table %s holds %zu entries of %d; the others stay absent\n", kLibraryFileNames[kind], loaded,
                   kLibraryTableSizes[kind]);
}

} // namespace

const char* LibraryData::getFileName(int32_t kind) { return isLibraryKind(kind) ? kLibraryFileNames[kind] : nullptr; }
int32_t LibraryData::getTableSize(int32_t kind) { return isLibraryKind(kind) ? kLibraryTableSizes[kind] : 0; }

LibraryData* LibraryData::getInstance() { return g_library.get(); }
LibraryData* LibraryData::findInstance() { return g_library.peek(); }
void LibraryData::releaseInstance() { g_library.release(); }

// Stops at the first table that fails: the tables before it stay filled and those after it are
// left as they were.
bool LibraryData::loadAll() {
    LibraryData* data = getInstance();
    if (data == nullptr)
        return false;
    using Loader = bool (*)(LibraryData&);
    // The array is sized by the number of kinds, so a new kind without a loader here would leave a
    // null pointer for the loop to call.
    static constexpr Loader kLoaders[kLibraryKindCount] = {
        [](LibraryData& d) { return d.loadTable(kLibraryFragEpi); },
        [](LibraryData& d) { return d.loadTable(kLibraryFragEff); },
        [](LibraryData& d) { return d.loadTable(kLibraryMonster); },
        [](LibraryData& d) { return d.loadTable(kLibraryItem); },
        [](LibraryData& d) { return d.loadTable(kLibraryWord); },
        [](LibraryData& d) { return d.loadTable(kLibraryHelp); },
    };
    for (Loader loader : kLoaders)
        if (!loader(*data))
            return false;
    return true;
}

// Loading a kind again replaces its table. A failed parse returns before the clear, so the earlier
// entries survive it.
bool LibraryData::loadTable(int32_t kind) {
    if (!isLibraryKind(kind))
        return false;
    size_t loaded = 0;
    if (isPagedLibraryKind(kind)) {
        std::vector<LibraryPagedRecord> records;
        if (!readLibraryRecords(kind, records, &addPagedLibraryFields))
            return false;
        std::vector<LibraryPagedEntry>& table = m_paged[kind - kLibraryWord];
        table.clear();
        table.reserve(records.size());
        for (const LibraryPagedRecord& record : records) {
            LibraryPagedEntry entry;
            entry.noteText = TextTable::findTextId(record.noteId.c_str());
            entry.permitted = record.permit;
            entry.startEvent = findEventTag(record.startEv.c_str());
            entry.endEvent = findEventTag(record.endEv.c_str());
            for (int32_t page = 0; page < LibraryPagedEntry::kPageCount; ++page) {
                entry.image[size_t(page)] = findIpuTag(record.img[page].c_str());
                entry.pageText[size_t(page)] = TextTable::findTextId(record.text[page].c_str());
            }
            entry.tab = findLibraryTabTag(record.tab.c_str());
            table.push_back(entry);
        }
        loaded = table.size();
    } else {
        std::vector<LibraryRecord> records;
        if (!readLibraryRecords(kind, records, &addLibraryFields))
            return false;
        std::vector<LibraryEntry>& table = m_plain[kind];
        table.clear();
        table.reserve(records.size());
        int32_t itemsOutOfRange = 0;
        // A record whose tag gives no id still becomes an entry; skipping it would shift the index
        // of the entries behind it.
        for (const LibraryRecord& record : records)
            table.push_back({findLibraryEntryId(kind, record.tag, &itemsOutOfRange), TextTable::findTextId(record.noteId.c_str()),
                             record.permit});
        if (itemsOutOfRange > 0)
            vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, "library",
                           "library table %s: %d item tags past item %d give no entry id\n", kLibraryFileNames[kind],
                           itemsOutOfRange, kItemIdLimit - 1);
        loaded = table.size();
    }
    if (loaded < size_t(kLibraryTableSizes[kind]))
        reportShortLibraryTable(kind, loaded);
    return true;
}

// Paged and invalid kinds share one static empty vector, so the reference is valid in every case
// and can be looped over without a test. The whole table is returned, including entries past
// getTableSize.
const std::vector<LibraryEntry>& LibraryData::getEntries(int32_t kind) const {
    static const std::vector<LibraryEntry> kNone;
    return kind >= 0 && kind < kLibraryWord ? m_plain[kind] : kNone;
}

int32_t LibraryData::getLoadedCount(int32_t kind) const {
    // Tested first because isLibraryKind also accepts the paged kinds, and m_plain would then be
    // indexed with one of them.
    if (isPagedLibraryKind(kind))
        return int32_t(m_paged[kind - kLibraryWord].size());
    return isLibraryKind(kind) ? int32_t(m_plain[kind].size()) : 0;
}

// With a table size of 10, 7 loaded entries give 7 and 12 loaded entries give 10. An invalid kind
// gives 0.
int32_t LibraryData::getWalkCount(int32_t kind) const { return std::min(getTableSize(kind), getLoadedCount(kind)); }

// Serves both groups, as a paged entry is handed out through its LibraryEntry part. An unknown
// kind has a walk count of 0, so it is refused before a table is indexed. The pointer goes into
// the table's vector and does not survive another loadTable of that kind.
const LibraryEntry* LibraryData::findEntry(int32_t kind, int32_t i) const {
    if (i < 0 || i >= getWalkCount(kind))
        return nullptr;
    if (isPagedLibraryKind(kind))
        return &m_paged[kind - kLibraryWord][size_t(i)];
    return &m_plain[kind][size_t(i)];
}

const LibraryPagedEntry* LibraryData::findPagedEntry(int32_t kind, int32_t i) const {
    if (!isPagedLibraryKind(kind) || i < 0 || i >= getWalkCount(kind))
        return nullptr;
    return &m_paged[kind - kLibraryWord][size_t(i)];
}
