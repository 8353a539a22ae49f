// The dungeon set of a mission.
#include "field/dungeon/FMMissionDungeon.h"

#include "data/story/MissionXml.h"

namespace {

// Finds the dungeon set of a mission, through the installed lookup if there is one and otherwise
// in the mission data. An installed lookup has the final word: its failure does not fall back to
// the data.
FMMissionDungeonLookup g_missionDungeonLookup = nullptr;

} // namespace

void setMissionDungeonLookup(FMMissionDungeonLookup lookup) { g_missionDungeonLookup = lookup; }

bool findMissionDungeon(int32_t missionNo, int32_t& dungeonSetNo) {
    if (g_missionDungeonLookup != nullptr)
        return g_missionDungeonLookup(missionNo, dungeonSetNo);
    const MissionXml* missions = MissionXml::getInstance();
    const MissionData* mission = missions != nullptr ? missions->getMission(missionNo) : nullptr;
    // An unknown mission leaves dungeonSetNo unchanged.
    if (mission == nullptr)
        return false;
    dungeonSetNo = mission->dungeonSet;
    return true;
}
