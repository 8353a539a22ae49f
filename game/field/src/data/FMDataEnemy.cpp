// The enemy placements and enemy records.
#include "field/data/FMDataEnemy.h"

#include <string>

#include "data/records/FileXmlLoader.h"
#include "data/records/XmlRecordList.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/system/Log.h"

namespace {

// Reads enemy placements and enemy records from two XML tables, checks them against each other and
// answers queries by map, group and story progress. Text goes through file-local row structs first
// and is copied into the member tables only when both documents pass, so a refused table leaves
// both lists empty. A placement points at its enemy by position in the record table, not by id.
// Returned pointers refer to vector elements and end with the next initialize, load or parse.
constexpr int32_t kEnemyMapCount = 368;

// Parse target for one placement. The defaults matter: a row that lacks its row number, map or
// enemy record keeps -1 there and is refused by parse, while a missing event stays -1 and is
// accepted.
struct EnemyPlacementXml {
    int32_t row = -1;
    int32_t placementId = -1;
    int32_t enemyRecord = -1;
    int32_t group = -1;
    int32_t afterEvent = -1;
    int32_t beforeEvent = -1;
    int32_t beforeEvent2 = -1;
    int32_t missionIs = -1;
    int32_t missionIsNot = -1;
    int32_t map = -1;
    Vector3 position{0.0f};
    float direction = 0.0f;
    int32_t encount = -1;
};

// Parse target for one enemy record. The numbered parameters are separate members because the
// loader binds each by member pointer; parse gathers them into one array.
struct EnemyRecordXml {
    int32_t id = -1;
    int32_t charaId = -1;
    float scale = 1.0f;
    int32_t spawnPercent = 0;
    int32_t spawnKind = 0;
    float p5 = 0, p6 = 0, p7 = 0, p8 = 0, p9 = 0, p10 = 0, p11 = 0, p12 = 0, p13 = 0, p14 = 0, p15 = 0, p16 = 0,
          p17 = 0, p18 = 0, p19 = 0, p20 = 0, p21 = 0;
    std::string sightScript, roamScript;
};

// Returns false so that a failed check in parse can log its reason and leave in one statement.
bool refuseEnemyTable(const char* file, const std::string& reason) {
    debugPrintf("field: %s is refused: %s\n", file, reason.c_str());
    return false;
}

// -1 is allowed because it stands for no event, as matchPlacement shows for beforeEvent2; anything
// lower is bad data.
bool eventOk(int32_t event) { return event >= -1; }

} // namespace

void FMDataEnemy::initialize(int) {
    m_placements.clear();
    m_records.clear();
}

// These two loaders only fetch the raw text; parse binds the fields on loaders of its own. Both
// files must be readable, since placements cannot be checked without the records they refer to.
bool FMDataEnemy::load() {
    initialize(0);
    FileXmlLoader placements, records;
    if (!placements.load(kPlacementFile) || !records.load(kRecordFile)) {
        debugPrintf("field: the enemy tables could not be read; no enemies are placed\n");
        return false;
    }
    const ByteBuffer* p = placements.textBuffer();
    const ByteBuffer* r = records.textBuffer();
    return parse(std::string(reinterpret_cast<const char*>(p->data()), p->size()),
                 std::string(reinterpret_cast<const char*>(r->data()), r->size()));
}

