// The 368 field maps: one map record (folder name, sky scenes, slope limit, start position, …)
// and one area record (area number, music and sky values per time slot, footstep row, limits,
// group) per map number, and three small built-in tables (A, the footstep pairs and E).
//
// The map and area records are game data, read from "Saves/FieldMap/mapInfo.xml" by load once the
// game's archives are mounted: one "row" element per map, attributes
//   map (0 .. 367, each once), name, sky0 .. sky3, slopeLimit, start ("x,y,z"), skyFlag,
//   position2 ("x,y,z"), angle, value1, value2x, value2y, value3, charaVariant, outfitParts,
//   area, bgm0 .. bgm3, skyValue0 .. skyValue3, slotValue0 .. slotValue3 (floats), footstepRow,
//   number2, isMainMap, flag1, collectLimit, enemyLimit (0 .. 255 each), group, debugName.
// An absent number reads as 0 and an absent text as empty. A map without a row has no records. A document with a map number out of range or twice, or a
// byte value out of range, is refused whole with a log line and no map has records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "field/data/FMIData.h"
#include "vxgl/math/Vector.h"

struct FMMapRecord {
    std::string name; // the map's folder name
    std::array<std::string, 4> skyScenes;
    float slopeLimit = 75.0f; // degrees
    Vector3 startPosition{0.0f};
    std::array<int32_t, 4> reserved{};
    int32_t skyFlag = 0;
    Vector3 position2{0.0f};
    float angle = 0.0f;
    int32_t value1 = 1;
    std::array<float, 2> value2{};
    float value3 = 1.0f;
    int32_t charaVariant = 2;
    int32_t outfitParts = 0;
    int32_t last = 0;
};

struct FMAreaRecord {
    int32_t area = -1;
    std::array<int32_t, 4> bgm{-1, -1, -1, -1};
    std::array<int32_t, 4> skyValue{-1, -1, -1, -1};
    std::array<float, 4> slotValue{};
    int32_t footstepRow = 0;
    int32_t number2 = -1;
    uint8_t isMainMap = 0;
    uint8_t flag1 = 0;
    uint8_t collectLimit = 0;
    uint8_t enemyLimit = 0;
    int32_t reserved = 0;
    int32_t group = -1;
    std::string debugName;
};

class FMDataInformation : public FMIData, public ambrix::AXSingleton<FMDataInformation> {
public:
    static constexpr int32_t kMapCount = 368;
    static constexpr int32_t kPairRowCount = 14;
    static constexpr const char* kFile = "Saves/FieldMap/mapInfo.xml";

    // Refills the built-in tables; no map has records yet.
    void initialize(int index) override;
    // Reads the map document; false, with no records, when it is missing or refused.
    bool load();
    // Fills the map and area records from a document's text; false, with no records, when it is
    // refused.
    bool parse(const std::string& text);

    const FMMapRecord* getMapInfo(int32_t mapNumber) const;
    const FMAreaRecord* getAreaInfo(int32_t mapNumber) const;
    // The name text id of the map's area: its group word, which the maps of one named area share;
    // -1 when the map has no area record or its area no name.
    int32_t getAreaNameTextId(int32_t mapNumber) const;
    // The four footstep sound ids of the map's area; null without an area record or for a row
    // outside the pairs table.
    const std::array<int32_t, 4>* getFootstepRow(int32_t mapNumber) const;
    void listMapsOfArea(int32_t area, std::vector<int32_t>& out, bool unique) const;
    void listLinkedMaps(int32_t mapNumber, std::vector<int32_t>& out) const;
    // The first map of the area marked as its main map; -1 when none.
    int32_t findMainMap(int32_t area) const;

    const std::vector<std::array<uint32_t, 4>>& getTableA() const { return m_tableA; }
    const std::vector<std::array<int32_t, 2>>& getTableE() const { return m_tableE; }

private:
    std::vector<std::array<uint32_t, 4>> m_tableA;
    // Indexed by map number; a map without a row has an empty slot.
    std::vector<FMMapRecord> m_maps;
    std::vector<FMAreaRecord> m_areas;
    std::vector<bool> m_present;
    std::vector<std::array<int32_t, 4>> m_pairs;
    std::vector<std::array<int32_t, 2>> m_tableE;
    std::vector<std::array<uint32_t, 3>> m_spare;
};

// The map's FIELDMAP_ tag; null outside 0 .. 367.
const char* getFieldMapTag(int32_t mapNumber);
