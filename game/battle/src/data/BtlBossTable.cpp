// The battle field points and boss types.
#include "battle/data/BtlBossTable.h"

#include <new>
#include <string>

#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlRecordList.h"

namespace {

// Loads battle field positions and boss types from two XML files into one shared table that is
// made on first use. Each load parses the file into raw rows of text and then turns names into tag
// indexes and points into vectors. Boss records are grouped by type, each record adding one phase
// to its type's row. The getters return null for an index out of range, and installDataLoadEntry
// connects load and releaseInstance to the data loading table.
BtlBossTable* g_bossTable = nullptr;
// Made with plain new when the program has no framework heaps (tools, fuzz targets).
bool g_bossTableOnHeap = false;

struct BtlFieldRow {
    std::string tag;
    Vector3 pos0{0.0f, 0.0f, 0.0f};
    Vector3 pos1{0.0f, 0.0f, 0.0f};
    Vector3 pos2{0.0f, 0.0f, 0.0f};
};

// One record describes one phase, but main and deadMacro belong to the type and are taken only
// from a record that starts a type.
struct BtlBossRawRow {
    std::string type;
    bool main = false;
    std::string deadMacro;
    std::string enterMacro;
    bool partyWait = false;
    std::string field;
    std::string bgm;
    std::string weather;
    std::string time;
    Vector3 bossPos{0.0f, 0.0f, 0.0f};
};

Vector4 formationPoint(const Vector3& v) { return Vector4(v.getX(), v.getY(), v.getZ(), 0.0f); }

// A name's index in its tag group; an empty name is none.
int32_t bossTableTagIndex(TagGroup group, const std::string& name) {
    return name.empty() ? -1 : findTag(group, name.c_str());
}

} // namespace

// The way the table was allocated is remembered because releaseInstance must free it the same way.
// With plain new a failed allocation gives null, and the next call tries again.
BtlBossTable* BtlBossTable::getInstance() {
    if (g_bossTable == nullptr) {
        g_bossTableOnHeap = getGameObjectHeap() != nullptr;
        g_bossTable = g_bossTableOnHeap ? createGameObject<BtlBossTable>() : new (std::nothrow) BtlBossTable();
    }
    return g_bossTable;
}

void BtlBossTable::releaseInstance() {
    if (g_bossTableOnHeap)
        destroyGameObject(g_bossTable);
    else
        delete g_bossTable;
    // Clearing the pointer lets a later getInstance build a fresh table instead of returning the
    // freed one.
    g_bossTable = nullptr;
}

// Passing false clears both the load entry and the release hook. When the entry runs, a table that
// could not be created counts as a failed load.
void BtlBossTable::installDataLoadEntry(bool install) {
    DataLoadTable::setEntry(kDataLoadEntry, install ? [] {
        BtlBossTable* table = getInstance();
        return table != nullptr && table->load();
    } : DataLoadTable::Entry(nullptr));
    DataLoadTable::setRelease(kDataLoadEntry, install ? &BtlBossTable::releaseInstance : nullptr);
}

const char* BtlBossTable::getPath(int32_t which) {
    return which == 0 ? "Saves/BtlField/btlfield_data.xml" : "Saves/BtlBoss/btlboss_type.xml";
}

// The bosses are not read if the fields fail, and the result is true only when both files were
// loaded.
bool BtlBossTable::load() { return loadFields() && loadBosses(); }

bool BtlBossTable::loadFields() {
    // Emptied before parsing, so a failed load leaves no fields. loadBosses differs: it replaces
    // its rows only after a successful parse and otherwise keeps the earlier ones.
    m_fields.clear();
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&BtlFieldRow::tag, "btlfield_tag");
    loader.addVector3(&BtlFieldRow::pos0, "pos0");
    loader.addVector3(&BtlFieldRow::pos1, "pos1");
    loader.addVector3(&BtlFieldRow::pos2, "pos2");
    std::vector<BtlFieldRow> rows;
    const bool parsed = loadXmlRecords(loader, getPath(0), rows);
    loader.release();
    if (!parsed)
        return false;
    m_fields.reserve(rows.size());
    for (const BtlFieldRow& row : rows) {
        BtlFieldEntry entry;
        // A record without a tag is kept with point -1, so positions in the list still match the
        // order of the records.
        entry.point = row.tag.empty() ? -1 : findBtlFieldTag(row.tag.c_str());
        entry.positions[0] = formationPoint(row.pos0);
        entry.positions[1] = formationPoint(row.pos1);
        entry.positions[2] = formationPoint(row.pos2);
        m_fields.push_back(entry);
    }
    return true;
}

