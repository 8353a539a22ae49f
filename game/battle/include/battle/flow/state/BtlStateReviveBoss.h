// State 6, at every turn start: a boss part that has just revived and that the boss has a repair
// macro for plays that macro as its turn (a wait action aimed at itself), and the action runs
// (18); every other turn goes on to the support return (7).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlStateReviveBoss final : public BtlState {
public:
    static constexpr int32_t kReturnSupportState = 7;
    static constexpr int32_t kExecCommandState = 18;
    static constexpr int32_t kWaitActionKind = 8;

    explicit BtlStateReviveBoss(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;

    int32_t getRepairMacro() const { return m_repairMacro; }
    int32_t getPhase() const { return m_phase; }

private:
    int32_t m_repairMacro = -1;
    // 0 while the HUD frame hides, 1 while the macro plays.
    int32_t m_phase = 0;
};
