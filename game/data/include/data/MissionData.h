// The mission table as the field reads it: per mission id (0 to 510) the client character, the
// title and description texts, the points, which of the four reward icons the mission shows, its
// three target goals, the client's portrait and the dungeon set the mission is played in.
// There is no reader of the mission table yet: records are registered (by the loader that grows
// here, and by tests); a mission without a record shows nothing.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t kMissionIdCount = 511;

struct MissionRecord {
    int32_t clientCharaId = -1;
    int32_t titleTextId = -1;
    int32_t descriptionTextId = -1;
    int32_t points = 0;
    std::array<bool, 4> rewardIcons{};
    // Goal ids; -1 for none.
    std::array<int32_t, 3> targets{-1, -1, -1};
    // Position in the "mission_chara_icon" picture list.
    int32_t portraitIndex = 0;
    // -1 when the mission has no dungeon.
    int32_t dungeonSetNo = -1;
};

namespace MissionData {
// The mission's record; null outside 0 .. 510 or when the mission has none.
const MissionRecord* find(int32_t mission);
// Registers a mission's record; ignored outside 0 .. 510.
void setRecord(int32_t mission, const MissionRecord& record);
void clear();
} // namespace MissionData
