// The list of running battles and the battle's message-event answer. Fixed storage: the list
// outlives the heaps (it is a static), and only one battle runs at a time in the game.
#include "core/gamemode/RunningBattles.h"

#include <cstddef>

namespace {

constexpr size_t kMaxRunningBattles = 8;
IGameMode* g_battles[kMaxRunningBattles] = {};
size_t g_count = 0;
BattleMessageEventQuery g_messageEventQuery = nullptr;

} // namespace

void addRunningBattle(IGameMode* battle) {
    if (battle != nullptr && g_count < kMaxRunningBattles)
        g_battles[g_count++] = battle;
}

void removeRunningBattle(IGameMode* battle) {
    for (size_t i = 0; i < g_count; ++i) {
        if (g_battles[i] != battle)
            continue;
        for (size_t j = i + 1; j < g_count; ++j)
            g_battles[j - 1] = g_battles[j];
        g_battles[--g_count] = nullptr;
        return;
    }
}

IGameMode* getCurrentBattle() { return g_count > 0 ? g_battles[0] : nullptr; }

void setBattleMessageEventQuery(BattleMessageEventQuery query) { g_messageEventQuery = query; }

int32_t getBattleMessageEventIndex(IGameMode* battle) {
    return battle != nullptr && g_messageEventQuery != nullptr ? g_messageEventQuery(battle) : -1;
}
