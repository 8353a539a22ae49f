// State 22, after an action: every character back to its home place, pose and scale, the camera's
// field of view reset, the effect characters removed and the scene undimmed; then the boss part
// check (state 23).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateAfterSkill final : public BtlState {
public:
    static constexpr int32_t kBossPartState = 23;

    explicit BtlStateAfterSkill(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
