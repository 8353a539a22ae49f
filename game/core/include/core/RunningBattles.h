// The list of running battles: a battle mode joins it when it is built and leaves it when it is
// destroyed, so that code without a path to the battle (event commands, queries) can find it.
#pragma once

class IGameMode;

void addRunningBattle(IGameMode* battle);
void removeRunningBattle(IGameMode* battle);
// The first battle of the list, or null when none runs.
IGameMode* getCurrentBattle();
