// State 31: every support member leaves; an ordinary battle shows its result (state 32), an
// event-controlled one (battle variable 7) only when battle variable 9 asks for it, else it goes
// straight to the close (state 34).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateEndWait final : public BtlState {
public:
    static constexpr int32_t kResultStartState = 32;
    static constexpr int32_t kAfterBattleState = 34;

    explicit BtlStateEndWait(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
