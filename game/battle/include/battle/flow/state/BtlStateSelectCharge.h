// State 12: the confirmation of a command that needs no target menu of its own, a guard or an
// escape the command menu has already queued on the actor. Decide starts the action (state 15);
// cancel takes the action and its timeline cost back and returns to the menu.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateSelectCharge final : public BtlState {
public:
    static constexpr int32_t kBeforeSkillState = 15;
    // The caption of a guard; an escape shows the next text.
    static constexpr int32_t kGuardCaption = 0x480013;
    static constexpr int32_t kDecideSe = 256;
    static constexpr int32_t kCancelSe = 257;

    explicit BtlStateSelectCharge(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool animate(float dt) override;
    int32_t getCaption() const { return m_caption; }

private:
    int32_t m_caption = -1;
};
