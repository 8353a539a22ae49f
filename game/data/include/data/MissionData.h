// The mission table as the field's notices read it: per mission id (0 to 510) the client
// character, the title text, the points and which of the four reward icons the mission shows.
// There is no reader of the mission table yet: records are registered (by the loader that grows
// here, and by tests); a mission without a record shows nothing.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t kMissionIdCount = 511;

struct MissionRecord {
    int32_t clientCharaId = -1;
    int32_t titleTextId = -1;
    int32_t points = 0;
    std::array<bool, 4> rewardIcons{};
};

namespace MissionData {
// The mission's record; null outside 0 .. 510 or when the mission has none.
const MissionRecord* find(int32_t mission);
// Registers a mission's record; ignored outside 0 .. 510.
void setRecord(int32_t mission, const MissionRecord& record);
void clear();
} // namespace MissionData
