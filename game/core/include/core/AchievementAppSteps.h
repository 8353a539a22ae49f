// The goals' and store achievements' parts of the application: the data-load entry that loads the
// goal definitions, the binding of the store achievement bridge in the loading sequence, and their
// release at shut-down.
#pragma once

#include <cstdint>

// Data-load table entry of the goal definitions.
inline constexpr int kGoalDefinitionsLoadEntry = 10;

void installAchievementAppSteps();
// The goal bonus entries this layer applies: store achievements (BonusEntry_Get_Trophy, the
// position in the entry's first value) and goal resets (BonusEntry_Init_Achievement, the goal id).
// The other entry kinds belong to the event system's bonus application.
void applyGoalBonusEntries(int32_t bonus);
