// Map controls: the three documents and the visibility queries.
#include "field/data/FMDataMapControlXml.h"

#include "core/event/EventStateSeams.h"
#include "data/tags/TagTables.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMapEffect.h"

namespace {

// Loads three map-control documents and answers which parts of a field map are visible. The
// constructor registers each document with a function that binds its fields and one that turns the
// parsed rows into member tables. For visibility, the current time and weather become bit masks,
// each row is judged against them or against a stored flag, and the result goes into a list keyed
// by part id. Queries use the existing instance without creating it and give an empty answer when
// there is none.
struct MapAnimationXml {
    std::string field;
    int32_t mainID = -1;
    int32_t subID = -1;
};

struct MapVisibleXml {
    std::string field;
    int32_t mainID = -1;
    int32_t subID = -1;
    int32_t defaultVisible = 0;
    int32_t enableCondition = 0;
    std::string evStart;
    std::string evEnd;
    int32_t timeZoneBit = 0;
    int32_t timePartBit = 0;
    int32_t weatherBit = 0;
};

struct RailCameraXml {
    std::string field;
    int32_t mainID = -1;
    int32_t subID = -1;
    int32_t nonDisp = -1;
};

// Indexed by time part: parts 0 and 1 fall in zone 0, 2 and 3 in zone 1, 4 in zone 2 and 5 in zone
// 3.
constexpr int32_t kMapControlZoneOfPart[] = {0, 0, 1, 1, 2, 3};
constexpr int32_t kMapControlWeathers = 5;

// The maps whose entry resets two pairs of stored rows: {map, first row}; the first row of a
// pair is shown, the second hidden.
constexpr int32_t kMapVisibleResets[][2] = {{11, 0}, {55, 2}, {60, 4}};

// The window opens once the start event has been executed and closes once the end event has. -1
// leaves that side open, so -1 and -1 is always inside.
bool inStoryWindow(int32_t evStart, int32_t evEnd) {
    return (evStart == -1 || UserDataEvent::isExecuted(evStart)) && (evEnd == -1 || !UserDataEvent::isExecuted(evEnd));
}

} // namespace

FMDataMapControlXml* FMDataMapControlXml::s_instance = nullptr;

// Packs both numbers into one key: main 2 and sub 3 give 131075. A negative main number means no
// part and gives -1.
int32_t makeMapPartId(int16_t mainID, int16_t subID) {
    return mainID < 0 ? -1 : int32_t(mainID) * 65536 + int32_t(subID);
}

// Turns plain numbers into single bits that can be tested against a row's masks. Time part 3 gives
// part bit 8 and, through zone 1, zone bit 2; sky 7 gives weather 7 % 5 = 2 and so bit 4. Values
// out of range leave the bits at their defaults.
MapVisibleCondition MapVisibleCondition::make(int32_t fieldMap, int32_t timePart, int32_t skyId) {
    MapVisibleCondition condition;
    condition.fieldMap = fieldMap;
    if (timePart >= 0 && timePart < int32_t(std::size(kMapControlZoneOfPart))) {
        condition.timeZoneBit = 1 << kMapControlZoneOfPart[timePart];
        condition.timePartBit = 1 << timePart;
    }
    if (skyId >= 0)
        condition.weatherBit = 1 << (skyId % kMapControlWeathers);
    return condition;
}

