// The field maps' information.
#include "field/data/FMDataInformation.h"

#include <algorithm>

#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlRecordList.h"
#include "vxgl/system/Log.h"

namespace {

// Keeps two records per field map, one for the map itself and one for its area data, and answers
// lookups by map, area and group. One XML row feeds both records, which are stored at the map's
// number beside a flag saying whether the file described it. Lookups go through that flag, so maps
// without a row read as null instead of as defaults. initialize also builds small generated
// tables, among them the footstep rows, which load and parse leave alone; it therefore has to run
// before footstep lookups can succeed.
struct MapInfoXml {
    int32_t map = -1;
    std::string name, sky0, sky1, sky2, sky3;
    float slopeLimit = 75.0f;
    Vector3 start{0.0f};
    int32_t skyFlag = 0;
    Vector3 position2{0.0f};
    float angle = 0.0f;
    int32_t value1 = 1;
    float value2x = 0.0f, value2y = 0.0f;
    float value3 = 1.0f;
    int32_t charaVariant = 2;
    int32_t outfitParts = 0;
    int32_t area = -1;
    int32_t bgm0 = -1, bgm1 = -1, bgm2 = -1, bgm3 = -1;
    int32_t skyValue0 = -1, skyValue1 = -1, skyValue2 = -1, skyValue3 = -1;
    float slotValue0 = 0.0f, slotValue1 = 0.0f, slotValue2 = 0.0f, slotValue3 = 0.0f;
    int32_t footstepRow = 0;
    int32_t number2 = -1;
    int32_t isMainMap = 0, flag1 = 0, collectLimit = 0, enemyLimit = 0;
    int32_t group = -1;
    std::string debugName;
};

// Ties each XML field name to its member. A field added to the row struct needs a line here and a
// copy in parse; without the first it keeps its default, without the second it never reaches the
// records.
void bindMapInfo(FileXmlLoader& loader) {
    loader.addInt(&MapInfoXml::map, "map");
    loader.addString(&MapInfoXml::name, "name");
    loader.addString(&MapInfoXml::sky0, "sky0");
    loader.addString(&MapInfoXml::sky1, "sky1");
    loader.addString(&MapInfoXml::sky2, "sky2");
    loader.addString(&MapInfoXml::sky3, "sky3");
    loader.addFloat(&MapInfoXml::slopeLimit, "slopeLimit");
    loader.addVector3(&MapInfoXml::start, "start");
    loader.addInt(&MapInfoXml::skyFlag, "skyFlag");
    loader.addVector3(&MapInfoXml::position2, "position2");
    loader.addFloat(&MapInfoXml::angle, "angle");
    loader.addInt(&MapInfoXml::value1, "value1");
    loader.addFloat(&MapInfoXml::value2x, "value2x");
    loader.addFloat(&MapInfoXml::value2y, "value2y");
    loader.addFloat(&MapInfoXml::value3, "value3");
    loader.addInt(&MapInfoXml::charaVariant, "charaVariant");
    loader.addInt(&MapInfoXml::outfitParts, "outfitParts");
    loader.addInt(&MapInfoXml::area, "area");
    loader.addInt(&MapInfoXml::bgm0, "bgm0");
    loader.addInt(&MapInfoXml::bgm1, "bgm1");
    loader.addInt(&MapInfoXml::bgm2, "bgm2");
    loader.addInt(&MapInfoXml::bgm3, "bgm3");
    loader.addInt(&MapInfoXml::skyValue0, "skyValue0");
    loader.addInt(&MapInfoXml::skyValue1, "skyValue1");
    loader.addInt(&MapInfoXml::skyValue2, "skyValue2");
    loader.addInt(&MapInfoXml::skyValue3, "skyValue3");
    loader.addFloat(&MapInfoXml::slotValue0, "slotValue0");
    loader.addFloat(&MapInfoXml::slotValue1, "slotValue1");
    loader.addFloat(&MapInfoXml::slotValue2, "slotValue2");
    loader.addFloat(&MapInfoXml::slotValue3, "slotValue3");
    loader.addInt(&MapInfoXml::footstepRow, "footstepRow");
    loader.addInt(&MapInfoXml::number2, "number2");
    loader.addInt(&MapInfoXml::isMainMap, "isMainMap");
    loader.addInt(&MapInfoXml::flag1, "flag1");
    loader.addInt(&MapInfoXml::collectLimit, "collectLimit");
    loader.addInt(&MapInfoXml::enemyLimit, "enemyLimit");
    loader.addInt(&MapInfoXml::group, "group");
    loader.addString(&MapInfoXml::debugName, "debugName");
}

// Guards the casts to uint8_t in parse: without it 256 would become 0 and turn a set flag off.
bool isByte(int32_t v) { return v >= 0 && v <= 255; }

} // namespace

