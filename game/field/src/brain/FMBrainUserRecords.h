// The player brain's stick reader that FMBrainUser.cpp keeps (the pad's move stick by default).
// Private to the field: the brain reads through it, and the tests' control (tests/support/field)
// puts its own in its place.
#pragma once

#include "field/brain/FMBrainUser.h"

namespace userbrainrecords {

extern FMBrainUser::StickReader g_stickReader;
extern const FMBrainUser::StickReader g_defaultStickReader;

} // namespace userbrainrecords