FMDataMapControlXml::FMDataMapControlXml() {
    addDocument(
        kAnimationFile,
        [](FileXmlLoader& loader) {
            loader.addString(&MapAnimationXml::field, "field");
            loader.addId(&MapAnimationXml::mainID, "mainID");
            loader.addId(&MapAnimationXml::subID, "subID");
        },
        [this](FileXmlLoader& loader) {
            const auto records = parseRecords<MapAnimationXml>(loader, kAnimationFile);
            // The table is sized anew from the document, so reading it again replaces the old rows
            // instead of adding to them.
            m_animation.assign(records.size(), FMMapAnimationRow{});
            for (size_t i = 0; i < records.size(); ++i)
                m_animation[i] = {findFieldMapTag(records[i].field.c_str()), int16_t(records[i].mainID),
                                  int16_t(records[i].subID)};
        });
    addDocument(
        kVisibleFile,
        [](FileXmlLoader& loader) {
            loader.addString(&MapVisibleXml::field, "field");
            loader.addId(&MapVisibleXml::mainID, "mainID");
            loader.addId(&MapVisibleXml::subID, "subID");
            loader.addInt(&MapVisibleXml::defaultVisible, "defaultVisible");
            loader.addInt(&MapVisibleXml::enableCondition, "enableCondition");
            loader.addString(&MapVisibleXml::evStart, "evStart");
            loader.addString(&MapVisibleXml::evEnd, "evEnd");
            loader.addInt(&MapVisibleXml::timeZoneBit, "timeZoneBit");
            loader.addInt(&MapVisibleXml::timePartBit, "timePartBit");
            loader.addInt(&MapVisibleXml::weatherBit, "weatherBit");
        },
        [this](FileXmlLoader& loader) {
            const auto records = parseRecords<MapVisibleXml>(loader, kVisibleFile);
            m_visible.assign(records.size(), FMMapVisibleRow{});
            for (size_t i = 0; i < records.size(); ++i) {
                const MapVisibleXml& x = records[i];
                FMMapVisibleRow& row = m_visible[i];
                // The document position is the row's identity: it selects the stored flag in
                // UserDataFMapEffect. Reordering the document would attach saved flags to other
                // parts.
                row.rowNo = int32_t(i);
                // Map and event tags are resolved to numbers once here, so judging a row needs no
                // string work.
                row.fieldMap = findFieldMapTag(x.field.c_str());
                row.mainID = int16_t(x.mainID);
                row.subID = int16_t(x.subID);
                row.defaultVisible = x.defaultVisible != 0;
                row.enableCondition = x.enableCondition != 0;
                row.evStart = findEventTag(x.evStart.c_str());
                row.evEnd = findEventTag(x.evEnd.c_str());
                row.timeZoneBit = x.timeZoneBit;
                row.timePartBit = x.timePartBit;
                row.weatherBit = x.weatherBit;
            }
        });
    addDocument(
        kRailCameraFile,
        [](FileXmlLoader& loader) {
            loader.addString(&RailCameraXml::field, "field");
            loader.addId(&RailCameraXml::mainID, "mainID");
            loader.addId(&RailCameraXml::subID, "subID");
            loader.addId(&RailCameraXml::nonDisp, "nonDisp");
        },
        [this](FileXmlLoader& loader) {
            const auto records = parseRecords<RailCameraXml>(loader, kRailCameraFile);
            // Rows are appended to the groups below, so both must be emptied first or a second
            // read would double them.
            m_hidden.clear();
            m_shown.clear();
            for (const RailCameraXml& x : records) {
                // Only an explicit 0 puts the part in the shown group. Any other value, including
                // the -1 kept when the field is missing, puts it in the hidden one.
                auto& groups = x.nonDisp == 0 ? m_shown : m_hidden;
                groups[findFieldMapTag(x.field.c_str())].push_back({int16_t(x.mainID), int16_t(x.subID)});
            }
            for (auto* groups : {&m_hidden, &m_shown})
                for (auto& [map, pairs] : *groups)
                    pairs.shrink_to_fit();
        });
}

// Creates the table on first use. There is no locking here, so the first call must not race with
// another.
FMDataMapControlXml* FMDataMapControlXml::getInstance() {
    if (s_instance == nullptr)
        s_instance = new FMDataMapControlXml();
    return s_instance;
}

// Invalidates each row and group pointer handed out by the queries. Resetting the pointer lets
// getInstance build a new table later.
void FMDataMapControlXml::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

MapVisibleCondition currentMapVisibleCondition(int32_t fieldMap) {
    const int32_t part = UserDataDate::getTimePart();
    // The weather is the one the field's sky shows; without a sky manager there is none, and a
    // row that asks for a weather is out of its condition.
    const EventSkyControl& skyControl = eventSkyControl();
    // The tests run left to right, so each function pointer is checked before it is called, and
    // the sky id is asked for only when a sky exists.
    const bool hasSky = skyControl.exists != nullptr && skyControl.exists() && skyControl.currentSkyId != nullptr;
    return MapVisibleCondition::make(fieldMap, part, hasSky ? skyControl.currentSkyId() : -1);
}

// Writes one row's result into the list. A row for another map leaves the list untouched, while a
// row with map -1 applies to every map. If two rows name the same part, the one judged later wins.
void judgeMapVisibleRow(const FMMapVisibleRow& row, const MapVisibleCondition& condition, MapVisibleList& out) {
    if (row.fieldMap != condition.fieldMap && row.fieldMap != -1)
        return;
    bool visible = false;
    if (row.enableCondition) {
        bool ok = inStoryWindow(row.evStart, row.evEnd);
        // A mask of 0 means the row does not care. Otherwise one shared bit is enough: mask 12
        // accepts time parts 2 and 3, whose bits are 4 and 8.
        if (ok && row.timeZoneBit != 0)
            ok = (condition.timeZoneBit & row.timeZoneBit) != 0;
        if (ok && row.timePartBit != 0)
            ok = (condition.timePartBit & row.timePartBit) != 0;
        if (ok && row.weatherBit != 0)
            ok = (condition.weatherBit & row.weatherBit) != 0;
        // Outside its condition a row takes the opposite of its default, so a part that is hidden
        // by default appears when the condition fails.
        visible = ok ? row.defaultVisible : !row.defaultVisible;
    } else {
        // Rows without a condition follow the stored flag, not defaultVisible. The range test
        // comes first, so a row number outside the stored range counts as hidden and is never
        // looked up.
        visible = row.rowNo >= 0 && row.rowNo < FMDataMapControlXml::kVisibleRows && UserDataFMapEffect::isVisible(row.rowNo);
    }
    out[makeMapPartId(row.mainID, row.subID)] = visible;
}

