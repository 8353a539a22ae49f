// Scope, unlock, progress and achievement rules shared by every goal condition.
#include "save/achievement/AchievementBase.h"

#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementServices.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Value indices 2 and 3 of a condition are reserved for state and progress. Using setWork or
// addWork with these indices would overwrite them.
constexpr int32_t kWordState = 2;
constexpr int32_t kWordProgress = 3;

} // namespace

int32_t AchievementBase::getWork(int32_t i) const {
    return UserDataAchievement::getValue(m_id, i);
}
void AchievementBase::setWork(int32_t value, int32_t i) {
    UserDataAchievement::setValue(m_id, i, value);
}
void AchievementBase::addWork(int32_t value, int32_t i) {
    setWork(getWork(i) + value, i);
}
int32_t AchievementBase::getState() const {
    return UserDataAchievement::getValue(m_id, kWordState);
}
void AchievementBase::setState(int32_t state) {
    UserDataAchievement::setValue(m_id, kWordState, state);
}
int32_t AchievementBase::getProgress() const {
    return UserDataAchievement::getValue(m_id, kWordProgress);
}
void AchievementBase::setProgress(int32_t progress) {
    UserDataAchievement::setValue(m_id, kWordProgress, progress);
}

// Falls back to the empty record when no table is loaded, so callers can use the result without a
// null test.
const AchievementRecord& AchievementBase::getDefinition() const {
    const AchievementXml* table = AchievementXml::getInstance();
    return table != nullptr ? table->getRecord(m_id) : getEmptyAchievementRecord();
}

// By default each event counts as one, whatever it carries.
bool AchievementBase::onEvent(const AchievementEvent&) {
    addWork(1, 0);
    return true;
}

// Scope is tested before onEvent, so events outside it are not counted. Progress is updated last
// because it reads the counters that onEvent has just changed.
bool AchievementBase::handleEvent(const AchievementEvent& event) {
    if (!isInScope() || !onEvent(event))
        return false;
    if (m_manager != nullptr)
        m_manager->notifyProgressChanged();
    notifyMission();
    updateProgress();
    return true;
}

void AchievementBase::updateProgress() {
    // Anything no longer open is left alone, so the bonus is not applied a second time.
    if (getState() != kAchievementStateOpen)
        return;
    if (isInScope()) {
        int32_t current = 0;
        int32_t target = 0;
        getValues(current, target);
        // Guards the division below against a zero or negative target.
        if (target <= 0)
            target = 1;
        // The product is formed in 64 bits so that a large count cannot overflow it. With current
        // 3 and target 4 the result is three quarters of kAchievementComplete, rounded down. It is
        // not capped, hence the >= test that follows.
        setProgress(static_cast<int32_t>(static_cast<int64_t>(current) * kAchievementComplete / target));
    }
    if (getProgress() >= kAchievementComplete)
        achieve();
}

// A limit of -1 in the record means no restriction. When a limit is set but its service is missing
// or gives no answer, the goal counts as out of scope.
bool AchievementBase::isInScope() const {
    const AchievementRecord& d = getDefinition();
    const AchievementServices& services = achievementServices();
    if (d.m_field != -1) {
        int32_t map = -1;
        if (services.currentFieldMap == nullptr || !services.currentFieldMap(map) || map != d.m_field)
            return false;
    }
    if (d.m_fieldArea != -1) {
        int32_t area = -1;
        if (services.currentFieldArea == nullptr || !services.currentFieldArea(area) || area != d.m_fieldArea)
            return false;
    }
    if (d.m_mission != -1) {
        const int32_t mission = services.currentMission != nullptr ? services.currentMission() : -1;
        if (mission != d.m_mission)
            return false;
    }
    return isUnlocked();
}

// The goal is open between its start and end conditions: the start event and achievement must be
// done, and the end ones must not be.
bool AchievementBase::isUnlocked() const {
    if (getState() != kAchievementStateOpen)
        return false;
    const AchievementRecord& d = getDefinition();
    if (d.m_startEvent != -1 && !UserDataEvent::isExecuted(d.m_startEvent))
        return false;
    if (d.m_endEvent != -1 && UserDataEvent::isExecuted(d.m_endEvent))
        return false;
    if (d.m_startAchievement != -1 &&
        UserDataAchievement::getValue2(d.m_startAchievement) != kAchievementStateAchieved)
        return false;
    if (d.m_endAchievement != -1 &&
        UserDataAchievement::getValue2(d.m_endAchievement) == kAchievementStateAchieved)
        return false;
    return true;
}

void AchievementBase::achieve() {
    // The state changes before the notifications, so code that reacts to them already sees the
    // goal as achieved.
    setState(kAchievementStateAchieved);
    notifyMission();
    if (m_manager != nullptr)
        m_manager->notifyAchieved();
    const int32_t bonus = getDefinition().m_bonus;
    const AchievementServices& services = achievementServices();
    if (bonus != -1 && services.applyBonus != nullptr)
        services.applyBonus(bonus);
}

void AchievementBase::notifyMission() {
    const AchievementServices& services = achievementServices();
    if (services.isGoalInActiveMission != nullptr && services.queueGoalOnItemLog != nullptr &&
        services.isGoalInActiveMission(m_id))
        services.queueGoalOnItemLog(m_id);
}

// A negative key accepts any value: key -1 counts value 7, while key 5 rejects it and leaves the
// counter unchanged.
bool AchievementBase::addIfMatch(int32_t value, int32_t key, int32_t amount) {
    if (key >= 0 && value != key)
        return false;
    addWork(amount, 0);
    return true;
}
