// The goal definition table: reading the goal file, converting its rows and the work-condition
// lookups.
#include "save/achievement/AchievementXml.h"

#include <array>
#include <cstdio>
#include <new>
#include <string>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/screens/LayoutList.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlRecordList.h"
#include "vxgl/memory/AllocCategory.h"

namespace {

// One record element as read, before the tag conversion.
struct AchievementXmlRow {
    int32_t nameStrId = 0;
    int32_t iconNo = 0;
    // This and the following texts hold tag names, which convertRow turns into ids; only the two
    // numbers above are read as they stand.
    std::string startEvent;
    std::string endEvent;
    std::string startAchievement;
    std::string endAchievement;
    std::string field;
    std::string fieldArea;
    std::string mission;
    std::string bonus;
    std::string workCond;
    // Kept as separate members because the loader binds by member pointer; kParamMembers gives
    // them an order to loop over.
    std::string prm0, prm1, prm2, prm3, prm4;
};

// The parameter texts in parameter order.
constexpr std::string AchievementXmlRow::*kParamMembers[kAchievementParamCount] = {
    &AchievementXmlRow::prm0, &AchievementXmlRow::prm1, &AchievementXmlRow::prm2,
    &AchievementXmlRow::prm3, &AchievementXmlRow::prm4,
};

// The watched event kind of each work condition, by value.
constexpr std::array<int8_t, kAchievementWorkCondCount> kWorkCondEventKinds = {
    0, 0, 1, 1, 1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  3,  3,  22, 22, 3,  3,  4,  5,  6,  7,  7,  7,
    8, 8, 9, 9, 10, 10, 10, 11, 12, 11, 11, 11, 13, 14, 15, 16, 16, 17, 18, 19, 19, 19, 20, 20, 20, 20, 21,
};

// Event kinds whose goals show an icon, and the icon list of each.
constexpr int32_t kMonsterKillEventKind = 2;
// The kind of work conditions 28 and 29 in the table above.
constexpr int32_t kItemEventKind = 8;
// The kind of work conditions 35 and 37 to 39; 36 has kind 12 and so gets no icon list.
constexpr int32_t kGatherEventKind = 11;

// Returned by reference wherever an id or the table is missing, so callers need no null test. It
// lives as long as the program.
const AchievementRecord kEmptyRecord{};

void bindRow(FileXmlLoader& loader) {
    loader.reset();
    loader.addInt(&AchievementXmlRow::nameStrId, "NameStrID");
    loader.addInt(&AchievementXmlRow::iconNo, "IconNo");
    loader.addString(&AchievementXmlRow::startEvent, "StartEvent");
    loader.addString(&AchievementXmlRow::endEvent, "EndEvent");
    loader.addString(&AchievementXmlRow::startAchievement, "StartAchievement");
    loader.addString(&AchievementXmlRow::endAchievement, "EndAchievement");
    loader.addString(&AchievementXmlRow::field, "Field");
    loader.addString(&AchievementXmlRow::fieldArea, "FieldArea");
    loader.addString(&AchievementXmlRow::mission, "Mission");
    loader.addString(&AchievementXmlRow::bonus, "Bonus");
    loader.addString(&AchievementXmlRow::workCond, "WorkCond");
    // Binds Prm0 to Prm4, so the element names follow kAchievementParamCount, as long as
    // kParamMembers has an entry for each.
    for (int32_t i = 0; i < kAchievementParamCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Prm%d", i);
        loader.addString(kParamMembers[i], name);
    }
}

// Each text goes to the lookup of its own tag table, so equal names in different tables do not
// mix.
AchievementRecord convertRow(const AchievementXmlRow& row) {
    AchievementRecord record;
    record.m_nameStrId = row.nameStrId;
    record.m_iconNo = row.iconNo;
    record.m_startEvent = findEventTag(row.startEvent.c_str());
    record.m_endEvent = findEventTag(row.endEvent.c_str());
    record.m_startAchievement = findAchievementTag(row.startAchievement.c_str());
    record.m_endAchievement = findAchievementTag(row.endAchievement.c_str());
    record.m_field = findFieldMapTag(row.field.c_str());
    record.m_fieldArea = findFieldAreaTag(row.fieldArea.c_str());
    record.m_mission = findMissionTag(row.mission.c_str());
    record.m_bonus = findBonusTag(row.bonus.c_str());
    record.m_workCond = findAchievementWorkTag(row.workCond.c_str());
    // What a parameter means depends on the work condition, so these use the general tag lookup
    // instead of one table.
    for (int32_t i = 0; i < kAchievementParamCount; ++i)
        record.m_prm[i] = findTagValue((row.*kParamMembers[i]).c_str());
    return record;
}

} // namespace

class AchievementXml::Impl final : public AchievementXml {
public:
    bool loadAll() override {
        onLoadBegin();
        // The result is held so that onLoadEnd also runs after a failed load.
        const bool loaded = loadDefinitions();
        onLoadEnd();
        return loaded;
    }

