// The mission and rank tables: "Saves/mission/mission_data.xml" (one record per mission id 0 to
// 510, in id order) and "Saves/rank/rank.xml" (the mission-point thresholds of the ranks, lowest
// first, and the event each rank marks executed). Both are plain XML documents; tags that are empty
// or not in their tables read as -1. The field's notices, its dungeon entry and the mission
// manager read the records; the tables are filled once while the game loads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int32_t kMissionIdCount = 511;
inline constexpr int32_t kMissionTargetCount = 3;
inline constexpr int32_t kMissionIconCount = 4;
inline constexpr const char* kMissionTablePath = "Saves/mission/mission_data.xml";
inline constexpr const char* kRankTablePath = "Saves/rank/rank.xml";

struct MissionData {
    int32_t id = -1;                 // position among the file's records
    int32_t titleTextId = 0;
    int32_t descriptionTextId = 0;
    int32_t iconMask = 0;            // bit n shows icon and label n (n = 0 to 3)
    int32_t dungeonSet = -1;         // DUNGEON_SET_ value
    int32_t issueAchievement = -1;   // ACHIEVEMENT_ value that issues the mission
    std::array<int32_t, kMissionTargetCount> targets{-1, -1, -1};  // ACHIEVEMENT_ values
    int32_t points = 0;
    int32_t completionEvent = -1;    // EVENT_ value queued on completion
    int32_t portraitIndex = 0;       // entry of the "mission_chara_icon" picture list
    int32_t clientName = -1;         // NAME_ value of the client's display name
};

struct RankData {
    int32_t threshold = 0;  // mission points that reach the rank
    int32_t event = -1;     // EVENT_ value marked executed when the rank is reached
};

class MissionXml {
public:
    // The tables, created on first use (User heap, object category); null only without memory.
    static MissionXml* getInstance();
    static void release();

    virtual ~MissionXml() = default;

    // Reads the mission table, then the rank table; false at the first that cannot be read or
    // parsed (the rank table is then not read). A table that fails keeps what it held.
    virtual bool load() = 0;
    // The same from table text in memory: false, the table unchanged, when it does not parse.
    virtual bool parseMissions(const char* text, size_t length) = 0;
    virtual bool parseRanks(const char* text, size_t length) = 0;
    // Null outside 0 .. 510 and past the records read.
    virtual const MissionData* getMission(int32_t id) const = 0;
    // The rank number (from 1) reached with the points; 0 below the first threshold.
    virtual int32_t getRankForPoints(int32_t points) const = 0;
    // The rank at a 0-based index; null outside the ranks read.
    virtual const RankData* getRank(int32_t index) const = 0;
    virtual int32_t getRankCount() const = 0;
    virtual int32_t getMissionCount() const = 0;
    // The mission's dungeon set; -1 for a mission without a record.
    virtual int32_t getDungeonSet(int32_t id) const = 0;
    // Whether icon bit (0 to 3) is set in the mission's icon mask; false without a record.
    virtual bool hasIcon(int32_t id, int32_t bit) const = 0;
};
