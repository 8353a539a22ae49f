// State 29, when the end check hands over without a further boss phase: after a won boss battle
// the party's three main members face the boss and the player's decide strikes the final blow
// (the reflect counter); then the close of the battle (state 30) follows.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateSelectReflect final : public BtlState {
public:
    static constexpr int32_t kDeadBossState = 30;
    static constexpr int32_t kIntroMacro = 13;
    static constexpr int32_t kOutroMacro = 14;
    static constexpr int32_t kNoReflectBossType = 2;
    static constexpr int32_t kStrikeSe = 347;

    explicit BtlStateSelectReflect(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
    int32_t getPhase() const { return m_phase; }

private:
    int32_t m_phase = 0;
};
