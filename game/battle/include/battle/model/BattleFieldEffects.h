// The battle field effects: the rows of the built-in skill table read as field effects, for the
// skill queries and the damage manager. Each row holds two effect records; a field effect adds
// both to an action, each as an effect entry whose side filter is the row's effect flag and whose
// builder value is a fixed 50.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/model/BtlBuiltInSkills.h"
#include "battle/model/BtlDamageMgr.h"

inline constexpr int32_t kFieldEffectValue = 50;

// Row 0 to 35, or null.
const BtlBuiltInSkill* getFieldEffect(int32_t index);
// Appends one entry per effect record of the row, in order, also for an effect of kind -1;
// nothing for an index outside 0 to 35.
void appendFieldEffectRecords(int32_t index, std::vector<BtlEffectEntry>& list);
// Fills 2, 2, 0 for an index 0 to 35; leaves out unchanged otherwise.
void getFieldEffectCounts(int32_t index, int32_t (&out)[3]);
