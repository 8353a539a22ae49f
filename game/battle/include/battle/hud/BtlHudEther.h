// The battle HUD's part at index 14: the ether gauge, opened with the basic HUD. Shows nothing yet.
#pragma once

#include "battle/BtlHud.h"

class GameModeBattle;

class BtlHudEther final : public BtlHud {
public:
    explicit BtlHudEther(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
