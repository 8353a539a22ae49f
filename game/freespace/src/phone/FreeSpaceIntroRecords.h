// The phone intro's loader thread source that FreeSpaceIntro.cpp keeps (none: the engine's).
// Private to the free-space screens: the intro starts its loader through it, and the tests' control
// (tests/support/freespace) sets it.
#pragma once

#include "freespace/phone/FreeSpaceIntro.h"

namespace freespace::introrecords {

extern FreeSpaceIntro::ThreadSource g_threadSource;

} // namespace freespace::introrecords
