// The dungeon tables. A joint cell value the codes do not know is stored as no cell at its own
// position, so the cells after it keep their places in the grid.
#include "data/story/DungeonData.h"

#include <atomic>
#include <string>

#include "../records/DataTableHolder.h"
#include "../records/TableFileReport.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"

namespace {

// Loads three dungeon tables and answers questions that span them. A set names a joint pattern and
// a collect pattern; the loaders turn these tags into ids, and the find methods go from a set id
// to its record and from there to the matching patterns. The tables are joined at lookup, not
// while loading, so no loader reads another's records. The state flag is separate from the tables
// and is kept across their release.
DataTableHolder<DungeonData> g_dungeonData;
// Atomic, so one thread may set it while another reads it without a lock.
std::atomic<uint8_t> g_dungeonStateFlag{0};

constexpr const char* kDungeonSetPath = "Saves/dungeon/dungeonSet.xml";
constexpr const char* kJointPtnPath = "Saves/dungeon/jointPtn.xml";
constexpr const char* kCollectPtnPath = "Saves/dungeon/collectPtn.xml";

struct DungeonSetRow {
    std::string dungeonSetTag, jointPtnTag, collectPtnTag;
    int32_t mapMin, mapMax;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&DungeonSetRow::dungeonSetTag, "dungeonSetTag");
        loader.addString(&DungeonSetRow::jointPtnTag, "jointPtnTag");
        loader.addInt(&DungeonSetRow::mapMin, "mapMin");
        loader.addInt(&DungeonSetRow::mapMax, "mapMax");
        loader.addString(&DungeonSetRow::collectPtnTag, "collectPtnTag");
    }
};

// One integer for each cell of the grid, in the order of the numbered attributes.
struct JointPtnRow {
    std::string jointPtnTag;
    int32_t cell[kDungeonCellCount];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&JointPtnRow::jointPtnTag, "jointPtnTag");
        // "S01" .. "S99", then "S100" .. "S114"; absent cells read -1.
        for (size_t i = 0; i < size_t(kDungeonCellCount); ++i)
            bindElement(loader, XML_FIELD_ID, &JointPtnRow::cell, i, attributeName("S%02d", int(i) + 1));
    }
};

struct CollectPtnRow {
    std::string collectPtnTag, itemGroupTag;
    int32_t chgLv, chgMin, chgMax;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&CollectPtnRow::collectPtnTag, "collectPtnTag");
        loader.addString(&CollectPtnRow::itemGroupTag, "itemGroupTag");
        loader.addInt(&CollectPtnRow::chgLv, "chgLv");
        loader.addInt(&CollectPtnRow::chgMin, "chgMin");
        loader.addInt(&CollectPtnRow::chgMax, "chgMax");
    }
};

} // namespace

// Shifts the file's -1..2 to the codes 0..3. The result -1 means an unknown value and must not be
// confused with the input -1, which is valid and gives 0.
int32_t dungeonCellCode(int32_t value) { return value >= -1 && value <= 2 ? value + 1 : -1; }

void setDungeonStateFlag(uint8_t value) { g_dungeonStateFlag.store(value); }
uint8_t getDungeonStateFlag() { return g_dungeonStateFlag.load(); }

DungeonData* DungeonData::getInstance() { return g_dungeonData.get(); }
void DungeonData::releaseInstance() { g_dungeonData.release(); }

// Stops at the first table that fails; those loaded before it keep their new records.
bool DungeonData::loadAll() { return loadDungeonSet() && loadJointPtn() && loadCollectPtn(); }

