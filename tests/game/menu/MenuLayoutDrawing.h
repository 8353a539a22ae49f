// A graphics device under the layout system for menu tests whose lists make their rows through
// list views (which need the layout system's drawing): open() makes the device, points the layout
// system at "ROOT:/layout/" and sets up its drawing; close() takes the layout system and then the
// device down, before the test's heaps go.
#pragma once

#include <gtest/gtest.h>

#include "../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"

namespace menutest {

class LayoutDrawing {
public:
    // Fails the test (and answers false) when the device or the drawing cannot be made.
    bool open() {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        if (m_device == nullptr ||
            !m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0))) {
            ADD_FAILURE() << "no graphics device";
            return false;
        }
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName, nullptr);
        if (!layouts->setupDrawing(m_device, nullptr)) {
            ADD_FAILURE() << "no layout drawing";
            return false;
        }
        return true;
    }
    void close() {
        ambrix::AXLayoutSystem::destroyInstance();
        if (m_device != nullptr)
            m_device->release();
        m_device = nullptr;
        platform::gpu::resetDisplayControls();
    }

private:
    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

} // namespace menutest
