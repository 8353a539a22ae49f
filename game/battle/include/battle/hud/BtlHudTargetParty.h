// The battle HUD's part at index 3: the party target list of the third menu. Shows nothing yet.
#pragma once

#include "battle/hud/BtlHudTargetBase.h"

class BtlHudTargetParty final : public BtlHudTargetBase {
public:
    explicit BtlHudTargetParty(GameModeBattle* battle) : BtlHudTargetBase(battle) {}
};