bool DungeonData::loadDungeonSet() {
    std::vector<DungeonSetRow> rows;
    if (!loadTableRows(kDungeonSetPath, rows))
        return false;
    m_sets.clear();
    // The ids of the two patterns are stored without checking that such patterns exist;
    // findJointPtn and getCollectPtnList deal with a missing one.
    for (const DungeonSetRow& row : rows)
        m_sets.push_back(DungeonSetRecord{tagOf(findDungeonSetTag, row.dungeonSetTag),
                                          tagOf(findJointPatternTag, row.jointPtnTag),
                                          tagOf(findCollectPatternTag, row.collectPtnTag), row.mapMin, row.mapMax});
    return true;
}

bool DungeonData::loadJointPtn() {
    std::vector<JointPtnRow> rows;
    if (!loadTableRows(kJointPtnPath, rows))
        return false;
    m_joints.clear();
    // Counted over the whole file, so many bad cells lead to a single report.
    size_t badCells = 0;
    for (const JointPtnRow& row : rows) {
        JointPtnRecord joint;
        joint.jointPtnId = tagOf(findJointPatternTag, row.jointPtnTag);
        joint.cells.reserve(kDungeonCellCount);
        // Each value adds exactly one entry, known or not, so entry i belongs to attribute number
        // i + 1: entry 0 is S01 and entry 99 is S100.
        for (const int32_t value : row.cell) {
            const int32_t code = dungeonCellCode(value);
            if (code < 0)
                ++badCells;
            joint.cells.push_back(code < 0 ? DUNGEON_CELL_NONE : code);
        }
        m_joints.push_back(std::move(joint));
    }
    // Bad cells are reported but do not fail the load, as each already has a replacement.
    if (badCells != 0)
        reportBadTableFile(kJointPtnPath, "cell values outside -1..2 read as no cell", badCells, 0);
    return true;
}

bool DungeonData::loadCollectPtn() {
    std::vector<CollectPtnRow> rows;
    if (!loadTableRows(kCollectPtnPath, rows))
        return false;
    m_collects.clear();
    // Only the low 8 bits of chgLv are kept: 258 is stored as 2 and -1 as 255. The other two
    // numbers keep their full width.
    for (const CollectPtnRow& row : rows)
        m_collects.push_back(CollectPtnRecord{tagOf(findCollectPatternTag, row.collectPtnTag),
                                              tagOf(findCollectGroupTag, row.itemGroupTag),
                                              uint8_t(uint32_t(row.chgLv) & 0xFFu), row.chgMin, row.chgMax});
    return true;
}

// The range test keeps a negative id from matching a record that itself holds a negative id. If
// several records share an id, the first in the file wins. The pointer leads into m_sets, so it is
// good only until the table is loaded again or released.
const DungeonSetRecord* DungeonData::findDungeonSet(int32_t setId) const {
    if (setId < 0 || setId >= kDungeonSetCount)
        return nullptr;
    for (const DungeonSetRecord& set : m_sets)
        if (set.setId == setId)
            return &set;
    return nullptr;
}

// Takes the id of a set, not of a pattern. Null can mean an unknown set, a pattern id out of range
// or a pattern with no record.
const JointPtnRecord* DungeonData::findJointPtn(int32_t setId) const {
    const DungeonSetRecord* set = findDungeonSet(setId);
    if (set == nullptr || set->jointPtnId < 0 || set->jointPtnId >= kJointPatternCount)
        return nullptr;
    for (const JointPtnRecord& joint : m_joints)
        if (joint.jointPtnId == set->jointPtnId)
            return &joint;
    return nullptr;
}

// Appends to out without clearing it, so a caller reusing a vector has to empty it first. A
// pattern may have several records, and all of them are added in file order; an unknown set adds
// nothing.
void DungeonData::getCollectPtnList(std::vector<const CollectPtnRecord*>& out, int32_t setId) const {
    const DungeonSetRecord* set = findDungeonSet(setId);
    if (set == nullptr || set->collectPtnId < 0 || set->collectPtnId >= kCollectPatternCount)
        return;
    for (const CollectPtnRecord& collect : m_collects)
        if (collect.collectPtnId == set->collectPtnId)
            out.push_back(&collect);
}
