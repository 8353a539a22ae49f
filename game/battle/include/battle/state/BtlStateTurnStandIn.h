// The turn steps whose own states are not built yet, in their least form, so that a turn runs
// from the turn start to the check after the action: 6 and 7 (boss revival, support return) and 23 and 24
// (boss break-down, support escape) pass on; 12 (the confirmation of a guard or an escape) takes
// the choice as confirmed and goes on to 15; 15 aims the action at its target before the help
// state (16); 22 brings the characters back to their idle poses and removes the effect characters.
// Each id's own state class takes its place when it lands.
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
    void aimAction();

    int32_t m_id;
};
