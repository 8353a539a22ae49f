// The list of running battles.
#include "core/RunningBattles.h"

#include <algorithm>
#include <vector>

namespace {

// The list is built on the first call, so it exists even if a battle registers during static
// initialisation.
std::vector<IGameMode*>& runningBattles() {
    static std::vector<IGameMode*> battles;
    return battles;
}

} // namespace

void addRunningBattle(IGameMode* battle) {
    if (battle != nullptr)
        runningBattles().push_back(battle);
}

// Takes out the first match only; an unknown or null battle changes nothing.
void removeRunningBattle(IGameMode* battle) {
    auto& battles = runningBattles();
    auto it = std::find(battles.begin(), battles.end(), battle);
    if (it != battles.end())
        battles.erase(it);
}

// The longest-registered battle is current: add A then B, and B takes over once A is removed.
IGameMode* getCurrentBattle() { return runningBattles().empty() ? nullptr : runningBattles().front(); }
