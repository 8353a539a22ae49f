// Goal rewards: the entry kinds, the follow-up of the lead member's hit and skill points after
// every entry, and the treasure gift.
#include "core/rules/GoalReward.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/rules/RewardTable.h"
#include "data/items/BonusData.h"
#include "save/party/PartyMember.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataBonus.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"

namespace {

// Applies a goal's reward record to the save data, entry by entry. applyGoalRecord looks the
// record up, hands each entry to applyGoalRewardEntry, which chooses the effect by kind, and then
// lets followUpLeadMember refresh the lead member. An entry can name further records, which are
// applied on the spot by the same route. The vector passed down holds the records now being
// applied and ends any cycle among them.
enum GoalRewardType : int32_t {
    GOAL_REWARD_MONEY = 0,
    GOAL_REWARD_EVENT_ON = 1,
    GOAL_REWARD_EVENT_OFF = 2,
    GOAL_REWARD_FLAG_SET = 3,
    GOAL_REWARD_FLAG_ADD = 4,
    GOAL_REWARD_ACHIEVEMENT = 5,
    GOAL_REWARD_BATTLE_EXP = 6,
    GOAL_REWARD_MIX_EXP = 7,
    GOAL_REWARD_GROWTH_POINTS = 8,
    GOAL_REWARD_RECORDS = 9,
    GOAL_REWARD_BONUS_1 = 12,
    GOAL_REWARD_BONUS_3 = 15,
    GOAL_REWARD_BONUS_RANGE = 20,
    GOAL_REWARD_HP = 21,
    GOAL_REWARD_SP = 22,
    GOAL_REWARD_FIRST_STATUS = 23,
    GOAL_REWARD_LAST_STATUS = 52,
    GOAL_REWARD_GIMMICKS = 56,
    GOAL_REWARD_BONUS_39 = 57,
    GOAL_REWARD_BONUS_41 = 59,
    GOAL_REWARD_TREASURE = 60,
    GOAL_REWARD_CLEAR_GOAL = 62,
};

// Turns a status kind into a bonus number: kinds 23 to 52 become bonuses 6 to 35.
constexpr int32_t kGoalRewardStatusBonusOffset = 17;
// The same for the late kinds: 57 to 59 become bonuses 39 to 41.
constexpr int32_t kGoalRewardLateBonusOffset = 18;
// First and last number of the range reward, used both as bonus number and as entry index.
constexpr int32_t kGoalRewardRangeFirst = 4;
constexpr int32_t kGoalRewardRangeLast = 13;
constexpr int32_t kGoalRewardMaxPoints = 30;
constexpr int32_t kGoalRewardItemLevel = 10;
constexpr int32_t kGoalRewardParamHp = 0;
constexpr int32_t kGoalRewardParamSp = 1;
constexpr int32_t kGoalRewardParamMaxHp = 59;
constexpr int32_t kGoalRewardParamMaxSp = 60;

GoalRewardServices g_goalRewardServices;

// Adds in 64 bits, so the sum can't overflow before it is clamped: 2147483647 + 10 with that
// maximum as the upper limit stays 2147483647. Both limits must fit in 32 bits.
int32_t goalRewardClampedSum(int32_t a, int32_t b, int64_t low, int64_t high) {
    return int32_t(std::clamp<int64_t>(int64_t(a) + int64_t(b), low, high));
}

// The value an entry of the record holds for the range reward: entries beyond the record, and
// empty ones, count 0.
int32_t rangeEntryValue(const BonusRecord& record, int32_t j) {
    if (j < 0 || j >= BonusRecord::kEntryCount || record.entries[j].kind < 0)
        return 0;
    return record.entries[j].param[0];
}

// Gives nothing when the group yields no row or the row has no item. Otherwise the item is added
// and its knowledge level is passed on as 10.
void giveTreasure(int32_t group) {
    const int32_t row = pickRewardRow(group);
    const int32_t item = getRewardRowItem(row);
    if (row < 0 || item < 0)
        return;
    UserDataItem::addCount(item, getRewardRowCount(row));
    UserDataKnowledge::setItemLevel(item, kGoalRewardItemLevel, false);
}

// Declared ahead because records and entries call each other.
void applyGoalRecord(int32_t reward, std::vector<int32_t>& applying);

// Gains of one record's application; every later entry adds them again.
struct GoalRewardGains {
    int32_t hp = 0;
    int32_t sp = 0;
};

// Kinds without a case or range, among them the negative ones of empty entries, change nothing
// here.
void applyGoalRewardEntry(const BonusRecord& record, const BonusEntry& e, GoalRewardGains& gains, std::vector<int32_t>& applying) {
    const int32_t value = e.param[0];
    switch (e.kind) {
    case GOAL_REWARD_MONEY:
        UserDataMoney::addMoney(value, false);
        break;
    case GOAL_REWARD_EVENT_ON:
    case GOAL_REWARD_EVENT_OFF:
        UserDataEvent::setExecuted(value, e.kind == GOAL_REWARD_EVENT_ON, 0);
        break;
    case GOAL_REWARD_FLAG_SET:
        UserDataEvent::setFlagValue(value, e.param[1]);
        break;
    case GOAL_REWARD_FLAG_ADD:
        UserDataEvent::addFlagValue(value, e.param[1]);
        break;
    case GOAL_REWARD_ACHIEVEMENT:
        PlatformAchievement::unlock(value);
        break;
    case GOAL_REWARD_BATTLE_EXP:
        UserDataBonus::setBattleExp(goalRewardClampedSum(UserDataBonus::getBattleExp(), value, 0, std::numeric_limits<int32_t>::max()));
        break;
    case GOAL_REWARD_MIX_EXP:
        UserDataBonus::setMixExp(goalRewardClampedSum(UserDataBonus::getMixExp(), value, 0, std::numeric_limits<int32_t>::max()));
        break;
    case GOAL_REWARD_GROWTH_POINTS:
        for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot)
            if (PartyMember* member = UserDataParty::getMember(slot)) {
                // The value is added first and the total clamped afterwards, so a total of 33 is
                // stored as 30 and one below 0 as 0.
                member->addGrowthPoints(value);
                member->setGrowthPoints(std::clamp(member->getGrowthPoints(), 0, kGoalRewardMaxPoints));
            }
        break;
    case GOAL_REWARD_RECORDS:
        // Each parameter can name one more record; -1 marks an unused one.
        for (int32_t next : e.param)
            if (next != -1)
                applyGoalRecord(next, applying);
        break;
    case GOAL_REWARD_BONUS_1:
        addBonusValue(1, value);
        break;
    case GOAL_REWARD_BONUS_3:
        addBonusValue(3, value);
        break;
    case GOAL_REWARD_BONUS_RANGE:
        // Reads the record's own entries 4 to 13 whatever their kind, as long as it isn't
        // negative. An entry in that span with a kind of its own is therefore also applied in its
        // turn.
        for (int32_t j = kGoalRewardRangeFirst; j <= kGoalRewardRangeLast; ++j)
            addBonusValue(j, rangeEntryValue(record, j));
        break;
    case GOAL_REWARD_HP:
        addBonusValue(4, value);
        // Besides raising the bonus, the value is kept for the follow-up, which adds it to the
        // current points.
        gains.hp += value;
        break;
    case GOAL_REWARD_SP:
        addBonusValue(5, value);
        gains.sp += value;
        break;
    case GOAL_REWARD_GIMMICKS:
        // The service is optional; without it the entry has no effect.
        if (g_goalRewardServices.resetGimmicks != nullptr)
            g_goalRewardServices.resetGimmicks();
        break;
    case GOAL_REWARD_TREASURE:
        giveTreasure(value);
        break;
    case GOAL_REWARD_CLEAR_GOAL:
        UserDataAchievement::zeroCondition(value);
        break;
    default:
        if (e.kind >= GOAL_REWARD_FIRST_STATUS && e.kind <= GOAL_REWARD_LAST_STATUS)
            addBonusValue(e.kind - kGoalRewardStatusBonusOffset, value);
        else if (e.kind >= GOAL_REWARD_BONUS_39 && e.kind <= GOAL_REWARD_BONUS_41)
            addBonusValue(e.kind - kGoalRewardLateBonusOffset, value);
        break;
    }
}

