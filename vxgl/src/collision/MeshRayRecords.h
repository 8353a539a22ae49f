// The mesh ray walk's process-wide switch that MeshRayIndex.cpp keeps: whether the walk may test
// eight triangles at a time. Private to the engine: the walk reads it, and the tests' control
// (tests/support/vxgl) turns it off to compare the narrower walk.
#pragma once

#include <atomic>

namespace vxgl::meshrayrecords {

extern std::atomic<bool> g_eightLanesAllowed;

} // namespace vxgl::meshrayrecords
