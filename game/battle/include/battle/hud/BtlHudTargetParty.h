// Part 3 of the battle HUD: the party target list of the third menu. Shows nothing yet.
#pragma once

#include "battle/hud/BtlHudTargetBase.h"

class BtlHudTargetParty final : public BtlHudTargetBase {
public:
    explicit BtlHudTargetParty(GameModeBattle* battle) : BtlHudTargetBase(battle) {}
};
