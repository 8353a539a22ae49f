// State 25, once after every action: the next queued action of the turn plan runs (state 18), a
// complete plan of four opens the link attack (state 26), or the actor's turn closes and the
// reactions after the action follow (state 20). It requests its successor in enter.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateCheckPower final : public BtlState {
public:
    static constexpr int32_t kExecState = 18;
    static constexpr int32_t kLinkState = 26;
    static constexpr int32_t kReactionState = 20;

    explicit BtlStateCheckPower(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
};
