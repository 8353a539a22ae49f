// A test fixture over a device and its immediate context on the Vulkan executor (with the
// validation layer where asked): it skips where no Vulkan device exists, and releases the objects
// a test handed to own() in reverse order; and the binding of a program's constant blocks filled
// from values by their variables' names, as the engine places them.
#pragma once

#include "ScopedVariable.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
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
    // An immutable constant buffer of the bytes, owned by the fixture.
    platform::gpu::Buffer* constantBuffer(const std::vector<uint8_t>& bytes) {
        platform::gpu::BufferDesc desc;
        desc.ByteWidth = uint32_t(bytes.size());
        desc.BindFlags = platform::gpu::kBindConstantBuffer;
        const platform::gpu::SubresourceData initial{bytes.data(), 0, 0};
        platform::gpu::Buffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), platform::gpu::kOk);
        return own(buffer);
    }
    // Binds one constant buffer for each block the program of those bytes declares, at the slot
    // its reflection gives (stage 5: compute), each filled from the values (floats or 32-bit
    // words by variable name; the rest zero); placed hears the name of every variable given one.
    template <class Values>
    void bindBlocks(int stage, const char* name, std::span<const uint8_t> bytes, const Values& values,
                    const std::function<void(const std::string&)>& placed = {}) {
        using namespace platform::gpu;
        ProgramImage image;
        ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image)) << name;
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            for (const ProgramVariable& variable : block.variables) {
                const auto value = values.find(variable.name);
                if (value == values.end())
                    continue;
                if (placed)
                    placed(variable.name);
                const size_t count = std::min<size_t>(value->second.size() * 4, variable.size);
                std::memcpy(data.data() + variable.offset, value->second.data(), count);
            }
            uint32_t slot = ~0u;
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name)
                    slot = resource.bindPoint;
            ASSERT_NE(slot, ~0u) << name << ": block " << block.name;
            Buffer* buffer = constantBuffer(data);
            m_context->SetConstantBuffers(stage, slot, 1, &buffer);
        }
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