// Clears both tables first and fills them last, so each early return leaves them empty rather than
// holding old or partial data.
bool FMDataEnemy::parse(const std::string& placementText, const std::string& recordText) {
    m_placements.clear();
    m_records.clear();
    FileXmlLoader loader;
    loader.addInt(&EnemyPlacementXml::row, "row");
    loader.addInt(&EnemyPlacementXml::placementId, "placementId");
    loader.addInt(&EnemyPlacementXml::enemyRecord, "enemyRecord");
    loader.addInt(&EnemyPlacementXml::group, "group");
    loader.addInt(&EnemyPlacementXml::afterEvent, "afterEvent");
    loader.addInt(&EnemyPlacementXml::beforeEvent, "beforeEvent");
    loader.addInt(&EnemyPlacementXml::beforeEvent2, "beforeEvent2");
    loader.addInt(&EnemyPlacementXml::missionIs, "missionIs");
    loader.addInt(&EnemyPlacementXml::missionIsNot, "missionIsNot");
    loader.addInt(&EnemyPlacementXml::map, "map");
    loader.addInt(&EnemyPlacementXml::encount, "encount");
    loader.addVector3(&EnemyPlacementXml::position, "position");
    loader.addFloat(&EnemyPlacementXml::direction, "direction");
    std::vector<EnemyPlacementXml> placements;
    if (!parseXmlRecords(loader, placementText.data(), placementText.size(), placements, kPlacementFile))
        return refuseEnemyTable(kPlacementFile, "it does not parse");

    FileXmlLoader recordLoader;
    recordLoader.addInt(&EnemyRecordXml::id, "id");
    recordLoader.addInt(&EnemyRecordXml::charaId, "charaId");
    recordLoader.addFloat(&EnemyRecordXml::scale, "scale");
    recordLoader.addInt(&EnemyRecordXml::spawnPercent, "spawnPercent");
    recordLoader.addInt(&EnemyRecordXml::spawnKind, "spawnKind");
    // This list fixes the parameter order for both the binding and the copy below: index 0 is p5
    // and index 16 is p21. It must stay in step with the names that follow.
    float EnemyRecordXml::*const params[FMEnemyRecord::kParamCount] = {
        &EnemyRecordXml::p5,  &EnemyRecordXml::p6,  &EnemyRecordXml::p7,  &EnemyRecordXml::p8,  &EnemyRecordXml::p9,
        &EnemyRecordXml::p10, &EnemyRecordXml::p11, &EnemyRecordXml::p12, &EnemyRecordXml::p13, &EnemyRecordXml::p14,
        &EnemyRecordXml::p15, &EnemyRecordXml::p16, &EnemyRecordXml::p17, &EnemyRecordXml::p18, &EnemyRecordXml::p19,
        &EnemyRecordXml::p20, &EnemyRecordXml::p21};
    const char* const paramNames[FMEnemyRecord::kParamCount] = {
        "p5", "p6", "p7", "p8", "p9", "p10", "p11", "p12", "p13", "p14", "p15", "p16", "p17", "p18", "p19", "p20", "p21"};
    for (size_t i = 0; i < FMEnemyRecord::kParamCount; ++i)
        recordLoader.addFloat(params[i], paramNames[i]);
    recordLoader.addString(&EnemyRecordXml::sightScript, "sightScript");
    recordLoader.addString(&EnemyRecordXml::roamScript, "roamScript");
    std::vector<EnemyRecordXml> records;
    if (!parseXmlRecords(recordLoader, recordText.data(), recordText.size(), records, kRecordFile))
        return refuseEnemyTable(kRecordFile, "it does not parse");

    // The size limits are checked before any row is converted, which also keeps the index casts to
    // int32_t within range.
    if (placements.size() > size_t(kRowCount))
        return refuseEnemyTable(kPlacementFile, std::to_string(placements.size()) + " rows, more than 1924");
    if (records.size() > size_t(kRowCount))
        return refuseEnemyTable(kRecordFile, std::to_string(records.size()) + " rows, more than 1924");
    std::vector<FMEnemyPlacement> placementRows;
    placementRows.reserve(placements.size());
    for (size_t i = 0; i < placements.size(); ++i) {
        const EnemyPlacementXml& x = placements[i];
        const std::string where = "row " + std::to_string(i);
        // The stored row number must equal the position, because findPlacement hands it to
        // getPlacement as an index. With a mismatch, one row would be tested and another returned.
        if (x.row != int32_t(i))
            return refuseEnemyTable(kPlacementFile, where + " says it is row " + std::to_string(x.row));
        if (x.map < 0 || x.map >= kEnemyMapCount)
            return refuseEnemyTable(kPlacementFile, where + " names map " + std::to_string(x.map));
        // Needs the records already parsed: with 10 of them, 0 to 9 pass and 10 is refused. An
        // accepted value can be given straight to getEnemyRecord.
        if (x.enemyRecord < 0 || size_t(x.enemyRecord) >= records.size())
            return refuseEnemyTable(kPlacementFile, where + " names enemy record " + std::to_string(x.enemyRecord));
        if (!eventOk(x.afterEvent) || !eventOk(x.beforeEvent) || !eventOk(x.beforeEvent2))
            return refuseEnemyTable(kPlacementFile, where + " names an event below -1");
        FMEnemyPlacement row;
        row.row = x.row;
        row.placementId = x.placementId;
        row.enemyRecord = x.enemyRecord;
        row.group = x.group;
        row.afterEvent = x.afterEvent;
        row.beforeEvent = x.beforeEvent;
        row.beforeEvent2 = x.beforeEvent2;
        row.missionIs = x.missionIs;
        row.missionIsNot = x.missionIsNot;
        row.map = x.map;
        row.position = x.position;
        row.direction = x.direction;
        row.encountKey = x.encount;
        placementRows.push_back(row);
    }
    std::vector<FMEnemyRecord> recordRows;
    recordRows.reserve(records.size());
    for (const EnemyRecordXml& x : records) {
        FMEnemyRecord row;
        row.id = x.id;
        row.charaId = x.charaId;
        row.scale = x.scale;
        row.spawnPercent = x.spawnPercent;
        row.spawnKind = x.spawnKind;
        // Reuses the member pointers from the binding step, so params[3] receives p8, for example.
        for (size_t i = 0; i < FMEnemyRecord::kParamCount; ++i)
            row.params[i] = x.*params[i];
        row.sightScript = x.sightScript;
        row.roamScript = x.roamScript;
        recordRows.push_back(row);
    }
    // Nothing can be refused from here on, so the two tables change together.
    m_placements = std::move(placementRows);
    m_records = std::move(recordRows);
    return true;
}

