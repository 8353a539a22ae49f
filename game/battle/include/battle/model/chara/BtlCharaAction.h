// What a battle character does with its turn, as the character holds it: the action's base and
// the queue of pending actions. Running an action sets up its targets, starts what it shows and
// tells the timeline how long the character waits before its next turn. The kinds of action
// (BtlCharaActions.h) act on the character; the queue makes them through the factory the battle's
// context hands out, so the character knows none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BtlChara;
class BattleContext;

// Action kinds as callers queue them.
enum BtlActionKind : int32_t {
    BTL_ACTION_SKILL0 = 0,
    BTL_ACTION_SKILL = 2,
    BTL_ACTION_ASSIST = 3,
    BTL_ACTION_LINK = 4,
    BTL_ACTION_GUARD = 5,
    BTL_ACTION_CHANGE = 6,
    BTL_ACTION_ESCAPE = 7,
    BTL_ACTION_WAIT = 8,
};

class BtlCharaAction {
public:
    BtlCharaAction(BtlChara* owner, BattleContext* battle, const char* effectFile, int32_t actionId)
        : m_owner(owner), m_battle(battle), m_effectFile(effectFile), m_actionId(actionId) {}
    virtual ~BtlCharaAction() = default;
    BtlCharaAction(const BtlCharaAction&) = delete;
    BtlCharaAction& operator=(const BtlCharaAction&) = delete;

    // The command selection's candidate group and state filter for this action.
    virtual void getTargetType(int32_t& group, int32_t& filter) const {
        group = 2;
        filter = 0;
    }
    virtual int32_t getRange() const { return 0; }
    virtual int32_t getSkillIndex() const { return 0; }
    virtual int32_t getKind() const { return 0; }
    virtual void getAttackTags(std::vector<int32_t>&) const {}
    virtual void execute() {}
    // Timeline units the character waits after this action.
    virtual int32_t getWait() const { return 0; }
    virtual int32_t getBaseWait() const { return 10000; }

    BtlChara* getOwner() const { return m_owner; }
    BattleContext* getBattle() const { return m_battle; }
    int32_t getTargetId() const { return m_targetId; }
    void setTargetId(int32_t battleId) { m_targetId = battleId; }
    const char* getEffectFile() const { return m_effectFile; }
    int32_t getActionId() const { return m_actionId; }
    int32_t getVariant() const { return m_variant; }
    void setVariant(int32_t variant) { m_variant = variant; }
    int32_t getRequestedKind() const { return m_requestedKind; }
    void setRequestedKind(int32_t kind) { m_requestedKind = kind; }

protected:
    BtlChara* m_owner;
    BattleContext* m_battle;
    int32_t m_targetId = -1;
    const char* m_effectFile;
    int32_t m_actionId;
    int32_t m_variant = 0;
    int32_t m_requestedKind = 0;
};

// A character's queue of pending actions; the front one is the current action. Owns them.
class BtlCharaActionList {
public:
    BtlCharaActionList() = default;
    ~BtlCharaActionList() { clear(); }
    BtlCharaActionList(const BtlCharaActionList&) = delete;
    BtlCharaActionList& operator=(const BtlCharaActionList&) = delete;

    void init(BattleContext* battle) {
        m_owner = nullptr;
        m_battle = battle;
        clear();
    }
    void setOwner(BtlChara* owner) { m_owner = owner; }
    void clear();

    // A new action of the kind through the battle's action factory (BattleContext::getActionFactory);
    // null without an owner, a battle or its factory, or for a kind the factory does not make.
    BtlCharaAction* create(int32_t kind, int32_t parameter, const char* effectFile, int32_t actionId);
    // Null, with nothing queued, when the factory answers null.
    BtlCharaAction* pushFront(int32_t kind, int32_t parameter, int32_t variant, const char* effectFile,
                              int32_t actionId);
    BtlCharaAction* pushBack(int32_t kind, int32_t parameter, int32_t variant, const char* effectFile,
                             int32_t actionId);

    BtlCharaAction* front() const { return m_actions.empty() ? nullptr : m_actions.front(); }
    BtlCharaAction* back() const { return m_actions.empty() ? nullptr : m_actions.back(); }
    bool isEmpty() const { return m_actions.empty(); }
    size_t size() const { return m_actions.size(); }
    BtlCharaAction* at(size_t i) const { return i < m_actions.size() ? m_actions[i] : nullptr; }
    void popFront();
    void popBack();
    // Takes the first action with that id out of the queue and hands it to the caller, who runs
    // and destroys it (BtlChara::runActionById); null when none has it.
    BtlCharaAction* take(int32_t actionId);

private:
    BtlChara* m_owner = nullptr;
    BattleContext* m_battle = nullptr;
    std::vector<BtlCharaAction*> m_actions;
};
