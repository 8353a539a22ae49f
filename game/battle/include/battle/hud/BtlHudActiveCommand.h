// The battle HUD's part at index 16: the active command display. Shows nothing yet.
#pragma once

#include "battle/BtlHud.h"

class GameModeBattle;

class BtlHudActiveCommand final : public BtlHud {
public:
    explicit BtlHudActiveCommand(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
