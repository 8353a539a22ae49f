// The goal manager: turns what happens in the game into progress of the in-game goals. Each of its
// 23 notifications becomes an event record {kind 0..22, three arguments} that the conditions
// watching that kind take at once, on the caller's thread. The save sections' own notifications
// (items, events, flags, money, missions) reach it as the save data's goal sink.
//
// Calls nest: a dispatch can send kind 1 and kind 0 notifications, achieve goals, apply bonuses
// and update the missions, which may call checkAll; the watcher lists never change after
// construction, so nested walks are safe. Game thread only; no lock.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "save/archive/AchievementUpdater.h"

class AchievementBase;

// Event kinds of the notifications (the save sections' kinds are in AchievementUpdater.h).
enum AchievementEventKind : int32_t {
    ACHIEVEMENT_EVENT_ACHIEVED = 0,
    ACHIEVEMENT_EVENT_PROGRESS_CHANGED = 1,
    ACHIEVEMENT_EVENT_MONSTER_KILLED = 2,
    ACHIEVEMENT_EVENT_BATTLE_END = 3,
    ACHIEVEMENT_EVENT_SKILL_USED = 4,
    ACHIEVEMENT_EVENT_BREAK = 5,
    ACHIEVEMENT_EVENT_WEAK_HIT = 6,
    ACHIEVEMENT_EVENT_DAMAGE = 7,
    ACHIEVEMENT_EVENT_ITEM_OBTAINED = kAchievementEventItemObtained,
    ACHIEVEMENT_EVENT_FIELD_ENTERED = 9,
    ACHIEVEMENT_EVENT_GIMMICK = 10,
    ACHIEVEMENT_EVENT_GATHERED = 11,
    ACHIEVEMENT_EVENT_GATHER_ALL = 12,
    ACHIEVEMENT_EVENT_ALL_SYMBOLS_KILLED = 13,
    ACHIEVEMENT_EVENT_FIRST_ATTACK = 14,
    ACHIEVEMENT_EVENT_JUMP = 15,
    ACHIEVEMENT_EVENT_NPC_TALK = kAchievementEventNpcTalk,
    ACHIEVEMENT_EVENT_SKY_CHANGED = 17,
    ACHIEVEMENT_EVENT_EXECUTED = kAchievementEventExecuted,
    ACHIEVEMENT_EVENT_FLAG_CHANGED = kAchievementEventFlagChanged,
    ACHIEVEMENT_EVENT_MONEY_CHANGED = kAchievementEventMoneyChanged,
    ACHIEVEMENT_EVENT_MISSION_CLEARED = kAchievementEventMissionCleared,
    ACHIEVEMENT_EVENT_GROWTH = 22,
};

// Battle results of notifyBattleEnd.
inline constexpr int32_t kBattleResultWon = 0;
inline constexpr int32_t kBattleResultLost = 2;
inline constexpr int32_t kBattleResultEscaped = 3;
inline constexpr int32_t kBattleResultUndecided = -1;
// NPC messages whose marks the goal save data keeps.
inline constexpr int32_t kNpcMessageCount = 615;

class AchievementManager : public AchievementSink {
public:
    // The manager, created on first use (User heap, object category) with one condition per goal
    // from the loaded definitions; null when it cannot be made.
    static AchievementManager* getInstance();
    // The manager when it exists; never makes one.
    static AchievementManager* findInstance();
    static void release();

    ~AchievementManager() override = default;

