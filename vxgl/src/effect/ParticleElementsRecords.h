// The particle lists' operations that ParticleElements.cpp keeps (the built-in ones by default).
// Private to the engine: the lists run through them, and the tests' control (tests/support/vxgl)
// puts its own in their place.
#pragma once

#include <atomic>
#include "vxgl/effect/ParticleElements.h"

namespace vxgl::particlelistrecords {

extern std::atomic<const S_PARTICLE_LIST_OPS*> g_listOps;
extern const S_PARTICLE_LIST_OPS* const g_defaultListOps;

} // namespace vxgl::particlelistrecords
