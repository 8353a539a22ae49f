// The height fog's process-wide description that HeightFogAccessory.cpp keeps. Private to the
// engine: the fog's setters write it and its passes read it, and the tests' reset
// (tests/support/vxgl) clears it between cases.
#pragma once

#include "vxgl/accessory/HeightFogAccessory.h"

namespace vxgl::heightfogrecords {

extern S_HEIGHT_FOG_STATE g_heightFogState;

} // namespace vxgl::heightfogrecords