void FMDataInformation::initialize(int) {
    m_tableA.clear();
    // The last value counts up with the row, from 0x00220001 to 0x0022000C.
    for (uint32_t row = 0; row < 12; ++row)
        m_tableA.push_back({0, 0, 0, 0x00220001u + row});
    m_maps.assign(size_t(kMapCount), FMMapRecord{});
    m_areas.assign(size_t(kMapCount), FMAreaRecord{});
    m_present.assign(size_t(kMapCount), false);
    m_pairs.clear();
    // All four values of a row are equal: row 0 holds 286 four times and row 5 holds 291. An
    // area's footstepRow indexes this table.
    for (int32_t row = 0; row < kPairRowCount; ++row)
        m_pairs.push_back({286 + row, 286 + row, 286 + row, 286 + row});
    m_tableE.clear();
    for (int32_t row = 0; row < 21; ++row)
        m_tableE.push_back({row, 286});
    m_spare.clear();
    m_spare.reserve(1);
}

// Empties the map records before reading, so after a failed read each map counts as absent and
// nothing from an earlier load survives.
bool FMDataInformation::load() {
    m_maps.assign(size_t(kMapCount), FMMapRecord{});
    m_areas.assign(size_t(kMapCount), FMAreaRecord{});
    m_present.assign(size_t(kMapCount), false);
    FileXmlLoader loader;
    if (!loader.load(kFile)) {
        debugPrintf("field: %s could not be read; no field map has records\n", kFile);
        return false;
    }
    const ByteBuffer* text = loader.textBuffer();
    return parse(std::string(reinterpret_cast<const char*>(text->data()), text->size()));
}

// Rows may come in any order and maps may be left out, because each row is placed by its map
// number. A single bad row refuses the whole file, and all maps are then absent.
bool FMDataInformation::parse(const std::string& text) {
    m_maps.assign(size_t(kMapCount), FMMapRecord{});
    m_areas.assign(size_t(kMapCount), FMAreaRecord{});
    m_present.assign(size_t(kMapCount), false);
    auto refuse = [](const std::string& reason) {
        debugPrintf("field: %s is refused: %s\n", kFile, reason.c_str());
        return false;
    };
    FileXmlLoader loader;
    bindMapInfo(loader);
    std::vector<MapInfoXml> rows;
    if (!parseXmlRecords(loader, text.data(), text.size(), rows, kFile))
        return refuse("it does not parse");
    // Filled aside and moved into the members only at the end, so a refusal halfway through never
    // exposes some of the rows.
    std::vector<FMMapRecord> maps(static_cast<size_t>(kMapCount));
    std::vector<FMAreaRecord> areas(static_cast<size_t>(kMapCount));
    std::vector<bool> present(size_t(kMapCount), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        const MapInfoXml& x = rows[i];
        const std::string where = "row " + std::to_string(i);
        if (x.map < 0 || x.map >= kMapCount)
            return refuse(where + " names map " + std::to_string(x.map));
        // A second row for a map would silently replace the first, so it is refused instead.
        if (present[size_t(x.map)])
            return refuse(where + " names map " + std::to_string(x.map) + " again");
        if (!isByte(x.isMainMap) || !isByte(x.flag1) || !isByte(x.collectLimit) || !isByte(x.enemyLimit))
            return refuse(where + " has a flag or limit outside 0 .. 255");
        present[size_t(x.map)] = true;
        // Both records are reached by the same map number, which lets one presence flag cover the
        // pair.
        FMMapRecord& m = maps[size_t(x.map)];
        m.name = x.name;
        m.skyScenes = {x.sky0, x.sky1, x.sky2, x.sky3};
        m.slopeLimit = x.slopeLimit;
        m.startPosition = x.start;
        m.skyFlag = x.skyFlag;
        m.position2 = x.position2;
        m.angle = x.angle;
        m.value1 = x.value1;
        m.value2 = {x.value2x, x.value2y};
        m.value3 = x.value3;
        m.charaVariant = x.charaVariant;
        m.outfitParts = x.outfitParts;
        FMAreaRecord& a = areas[size_t(x.map)];
        a.area = x.area;
        a.bgm = {x.bgm0, x.bgm1, x.bgm2, x.bgm3};
        a.skyValue = {x.skyValue0, x.skyValue1, x.skyValue2, x.skyValue3};
        a.slotValue = {x.slotValue0, x.slotValue1, x.slotValue2, x.slotValue3};
        a.footstepRow = x.footstepRow;
        a.number2 = x.number2;
        a.isMainMap = uint8_t(x.isMainMap);
        a.flag1 = uint8_t(x.flag1);
        a.collectLimit = uint8_t(x.collectLimit);
        a.enemyLimit = uint8_t(x.enemyLimit);
        a.group = x.group;
        a.debugName = x.debugName;
    }
    m_maps = std::move(maps);
    m_areas = std::move(areas);
    m_present = std::move(present);
    return true;
}

