// The layout system's drawing for tests of screens: a small graphics device over the GPU seam (its
// blocks from the C heap) and the layout system's display lists and renderer on it (no layout
// shader), so that screens can make list and scroll views and record draw lists. Set up before the screens load their layouts;
// torn down after the screens are gone, with the layout system.
#pragma once

#include "../vxgl/dx11/Dx11TestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace testsupport {

class LayoutDrawing {
public:
    LayoutDrawing() = default;
    LayoutDrawing(const LayoutDrawing&) = delete;
    LayoutDrawing& operator=(const LayoutDrawing&) = delete;
    ~LayoutDrawing() { tearDown(); }

    // False when the device or the drawing cannot be made.
    bool setUp() {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        if (m_device == nullptr || !m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)))
            return false;
        return ambrix::AXLayoutSystem::getInstance()->setupDrawing(m_device, nullptr);
    }

    void tearDown() {
        if (m_device == nullptr)
            return;
        ambrix::AXLayoutSystem::destroyInstance();
        m_device->release();
        m_device = nullptr;
        platform::gpu::resetDisplayControls();
    }

private:
    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

} // namespace testsupport
