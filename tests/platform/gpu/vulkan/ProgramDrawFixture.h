// A fixture for tests that draw with compiled programs on the Vulkan executor: the device (with
// the validation layer where asked and installed), a rasterizer that culls nothing, a point
// sampler and, where asked, a square colour target; and the binding of a program's constant
// blocks filled from values by their variables' names, as the engine places them.
#pragma once

#include "VulkanExecutorFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vulkantest {

class ProgramDrawFixture : public VulkanExecutorFixture {
protected:
    using Values = std::map<std::string, std::vector<float>>;

    // The device (see createDevice), the rasterizer, the sampler and, for a targetSize other than 0,
    // a square R8G8B8A8 target of that size. Callers return when IsSkipped() or HasFatalFailure().
    void setUpDevice(bool validation, uint32_t targetSize) {
        using namespace platform::gpu;
        createDevice(validation);
        if (IsSkipped() || HasFatalFailure())
            return;
        if (targetSize != 0) {
            Texture2DDesc desc;
            desc.Width = desc.Height = targetSize;
            desc.Format = kFormatR8G8B8A8Unorm;
            desc.BindFlags = kBindRenderTarget;
            ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &m_target), kOk);
            own(m_target);
            ASSERT_EQ(m_device->CreateRenderTargetView(m_target, nullptr, &m_targetView), kOk);
            own(m_targetView);
        }
        RasterizerDesc raster;
        raster.CullMode = kCullNone;
        ASSERT_EQ(m_device->CreateRasterizerState(&raster, &m_rasterizer), kOk);
        own(m_rasterizer);
        SamplerDesc point;
        point.Filter = kFilterMinMagMipPoint;
        ASSERT_EQ(m_device->CreateSamplerState(&point, &m_sampler), kOk);
        own(m_sampler);
    }

    // The program of those bytes (named for the messages), owned by the fixture.
    platform::gpu::Shader* programFrom(int stage, const char* name, std::span<const uint8_t> bytes) {
        EXPECT_FALSE(bytes.empty()) << name;
        platform::gpu::Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(stage, bytes.data(), bytes.size(), &shader), platform::gpu::kOk)
            << name;
        return own(shader);
    }

    // Binds one constant buffer for each block the program of those bytes declares, at the slot
    // its reflection gives, each filled from the values by its variables' names; placed hears the
    // name of every variable given a value.
    void bindBlocks(int stage, const char* name, std::span<const uint8_t> bytes, const Values& values,
                    const std::function<void(const std::string&)>& placed) {
        using namespace platform::gpu;
        ProgramImage image;
        ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image)) << name;
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            for (const ProgramVariable& variable : block.variables) {
                const auto value = values.find(variable.name);
                if (value == values.end())
                    continue;
                placed(variable.name);
                const size_t count = std::min<size_t>(value->second.size() * 4, variable.size);
                std::memcpy(data.data() + variable.offset, value->second.data(), count);
            }
            uint32_t slot = ~0u;
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name)
                    slot = resource.bindPoint;
            ASSERT_NE(slot, ~0u) << name << ": block " << block.name;
            BufferDesc desc;
            desc.ByteWidth = uint32_t(data.size());
            desc.BindFlags = kBindConstantBuffer;
            SubresourceData initial;
            initial.pSysMem = data.data();
            Buffer* buffer = nullptr;
            ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
            own(buffer);
            m_context->SetConstantBuffers(stage, slot, 1, &buffer);
        }
    }

    platform::gpu::Texture2D* m_target = nullptr;
    platform::gpu::View* m_targetView = nullptr;
    platform::gpu::RasterizerState* m_rasterizer = nullptr;
    platform::gpu::SamplerState* m_sampler = nullptr;
};

} // namespace vulkantest
