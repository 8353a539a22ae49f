// The reinforcement screen's cursor controller.
#include "camera/RFSTPadConStrID.h"

int32_t RFSTPadConStrID::update(float dt) {
    // The wrapped bit has no caption slot: only the bit changes.
    setButtonText(kOptionWrapped, false, -1);
    if (hasOption(kOptionActive) && !hasOption(kOptionWaiting) && hasOption(kOptionDecide) &&
        isCellDecidable(m_column, m_row) && isInputPressed(kInputDecide))
        return kResultDecide;
    // Everything else is the framework's step (its decide branch no longer holds here).
    return PadConStrID::update(dt);
}
