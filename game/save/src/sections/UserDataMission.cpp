// Mission states, points and the stored item log.
#include "save/sections/UserDataMission.h"

#include <cstring>

#include "save/archive/AchievementUpdater.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Keeps the state of each mission, a points total and a log of number pairs for items. Missions
// are active in state 1 or 2, and the queries build on getState(), which gives 0 for a number out
// of range. The live item log belongs to a service: write() fetches it into the stored pairs, and
// loadLog() hands those back.
struct MissionState {
    int32_t states[UserDataMission::kMissionCount] = {};
    int32_t points = 0;
    int32_t log[UserDataMission::kLogCount * 2] = {};
};

MissionState g_missionState;

bool isMission(int32_t mission) { return mission >= 0 && mission < UserDataMission::kMissionCount; }

} // namespace

// The state is stored before the notice goes out, so the updater can already see it. Each call
// with kCompleted notifies, also for a mission completed before.
void UserDataMission::setState(int32_t mission, int32_t state) {
    if (!isMission(mission))
        return;
    g_missionState.states[mission] = state;
    if (state == kCompleted)
        AchievementUpdater::notifyMissionCleared();
}

int32_t UserDataMission::getState(int32_t mission) { return isMission(mission) ? g_missionState.states[mission] : 0; }
bool UserDataMission::isCompleted(int32_t mission) { return getState(mission) == kCompleted; }
bool UserDataMission::isState1(int32_t mission) { return getState(mission) == 1; }
bool UserDataMission::isActive(int32_t mission) {
    const int32_t s = getState(mission);
    return s == 1 || s == 2;
}
// -1 stands for no condition on that side, so (-1, -1) is true, and (4, -1) asks only whether
// mission 4 is active.
bool UserDataMission::isActiveAndNot(int32_t missionA, int32_t missionB) {
    return (missionA == -1 || isActive(missionA)) && (missionB == -1 || !isActive(missionB));
}

// Appends in ascending order and keeps what the list already holds; clear it first for a fresh
// result.
void UserDataMission::collectCompleted(std::vector<int32_t>& list) {
    for (int32_t m = 0; m < kMissionCount; ++m)
        if (isCompleted(m))
            list.push_back(m);
}
void UserDataMission::collectActive(std::vector<int32_t>& list) {
    for (int32_t m = 0; m < kMissionCount; ++m)
        if (isActive(m))
            list.push_back(m);
}

// Adding as unsigned makes an overflow wrap round, where signed addition would be undefined. The
// total is not clamped.
void UserDataMission::addPoints(int32_t n) { g_missionState.points = int32_t(uint32_t(g_missionState.points) + uint32_t(n)); }
int32_t UserDataMission::getPoints() { return g_missionState.points; }

void UserDataMission::storeLog(const std::vector<int32_t>& pairs) {
    // Halving drops a last value without a partner: five values make two pairs. Pairs beyond
    // kLogCount are left out, and free places become -1 and 0.
    const size_t stored = pairs.size() / 2;
    for (size_t i = 0; i < size_t(kLogCount); ++i) {
        g_missionState.log[2 * i] = i < stored ? pairs[2 * i] : -1;
        g_missionState.log[2 * i + 1] = i < stored ? pairs[2 * i + 1] : 0;
    }
}

// Skips empty places, so the result closes up gaps and may be shorter than the log.
void UserDataMission::loadLog(std::vector<int32_t>& pairs) {
    pairs.clear();
    for (int32_t i = 0; i < kLogCount; ++i)
        if (g_missionState.log[2 * i] >= 0) {
            pairs.push_back(g_missionState.log[2 * i]);
            pairs.push_back(g_missionState.log[2 * i + 1]);
        }
}

void UserDataMission::reset() {
    g_missionState = MissionState();
    // A fresh state has zeros in the log, which would read as entries for item 0; this marks the
    // places empty.
    storeLog({});
}

void UserDataMission::write() {
    writeArray("mission_status", g_missionState.states, sizeof g_missionState.states, 4);
    writeArray("mission_point", &g_missionState.points, 4, 4);
    std::vector<int32_t> pairs;
    // If the service is absent or returns false, the log stored earlier is written unchanged.
    if (saveServices().copyItemLog != nullptr && saveServices().copyItemLog(pairs))
        storeLog(pairs);
    writeArray("mission_logs", g_missionState.log, sizeof g_missionState.log, 4);
}

bool UserDataMission::read() {
    // Gives defaults to whatever the save does not contain, including an empty log.
    reset();
    readArray("mission_status", g_missionState.states, sizeof g_missionState.states, 4, nullptr);
    readArray("mission_point", &g_missionState.points, 4, 4, nullptr);
    uint32_t stored = 0;
    if (readArray("mission_logs", g_missionState.log, sizeof g_missionState.log, 4, &stored))
        // Places a short record does not hold stay empty rather than reading as item 0.
        for (uint32_t i = stored / 8; i < uint32_t(kLogCount); ++i) {
            g_missionState.log[2 * i] = -1;
            g_missionState.log[2 * i + 1] = 0;
        }
    if (saveServices().markMissionDataDirty != nullptr)
        saveServices().markMissionDataDirty();
    return true;
}
