// The mission records registered so far.
#include "data/MissionData.h"

#include <map>

namespace {

// The map is built on first use, so it is ready even for a caller that runs during static
// initialisation.
std::map<int32_t, MissionRecord>& missionRecords() {
    static std::map<int32_t, MissionRecord> records;
    return records;
}

bool isMissionId(int32_t mission) { return mission >= 0 && mission < kMissionIdCount; }

} // namespace

namespace MissionData {

// The pointer survives later insertions, since map nodes do not move, but clear() ends it.
const MissionRecord* find(int32_t mission) {
    if (!isMissionId(mission))
        return nullptr;
    const auto it = missionRecords().find(mission);
    return it != missionRecords().end() ? &it->second : nullptr;
}

void setRecord(int32_t mission, const MissionRecord& record) {
    if (isMissionId(mission))
        missionRecords()[mission] = record;
}

void clear() { missionRecords().clear(); }

} // namespace MissionData
