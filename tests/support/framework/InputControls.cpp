// The input layer's reader that only tests call: the pad code a logical button is bound to.
#include "InputRecords.h"

namespace ambrix {

int32_t getPadBinding(int button) {
    return button >= 0 && button < kLogicalButtonCount ? inputrecords::g_padBindings[button] : -1;
}

} // namespace ambrix
