// State 0, the battle's entry: it raises the frame-time ceiling for the battle, has the stage and
// the characters set up, waits until everything has loaded, then sets the battle up, chooses its
// music and hands over to the start wait (state 1). The intro and the start macros grow on it.
#pragma once

#include "battle/state/BtlState.h"

class BtlStateEnter final : public BtlState {
public:
    static constexpr int32_t kNextState = 1;

    explicit BtlStateEnter(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;

private:
    bool m_setUp = false;
};
