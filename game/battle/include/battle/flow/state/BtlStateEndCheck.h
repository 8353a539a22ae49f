// State 27, after every action: records the outcome in the return record and chooses the next
// turn (state 2), or the interval (state 35) once the battle is decided or a boss phase change was
// asked for. A won battle (not a boss battle) whose set-up names a next encounter (battle
// variable 6, not negative) goes on to the chain encounter (state 28) instead, which brings in that encounter's monsters; the last wave's
// victory, with no further key, ends the battle as any other. It never stays on the stack past its
// enter.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateEndCheck final : public BtlState {
public:
    static constexpr int32_t kNextTurnState = 2;
    static constexpr int32_t kIntervalState = 35;
    static constexpr int32_t kChainEncountState = 28;

    explicit BtlStateEndCheck(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
};
