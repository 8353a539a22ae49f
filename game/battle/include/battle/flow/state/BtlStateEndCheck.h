// State 27, after every action: records the outcome in the return record and chooses the next
// turn (state 2), or the interval (state 35) once the battle is decided or a boss phase change was
// asked for. It never stays on the stack past its enter.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateEndCheck final : public BtlState {
public:
    static constexpr int32_t kNextTurnState = 2;
    static constexpr int32_t kIntervalState = 35;

    explicit BtlStateEndCheck(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
};
