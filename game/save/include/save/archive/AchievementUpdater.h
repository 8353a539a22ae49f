// What the save sections report to the in-game goals: each notification becomes an event record
// {kind, three arguments} handed at once, on the caller's thread, to the goal manager installed
// as the sink. Until the goal manager exists (or in a tool without one) the records go nowhere.
// Only the notifications the save sections send live here; the goal manager adds the rest.
#pragma once

#include <cstdint>

struct AchievementEvent {
    int32_t m_kind = 0;
    int32_t m_arg0 = 0;
    int32_t m_arg1 = 0;
    int32_t m_arg2 = 0;
};

// Event kinds of the notifications below.
inline constexpr int32_t kAchievementEventItemObtained = 8;
inline constexpr int32_t kAchievementEventNpcTalk = 16;
inline constexpr int32_t kAchievementEventExecuted = 18;
inline constexpr int32_t kAchievementEventFlagChanged = 19;
inline constexpr int32_t kAchievementEventMoneyChanged = 20;
inline constexpr int32_t kAchievementEventMissionCleared = 21;

class AchievementSink {
public:
    virtual ~AchievementSink() = default;
    virtual void handleEvent(const AchievementEvent& event) = 0;
    // Re-evaluates every goal (the event and flag changes ask for it after their notification).
    virtual void checkAll() {}
};

class AchievementUpdater {
public:
    // Installs the receiver of the records (null: none).
    static void setSink(AchievementSink* sink);
    static AchievementSink* getSink();

    static void notifyItemObtained(int32_t itemId, int32_t count);
    static void notifyEventExecuted(int32_t eventId);
    static void notifyEventFlagChanged(int32_t index);
    static void notifyMoneyChanged();
    static void notifyMissionCleared();
    // Asks the sink to re-evaluate every goal.
    static void checkAll();
};
