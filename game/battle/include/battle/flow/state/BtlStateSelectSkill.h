// State 9, pushed over the command menu: the skill list of the chosen slot with its cursor; a
// skill the actor can afford together with the costs already queued becomes its next action and
// the target choice follows (11).
#pragma once

#include <cstdint>
#include <vector>

#include "battle/flow/state/BtlState.h"
#include "data/text/PadConStrID.h"

class BtlStateSelectSkill final : public BtlState {
public:
    static constexpr int32_t kTargetState = 11;
    static constexpr int32_t kPageSize = 5;

    explicit BtlStateSelectSkill(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    void resume() override;
    // Leaving with the list still open (the plan went on past the target choice) closes it: its
    // rows are hidden, their out-animation plays and the menu's layouts stop drawing, so nothing
    // of it stays over the turn. A cancel has closed it already.
    void exit() override;
    bool update(float dt) override;
    // Keeps the UI screens' pointer service stepped while the list is drawn.
    bool render() override;
    int32_t getCount() const { return m_count; }
    PadConStrID& getController() { return m_controller; }

private:
    std::vector<int32_t> m_positions;
    PadConStrID m_controller;
    int32_t m_count = 0;
};
