// Opening and closing the small unpaced graphics device the device tests run on.
#pragma once

#include "Dx11TestSupport.h"

#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dx11test {

// The display controls reset with pacing off, the live GPU objects counted into baseline, then a
// 64 x 32 device made on allocator into device. False when it cannot be made; device keeps what
// was made so that the fixture's tear-down can release it.
inline bool openTestDevice(vxgl::IMemoryAllocator* allocator, vxgl::CDX11GraphicsDevice** device, int64_t* baseline) {
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    *baseline = platform::gpu::liveObjectsTotal();
    *device = vxgl::createGraphicsDevice(nullptr, allocator);
    return *device != nullptr &&
           (*device)->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0));
}

// After the device's release: the current device cleared, no GPU object the test made left
// alive, every allocator block given back, and the display controls reset.
inline void expectDeviceClosed(CountingAllocator& allocator, int64_t baseline) {
    vxgl::setGraphicsDevice(nullptr);
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), baseline) << "GPU objects left alive";
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    platform::gpu::resetDisplayControls();
}

} // namespace dx11test
