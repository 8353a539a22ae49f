// The dungeon set a mission sends the party into, for the field's request to enter a mission's
// dungeon.
#pragma once

#include <cstdint>

// The dungeon set of a mission's record; false when the mission has none. The mission table
// answers unless another lookup is installed.
using FMMissionDungeonLookup = bool (*)(int32_t missionNo, int32_t& dungeonSetNo);
void setMissionDungeonLookup(FMMissionDungeonLookup lookup);
bool findMissionDungeon(int32_t missionNo, int32_t& dungeonSetNo);
