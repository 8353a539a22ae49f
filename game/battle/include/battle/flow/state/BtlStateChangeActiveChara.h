// State 2, after every action that did not decide the battle: the turn character acts again when
// it has actions left this turn and can act (back in its pose, its turn start run, waiting for the
// event that start may play), else its count of actions starts afresh; then battle time runs again
// (state 5), or the field-action phase waits for its action (state 19).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateChangeActiveChara final : public BtlState {
public:
    static constexpr int32_t kNextState = 5;
    static constexpr int32_t kFieldActionState = 19;

    explicit BtlStateChangeActiveChara(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
