// What one reinforcement of a held fragment changes in the save data: the fragment takes the
// successor of its current effect (the library entry of the new effect becomes known and new when
// it was not known yet), the materials of the old effect are taken from the inventory, and reaching
// the last effect of a chain unlocks its achievement.
#pragma once

#include <cstdint>

namespace fragment_reinforcement {

// Unlocked when a fragment reaches an effect that has no successor.
inline constexpr int32_t kChainEndAchievement = 39;

// Reinforces the fragment and answers its new effect. A fragment outside 0..131, a stored effect
// outside 0..223 and an effect without a successor change nothing and answer -1; the material
// table is never read for them. Empty material pairs (item -1) and counts of 0 or less take
// nothing; held counts never go below 0.
int32_t reinforce(int32_t fragment);

// What the reinforcement screens of the run showed: how many times the fragment list was entered
// and how many fragments it listed the last time, and the reinforcements made (the last one's
// fragment, its effect before and after, the pieces of material it took). Plain storage, read by
// the run's report.
struct ReinforceTally {
    int32_t listEntries = 0;
    int32_t listed = 0;
    int32_t reinforcements = 0;
    int32_t lastFragment = -1;
    int32_t lastEffectBefore = -1;
    int32_t lastEffectAfter = -1;
    int32_t lastMaterialsTaken = 0;
};
const ReinforceTally& reinforceTally();
void noteListEntered(int32_t listed);

} // namespace fragment_reinforcement
