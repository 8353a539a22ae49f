// The battle HUD's part at index 12: the live commentary's panel; the live manager takes it at load.
// Shows nothing yet.
#pragma once

#include "battle/BtlHud.h"

class GameModeBattle;

class BtlHudLive final : public BtlHud {
public:
    explicit BtlHudLive(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
