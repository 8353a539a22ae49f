// The talk state's on-screen check that FMStateTalk.cpp keeps (none: the character core's test).
// Private to the field: the talk asks it, and the tests' control (tests/support/field) sets it.
#pragma once

#include "field/talk/FMStateTalk.h"

namespace talkrecords {

extern FMStateTalk::OnScreenCheck g_talkOnScreenCheck;

} // namespace talkrecords
