// The NPC brains' screen test that FMBrainNpc.cpp keeps (the character core's by default).
// Private to the field: the brains ask it, and the tests' control (tests/support/field) puts its
// own in its place.
#pragma once

#include "field/brain/FMBrainNpc.h"

namespace npcbrainrecords {

extern FMBrainNpc::ScreenTest g_npcScreenTest;
extern const FMBrainNpc::ScreenTest g_defaultScreenTest;

} // namespace npcbrainrecords
