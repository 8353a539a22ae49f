// The goal condition classes by work condition, and the manager's factory of them.
#include <array>
#include <vector>

#include "save/achievement/AchievementFamilies.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementServices.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataMission.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"

namespace {

// Level cap of the lead-character growth goal's target.
constexpr int32_t kLevelTargetLimit = 100;
// Replaces a growth target that reaches kLevelTargetLimit: a base level of 95 plus 10 asked levels
// gives 105, which becomes 99.
constexpr int32_t kLevelTargetCap = 99;
// Target of the summed-percentage goal.
constexpr int32_t kPercentTarget = 100;

// Reads the stored state rather than the goal's live values, so a goal whose condition holds at
// the moment but whose state is not yet achieved does not count.
bool isAchieved(int32_t goal) { return UserDataAchievement::getValue2(goal) == kAchievementStateAchieved; }

// Goals whose values are being read further up the current lookup. The goal ids in the
// parameters come from the definition file; a goal that names itself, directly or through other
// goals of goals, would otherwise recurse without end.
std::array<bool, kAchievementCount> g_beingRead{};

// Guards every index into g_beingRead. An unused parameter of -1 fails here.
bool isGoalId(int32_t id) { return id >= 0 && id < kAchievementCount; }

// current / target of another goal through its condition (0 / 0 when it has none, or when it is
// the reading goal or a goal already being read further up this lookup).
void goalValues(const AchievementBase& self, int32_t goal, int32_t& current, int32_t& target) {
    // Zeroed before any test, so each early return leaves 0 / 0. The zeros also matter to the
    // called getValues, since several of them only add to what they are handed.
    current = 0;
    target = 0;
    AchievementManager* manager = self.getManager();
    AchievementBase* other = manager != nullptr ? manager->getCondition(goal) : nullptr;
    const int32_t selfId = self.getId();
    // The comparison with selfId catches a goal that names itself directly, because the outermost
    // goal is not marked yet at this point. The flags catch longer loops, and isGoalId must be
    // tested before goal is used as an index.
    if (other == nullptr || !isGoalId(goal) || goal == selfId || g_beingRead[static_cast<size_t>(goal)])
        return;
    // Only the call that sets a flag may clear it. If goal 5 reads 7 and 7 reads 9, the outer call
    // marks 5 and 7; the inner call finds 7 already marked, leaves that flag to the outer call and
    // marks just 9.
    const bool markSelf = isGoalId(selfId) && !g_beingRead[static_cast<size_t>(selfId)];
    if (markSelf)
        g_beingRead[static_cast<size_t>(selfId)] = true;
    // Must be set before the nested read. With 5 reading 7 and 7 reading 5, the nested call finds
    // 5 marked and gets 0 / 0, which ends the loop.
    g_beingRead[static_cast<size_t>(goal)] = true;
    other->getValues(current, target);
    // Cleared again so that a goal listed in two parameters, or reached by two separate branches,
    // is read in full each time.
    g_beingRead[static_cast<size_t>(goal)] = false;
    if (markSelf)
        g_beingRead[static_cast<size_t>(selfId)] = false;
}

// The level of the character the player leads (event flag 4); 0 when no party slot holds it.
int32_t leadLevel() {
    const PartyMember* lead = UserDataParty::getMemberByChara(UserDataEvent::getFlagValue4());
    return lead != nullptr ? lead->getLevel() : 0;
}

// ---- goals of goals (work conditions 0 to 8) ----

class ACAchievementClear final : public AchievementFlagCheck {
    // Adds to the outputs without setting them, so the caller must pass zeros. Parameters {3, 8,
    // -1, -1, -1} with only goal 3 achieved give 1 / 2; an id listed twice counts twice on both
    // sides.
    void getValues(int32_t& current, int32_t& target) const override {
        for (int32_t i = 0; i < kAchievementParamCount; ++i) {
            const int32_t goal = getParams()[i];
            if (goal == -1)
                continue;
            ++target;
            if (isAchieved(goal))
                ++current;
        }
    }
};

class ACAchievementClearOr final : public AchievementFlagCheck {
    // Gives 1 / 1 once a listed goal is achieved, however many are. current is written only on a
    // match, so without one it keeps the zero passed by the caller.
    void getValues(int32_t& current, int32_t& target) const override {
        target = 1;
        for (int32_t i = 0; i < kAchievementParamCount; ++i)
            if (getParams()[i] != -1 && isAchieved(getParams()[i]))
                current = 1;
    }
};

// A listed goal whose target is 0 counts with a target of 1, as the progress rule does, rather than
// dividing by 0.
class ACAchievementClearOr2 final : public AchievementFlagCheck {
    // Adds up the live percentages of the listed goals: one at 1 / 2 and one at 3 / 6 give 50 +
    // 50, so 100 / 100 without either being finished. The sum is not limited here and can pass
    // 100.
    void getValues(int32_t& current, int32_t& target) const override {
        float sum = 0.0f;
        for (int32_t i = 0; i < kAchievementParamCount; ++i) {
            const int32_t goal = getParams()[i];
            if (goal == -1)
                continue;
            // Declared inside the loop so that one goal's values cannot leak into the next.
            int32_t goalCurrent = 0;
            int32_t goalTarget = 0;
            goalValues(*this, goal, goalCurrent, goalTarget);
            if (goalTarget <= 0)
                goalTarget = 1;
            sum += static_cast<float>(goalCurrent) * 100.0f / static_cast<float>(goalTarget);
        }
        // The fraction is dropped once, after the sum: two goals at 1 / 8 give 12.5 + 12.5 = 25,
        // where truncating each would give 24.
        current = static_cast<int32_t>(sum);
        target = kPercentTarget;
    }
};

class ACAchievementValue final : public AchievementValueCheck {
    // Parameter 0 is the goal to read and parameter 1 the reference for its current value. A goal
    // that cannot be read counts as 0 and is still compared, so a less-than check against a
    // positive reference holds for it.
    void getValues(int32_t& current, int32_t& target) const override {
        int32_t goalCurrent = 0;
        int32_t goalTarget = 0;
        goalValues(*this, getParams()[0], goalCurrent, goalTarget);
        current = compares(goalCurrent, getParams()[1]) ? 1 : 0;
        target = 1;
    }
};

class ACAchievementProgress final : public AchievementValueCheck {
    void getValues(int32_t& current, int32_t& target) const override {
        int32_t goalCurrent = 0;
        int32_t goalTarget = 0;
        goalValues(*this, getParams()[0], goalCurrent, goalTarget);
        // Multiplied in 64 bits so that a large count times the scale cannot overflow 32 bits.
        // Both divisions truncate, so a share just under a whole percent is rounded down, and a
        // target of 0 gives 0 percent.
        const int64_t percent =
            goalTarget == 0 ? 0 : static_cast<int64_t>(goalCurrent) * kAchievementComplete / goalTarget / 100;
        current = compares(static_cast<int32_t>(percent), getParams()[1]) ? 1 : 0;
        target = 1;
    }
};

// ---- battle (9 to 27) ----

// A counter whose event adds 1 when one event argument matches parameter 0 (-1: any).
template <int32_t Arg>
class ACMatchCount final : public AchievementNormalCount {
public:
    // The target sits in parameter 1 because parameter 0 is taken by the value to match.
    ACMatchCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override {
        // Arg picks the compared argument and must be 0 to 2. For a monster kill, m_arg0 is the
        // monster id and m_arg1 its race, as notifyMonsterKilled sends them, so the same class
        // serves both counters.
        const int32_t args[3] = {event.m_arg0, event.m_arg1, event.m_arg2};
        return addIfMatch(args[Arg], getParams()[0], 1);
    }
};

// A bit field marked by one event argument.
template <int32_t Arg>
class ACMarkKind final : public AchievementBitFieldCount {
    bool onEvent(const AchievementEvent& event) override {
        const int32_t args[3] = {event.m_arg0, event.m_arg1, event.m_arg2};
        // A kind marked earlier leaves the bits unchanged and reports false, so killing the same
        // monster twice still counts as one kind.
        return markKey(args[Arg]);
    }
};

// A counter of battle ends with one result.
template <int32_t Result>
class ACBattleResultCount final : public AchievementNormalCount {
    bool onEvent(const AchievementEvent& event) override { return addIfMatch(event.m_arg0, Result, 1); }
};

class ACBattlePinchCount final : public AchievementNormalCount {
    bool onEvent(const AchievementEvent& event) override {
        // The battle result in m_arg0 is not tested, so a pinch counts whether the battle was won,
        // lost or escaped.
        if (event.m_arg1 == 0)
            return false;
        addWork(1, 0);
        return true;
    }
};

class ACBattleGEMasterAdvLv final : public AchievementFlagCheck {
    void getValues(int32_t& current, int32_t& target) const override {
        // Read live with nothing kept in the work slots, so the value follows whichever character
        // leads now and can fall when the lead changes.
        current = leadLevel();
        target = getParams()[0];
    }
};

class ACBattleGEPartyAdvLv final : public AchievementFlagCheck {
    void getValues(int32_t& current, int32_t& target) const override {
        std::vector<PartyMember*> members;
        UserDataParty::collectActiveMembers(members);
        int32_t sum = 0;
        for (const PartyMember* member : members)
            sum += member->getLevel();
        // Whole-number average: levels 10, 11, 12 and 12 sum to 45 and give 11. The empty test
        // keeps a party without active members from dividing by 0.
        current = members.empty() ? 0 : sum / static_cast<int32_t>(members.size());
        target = getParams()[0];
    }
};

class ACBattleWinTargetEncount final : public AchievementExistCheck {
    bool onEvent(const AchievementEvent& event) override {
        // Lost and escaped battles are dropped before the encounter in m_arg2 is compared with
        // parameter 0.
        if (event.m_arg0 != kBattleResultWon)
            return false;
        return addIfMatch(event.m_arg2, getParams()[0], 1);
    }
};

class ACBattleUPMasterAdvLv final : public AchievementRelativeCount {
    int32_t getCurrentValue() const override { return leadLevel(); }
    // Parameter 0 is the number of levels to gain, while current is the latest level itself and
    // not the gain. A base of 20 with 5 to gain therefore shows 20 / 25 at the start and completes
    // at level 25.
    void getValues(int32_t& current, int32_t& target) const override {
        current = getWork(0);
        target = getBase() + getParams()[0];
        if (target >= kLevelTargetLimit)
            target = kLevelTargetCap;
    }
};

class ACBattleMaxDamage final : public AchievementExistCheck {
    bool onEvent(const AchievementEvent& event) override {
        // Each hit is tested by itself and hits do not add up. With parameter 0 at 500, a hit of
        // 499 is ignored and one of 500 meets the goal.
        if (event.m_arg0 < getParams()[0])
            return false;
        addWork(1, 0);
        return true;
    }
};

// A counter of damage dealt by one side (0 the party, 1 a monster).
template <int32_t Side>
class ACDamageTotal final : public AchievementNormalCount {
    bool onEvent(const AchievementEvent& event) override {
        if (event.m_arg1 != Side)
            return false;
        // Adds the amount of the hit rather than 1, so work slot 0 holds the total damage of that
        // side.
        addWork(event.m_arg0, 0);
        return true;
    }
};

// ---- items and field (28 to 45) ----

class ACItemGetItemCount final : public AchievementNormalCount {
public:
    ACItemGetItemCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override {
        // An amount of 0 or less is ignored, so losing items never lowers the count. The item must
        // match exactly; this test has no value that stands for any item.
        if (event.m_arg1 <= 0 || event.m_arg0 != getParams()[0])
            return false;
        addWork(event.m_arg1, 0);
        return true;
    }
};

class ACItemHaveCheck final : public AchievementFlagCheck {
    void getValues(int32_t& current, int32_t& target) const override {
        // Counts what is held now, unlike ACItemGetItemCount, so using or selling the item lowers
        // the progress again.
        current = UserDataItem::getCount(getParams()[0]);
        target = getParams()[1];
    }
};

class ACFieldEnterKind final : public AchievementBitFieldCount {
    bool onEvent(const AchievementEvent&) override {
        // The event's own arguments are not used. The map comes from a service that a higher layer
        // fills in; while it is unset or reports failure, nothing is marked.
        const AchievementServices& services = achievementServices();
        int32_t map = -1;
        if (services.currentFieldMap == nullptr || !services.currentFieldMap(map))
            return false;
        return markKey(map);
    }
};

class ACFieldNpcTalkKind final : public AchievementFlagCheck {
    // The per-message flags live in the achievement save data, so no work slot is used. Negative
    // parameters are empty slots and add to neither side.
    void getValues(int32_t& current, int32_t& target) const override {
        for (int32_t i = 0; i < kAchievementParamCount; ++i) {
            const int32_t message = getParams()[i];
            if (message < 0)
                continue;
            ++target;
            if (UserDataAchievement::isMessageShown(message))
                ++current;
        }
    }
};

class ACFieldNpcTalkKindCountTotal final : public AchievementFlagCheck {
    void getValues(int32_t& current, int32_t& target) const override {
        current = getWork(0);
        target = getParams()[0];
    }
    bool onEvent(const AchievementEvent&) override {
        // Stores the overall count instead of adding to it, so repeating a known message changes
        // nothing and reports false.
        const int32_t count = UserDataAchievement::countMessagesShown();
        if (count == getWork(0))
            return false;
        setWork(count, 0);
        return true;
    }
};

class ACFieldSkyChange final : public AchievementNormalCount {
public:
    ACFieldSkyChange() : AchievementNormalCount(1) {}
    // A goal without a sky (-1) counts nothing, not even a change reported with sky id -1.
    bool onEvent(const AchievementEvent& event) override {
        if (getParams()[0] == -1 || event.m_arg0 != getParams()[0])
            return false;
        addWork(1, 0);
        return true;
    }
};

// ---- events, money, missions (46 to 54) ----

class ACEventExecKind final : public AchievementFlagCheck {
    // Counts like ACAchievementClear, but over executed events: parameters {12, 30, -1, -1, -1}
    // with only event 12 executed give 1 / 2. The outputs must come in as zeros.
    void getValues(int32_t& current, int32_t& target) const override {
        for (int32_t i = 0; i < kAchievementParamCount; ++i) {
            const int32_t event = getParams()[i];
            if (event == -1)
                continue;
            ++target;
            if (UserDataEvent::isExecuted(event))
                ++current;
        }
    }
};

class ACEventFlagValue final : public AchievementValueCheck {
    void getValues(int32_t& current, int32_t& target) const override {
        // Parameter 0 names the flag and parameter 1 the reference. The comparison mode is not in
        // the definition's parameters but follows from the work condition, through valueCheck.
        current = compares(UserDataEvent::getFlagValue(getParams()[0]), getParams()[1]) ? 1 : 0;
        target = 1;
    }
};

class ACMoneyValue final : public AchievementValueCheck {
    void getValues(int32_t& current, int32_t& target) const override {
        // Compares the money held now, so spending can turn a met condition back into 0 / 1.
        current = compares(UserDataMoney::getMoney(), getParams()[0]) ? 1 : 0;
        target = 1;
    }
};

class ACMoneyPlus final : public AchievementRelativeCount {
    int32_t getCurrentValue() const override { return UserDataMoney::getMoney(); }
    void getValues(int32_t& current, int32_t& target) const override {
        // Work slot 0 is the amount last seen, and the gain is measured from the base: a base of
        // 500 and 1200 seen with 1000 asked gives 700 / 1000.
        const int32_t seen = getWork(0);
        target = getParams()[0];
        current = seen - getBase();
        // Spending below the base makes the difference negative; it is shown as no gain.
        if (current < 0)
            current = 0;
        // At the money ceiling no further gain is possible, so the goal counts as reached even
        // when the base was too high to leave room for the full amount.
        if (seen >= UserDataMoney::getMaxMoney())
            current = target;
    }
};

class ACMissionClear final : public AchievementNormalCount {
    // The inherited onEvent still adds to work slot 0 on each event, but that count is ignored
    // here; only the saved state of the mission in parameter 0 decides.
    void getValues(int32_t& current, int32_t& target) const override {
        current = UserDataMission::getState(getParams()[0]) == UserDataMission::kCompleted ? 1 : 0;
        target = 1;
    }
};

// Lets one class serve three neighbouring work conditions that differ only in comparison. The
// caller passes the offset within the group, 0 to 2, so work condition 4 builds ACAchievementValue
// with mode 1.
template <class T>
AchievementBase* valueCheck(int32_t compare) {
    T* condition = new T();
    condition->setCompare(compare);
    return condition;
}

} // namespace

