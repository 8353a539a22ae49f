// State 35, when the end check found the battle decided or a boss phase change due: a boss battle
// with a further phase reloads for it and, once no information menu is open, restarts (state 36);
// otherwise the reflect selection follows (state 29).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateStartInterval final : public BtlState {
public:
    static constexpr int32_t kReflectState = 29;
    static constexpr int32_t kRestartState = 36;

    explicit BtlStateStartInterval(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
};
