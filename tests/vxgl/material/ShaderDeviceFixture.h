// The device fixture the material shader tests share: a graphics device on the recording
// display, a state manager, and a state table handing the shaders one camera. Every GPU object
// and allocator block made in a test is checked gone at its end.
#pragma once

#include "../dx11/Dx11TestSupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

namespace materialtest {

class ShaderDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_manager = vxgl::CShaderStateManager::create(m_device, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        placeCamera();
        m_table.camera = &m_camera;
        m_manager->setStateTable(&m_table);
    }
    void TearDown() override {
        m_manager->setStateTable(nullptr);
        m_manager->release();
        m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }
    // Fills m_camera before the state table is installed.
    virtual void placeCamera() = 0;

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::S_CAMERA m_camera{};
    vxgl::S_SHADER_STATE_TABLE m_table{};
    int64_t m_baseline = 0;
};

} // namespace materialtest
