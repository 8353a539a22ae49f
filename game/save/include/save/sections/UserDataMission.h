// The "mission" save section: the state of each of the 511 missions (0 initial, 1 and 2 active,
// 3 completed), the mission points and the field item log's last 30 entries.
#pragma once

#include <cstdint>
#include <vector>

#include "save/archive/UserDataBase.h"

class UserDataMission : public UserDataBase {
public:
    static constexpr int32_t kMissionCount = 511;
    static constexpr int32_t kLogCount = 30;
    static constexpr int32_t kCompleted = 3;

    const char* getRecordName() const override { return "mission"; }
    void write() override;
    bool read() override;

    static void setState(int32_t mission, int32_t state);
    static int32_t getState(int32_t mission);
    static bool isCompleted(int32_t mission);
    static bool isState1(int32_t mission);
    static bool isActive(int32_t mission);
    static bool isActiveAndNot(int32_t missionA, int32_t missionB);
    static void collectCompleted(std::vector<int32_t>& list);
    static void collectActive(std::vector<int32_t>& list);
    static void addPoints(int32_t n);
    static int32_t getPoints();
    // pairs: {first, second} values of the item log's entries, oldest first.
    static void storeLog(const std::vector<int32_t>& pairs);
    static void loadLog(std::vector<int32_t>& pairs);
    static void reset();
};
