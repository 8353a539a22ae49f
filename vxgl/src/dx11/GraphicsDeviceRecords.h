// The one graphics device that GraphicsDevice.cpp keeps, and its lock. Private to the engine: device
// creation and release publish it, and the tests' control (tests/support/vxgl) sets it to a device
// of their own.
#pragma once

#include <mutex>

#include "vxgl/dx11/GraphicsDevice.h"

namespace vxgl::devicerecords {

extern std::mutex g_deviceSingletonLock;
extern CDX11GraphicsDevice* g_device;

} // namespace vxgl::devicerecords
