// State 16: a help that the player chose for before the action runs first; then the action is
// executed (state 18), or the decided battle goes to the end check (state 27).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateHelpSkillBefore final : public BtlState {
public:
    static constexpr int32_t kExecState = 18;
    static constexpr int32_t kEndCheckState = 27;

    explicit BtlStateHelpSkillBefore(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
