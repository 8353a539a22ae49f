// The sound effects' bank slots and ready flag that SeRequest.cpp keeps. Private to the data
// library: the sound start-up loads the banks into them and the requests read them, and the tests'
// controls (tests/support/data) point a kind at a slot and free the banks between cases.
#pragma once

#include <cstdint>
#include "data/sound/SeRequest.h"
#include "data/sound/SeTable.h"

namespace SoundUtil::serecords {

extern int32_t g_bankSlots[kSeKindCount];
extern bool g_soundReady;

} // namespace SoundUtil::serecords
