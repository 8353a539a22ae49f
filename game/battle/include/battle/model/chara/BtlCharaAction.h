// What a battle character does with its turn: use a skill (the plain attack is skill index 0),
// wait or guard, change, or try to escape. Running an action sets up its targets, starts what it
// shows and tells the timeline how long the character waits before its next turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class BtlChara;
class BattleContext;
class Chara;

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
    // The models a skill's effect file names by reference, read from the battle's roster at each
    // call: below 10002 (10000 the actor, 10001 the target) the model of the character resolved,
    // else null.
    static std::function<Chara*(int32_t)> referenceModels(const BattleContext* battle);

    BtlCharaAction(BtlChara* owner, BattleContext* battle, const char* effectFile, int32_t actionId);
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

class BtlCharaActionSkill final : public BtlCharaAction {
public:
    // Effect that replaces the skill by the one in its column 0.
    static constexpr int32_t kReplaceEffect = 279;

    BtlCharaActionSkill(BtlChara* owner, BattleContext* battle, int32_t skillIndex, const char* effectFile,
                        int32_t actionId);

    void getTargetType(int32_t& group, int32_t& filter) const override;
    int32_t getRange() const override;
    int32_t getSkillIndex() const override { return m_effectiveIndex; }
    int32_t getKind() const override { return BTL_ACTION_SKILL; }
    void getAttackTags(std::vector<int32_t>& tags) const override;
    void execute() override;
    int32_t getWait() const override;

    int32_t getGivenIndex() const { return m_givenIndex; }
    int32_t getChosenSkillId() const { return m_chosenSkillId; }
    int32_t getEffectiveSkillId() const { return m_effectiveSkillId; }
    int32_t getPartnerIndex() const { return m_partnerIndex; }
    void setPartnerIndex(int32_t index) { m_partnerIndex = index; }

private:
    // The timed skills the skill brings: its follow-up ranges, else its own timed record.
    void scheduleTimedFollowUps();

    int32_t m_givenIndex;
    int32_t m_chosenSkillId = -1;
    int32_t m_effectiveIndex;
    int32_t m_effectiveSkillId = -1;
    int32_t m_partnerIndex = -1;
};

class BtlCharaActionWait final : public BtlCharaAction {
public:
    BtlCharaActionWait(BtlChara* owner, BattleContext* battle, bool guard, const char* effectFile, int32_t actionId);

    void getTargetType(int32_t& group, int32_t& filter) const override {
        group = 2;
        filter = 2;
    }
    int32_t getKind() const override { return BTL_ACTION_WAIT; }
    void execute() override;
    int32_t getWait() const override { return m_wait; }
    bool isGuard() const { return m_guard; }

private:
    int32_t m_wait = 8000;
    bool m_guard;
};

class BtlCharaActionChange final : public BtlCharaAction {
public:
    BtlCharaActionChange(BtlChara* owner, BattleContext* battle, const char* effectFile, int32_t actionId)
        : BtlCharaAction(owner, battle, effectFile, actionId) {}

    void getTargetType(int32_t& group, int32_t& filter) const override;
    int32_t getKind() const override { return BTL_ACTION_CHANGE; }
    void execute() override;
    int32_t getWait() const override { return 100; }
};

class BtlCharaActionEscape final : public BtlCharaAction {
public:
    BtlCharaActionEscape(BtlChara* owner, BattleContext* battle, int32_t opponentSpeed, const char* effectFile,
                         int32_t actionId)
        : BtlCharaAction(owner, battle, effectFile, actionId), m_opponentSpeed(opponentSpeed) {}

    int32_t getKind() const override { return BTL_ACTION_ESCAPE; }
    void execute() override;
    int32_t getWait() const override { return 3000; }

private:
    int32_t m_opponentSpeed;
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

    // The factory: kinds 0, 2, 3, 4 a skill (parameter: skill index), 5 and 8 a wait (parameter:
    // guard flag), 6 a change, 7 an escape (parameter: opponent speed); null for any other kind.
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
    // Runs, destroys and removes the first action with that id; false when none has it.
    bool runById(int32_t actionId);
    void run(BtlCharaAction* action);

private:
    BtlChara* m_owner = nullptr;
    BattleContext* m_battle = nullptr;
    std::vector<BtlCharaAction*> m_actions;
};
