// The base of every goal condition: one object per goal, holding nothing but the goal id. Its
// state lives in the goal's four save words (work 0 and 1, state, progress in ten-thousandths,
// 10,000 = achieved). It decides whether an event counts (scope: field map, area and mission;
// unlock: open, start and end events and goals), recomputes the progress and achieves the goal.
#pragma once

#include <cstdint>

#include "save/archive/AchievementUpdater.h"
#include "save/achievement/AchievementXml.h"

class AchievementManager;

inline constexpr int32_t kAchievementComplete = 10000;
inline constexpr int32_t kAchievementStateOpen = 0;
inline constexpr int32_t kAchievementStateAchieved = 1;

class AchievementBase {
public:
    AchievementBase() = default;
    virtual ~AchievementBase() = default;
    AchievementBase(const AchievementBase&) = delete;
    AchievementBase& operator=(const AchievementBase&) = delete;

    // current / target of the goal, from the save words and live state; the base leaves both
    // unchanged (callers start them at 0).
    virtual void getValues(int32_t& current, int32_t& target) const {}
    // Stores current * 10,000 / target (target at least 1) while open and in scope, then achieves
    // the goal once the stored progress is 10,000 or more.
    virtual void updateProgress();
    // State 1, mission notice, the achieved notification (kind 0), then the goal's bonus.
    virtual void achieve();
    // Takes an event of the watched kind; true when the goal's words changed.
    virtual bool onEvent(const AchievementEvent& event);

    // Scope and unlock test, onEvent, then the progress-changed notification (kind 1), the
    // mission notice and updateProgress. True when onEvent took the event.
    bool handleEvent(const AchievementEvent& event);
    bool isInScope() const;
    bool isUnlocked() const;
    void notifyMission();

    void setId(int32_t id) { m_id = id; }
    int32_t getId() const { return m_id; }
    void setManager(AchievementManager* manager) { m_manager = manager; }
    AchievementManager* getManager() const { return m_manager; }

    int32_t getWork(int32_t i) const;
    void setWork(int32_t value, int32_t i);
    void addWork(int32_t value, int32_t i);
    int32_t getState() const;
    void setState(int32_t state);
    int32_t getProgress() const;
    void setProgress(int32_t progress);

    const AchievementRecord& getDefinition() const;
    const int32_t* getParams() const { return getDefinition().m_prm; }
    int32_t getWatchedKind() const { return getWorkCondEventKind(getDefinition().m_workCond); }

    // w0 += amount when key is negative (any value) or value equals key; answers whether it did.
    bool addIfMatch(int32_t value, int32_t key, int32_t amount);

private:
    int32_t m_id = -1;
    AchievementManager* m_manager = nullptr;
};
