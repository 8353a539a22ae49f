// The goals' and store achievements' parts of the application: the data-load entry that loads the
// goal definitions, the binding of the store achievement bridge in the loading sequence, and their
// release at shut-down.
#pragma once

#include <cstdint>

// Data-load table entry of the goal definitions.
inline constexpr int kGoalDefinitionsLoadEntry = 10;

// Also installs the goal rewards (applyGoalReward) as the achievement manager's bonus service.
void installAchievementAppSteps();
