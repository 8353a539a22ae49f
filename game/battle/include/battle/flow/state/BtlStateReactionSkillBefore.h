// State 17: the reactions queued for before the action run, then the action is executed (state 18).
// No state requests it.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateReactionSkillBefore final : public BtlState {
public:
    static constexpr int32_t kExecState = 18;

    explicit BtlStateReactionSkillBefore(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