// Tests one placement against the filters and the current story progress, so the answer for the
// same row can change as events are executed.
bool FMDataEnemy::matchPlacement(int32_t row, int32_t mapNumber, int32_t placementId, int32_t group) const {
    const FMEnemyPlacement* r = getPlacement(row);
    if (r == nullptr)
        return false;
    if (placementId != -1 && placementId != r->placementId)
        return false;
    // Unlike placementId and mapNumber, group has no wildcard: -1 matches only rows whose own
    // group is -1.
    if (group != r->group)
        return false;
    if (mapNumber != -1 && mapNumber != r->map)
        return false;
    if (!UserDataEvent::isBetween(r->afterEvent, r->beforeEvent, false))
        return false;
    // A second closing event, separate from the window above: once it has been executed the
    // placement no longer matches, even if that window is still open.
    return r->beforeEvent2 == -1 || !UserDataEvent::isExecuted(r->beforeEvent2);
}

// Returns the first match in table order, so row order decides between placements that are valid
// at the same time.
const FMEnemyPlacement* FMDataEnemy::findPlacement(int32_t mapNumber, int32_t placementId, int32_t group) const {
    for (const FMEnemyPlacement& r : m_placements)
        if (matchPlacement(r.row, mapNumber, placementId, group))
            return &r;
    return nullptr;
}

const FMEnemyPlacement* FMDataEnemy::getPlacement(int32_t row) const {
    return row >= 0 && size_t(row) < m_placements.size() ? &m_placements[size_t(row)] : nullptr;
}

// Searches by the id field and returns the first hit, as duplicate ids are not refused. Do not
// pass a placement's enemyRecord here; that is a row for getEnemyRecord.
const FMEnemyRecord* FMDataEnemy::findEnemyRecord(int32_t id) const {
    for (const FMEnemyRecord& r : m_records)
        if (r.id == id)
            return &r;
    return nullptr;
}

const FMEnemyRecord* FMDataEnemy::getEnemyRecord(int32_t row) const {
    return row >= 0 && size_t(row) < m_records.size() ? &m_records[size_t(row)] : nullptr;
}

// Ignores story progress and group: placements are listed even when matchPlacement would reject
// them. Results are appended, so the caller clears the list if needed.
void FMDataEnemy::listPlacementRows(int32_t mapNumber, std::vector<int32_t>& out) const {
    for (const FMEnemyPlacement& r : m_placements)
        if (r.map == mapNumber)
            out.push_back(r.row);
}

// Gives record rows, one per placement, so an enemy placed three times on the map appears three
// times.
void FMDataEnemy::listEnemiesOfMap(int32_t mapNumber, std::vector<int32_t>& out) const {
    // Maps are 0 .. 367.
    if (mapNumber < 0 || mapNumber >= kEnemyMapCount)
        return;
    for (const FMEnemyPlacement& r : m_placements)
        if (r.map == mapNumber)
            out.push_back(r.enemyRecord);
}