    const AchievementRecord& getRecord(int32_t id) const override {
        // Checked against the rows really read as well as the fixed count, since a file may hold
        // fewer rows. The returned reference points into m_records and must not be kept across a
        // reload.
        if (id < 0 || id >= kAchievementCount || id >= static_cast<int32_t>(m_records.size()))
            return kEmptyRecord;
        return m_records[static_cast<size_t>(id)];
    }

    bool loadDefinitions() override {
        // Emptied before reading, so after a failed load every id yields the empty record instead
        // of old data.
        m_records.clear();
        m_records.reserve(kAchievementCount);
        return load(kAchievementFile);
    }

    bool load(const char* path) override {
        ByteBuffer text;
        if (!readGoalFile(path, text) || text.size() == 0)
            return false;
        return parse(text.data(), text.size());
    }

    bool parse(const void* text, uint64_t length) override {
        FileXmlLoader loader;
        bindRow(loader);
        // Rows are collected apart from m_records, so a parse error leaves the records as they
        // were when parse was called.
        std::vector<AchievementXmlRow> rows;
        if (!parseXmlRecords(loader, text, length, rows))
            return false;
        // A row's position in the file is its goal id: the first row is goal 0, and moving rows
        // would change which goal the saved values belong to.
        m_records.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            m_records[i] = convertRow(rows[i]);
        return true;
    }

    int32_t getRecordCount() const override { return static_cast<int32_t>(m_records.size()); }

private:
    // The encoded file when it exists, else the plain one.
    static bool readGoalFile(const char* path, ByteBuffer& text) {
        const std::string rootPath = dataRootPath(path);
        const std::string encoded = rootPath + kEncodedFileSuffix;
        // A size other than 0 stands for existence. Once the encoded file is found its result is
        // final: a failed read does not fall back to the plain file. The reader is given the path
        // without the suffix.
        if (getDataFileSize(encoded.c_str()) != 0)
            return readEncodedDataFile(rootPath.c_str(), text, kDefaultExtraCapacity);
        if (getDataFileSize(rootPath.c_str()) == 0)
            return false;
        return readDataFile(localizeDataPath(rootPath.c_str()), text);
    }

    std::vector<AchievementRecord> m_records;
};

namespace {

AchievementXml* g_achievementXml = nullptr;
// Remembers which allocator made the table, since release must give it back the same way; null
// means operator new.
vxgl::IMemoryAllocator* g_instanceHeap = nullptr;

} // namespace

// Creates an empty table on first use and loads nothing; the definitions come with loadAll or
// loadDefinitions. If creation yields null, the next call tries again.
AchievementXml* AchievementXml::getInstance() {
    if (g_achievementXml != nullptr)
        return g_achievementXml;
    vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_USER);
    g_instanceHeap = heap;
    if (heap == nullptr)
        g_achievementXml = new (std::nothrow) Impl();
    else
        g_achievementXml =
            createObject<Impl>(heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT, __LINE__, __FILE__});
    return g_achievementXml;
}

void AchievementXml::release() {
    AchievementXml* table = g_achievementXml;
    // Cleared before the object is destroyed, so the global never points at a dead table and a
    // later getInstance builds a new one.
    g_achievementXml = nullptr;
    if (table == nullptr)
        return;
    if (g_instanceHeap == nullptr)
        delete table;
    else
        destroyObject(static_cast<Impl*>(table), g_instanceHeap);
}

const AchievementRecord& getEmptyAchievementRecord() {
    return kEmptyRecord;
}

// Example: 14 gives 3 and 28 gives 8. A value outside the table, including -1 for a goal without a
// work condition, gives -1.
int32_t getWorkCondEventKind(int32_t workCond) {
    if (workCond < 0 || workCond >= kAchievementWorkCondCount)
        return -1;
    return kWorkCondEventKinds[static_cast<size_t>(workCond)];
}

const char* getAchievementIconList(int32_t id) {
    // Uses the pointer directly instead of getInstance, so asking for an icon never creates the
    // table.
    const AchievementXml* table = g_achievementXml;
    const AchievementRecord& record = table != nullptr ? table->getRecord(id) : kEmptyRecord;
    const int32_t kind = getWorkCondEventKind(record.m_workCond);
    if (kind == kMonsterKillEventKind)
        return "battle_target_icon";
    if (kind == kItemEventKind || kind == kGatherEventKind)
        return "item_icon";
    return nullptr;
}

// Null when the goal's kind has no icon list or when the layouts or the goal table are not there,
// so callers must handle a missing icon.
const char* getAchievementIconPath(int32_t id) {
    const char* list = getAchievementIconList(id);
    if (list == nullptr)
        return nullptr;
    const LayoutList* layouts = LayoutList::getInstance();
    const AchievementXml* table = g_achievementXml;
    if (layouts == nullptr || table == nullptr)
        return nullptr;
    return layouts->findPath(list, table->getRecord(id).m_iconNo);
}
