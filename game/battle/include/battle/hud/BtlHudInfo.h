// The battle HUD's part at index 13: the information lists (layout lists 2 to 4). Shows nothing yet.
#pragma once

#include "battle/BtlHud.h"

class GameModeBattle;

class BtlHudInfo final : public BtlHud {
public:
    explicit BtlHudInfo(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
