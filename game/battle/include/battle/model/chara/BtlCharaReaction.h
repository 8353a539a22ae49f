// Character reactions: rules attached to a battle character that, when their condition holds at a
// given moment of the turn, queue a skill action of the character's own (a counter or follow-up)
// or offer one of its support members' help. BtlCharaReactionMgr is the per-character list.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "battle/model/chara/BtlHelpRequest.h"

class BtlChara;
class BattleContext;

class BtlCharaReaction {
public:
    // Record layouts (int32 words) and the action kind each queues.
    static constexpr size_t kEnemyRecordWords = 5;
    static constexpr size_t kLongRecordWords = 9;
    static constexpr size_t kShortRecordWords = 5;
    static constexpr size_t kSupportRecordWords = 5;
    static constexpr int32_t kKindCount = 39;

    BtlCharaReaction() = default;
    // Null for a record shorter than its layout.
    static BtlCharaReaction* fromEnemyRecord(std::span<const int32_t> record);
    static BtlCharaReaction* fromLongRecord(std::span<const int32_t> record);
    static BtlCharaReaction* fromShortRecord(std::span<const int32_t> record);
    static BtlCharaReaction* fromSupportRecord(std::span<const int32_t> record);
    virtual ~BtlCharaReaction() = default;

    bool check(BattleContext* battle, BtlChara* owner, BtlChara* acting);
    bool queueReaction(BtlChara* owner, BtlChara* acting, BtlChara* target, BtlChara* first);
    bool queueHelp(BattleContext* battle, const BtlHelpOffer& offer, BtlChara* owner, BtlChara* acting, BtlChara* target);
    bool isUsedUp() const { return uses == 0; }

    // The record's kind number, kept as given (also outside the kind table).
    int32_t kind = -1;
    int32_t timing = -1;
    int32_t helpMode = 0;
    int32_t selector = -1;
    int32_t condition = -1;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t uses = -1;
    int32_t actionKind = 2;
    int32_t skillIndex = 0;
    BtlChara* matched = nullptr;
    int32_t value56 = -1;
    int32_t value60 = 0;
    int32_t value64 = -1;
    int32_t value68 = 0;

private:
    // Timing, help mode, selector and condition of a kind (kinds without them never fire).
    void applyKind(int32_t kind);
};

class BtlCharaReactionMgr {
public:
    BtlCharaReactionMgr() = default;
    ~BtlCharaReactionMgr() { clear(); }
    BtlCharaReactionMgr(const BtlCharaReactionMgr&) = delete;
    BtlCharaReactionMgr& operator=(const BtlCharaReactionMgr&) = delete;

    void init(BtlChara* owner, BattleContext* battle) {
        m_owner = owner;
        m_battle = battle;
    }
    void clear();
    // A record too short for its layout adds nothing.
    void addEnemyReaction(std::span<const int32_t> record) { add(BtlCharaReaction::fromEnemyRecord(record)); }
    void addLongReaction(std::span<const int32_t> record) { add(BtlCharaReaction::fromLongRecord(record)); }
    void addShortReaction(std::span<const int32_t> record) { add(BtlCharaReaction::fromShortRecord(record)); }
    void addSupportReaction(std::span<const int32_t> record) { add(BtlCharaReaction::fromSupportRecord(record)); }
    // Newest rule first; stops at the first that queues an action. A used-up rule that passed its
    // check goes.
    bool tryReactions(int32_t timing, BtlChara* acting, BtlChara* target, BtlChara* first);
    // Oldest rule first; nothing while battle variable 31 is set. Rules stay.
    void tryHelp(const BtlHelpOffer& offer, int32_t timing, BtlChara* acting, BtlChara* target);

    int32_t getCount() const { return int32_t(m_rules.size()); }
    BtlCharaReaction* getRule(int32_t i) const {
        return i >= 0 && i < getCount() ? m_rules[size_t(i)] : nullptr;
    }

private:
    void add(BtlCharaReaction* rule) {
        if (rule != nullptr)
            m_rules.push_back(rule);
    }

    BtlChara* m_owner = nullptr;
    BattleContext* m_battle = nullptr;
    std::vector<BtlCharaReaction*> m_rules;
};
