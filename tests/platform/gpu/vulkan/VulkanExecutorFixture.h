// A test fixture over a device and its immediate context on the Vulkan executor: it skips where no
// Vulkan device exists, and releases the objects a test handed to own() in reverse order.
#pragma once

#include "platform/gpu/GpuExecutor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vulkantest {

class VulkanExecutorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device here: " << why;
        ASSERT_EQ(platform::gpu::CreateDevice(&m_device, platform::gpu::Executor::Vulkan), platform::gpu::kOk);
        m_device->GetImmediateContext(&m_context);
    }
    void TearDown() override {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->Release();
        if (m_context != nullptr)
            m_context->Release();
        if (m_device != nullptr)
            m_device->Release();
    }
    template <class T> T* own(T* object) {
        if (object != nullptr)
            m_objects.push_back(object);
        return object;
    }

    platform::gpu::Device* m_device = nullptr;
    platform::gpu::DeviceContext* m_context = nullptr;
    std::vector<platform::gpu::Object*> m_objects;
};

} // namespace vulkantest
