// The effect display lists' drawers that EffectDisplayList.cpp keeps, one a drawable class.
// Private to the engine: the lists draw through them, and the tests' control (tests/support/vxgl)
// puts its own in their place.
#pragma once

#include <atomic>
#include "vxgl/effect/EffectDisplayList.h"

namespace vxgl::displaylistrecords {

extern std::atomic<EffectDrawableDrawer> g_drawers[kEffectDrawableClasses];

} // namespace vxgl::displaylistrecords