bool BtlBossTable::loadBosses() {
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&BtlBossRawRow::type, "btlboss_type");
    loader.addBool(&BtlBossRawRow::main, "main");
    loader.addString(&BtlBossRawRow::deadMacro, "dead_macro");
    loader.addString(&BtlBossRawRow::enterMacro, "enter_macro");
    loader.addBool(&BtlBossRawRow::partyWait, "party_wait");
    loader.addString(&BtlBossRawRow::field, "field");
    loader.addString(&BtlBossRawRow::bgm, "bgm");
    loader.addString(&BtlBossRawRow::weather, "weather");
    loader.addString(&BtlBossRawRow::time, "time");
    loader.addVector3(&BtlBossRawRow::bossPos, "boss_pos");
    std::vector<BtlBossRawRow> rows;
    const bool parsed = loadXmlRecords(loader, getPath(1), rows);
    loader.release();
    if (!parsed)
        return false;
    // Every type gets a row, so a type number serves directly as the index in getBoss, and phases
    // from an earlier load are dropped. The vector is not resized after this, which keeps the
    // pointer into it valid during the loop.
    m_bosses.assign(size_t(kBossTypeCount), BtlBossRow());
    // Records before the first named type, and records naming no known type, add their phase to
    // the row of the last named type (row 0 to begin with).
    int32_t lastType = -1;
    BtlBossRow* current = &m_bosses[0];
    for (const BtlBossRawRow& row : rows) {
        const int32_t type = bossTableTagIndex(TagGroup::Boss, row.type);
        // For records A, unnamed, A, B this holds at the first A and at B, so A ends up with three
        // phases and B with one. If A returned after B, its main and deadMacro would be set again
        // and its new phases added behind the old ones.
        if (type >= 0 && type < kBossTypeCount && type != lastType) {
            lastType = type;
            current = &m_bosses[size_t(type)];
            current->type = type;
            current->main = row.main;
            current->deadMacro = bossTableTagIndex(TagGroup::SkillCommon, row.deadMacro);
        }
        BtlBossPhase phase;
        phase.enterMacro = bossTableTagIndex(TagGroup::SkillCommon, row.enterMacro);
        phase.partyWait = row.partyWait;
        phase.field = bossTableTagIndex(TagGroup::BtlField, row.field);
        phase.bgm = bossTableTagIndex(TagGroup::Bgm, row.bgm);
        phase.weather = bossTableTagIndex(TagGroup::Weather, row.weather);
        phase.time = bossTableTagIndex(TagGroup::TimePart, row.time);
        phase.bossPos = formationPoint(row.bossPos);
        current->phases.push_back(phase);
    }
    return true;
}

const BtlBossRow* BtlBossTable::getBoss(int32_t type) const {
    return type >= 0 && type < int32_t(m_bosses.size()) ? &m_bosses[size_t(type)] : nullptr;
}

// Relies on getBoss for the type check, so an unknown type, a phase out of range and a type
// without phases all give null.
const BtlBossPhase* BtlBossTable::getPhase(int32_t type, int32_t phase) const {
    const BtlBossRow* row = getBoss(type);
    return row != nullptr && phase >= 0 && phase < int32_t(row->phases.size()) ? &row->phases[size_t(phase)]
                                                                                : nullptr;
}

// The index is the record's position in the file, not the field tag, which is in the entry's
// point. The pointer goes stale when the fields are loaded again.
const BtlFieldEntry* BtlBossTable::getField(int32_t i) const {
    return i >= 0 && i < int32_t(m_fields.size()) ? &m_fields[size_t(i)] : nullptr;
}
