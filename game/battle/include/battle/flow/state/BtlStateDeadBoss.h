// State 30, after every decided battle: a won battle closes with its post effect and camera preset
// and, when the boss has one, the boss's defeat macro; then the result chain begins (state 31).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateDeadBoss final : public BtlState {
public:
    static constexpr int32_t kEndWaitState = 31;
    static constexpr int32_t kClosePreset = 6;

    explicit BtlStateDeadBoss(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
