// Free movement's battle triggers: a lost battle asks for the annihilation, a pending encounter of
// the world starts its battle, an enemy touching (or struck by) the player starts the encounter,
// and after a battle the player's blink is the grace in which only a wand strike counts.
#pragma once

struct FMFreeMovementHooks;

void installBattleHooks(FMFreeMovementHooks& hooks);
