// The lock the display stand-in's controls and swap chains are set under (GpuDisplay.cpp). Private
// to the platform: the display works under it, and the tests' reset of the controls
// (tests/support/platform) takes it.
#pragma once

#include <mutex>

namespace platform::gpu {

extern std::mutex g_displayLock;

} // namespace platform::gpu
