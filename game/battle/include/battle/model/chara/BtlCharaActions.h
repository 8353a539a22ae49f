// The kinds of action a battle character queues: a skill (the plain attack is skill index 0), a
// wait or guard, a change, an escape. Each acts on the character that owns it; the character only
// holds and runs them through the base in BtlCharaAction.h, and the battle hands its queue
// makeBtlCharaAction to make them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/model/chara/BtlCharaAction.h"

class Chara;

// The factory of the character's queue: kinds 0, 2, 3, 4 a skill (parameter: skill index), 5 and
// 8 a wait (parameter: guard flag), 6 a change, 7 an escape (parameter: opponent speed); null for
// any other kind or without an owner.
BtlCharaAction* makeBtlCharaAction(BtlChara* owner, BattleContext* battle, int32_t kind, int32_t parameter,
                                   const char* effectFile, int32_t actionId);

class BtlCharaActionSkill final : public BtlCharaAction {
public:
    // Effect that replaces the skill by the one in its column 0.
    static constexpr int32_t kReplaceEffect = 279;

    // The models a skill's effect file names by reference, read from the battle's roster at each
    // call: below 10002 (10000 the actor, 10001 the target) the model of the character resolved,
    // else null.
    static std::function<Chara*(int32_t)> referenceModels(const BattleContext* battle);

    BtlCharaActionSkill(BtlChara* owner, BattleContext* battle, int32_t skillIndex, const char* effectFile,
                        int32_t actionId);

    void getTargetType(int32_t& group, int32_t& filter) const override;
    int32_t getRange() const override;
    int32_t getSkillIndex() const override { return m_effectiveIndex; }
    int32_t getKind() const override { return BTL_ACTION_SKILL; }
    void getAttackTags(std::vector<int32_t>& tags) const override;
    void execute() override;
    int32_t getWait() const override;
    // The wait an action of the owner's skill at that index would book, for the timeline's preview
    // and pending cost before the action runs: the skill that replaces it is the one costed, and the
    // one-shot bonus of battle variable 27 counts but stays for the action to take.
    static int32_t previewWait(BtlChara* owner, BattleContext* battle, int32_t skillIndex);

    int32_t getGivenIndex() const { return m_givenIndex; }
    int32_t getChosenSkillId() const { return m_chosenSkillId; }
    int32_t getEffectiveSkillId() const { return m_effectiveSkillId; }
    int32_t getPartnerIndex() const { return m_partnerIndex; }
    void setPartnerIndex(int32_t index) { m_partnerIndex = index; }

private:
    // The wait of the owner's skill at its effective index; takeBonus uses up battle variable 27.
    static int32_t computeWait(BtlChara* owner, BattleContext* battle, int32_t effectiveIndex, bool takeBonus);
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
