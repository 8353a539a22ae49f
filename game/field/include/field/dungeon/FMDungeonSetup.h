// A dungeon run: the dungeon set, the mission that led there, the map the run starts on and the
// ring of floors, each floor one map with two joint sides that lead into a side of a neighbour;
// and the gathering patterns whose items the run deals over its floors. The field world keeps
// the current run; buildDungeonRun makes a new one from the dungeon data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CollectPtnRecord;
struct DungeonSetRecord;
struct JointPtnRecord;

struct FMDungeonFloor {
    int32_t map = -1;
    // For side 0 and side 1: the map the side leads to and the side of that map one arrives at.
    int32_t target[2] = {-1, -1};
    int32_t side[2] = {-1, -1};
};

struct FMDungeonSetup {
    int32_t setId = -1;
    int32_t missionNo = -1;
    int32_t startMap = -1;
    std::vector<FMDungeonFloor> floors;
    std::vector<const CollectPtnRecord*> collects;

    void clear();
    // The floor of the map, or null.
    const FMDungeonFloor* findFloor(int32_t map) const;
};

// Builds a run of the set from the dungeon data into setup and clears the dungeon state flag.
// False, with setup cleared and the flag untouched, when the set or its joint pattern is missing
// or the pattern cannot give the run its maps; why is written to error when given.
bool buildDungeonRun(FMDungeonSetup& setup, int32_t missionNo, int32_t setId, std::string* error = nullptr);
// The same from explicit records (collects are the set's gathering patterns, in order).
bool buildDungeonRun(FMDungeonSetup& setup, int32_t missionNo, const DungeonSetRecord& set,
                     const JointPtnRecord& joints, const std::vector<const CollectPtnRecord*>& collects,
                     std::string* error = nullptr);
