// The effect collision system's process-wide flag that EffectCollisionSystem.cpp keeps: whether
// the system runs on the published collision engine. Private to the engine: start-up and shut-down
// set it, and the tests' reader (tests/support/vxgl) looks at it.
#pragma once

#include <atomic>

namespace vxgl::effectcollisionrecords {

extern std::atomic<bool> g_effectCollisionOnEngine;

} // namespace vxgl::effectcollisionrecords
