// State 34: finishes the battle, hands the music back to the field and ends the battle by
// answering false from its update (the mode then restores the party and pops itself).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateAfterBattle final : public BtlState {
public:
    explicit BtlStateAfterBattle(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float) override { return false; }
};
