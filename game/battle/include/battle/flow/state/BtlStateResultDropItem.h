// State 33: after a won ordinary battle, the dropped items: the first decide shows them and puts
// them into the inventory, the second closes (state 34). A boss battle or a battle not won passes
// straight on.
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlHudResult;

class BtlStateResultDropItem final : public BtlState {
public:
    static constexpr int32_t kAfterBattleState = 34;
    static constexpr int32_t kResultPart = 6;

    explicit BtlStateResultDropItem(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
    int32_t getStep() const { return m_step; }

private:
    int32_t m_step = 0;
    BtlHudResult* m_panel = nullptr;
};
