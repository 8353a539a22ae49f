// The device fixture the shader tests share: a graphics device on the recording
// display, a state manager, and a state table handing the shaders one camera. Every GPU object
// and allocator block made in a test is checked gone at its end.
#pragma once

#include "../dx11/TestDevice.h"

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
        ASSERT_TRUE(dx11test::openTestDevice(&m_allocator, &m_device, &m_baseline));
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
        dx11test::expectDeviceClosed(m_allocator, m_baseline);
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
