// The input layer's state that Input.cpp keeps and tests read back: the pad code each logical
// button is bound to. Private to the framework: the input layer writes it from the settings
// profile, and the tests' readers (tests/support/framework) look at it.
#pragma once

#include <cstdint>

#include "ambrix/input/Input.h"

namespace ambrix::inputrecords {

extern int32_t g_padBindings[kLogicalButtonCount];

} // namespace ambrix::inputrecords
