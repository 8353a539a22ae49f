// The phone fixture with a graphics device under the layout system: list views (the journal,
// hide-and-seek and jukebox lists) need the device's view masks.
#pragma once

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../phone/PhoneTestSupport.h"
#include "ambrix/layout/AXLayoutList.h"

namespace apptest {

class PhoneWithDeviceTest : public phonetest::PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName, nullptr);
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
    }
    void TearDown() override {
        // The phone and its layouts go first, then the layout system's drawing, then the device.
        destroyGameObject(manager);
        manager = nullptr;
        ambrix::AXLayoutSystem::destroyInstance();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        PhoneTest::TearDown();
    }
    static bool shown(ambrix::AXLayout* layout, const char* pane) {
        vxgl::scl::CPaneBase* found = layout != nullptr ? layout->findPane(pane) : nullptr;
        return found != nullptr && found->isVisible();
    }

    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

} // namespace apptest
