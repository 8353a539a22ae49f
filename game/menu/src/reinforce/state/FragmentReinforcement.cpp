// One reinforcement of a fragment over the fragment rules, the item counts and the achievements.
#include "menu/reinforce/state/FragmentReinforcement.h"

#include <cstddef>
#include <vector>

#include "data/items/FragmentData.h"
#include "menu/FragmentUtil.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/sections/UserDataItem.h"

namespace fragment_reinforcement {

namespace {
ReinforceTally g_tally;
} // namespace

const ReinforceTally& reinforceTally() { return g_tally; }
void noteListEntered(int32_t listed) {
    ++g_tally.listEntries;
    g_tally.listed = listed;
}

int32_t reinforce(int32_t fragment) {
    const int32_t effect = FragmentUtil::getBase(fragment);
    // The successor lookup answers -1 for anything outside the effect range, so a bad stored
    // effect stops here before the material table is touched.
    const int32_t next = FragmentUtil::getMadeBase(effect);
    if (next < 0)
        return -1;
    FragmentUtil::setBase(fragment, next);
    const std::vector<MakeFragmentMaterialRecord>& materials = FragmentUtil::getMakeMaterials();
    int32_t taken = 0;
    if (size_t(effect) < materials.size()) {
        for (const MaterialEntry& pair : materials[size_t(effect)].need) {
            if (pair.item == -1 || pair.num <= 0)
                continue;
            const int32_t held = UserDataItem::getCount(pair.item);
            UserDataItem::setCount(pair.item, held - pair.num);
            taken += held - UserDataItem::getCount(pair.item);
        }
    }
    if (FragmentUtil::getMadeBase(next) == -1)
        PlatformAchievement::unlock(kChainEndAchievement);
    ++g_tally.reinforcements;
    g_tally.lastFragment = fragment;
    g_tally.lastEffectBefore = effect;
    g_tally.lastEffectAfter = next;
    g_tally.lastMaterialsTaken = taken;
    return next;
}

} // namespace fragment_reinforcement
