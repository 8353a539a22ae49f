// The battle HUD's part at index 4: the support members' panel, opened by the support states. Shows
// nothing yet.
#pragma once

#include "battle/BtlHud.h"

class GameModeBattle;

class BtlHudSupportChara final : public BtlHud {
public:
    explicit BtlHudSupportChara(GameModeBattle* battle) : BtlHud(0), m_battle(battle) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
