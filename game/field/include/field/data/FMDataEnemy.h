// The field's enemy placements (where and when an enemy stands on a map) and enemy records (which
// character, its size, how it spawns and the values the field enemy reads). Both are game data,
// read from "Saves/FieldMap/enemyPlacement.xml" and "Saves/FieldMap/enemyData.xml" by load once the
// game's archives are mounted: one "row" element per row, in row order.
//
// Every attribute is read: an absent number reads as 0, so the documents spell out each -1.
// enemyPlacement.xml attributes (integers unless said; -1 means none or any):
//   row (must equal the row's position), placementId, enemyRecord (a row of enemyData.xml),
//   group (-1 ordinary enemies, else an enemy-appearance gimmick's group), afterEvent,
//   beforeEvent, beforeEvent2, missionIs, missionIsNot, map (0 .. 367), position ("x,y,z" metres),
//   direction (float degrees), encount (the encounter key the enemy's brain picks its encounter
//   row by; absent: 0).
// enemyData.xml attributes: id (the placement id it belongs to), charaId, scale (float),
//   spawnPercent, spawnKind (0 by chance, 1 .. 5 always, else never), p5 .. p21 (floats read by the
//   field enemy, absent: 0; the last two, p20 and p21, are the x and y offsets of its emotion icon),
//   and the names of the scripts its brain runs with the player in sight and out of sight
//   (sightScript, roamScript; absent: none). The brain reads p5 walk speed, p6 chase speed (metres a second), p7 wait time
//   (seconds), p9 roam radius, p10 territory radius, p18 sight distance (metres) and p19 sight
//   angle (degrees, the full opening).
// A document with too many rows, a row out of place, a map outside 0 .. 367, an event below -1 or
// a placement naming a missing enemy record is refused whole with a log line; the table stays empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "field/data/FMIData.h"
#include "vxgl/math/Vector.h"

struct FMEnemyPlacement {
    int32_t row = 0;
    int32_t placementId = -1;
    int32_t enemyRecord = 0;
    int32_t extra1 = 0;
    int32_t group = -1;
    int32_t afterEvent = -1;
    int32_t beforeEvent = -1;
    int32_t beforeEvent2 = -1;
    int32_t missionIs = -1;
    int32_t missionIsNot = -1;
    int32_t map = 0;
    Vector3 position{0.0f}; // metres
    float direction = 0.0f; // degrees
    int32_t encountKey = -1;
};

struct FMEnemyRecord {
    int32_t id = -1;
    int32_t charaId = -1;
    float scale = 1.0f;
    int32_t spawnPercent = 0;
    int32_t spawnKind = 0;
    static constexpr size_t kParamCount = 17;
    std::array<float, kParamCount> params{}; // p5 .. p21
    std::string sightScript;
    std::string roamScript;
    float iconOffsetX() const { return params[15]; }
    float iconOffsetY() const { return params[16]; }
};

class FMDataEnemy : public FMIData, public ambrix::AXSingleton<FMDataEnemy> {
public:
    static constexpr int32_t kRowCount = 1924;
    static constexpr const char* kPlacementFile = "Saves/FieldMap/enemyPlacement.xml";
    static constexpr const char* kRecordFile = "Saves/FieldMap/enemyData.xml";

    // Empties the table.
    void initialize(int index) override;
    // Reads both documents; false, with the table empty, when either is missing or refused.
    bool load();
    // Builds the table from two documents' texts (what load does after reading the files);
    // false, with the table empty, when either is refused.
    bool parse(const std::string& placements, const std::string& records);

    bool matchPlacement(int32_t row, int32_t mapNumber, int32_t placementId, int32_t group) const;
    const FMEnemyPlacement* findPlacement(int32_t mapNumber, int32_t placementId, int32_t group) const;
    const FMEnemyPlacement* getPlacement(int32_t row) const;
    const FMEnemyRecord* findEnemyRecord(int32_t id) const;
    const FMEnemyRecord* getEnemyRecord(int32_t row) const;
    void listPlacementRows(int32_t mapNumber, std::vector<int32_t>& out) const;
    void listEnemiesOfMap(int32_t mapNumber, std::vector<int32_t>& out) const;

    size_t getPlacementCount() const { return m_placements.size(); }
    size_t getRecordCount() const { return m_records.size(); }

private:
    std::vector<FMEnemyPlacement> m_placements;
    std::vector<FMEnemyRecord> m_records;
};
