// Loading and querying the field sound maps, and their place in the data-load table.
#include "field/sound/FMSoundMapData.h"

#include <new>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "core/dataload/DataLoadTable.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlRecordList.h"
#include "vxgl/memory/AllocCategory.h"

namespace {

// The load function and the release function are both registered under this one number, so the
// pair in DataLoadTable has to stay on the same entry.
constexpr int32_t kSoundMapLoadEntry = 9;

// The table lives on the User heap when the heaps exist, else with the runtime library (tools and
// tests without the framework); it is freed where it came from.
FMSoundMapData* g_soundMaps = nullptr;
// Set only while getInstance creates the table and reset together with it. Its value is also the
// record of the origin: non-null means destroyObject on that heap, null means plain delete.
vxgl::IMemoryAllocator* g_soundMapHeap = nullptr;

// The records as the files hold them: tags as text.
struct SoundPointRow {
    std::string mapTag;
    std::string objectName;
    Vector3 offset{0.0f};
    std::string seTag;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

struct SoundLineRow {
    std::string mapTag;
    std::string objectName;
    Vector3 startPos{0.0f};
    Vector3 endPos{0.0f};
    int32_t groupNo = 0;
    std::string seTag;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

// One row carries every slot of a map, so the two arrays run in parallel: seTags[n] belongs with
// volumes[n].
struct SoundTimeRow {
    std::string mapTag;
    std::string seTags[FMSoundTimeEntry::kSlotCount];
    float volumes[FMSoundTimeEntry::kSlotCount] = {};
};

// Runs one load from start to end: bind registers the columns on a fresh loader, then the file is
// read into rows. The result is held in a local so that release runs after a failed load as well
// as a good one.
template <class Row, class Bind> bool readSoundRows(const char* file, std::vector<Row>& rows, Bind bind) {
    FileXmlLoader loader;
    bind(loader);
    const bool loaded = loadPlainXmlRecords(loader, file, rows);
    loader.release();
    return loaded;
}

// Guards the indexing of m_lineEmitters, which has one element for each map. The accepted range is
// 0 to kMapCount - 1, so -1 and kMapCount itself are both refused.
bool isMapNumber(int32_t map) {
    return map >= 0 && map < FMSoundMapData::kMapCount;
}

} // namespace

// Creates the table on the first call and hands out the same one afterwards. The nothrow branch
// yields null when memory runs out; the pointer then stays null, so the next call tries again and
// callers have to test the result.
FMSoundMapData* FMSoundMapData::getInstance() {
    if (g_soundMaps == nullptr) {
        g_soundMapHeap = getHeapByKind(ambrix::HEAP_KIND_USER);
        if (g_soundMapHeap != nullptr)
            g_soundMaps =
                createObject<FMSoundMapData>(g_soundMapHeap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT});
        else
            g_soundMaps = new (std::nothrow) FMSoundMapData();
    }
    return g_soundMaps;
}

// Unlike getInstance this creates nothing, so it gives null before the first load and after
// releaseInstance.
FMSoundMapData* FMSoundMapData::peekInstance() {
    return g_soundMaps;
}

void FMSoundMapData::releaseInstance() {
    if (g_soundMaps == nullptr)
        return;
    // The table must go back the way it was made: an object placed on the User heap cannot be
    // given to delete, nor one from the runtime library to destroyObject.
    if (g_soundMapHeap != nullptr)
        destroyObject(g_soundMaps, g_soundMapHeap);
    else
        delete g_soundMaps;
    // Clearing both pointers lets a later getInstance build a new table and choose its heap
    // afresh.
    g_soundMaps = nullptr;
    g_soundMapHeap = nullptr;
}

// Stops at the first file that fails. When the point file cannot be read, the line and time tables
// are not touched and keep what they held before the call.
bool FMSoundMapData::loadAll() {
    return loadPoints() && loadLines() && loadTimes();
}

bool FMSoundMapData::loadPoints() {
    // Emptied before the file is read, so a second load does not append to the first, and a failed
    // one leaves no points behind.
    m_pointEmitters.clear();
    std::vector<SoundPointRow> rows;
    // Each call ties a member of the row to the column of that name; the add function has to match
    // the member's type.
    const bool loaded = readSoundRows(kPointFile, rows, [](FileXmlLoader& loader) {
        loader.addString(&SoundPointRow::mapTag, "mapTag");
        loader.addString(&SoundPointRow::objectName, "objectName");
        loader.addVector3(&SoundPointRow::offset, "offset");
        loader.addString(&SoundPointRow::seTag, "seTag");
        loader.addFloat(&SoundPointRow::maxDistance, "maxDistance");
        loader.addFloat(&SoundPointRow::minDistance, "minDistance");
        loader.addFloat(&SoundPointRow::volume, "volume");
    });
    if (!loaded)
        return false;
    // Tags are turned into numbers once, here, so that queries during play compare integers and
    // not text.
    for (const SoundPointRow& row : rows) {
        FMSoundPoint point;
        point.objectName = row.objectName;
        point.offset = row.offset;
        point.seNumber = findSeTag(row.seTag.c_str());
        point.maxDistance = row.maxDistance;
        point.minDistance = row.minDistance;
        point.volume = row.volume;
        // The first row of a map creates its list and later rows append in file order. There is no
        // range test as in loadLines: a row is stored under whatever number its tag gives.
        m_pointEmitters[findFieldMapTag(row.mapTag.c_str())].push_back(point);
    }
    return true;
}

bool FMSoundMapData::loadLines() {
    for (LineMap& lines : m_lineEmitters)
        lines.clear();
    // Counts the drops of one load only, so it starts again from zero with the tables.
    m_droppedLines = 0;
    std::vector<SoundLineRow> rows;
    const bool loaded = readSoundRows(kLineFile, rows, [](FileXmlLoader& loader) {
        loader.addString(&SoundLineRow::mapTag, "mapTag");
        loader.addString(&SoundLineRow::objectName, "objectName");
        loader.addVector3(&SoundLineRow::startPos, "startPos");
        loader.addVector3(&SoundLineRow::endPos, "endPos");
        loader.addInt(&SoundLineRow::groupNo, "groupNo");
        loader.addString(&SoundLineRow::seTag, "seTag");
        loader.addFloat(&SoundLineRow::maxDistance, "maxDistance");
        loader.addFloat(&SoundLineRow::minDistance, "minDistance");
        loader.addFloat(&SoundLineRow::volume, "volume");
    });
    if (!loaded)
        return false;
    for (const SoundLineRow& row : rows) {
        const int32_t map = findFieldMapTag(row.mapTag.c_str());
        // The line maps have no place for an unknown map: such a line could never be asked for.
        if (!isMapNumber(map)) {
            // An unknown map costs only its own row. The load goes on and still returns true, and
            // this counter is what remains to show that rows were left out.
            ++m_droppedLines;
            continue;
        }
        FMSoundLine line;
        line.objectName = row.objectName;
        line.startPos = row.startPos;
        line.endPos = row.endPos;
        line.groupNo = row.groupNo;
        line.maxDistance = row.maxDistance;
        line.minDistance = row.minDistance;
        line.volume = row.volume;
        // Two levels of lookup: the array element is chosen by map, the list inside it by sound
        // number. The sound number is not copied into the line here; the key carries it.
        m_lineEmitters[map][findSeTag(row.seTag.c_str())].push_back(line);
    }
    return true;
}

bool FMSoundMapData::loadTimes() {
    m_timeEntries.clear();
    std::vector<SoundTimeRow> rows;
    const bool loaded = readSoundRows(kTimeFile, rows, [](FileXmlLoader& loader) {
        loader.addString(&SoundTimeRow::mapTag, "mapTag");
        // Columns count from 1 while slots count from 0: slot 0 is read from SeTag1 and Vol1, slot
        // 1 from SeTag2 and Vol2.
        for (int32_t slot = 0; slot < FMSoundTimeEntry::kSlotCount; ++slot) {
            const std::string number = std::to_string(slot + 1);
            // Array elements have no member pointer of their own, so the offset is worked out as
            // the start of the array plus slot times the element size. For volumes with 4-byte
            // floats, slot 2 lies 8 bytes after the start.
            loader.addField(XML_FIELD_STRING,
                            xmlFieldOffset(&SoundTimeRow::seTags) + uint32_t(slot * sizeof(std::string)),
                            ("SeTag" + number).c_str());
            loader.addField(XML_FIELD_FLOAT,
                            xmlFieldOffset(&SoundTimeRow::volumes) + uint32_t(slot * sizeof(float)),
                            ("Vol" + number).c_str());
        }
    });
    if (!loaded)
        return false;
    m_timeEntries.reserve(rows.size());
    for (const SoundTimeRow& row : rows) {
        FMSoundTimeEntry entry;
        // The number is stored unchecked. A row with a number outside the map range is harmless to
        // lookups, because getTimeSound refuses such numbers before it searches.
        entry.mapNumber = findFieldMapTag(row.mapTag.c_str());
        for (int32_t slot = 0; slot < FMSoundTimeEntry::kSlotCount; ++slot)
            entry.slots[slot] = {findSeTag(row.seTags[slot].c_str()), row.volumes[slot]};
        m_timeEntries.push_back(entry);
    }
    return true;
}

void FMSoundMapData::clear() {
    m_pointEmitters.clear();
    for (LineMap& lines : m_lineEmitters)
        lines.clear();
}

// The pointer leads into the table itself, so it must not be kept across clear, another load or
// releaseInstance. Null means that no row named this map.
const std::vector<FMSoundPoint>* FMSoundMapData::findPoints(int32_t mapNumber) const {
    const auto found = m_pointEmitters.find(mapNumber);
    return found != m_pointEmitters.end() ? &found->second : nullptr;
}

// Null stands only for a number out of range. A valid map without lines gives a pointer to an
// empty LineMap.
const FMSoundMapData::LineMap* FMSoundMapData::getLineMap(int32_t mapNumber) const {
    return isMapNumber(mapNumber) ? &m_lineEmitters[mapNumber] : nullptr;
}

// Null covers both an invalid map and a sound that has no lines there; a caller cannot tell the
// two apart.
const std::vector<FMSoundLine>* FMSoundMapData::findLines(int32_t mapNumber, int32_t seNumber) const {
    const LineMap* lines = getLineMap(mapNumber);
    if (lines == nullptr)
        return nullptr;
    const auto found = lines->find(seNumber);
    return found != lines->end() ? &found->second : nullptr;
}

// The output is emptied first, so no match leaves it empty and not with old lines. The matches are
// copies in file order and stay usable after the table is gone.
void FMSoundMapData::collectLineGroup(int32_t mapNumber, int32_t seNumber, int32_t groupNo,
                                      std::vector<FMSoundLine>& out) const {
    out.clear();
    if (const std::vector<FMSoundLine>* lines = findLines(mapNumber, seNumber))
        for (const FMSoundLine& line : *lines)
            if (line.groupNo == groupNo)
                out.push_back(line);
}

// The output is reset before any test, so a bad map, a bad slot and a map without a row all give a
// default FMTimeSound.
void FMSoundMapData::getTimeSound(int32_t mapNumber, int32_t slot, FMTimeSound& out) const {
    out = FMTimeSound{};
    if (!isMapNumber(mapNumber) || slot < 0 || slot >= FMSoundTimeEntry::kSlotCount)
        return;
    // The search ends at the first match: if two rows name the same map, the earlier one in the
    // file wins.
    for (const FMSoundTimeEntry& entry : m_timeEntries) {
        if (entry.mapNumber == mapNumber) {
            out = entry.slots[slot];
            return;
        }
    }
}

void installFieldSoundMapEntry(bool install) {
    // The lambda captures nothing and so converts to a plain function pointer; the explicit Entry
    // around nullptr gives both branches a common type. The entry reports failure when the table
    // could not be created or a file did not load.
    DataLoadTable::setEntry(kSoundMapLoadEntry, install ? [] {
        FMSoundMapData* table = FMSoundMapData::getInstance();
        return table != nullptr && table->loadAll();
    } : DataLoadTable::Entry(nullptr));
    // Passing false only takes the two functions out of the load table. It does not free a table
    // that is already loaded.
    DataLoadTable::setRelease(kSoundMapLoadEntry, install ? &FMSoundMapData::releaseInstance : nullptr);
}