namespace {

template <class Keep>
void applyMapVisibleRows(int32_t fieldMap, MapVisibleList& out, Keep keep) {
    const FMDataMapControlXml* table = FMDataMapControlXml::peekInstance();
    if (table == nullptr)
        return;
    // Taken once before the loop, so all rows are judged against the same time and weather.
    const MapVisibleCondition condition = currentMapVisibleCondition(fieldMap);
    for (const FMMapVisibleRow& row : table->getVisibleRows())
        if (keep(row))
            judgeMapVisibleRow(row, condition, out);
}

} // namespace

// Adds to or overwrites entries in the list without clearing it, as do the two variants below.
void applyMapVisibleAll(int32_t fieldMap, MapVisibleList& out) {
    applyMapVisibleRows(fieldMap, out, [](const FMMapVisibleRow&) { return true; });
}

// Refreshes only rows that depend on story, time or weather; entries from the stored flags stay
// unless a row here names the same part.
void applyMapVisibleConditional(int32_t fieldMap, MapVisibleList& out) {
    applyMapVisibleRows(fieldMap, out, [](const FMMapVisibleRow& row) { return row.enableCondition; });
}

// The counterpart for rows driven by stored flags, useful after those flags change.
void applyMapVisibleUnconditional(int32_t fieldMap, MapVisibleList& out) {
    applyMapVisibleRows(fieldMap, out, [](const FMMapVisibleRow& row) { return !row.enableCondition; });
}

// Re-judges a single row; a bad row number or a row for another map changes nothing.
void applyMapVisibleRow(int32_t row, int32_t fieldMap, MapVisibleList& out) {
    if (const FMMapVisibleRow* record = getMapVisibleRecord(row))
        judgeMapVisibleRow(*record, currentMapVisibleCondition(fieldMap), out);
}

// Checks the loaded size as well as the fixed limit, because the document may hold fewer rows or
// not be read yet.
const FMMapVisibleRow* getMapVisibleRecord(int32_t row) {
    const FMDataMapControlXml* table = FMDataMapControlXml::peekInstance();
    if (table == nullptr || row < 0 || row >= FMDataMapControlXml::kVisibleRows ||
        size_t(row) >= table->getVisibleRows().size())
        return nullptr;
    return &table->getVisibleRows()[size_t(row)];
}

// The map must match exactly. A row with map -1, which judgeMapVisibleRow applies everywhere, has
// no id here.
int32_t getMapVisibleId(int32_t row, int32_t fieldMap) {
    const FMMapVisibleRow* record = getMapVisibleRecord(row);
    if (record == nullptr || fieldMap == -1 || record->fieldMap != fieldMap)
        return -1;
    return makeMapPartId(record->mainID, record->subID);
}

// Follows the same rules as getMapVisibleId, with the animation table's own row limit.
int32_t getMapAnimationId(int32_t row, int32_t fieldMap) {
    const FMDataMapControlXml* table = FMDataMapControlXml::peekInstance();
    if (table == nullptr || row < 0 || row >= FMDataMapControlXml::kAnimationRows ||
        size_t(row) >= table->getAnimationRows().size() || fieldMap == -1)
        return -1;
    const FMMapAnimationRow& record = table->getAnimationRows()[size_t(row)];
    return record.fieldMap == fieldMap ? makeMapPartId(record.mainID, record.subID) : -1;
}

namespace {

// Uses find rather than indexing, so asking about a map with no parts adds no empty group. Null
// thus means that no row names the map.
const std::vector<FMMapPartPair>* findMapPartGroup(const std::map<int32_t, std::vector<FMMapPartPair>>& groups,
                                                   int32_t fieldMap) {
    const auto it = groups.find(fieldMap);
    return it == groups.end() ? nullptr : &it->second;
}

} // namespace

const std::vector<FMMapPartPair>* getRailCameraHiddenParts(int32_t fieldMap) {
    const FMDataMapControlXml* table = FMDataMapControlXml::peekInstance();
    return table == nullptr ? nullptr : findMapPartGroup(table->getHiddenGroups(), fieldMap);
}

const std::vector<FMMapPartPair>* getRailCameraShownParts(int32_t fieldMap) {
    const FMDataMapControlXml* table = FMDataMapControlXml::peekInstance();
    return table == nullptr ? nullptr : findMapPartGroup(table->getShownGroups(), fieldMap);
}

// Changes the stored flags only; a visibility list built earlier keeps its old values until the
// rows are applied again. Map 55 shows row 2 and hides row 3, and a map not in the table changes
// nothing.
void resetMapVisibleForMap(int32_t fieldMap) {
    for (const auto& reset : kMapVisibleResets) {
        if (reset[0] != fieldMap)
            continue;
        UserDataFMapEffect::setVisible(reset[1], true);
        UserDataFMapEffect::setVisible(reset[1] + 1, false);
    }
}

// Three answers: 1 shown, 0 hidden, -1 no such row. Test for -1 before using the result as a truth
// value.
int32_t mapControlDefaultVisibility(int32_t row) {
    const FMMapVisibleRow* record = getMapVisibleRecord(row);
    return record == nullptr ? -1 : (record->defaultVisible ? 1 : 0);
}
