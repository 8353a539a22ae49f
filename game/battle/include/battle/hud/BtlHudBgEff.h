// The battle HUD's part at index 15: the background effect layer. Shows nothing yet.
#pragma once

#include "battle/BtlHud.h"

class GameModeBattle;

class BtlHudBgEff final : public BtlHud {
public:
    explicit BtlHudBgEff(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