// The lead member's points after an entry: the gains so far are added again each time.
void followUpLeadMember(const GoalRewardGains& gains) {
    PartyMember* member = UserDataParty::getMember(UserDataParty::getLeadSlot());
    if (member == nullptr)
        return;
    // Recalculated before the clamps below, which read the maximum values, so a bonus just added
    // can count.
    member->recalcParams();
    const int32_t hp = goalRewardClampedSum(member->getParam(kGoalRewardParamHp), gains.hp, INT32_MIN, INT32_MAX);
    // The lower limit is applied last and wins: the member keeps at least 1 hit point even if the
    // maximum were lower. Skill points may fall to 0.
    member->setParam(kGoalRewardParamHp, std::max(std::min(hp, member->getParam(kGoalRewardParamMaxHp)), 1));
    const int32_t sp = goalRewardClampedSum(member->getParam(kGoalRewardParamSp), gains.sp, INT32_MIN, INT32_MAX);
    member->setParam(kGoalRewardParamSp, std::max(std::min(sp, member->getParam(kGoalRewardParamMaxSp)), 0));
}

// Skips an unknown record and one that is already open further up the chain. If record 5 names 7
// and 7 names 5, the inner 5 is skipped. The vector is a chain and not a history, so a record
// named twice in a row is applied twice.
void applyGoalRecord(int32_t reward, std::vector<int32_t>& applying) {
    const BonusData* table = BonusData::getInstance();
    const BonusRecord* record = table != nullptr ? table->getRecord(reward) : nullptr;
    if (record == nullptr || std::find(applying.begin(), applying.end(), reward) != applying.end())
        return;
    applying.push_back(reward);
    // Each record starts from zero gains; those of a nested record don't reach the outer one.
    GoalRewardGains gains;
    for (const BonusEntry& entry : record->entries) {
        applyGoalRewardEntry(*record, entry, gains, applying);
        // Runs after empty entries too, so an early gain is added more often than a late one.
        followUpLeadMember(gains);
    }
    // Removes the record from the chain, so that a later entry may apply it again.
    applying.pop_back();
}

} // namespace

void setGoalRewardServices(const GoalRewardServices& services) { g_goalRewardServices = services; }

void applyGoalReward(int32_t reward) {
    std::vector<int32_t> applying;
    applyGoalRecord(reward, applying);
}
