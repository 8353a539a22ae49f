// The battle HUD's part at index 2: the monster target list of the third menu. Shows nothing yet.
#pragma once

#include "battle/hud/BtlHudTargetBase.h"

class BtlHudTargetMonster final : public BtlHudTargetBase {
public:
    explicit BtlHudTargetMonster(GameModeBattle* battle) : BtlHudTargetBase(battle) {}
};
