// State 1: one step after the entry that gives the live commentary its battle start and lets battle
// time run (state 5). While a battle event runs (battle variable 7) the step waits for the update.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateStartWait final : public BtlState {
public:
    static constexpr int32_t kNextState = 5;

    explicit BtlStateStartWait(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
    int32_t getStateId() const override { return 1; }

private:
    void startTime();
};
