// The mission evaluation over the mission table, the mission save section and the goals.
#include "menu/MissionManager.h"

#include <new>

#include "core/gamemode/GameObjectHeap.h"
#include "data/story/MissionXml.h"
#include "save/achievement/AchievementServices.h"
#include "save/archive/AchievementUpdater.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataMission.h"

namespace {

constexpr int32_t kAchievementCount = 1241;
constexpr int32_t kAchievedWord = 1;

bool isAchieved(int32_t achievement) {
    return achievement >= 0 && achievement < kAchievementCount && UserDataAchievement::getValue2(achievement) == kAchievedWord;
}

const MissionData* missionRecord(int32_t id) {
    const MissionXml* missions = MissionXml::getInstance();
    return missions != nullptr ? missions->getMission(id) : nullptr;
}

int32_t countCompleted() {
    int32_t count = 0;
    for (int32_t m = 0; m < UserDataMission::kMissionCount; ++m)
        if (UserDataMission::getState(m) == MissionManager::kStatusCompleted)
            ++count;
    return count;
}

class MissionManagerImpl final : public MissionManager {
public:
    void update() override {
        // A call from inside the running evaluation leaves its request to the loop below.
        if (m_evaluating)
            return;
        m_evaluating = true;
        while (m_requested) {
            m_requested = false;
            if (!walk())
                break;
            if (AchievementSink* goals = AchievementUpdater::getSink())
                goals->checkAll();
            m_requested = true;
        }
        m_evaluating = false;
    }

    void setCurrentMission(int32_t id) override { m_current = id; }
    void resetCurrentMission() override { m_current = -1; }
    void requestEvaluation() override { m_requested = true; }
    int32_t getCurrentMission() const override { return m_current; }

    bool hasNewMission() const override {
        for (int32_t m = 0; m < kMissionIdCount; ++m)
            if (missionRecord(m) != nullptr && UserDataMission::getState(m) == kStatusNew)
                return true;
        return false;
    }

    bool isActiveTarget(int32_t achievement) const override {
        if (achievement < 0 || achievement >= kAchievementCount)
            return false;
        for (int32_t m = 0; m < kMissionIdCount; ++m) {
            const MissionData* mission = missionRecord(m);
            if (mission == nullptr || !UserDataMission::isActive(m))
                continue;
            for (int32_t target : mission->targets)
                if (target == achievement)
                    return true;
        }
        return false;
    }

private:
    // One walk in id order; true when it issued or completed a mission (it stops there).
    bool walk() {
        for (int32_t m = 0; m < kMissionIdCount; ++m) {
            const MissionData* mission = missionRecord(m);
            if (mission == nullptr)
                continue;
            const int32_t status = UserDataMission::getState(m);
            if (status == 0 && tryIssue(*mission))
                return true;
            if ((status == kStatusNew || status == kStatusSeen) && tryComplete(*mission))
                return true;
        }
        return false;
    }

    bool tryIssue(const MissionData& mission) {
        if (!isAchieved(mission.issueAchievement))
            return false;
        UserDataMission::setState(mission.id, kStatusNew);
        if (fieldHooks().missionIssued != nullptr)
            fieldHooks().missionIssued(mission.id);
        return true;
    }

    bool tryComplete(const MissionData& mission) {
        for (int32_t target : mission.targets)
            if (target != -1 && !isAchieved(target))
                return false;
        UserDataMission::setState(mission.id, kStatusCompleted);
        unlockCompletionAchievement(countCompleted());
        markPassedRanks(mission.points);
        if (mission.completionEvent != -1 && fieldHooks().queueEvent != nullptr)
            fieldHooks().queueEvent(mission.completionEvent);
        if (fieldHooks().missionCompleted != nullptr)
            fieldHooks().missionCompleted(mission.id);
        return true;
    }

    static void unlockCompletionAchievement(int32_t completed) {
        if (completed == 1)
            PlatformAchievement::unlock(kFirstCompletionAchievement);
        else if (completed == 25)
            PlatformAchievement::unlock(kTwentyFifthCompletionAchievement);
        else if (completed == 50)
            PlatformAchievement::unlock(kFiftiethCompletionAchievement);
    }

    // Adds the points and marks the event of every rank they pass, lowest first.
    static void markPassedRanks(int32_t points) {
        const MissionXml* missions = MissionXml::getInstance();
        if (missions == nullptr) {
            UserDataMission::addPoints(points);
            return;
        }
        const int32_t before = missions->getRankForPoints(UserDataMission::getPoints());
        UserDataMission::addPoints(points);
        const int32_t after = missions->getRankForPoints(UserDataMission::getPoints());
        for (int32_t rank = before; rank < after; ++rank)
            if (const RankData* data = missions->getRank(rank))
                UserDataEvent::setExecuted(data->event, true, -1);
    }

    int32_t m_current = -1;
    bool m_requested = false;
    bool m_evaluating = false;
};

MissionManager* g_manager = nullptr;
bool g_managerOnHeap = false;
MissionFieldHooks g_fieldHooks;

int32_t currentMission() {
    const MissionManager* manager = MissionManager::peekInstance();
    return manager != nullptr ? manager->getCurrentMission() : -1;
}

bool isGoalInActiveMission(int32_t goal) {
    const MissionManager* manager = MissionManager::peekInstance();
    return manager != nullptr && manager->isActiveTarget(goal);
}

void requestMissionEvaluation() {
    if (MissionManager* manager = MissionManager::getInstance())
        manager->requestEvaluation();
}

void updateMissions() {
    if (MissionManager* manager = MissionManager::getInstance()) {
        manager->requestEvaluation();
        manager->update();
    }
}

} // namespace

MissionManager* MissionManager::getInstance() {
    if (g_manager == nullptr) {
        // Tools and tests without the framework's heaps take the runtime library's memory.
        g_manager = createGameObject<MissionManagerImpl>();
        g_managerOnHeap = g_manager != nullptr;
        if (g_manager == nullptr)
            g_manager = new (std::nothrow) MissionManagerImpl();
    }
    return g_manager;
}

MissionManager* MissionManager::peekInstance() { return g_manager; }

void MissionManager::release() {
    MissionManager* manager = g_manager;
    g_manager = nullptr;
    if (g_managerOnHeap)
        destroyGameObject(manager);
    else
        delete manager;
    g_managerOnHeap = false;
}

MissionFieldHooks& MissionManager::fieldHooks() { return g_fieldHooks; }

void installMissionServices(bool install) {
    AchievementServices& goals = achievementServices();
    goals.currentMission = install ? &currentMission : nullptr;
    goals.isGoalInActiveMission = install ? &isGoalInActiveMission : nullptr;
    goals.updateMissions = install ? &updateMissions : nullptr;
    saveServices().markMissionDataDirty = install ? &requestMissionEvaluation : nullptr;
}
