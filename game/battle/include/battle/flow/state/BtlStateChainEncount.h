// State 28: the defeated monsters make way for a new wave drawn from the encounter table by the
// next encounter key (battle variable 6), placed on the stage grid, and the fight goes on
// (state 2). A battle that was not won, or that has no next key, goes to the close (state 30).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateChainEncount final : public BtlState {
public:
    static constexpr int32_t kNextTurnState = 2;
    static constexpr int32_t kDeadBossState = 30;
    static constexpr int32_t kChainInMacro = 247;
    static constexpr int32_t kChainRunMacro = 248;
    // Each placed monster waits this much longer than the one before it in the list.
    static constexpr float kWaitStep = 150.0f;

    explicit BtlStateChainEncount(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
