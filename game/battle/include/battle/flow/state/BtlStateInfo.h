// State 14: the battle information panel (HUD part 13) over the command menu, until the player
// cancels. Decide does nothing here.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlHudInfo;

class BtlStateInfo final : public BtlState {
public:
    static constexpr int32_t kCancelSe = 257;

    explicit BtlStateInfo(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    // The party panel's cursor goes back to the member whose turn it is.
    void exit() override;
    void resume() override;
    bool animate(float dt) override;

private:
    BtlHudInfo* m_infoHud = nullptr;
};