    void notifyAchieved() { send(ACHIEVEMENT_EVENT_ACHIEVED); }
    void notifyProgressChanged() { send(ACHIEVEMENT_EVENT_PROGRESS_CHANGED); }
    // The race comes from the monster data; -1 for an id outside 0..145.
    void notifyMonsterKilled(int32_t monsterId);
    void notifyBattleEnd(int32_t result, int32_t pinch, int32_t encounterId) {
        send(ACHIEVEMENT_EVENT_BATTLE_END, result, pinch, encounterId);
    }
    void notifySkillUsed(int32_t skillId, int32_t skillIndex, bool byParty) {
        send(ACHIEVEMENT_EVENT_SKILL_USED, skillId, byParty ? skillIndex : -1);
    }
    void notifyBreak() { send(ACHIEVEMENT_EVENT_BREAK); }
    void notifyWeakHit() { send(ACHIEVEMENT_EVENT_WEAK_HIT); }
    // attackerSide: 0 party, 1 monster.
    void notifyDamage(int32_t amount, int32_t attackerSide) {
        send(ACHIEVEMENT_EVENT_DAMAGE, amount, attackerSide);
    }
    void notifyFieldEntered() { send(ACHIEVEMENT_EVENT_FIELD_ENTERED); }
    void notifyGimmick(int32_t enumValue, int32_t type, int32_t effect) {
        send(ACHIEVEMENT_EVENT_GIMMICK, enumValue, type, effect);
    }
    void notifyGathered(int32_t itemId) { send(ACHIEVEMENT_EVENT_GATHERED, itemId); }
    void notifyGatherAll() { send(ACHIEVEMENT_EVENT_GATHER_ALL); }
    void notifyAllSymbolsKilled() { send(ACHIEVEMENT_EVENT_ALL_SYMBOLS_KILLED); }
    void notifyFirstAttack() { send(ACHIEVEMENT_EVENT_FIRST_ATTACK); }
    void notifyJump() { send(ACHIEVEMENT_EVENT_JUMP); }
    // Dispatches, then marks the message (0..614) as talked, whether or not the manager is enabled.
    void notifyNpcTalk(int32_t talkerId, int32_t messageId);
    void notifySkyChanged(int32_t skyId) { send(ACHIEVEMENT_EVENT_SKY_CHANGED, skyId); }
    void notifyEventExecuted(int32_t eventId) { send(ACHIEVEMENT_EVENT_EXECUTED, eventId); }
    void notifyEventFlagChanged(int32_t index) { send(ACHIEVEMENT_EVENT_FLAG_CHANGED, index); }
    void notifyItemObtained(int32_t itemId, int32_t count) {
        send(ACHIEVEMENT_EVENT_ITEM_OBTAINED, itemId, count);
    }
    void notifyMoneyChanged() { send(ACHIEVEMENT_EVENT_MONEY_CHANGED); }
    void notifyMissionCleared() { send(ACHIEVEMENT_EVENT_MISSION_CLEARED); }
    void notifyGrowth() { send(ACHIEVEMENT_EVENT_GROWTH); }

    // Hands the event to every condition watching its kind; answers whether any took it.
    virtual bool dispatch(const AchievementEvent& event) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // The condition of goal id; null outside 0..1,240.
    virtual AchievementBase* getCondition(int32_t id) = 0;

    // The save sections' records.
    void handleEvent(const AchievementEvent& event) override { dispatch(event); }

private:
    void send(int32_t kind, int32_t arg0 = 0, int32_t arg1 = 0, int32_t arg2 = 0) {
        dispatch(AchievementEvent{kind, arg0, arg1, arg2});
    }
};

// The one implementation: the watcher lists by event kind and the conditions by goal id.
class AchievementManagerImpl final : public AchievementManager {
public:
    AchievementManagerImpl();
    ~AchievementManagerImpl() override;

    bool dispatch(const AchievementEvent& event) override;
    // Recomputes every goal in id order while enabled.
    void checkAll() override;
    void setEnabled(bool enabled) override { m_isEnabled = enabled; }
    bool isEnabled() const override { return m_isEnabled; }
    AchievementBase* getCondition(int32_t id) override;

    // The condition object of a work condition; null for 38, 39 and values outside -1..54.
    static AchievementBase* createCondition(int32_t workCond);

private:
    void reset();
    void addCondition(int32_t id);
    void destroyConditions();

    std::map<int32_t, std::vector<AchievementBase*>> m_watchers;
    std::vector<AchievementBase*> m_conditions;
    bool m_isEnabled = true;
};
