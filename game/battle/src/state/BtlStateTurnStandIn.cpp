// The least form of the turn steps not built yet.
#include "battle/state/BtlStateTurnStandIn.h"

bool BtlStateTurnStandIn::coversId(int32_t id) { return id == 6 || id == 23; }

void BtlStateTurnStandIn::enter() { setTransition(BTL_TRANSITION_RESET, m_id == 6 ? 7 : 24); }
