// The battle state base.
#include "battle/flow/state/BtlState.h"

#include "battle/flow/GameModeBattle.h"

void BtlState::setTransition(int32_t action, int32_t id) {
    m_pendingAction = action;
    m_pendingId = id;
    // Another update pass this frame applies the request without waiting for the next frame.
    if (action != BTL_TRANSITION_NONE && m_battle != nullptr)
        m_battle->setRepeat(true);
}
