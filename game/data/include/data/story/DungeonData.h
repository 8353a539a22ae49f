// The dungeon tables the field builds dungeon worlds from: dungeon sets (joint pattern, collection
// pattern, number of map cells), joint patterns (a code for each of the 114 grid cells) and
// collection patterns. Three encoded tables under "Saves/dungeon/", and the dungeon state flag.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int32_t kDungeonSetCount = 212;       // DUNGEON_SET_ values
inline constexpr int32_t kJointPatternCount = 54;      // JOINT_PTN_ values
inline constexpr int32_t kCollectPatternCount = 2;     // COLLECT_PTN_ values
inline constexpr int32_t kDungeonCellCount = 114;      // cells of the dungeon grid

// Joint cell codes.
enum DungeonCellCode : int32_t {
    DUNGEON_CELL_NONE = 0,
    DUNGEON_CELL_ORDINARY = 1,
    DUNGEON_CELL_START = 2,     // may also be the start
    DUNGEON_CELL_REQUIRED = 3,  // must be used
};

struct DungeonSetRecord {
    int32_t setId = -1;         // DUNGEON_SET_ value
    int32_t jointPtnId = -1;    // JOINT_PTN_ value
    int32_t collectPtnId = -1;  // COLLECT_PTN_ value
    int32_t mapMin = 0;
    int32_t mapMax = 0;
};

struct JointPtnRecord {
    int32_t jointPtnId = -1;
    // One code per cell "S01" to "S114"; a value the codes do not know reads as no cell.
    std::vector<int32_t> cells;
};

struct CollectPtnRecord {
    int32_t collectPtnId = -1;
    int32_t itemGroupId = -1;  // FIELDMAP_COLLECT_GROUP_ value
    uint8_t chgLv = 0;         // the low 8 bits of "chgLv"
    int32_t chgMin = 0;
    int32_t chgMax = 0;
};

class DungeonData {
public:
    static DungeonData* getInstance();
    static void releaseInstance();

    // Dungeon sets, joint patterns, collection patterns; false at the first that fails.
    bool loadAll();
    // Each replaces its table; false (table as it was) when the file cannot be read or parsed.
    bool loadDungeonSet();
    bool loadJointPtn();
    bool loadCollectPtn();

    // Null unless 0 <= setId < 212; else the first set with that id.
    const DungeonSetRecord* findDungeonSet(int32_t setId) const;
    // The joint pattern of the set; null when the set or its pattern is not found.
    const JointPtnRecord* findJointPtn(int32_t setId) const;
    // Appends, in file order, every collection pattern of the set's collection id.
    void getCollectPtnList(std::vector<const CollectPtnRecord*>& out, int32_t setId) const;

    const std::vector<DungeonSetRecord>& getDungeonSets() const { return m_sets; }
    const std::vector<JointPtnRecord>& getJointPatterns() const { return m_joints; }
    const std::vector<CollectPtnRecord>& getCollectPatterns() const { return m_collects; }

private:
    std::vector<DungeonSetRecord> m_sets;
    std::vector<JointPtnRecord> m_joints;
    std::vector<CollectPtnRecord> m_collects;
};

// 0 or 1; the layout builder clears it, leaving the dungeon sets it.
void setDungeonStateFlag(uint8_t value);
uint8_t getDungeonStateFlag();
// The cell code of a joint file value: -1 none, 0 ordinary, 1 start, 2 required; -1 for others.
int32_t dungeonCellCode(int32_t value);
