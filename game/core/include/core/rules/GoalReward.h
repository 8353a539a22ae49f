// The rewards of achieved in-game goals: each reward record of the bonus table holds five entries
// (an entry kind with up to three values) that add money, experience pools, event flags and
// execution marks, store achievements, party growth points, bonus values, hit and skill points,
// items, and other reward records. The achievement manager applies the record of a goal it reports
// achieved.
#pragma once

#include <cstdint>

struct GoalRewardServices {
    // Resets the field's gimmicks when a field exists; null: no field.
    void (*resetGimmicks)() = nullptr;
};
void setGoalRewardServices(const GoalRewardServices& services);

// Applies reward record `reward` entry by entry; a record outside the table does nothing. Records
// reached through other records are applied once per call chain: a record naming itself or one
// still being applied is skipped.
void applyGoalReward(int32_t reward);
