// State 20, after the action: a help chosen for after it, the boss's special skill or the
// reactions to the action run; with none of them the end check follows (state 27), else the
// after-skill state once they report back (state 22).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateReactionSkillAfter final : public BtlState {
public:
    static constexpr int32_t kAfterSkillState = 22;
    static constexpr int32_t kEndCheckState = 27;

    explicit BtlStateReactionSkillAfter(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
