// The boss steps whose own states are not built yet, in their least form: 6 (boss revival at a
// turn start) goes on to the support return (7), 23 (boss break-down after an action) to the
// support escape (24). Each id's own state class takes its place when it lands.
#pragma once

#include "battle/state/BtlState.h"

class BtlStateTurnStandIn final : public BtlState {
public:
    // Whether the id is one of the steps above.
    static bool coversId(int32_t id);

    BtlStateTurnStandIn(GameModeBattle* battle, int32_t id) : BtlState(battle), m_id(id) {}

    void enter() override;
    int32_t getId() const { return m_id; }

private:
    int32_t m_id;
};
