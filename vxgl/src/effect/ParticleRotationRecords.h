// The particle rotation's vector sources that ParticleRotation.cpp keeps (the physics ones by
// default). Private to the engine: the rotation reads through them, and the tests' control
// (tests/support/vxgl) puts its own in their place.
#pragma once

#include <atomic>
#include "vxgl/effect/ParticleRotation.h"

namespace vxgl::rotationrecords {

extern std::atomic<const S_ROTATION_SOURCE_OPS*> g_sourceOps;
extern const S_ROTATION_SOURCE_OPS* const g_defaultSourceOps;

} // namespace vxgl::rotationrecords
