// The base of the two target-choice parts of the battle HUD (the monster and the party
// target lists of the third menu). What they show belongs to the battle characters' HUD, which
// grows here; until then a target part shows nothing.
#pragma once

#include "battle/BtlHud.h"

class GameModeBattle;

class BtlHudTargetBase : public BtlHud {
public:
    explicit BtlHudTargetBase(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
