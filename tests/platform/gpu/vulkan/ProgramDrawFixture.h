// A fixture for tests that draw with compiled programs on the Vulkan executor: the device (with
// the validation layer where asked and installed), a rasterizer that culls nothing, a point
// sampler and, where asked, a square colour target.
#pragma once

#include "VulkanExecutorFixture.h"
#include "platform/gpu/GpuExecutor.h"

#include <gtest/gtest.h>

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
            makeTarget(targetSize, kFormatR8G8B8A8Unorm);
            if (HasFatalFailure())
                return;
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

    // m_target and m_targetView become a square render target of that size and format (owned).
    void makeTarget(uint32_t size, uint32_t format) {
        using namespace platform::gpu;
        Texture2DDesc desc;
        desc.Width = desc.Height = size;
        desc.Format = format;
        desc.BindFlags = kBindRenderTarget;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &m_target), kOk);
        own(m_target);
        ASSERT_EQ(m_device->CreateRenderTargetView(m_target, nullptr, &m_targetView), kOk);
        own(m_targetView);
    }

    // The program of those bytes (named for the messages), owned by the fixture.
    platform::gpu::Shader* programFrom(int stage, const char* name, std::span<const uint8_t> bytes) {
        EXPECT_FALSE(bytes.empty()) << name;
        platform::gpu::Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(stage, bytes.data(), bytes.size(), &shader), platform::gpu::kOk)
            << name;
        return own(shader);
    }

    platform::gpu::Texture2D* m_target = nullptr;
    platform::gpu::View* m_targetView = nullptr;
    platform::gpu::RasterizerState* m_rasterizer = nullptr;
    platform::gpu::SamplerState* m_sampler = nullptr;
};

} // namespace vulkantest