// The size test also covers the time before initialize, when the flag list is still empty. The
// pointer ends with the next initialize, load or parse, which replace the records.
const FMMapRecord* FMDataInformation::getMapInfo(int32_t mapNumber) const {
    if (mapNumber < 0 || size_t(mapNumber) >= m_present.size() || !m_present[size_t(mapNumber)])
        return nullptr;
    return &m_maps[size_t(mapNumber)];
}

const FMAreaRecord* FMDataInformation::getAreaInfo(int32_t mapNumber) const {
    if (mapNumber < 0 || size_t(mapNumber) >= m_present.size() || !m_present[size_t(mapNumber)])
        return nullptr;
    return &m_areas[size_t(mapNumber)];
}

// The area's group number serves as the text id. A map without a record and any negative group
// both give -1.
int32_t FMDataInformation::getAreaNameTextId(int32_t mapNumber) const {
    const FMAreaRecord* area = getAreaInfo(mapNumber);
    return area != nullptr && area->group >= 0 ? area->group : -1;
}

// The row number is not checked while parsing, so it is bounded here. A map whose XML omits it has
// row 0 and gets {286, 286, 286, 286}.
const std::array<int32_t, 4>* FMDataInformation::getFootstepRow(int32_t mapNumber) const {
    const FMAreaRecord* area = getAreaInfo(mapNumber);
    if (area == nullptr || area->footstepRow < 0 || size_t(area->footstepRow) >= m_pairs.size())
        return nullptr;
    return &m_pairs[size_t(area->footstepRow)];
}

// Appends in ascending map order. An area of -1 selects the maps that have a record but no area
// set, as -1 is the XML default.
void FMDataInformation::listMapsOfArea(int32_t area, std::vector<int32_t>& out, bool unique) const {
    for (int32_t map = 0; map < kMapCount; ++map) {
        const FMAreaRecord* record = getAreaInfo(map);
        if (record == nullptr || record->area != area)
            continue;
        // Compares with everything already in the list, including entries from earlier calls. If
        // the list holds 5 and map 5 belongs to the area, unique leaves one 5 and the plain form
        // adds a second.
        if (unique && std::find(out.begin(), out.end(), map) != out.end())
            continue;
        out.push_back(map);
    }
}

// The map itself comes first, even if it has no record or group; the others follow in ascending
// order. If maps 3, 7 and 9 share group 4, asking for 7 appends 7, 3, 9.
void FMDataInformation::listLinkedMaps(int32_t mapNumber, std::vector<int32_t>& out) const {
    if (mapNumber == -1)
        return;
    out.push_back(mapNumber);
    const FMAreaRecord* own = getAreaInfo(mapNumber);
    // Group -1 means no group. Without this return, all ungrouped maps would count as linked to
    // each other.
    if (own == nullptr || own->group == -1)
        return;
    for (int32_t map = 0; map < kMapCount; ++map) {
        const FMAreaRecord* record = getAreaInfo(map);
        if (map != mapNumber && record != nullptr && record->group != -1 && record->group == own->group)
            out.push_back(map);
    }
}

// If an area has several maps flagged as main, the lowest number wins; -1 means it has none.
int32_t FMDataInformation::findMainMap(int32_t area) const {
    for (int32_t map = 0; map < kMapCount; ++map) {
        const FMAreaRecord* record = getAreaInfo(map);
        if (record != nullptr && record->area == area && record->isMainMap != 0)
            return map;
    }
    return -1;
}

// Depends only on the number range, so a map can have a tag although the file gave it no record.
const char* getFieldMapTag(int32_t mapNumber) {
    if (mapNumber < 0 || mapNumber >= FMDataInformation::kMapCount)
        return nullptr;
    return getFieldMapTagName(mapNumber);
}
