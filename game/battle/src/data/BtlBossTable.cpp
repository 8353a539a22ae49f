// The battle field points.
#include "battle/data/BtlBossTable.h"

#include <new>
#include <string>

#include "core/DataLoadTable.h"
#include "core/GameObjectHeap.h"
#include "data/FileXmlLoader.h"
#include "data/TagTables.h"
#include "data/XmlRecordList.h"

namespace {

BtlBossTable* g_bossTable = nullptr;
// Made with plain new when the program has no framework heaps (tools, fuzz targets).
bool g_bossTableOnHeap = false;

struct BtlFieldRow {
    std::string tag;
    Vector3 pos0{0.0f, 0.0f, 0.0f};
    Vector3 pos1{0.0f, 0.0f, 0.0f};
    Vector3 pos2{0.0f, 0.0f, 0.0f};
};

Vector4 formationPoint(const Vector3& v) { return Vector4(v.getX(), v.getY(), v.getZ(), 0.0f); }

} // namespace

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
    g_bossTable = nullptr;
}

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

bool BtlBossTable::load() { return loadFields(); }

bool BtlBossTable::loadFields() {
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
        entry.point = row.tag.empty() ? -1 : findBtlFieldTag(row.tag.c_str());
        entry.positions[0] = formationPoint(row.pos0);
        entry.positions[1] = formationPoint(row.pos1);
        entry.positions[2] = formationPoint(row.pos2);
        m_fields.push_back(entry);
    }
    return true;
}

const BtlFieldEntry* BtlBossTable::getField(int32_t i) const {
    return i >= 0 && i < int32_t(m_fields.size()) ? &m_fields[size_t(i)] : nullptr;
}
