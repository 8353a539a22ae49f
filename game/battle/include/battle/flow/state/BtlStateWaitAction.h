// State 19: waits until the action's battle events are over and the targets that revive have
// played their revival, then goes on to the after-skill state (22).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateWaitAction final : public BtlState {
public:
    static constexpr int32_t kAfterSkillState = 22;

    explicit BtlStateWaitAction(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
