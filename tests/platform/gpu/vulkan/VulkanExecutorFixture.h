// A test fixture over a device and its immediate context on the Vulkan executor (with the
// validation layer where asked): it skips where no Vulkan device exists, and releases the objects
// a test handed to own() in reverse order.
#pragma once

#include "ScopedVariable.h"
#include "platform/gpu/GpuExecutor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vulkantest {

class VulkanExecutorFixture : public ::testing::Test {
protected:
    void SetUp() override { createDevice(false); }
    // The device and its context; skips where no Vulkan device exists. validation: with the
    // validation layer where it is installed (its messages join the validation list).
    void createDevice(bool validation) {
        using namespace platform::gpu;
        std::string why;
        if (!executorAvailable(Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device here: " << why;
        std::optional<ScopedVariable> layer;
        if (validation) {
            layer.emplace("NERITH_GPU_VALIDATION", "1");
            if (!executorAvailable(Executor::Vulkan)) {
                layer.reset();
                layer.emplace("NERITH_GPU_VALIDATION", nullptr);
            }
        }
        ASSERT_EQ(CreateDevice(&m_device, Executor::Vulkan), kOk);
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
