// State 18: starts the actor's current action and hands over to the action wait (state 19) in its
// enter. Battle variables 16 (drop the target's action), 22 (ended by an event) and 28 (keep the
// targets) are read here once.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateExecCommand final : public BtlState {
public:
    static constexpr int32_t kWaitState = 19;

    explicit BtlStateExecCommand(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
};