// The manager keeps the returned object and deletes it in destroyConditions; for a null it puts in
// a placeholder. The same work condition also picks the watched event through kWorkCondEventKinds,
// so a class added here must fit the arguments of the event kind listed there.
AchievementBase* AchievementManagerImpl::createCondition(int32_t workCond) {
    switch (workCond) {
    case -1: return new AchievementNormalCount();
    case 0: return new ACAchievementClear();
    case 1: return new ACAchievementClearOr();
    case 2: return new ACAchievementClearOr2();
    case 3: case 4: case 5: return valueCheck<ACAchievementValue>(workCond - 3);
    case 6: case 7: case 8: return valueCheck<ACAchievementProgress>(workCond - 6);
    case 9: return new ACMatchCount<0>();  // monster kills
    case 10: return new ACMatchCount<1>(); // race kills
    case 11: return new ACMarkKind<0>();   // monster kinds
    case 12: return new ACMarkKind<1>();   // race kinds
    // Counts every battle end, as the plain counter looks at no argument.
    case 13: return new AchievementNormalCount();
    case 14: return new ACBattleResultCount<kBattleResultWon>();
    case 15: return new ACBattleResultCount<kBattleResultLost>();
    case 16: return new ACBattleResultCount<kBattleResultEscaped>();
    case 17: return new ACBattlePinchCount();
    case 18: return new ACBattleGEMasterAdvLv();
    case 19: return new ACBattleGEPartyAdvLv();
    case 20: return new ACBattleWinTargetEncount();
    case 21: return new ACBattleUPMasterAdvLv();
    case 22: return new ACMatchCount<0>(); // skill uses
    // The same class as for monster kills; what argument 0 means depends on the event kind the
    // goal is registered under, here 4 instead of 2.
    case 23: case 24: return new AchievementNormalCount(); // breaks, weakness hits
    case 25: return new ACBattleMaxDamage();
    case 26: return new ACDamageTotal<0>();
    case 27: return new ACDamageTotal<1>();
    case 28: return new ACItemGetItemCount();
    case 29: return new ACItemHaveCheck();
    case 30: return new AchievementNormalCount(); // field maps entered
    case 31: return new ACFieldEnterKind();
    case 32: return new ACMatchCount<1>(); // gimmick type
    case 33: return new ACMatchCount<0>(); // gimmick enum value
    case 34: return new ACMatchCount<2>(); // gimmick effect
    case 35: return new ACMarkKind<0>();   // gathered item kinds
    case 36: case 37: return new AchievementNormalCount(); // gather all, gatherings
    case 40: case 41: case 42: return new AchievementNormalCount(); // symbols, first attacks, jumps
    case 43: return new ACFieldNpcTalkKind();
    case 44: return new ACFieldNpcTalkKindCountTotal();
    case 45: return new ACFieldSkyChange();
    case 46: return new ACEventExecKind();
    case 47: case 48: case 49: return valueCheck<ACEventFlagValue>(workCond - 47);
    case 50: case 51: case 52: return valueCheck<ACMoneyValue>(workCond - 50);
    case 53: return new ACMoneyPlus();
    case 54: return new ACMissionClear();
    default: return nullptr; // 38, 39 and unknown values
    }
}
