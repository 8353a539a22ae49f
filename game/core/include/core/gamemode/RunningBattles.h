// The list of running battles: a battle mode joins it when it is built and leaves it when it is
// destroyed, so that code without a path to the battle (event commands, queries) can find it.
#pragma once

#include <cstdint>

class IGameMode;

void addRunningBattle(IGameMode* battle);
void removeRunningBattle(IGameMode* battle);
// The first battle of the list, or null when none runs.
IGameMode* getCurrentBattle();

// The event index whose messages a battle's balloon shows (-1: none). The battle library registers
// its answer; without one every battle answers -1.
using BattleMessageEventQuery = int32_t (*)(IGameMode* battle);
void setBattleMessageEventQuery(BattleMessageEventQuery query);
int32_t getBattleMessageEventIndex(IGameMode* battle);
