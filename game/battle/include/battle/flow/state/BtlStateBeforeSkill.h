// State 15, once an action is decided: the party member who acts next calls in its support
// member, the turn plan is settled and the action is aimed (a monster's or a queued action at the
// manager's target, a party member's own turn at the first queued target); then the help-skill
// check (state 16) follows.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateBeforeSkill final : public BtlState {
public:
    static constexpr int32_t kHelpSkillState = 16;

    explicit BtlStateBeforeSkill(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
