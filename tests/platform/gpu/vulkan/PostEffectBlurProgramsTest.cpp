// The blur chain's row and column filters on the Vulkan executor: over a level kept in the
// display's blue-first order, as the post-effect targets are, they draw the five-tap binomial
// kernel (1 4 6 4 1) / 16 of it into a target of the same size, each channel where it was.
#include "VulkanExecutorFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kWidth = 16, kHeight = 8;
// A texel's four bytes as they lie in a blue-first target.
using Texel = std::array<uint8_t, 4>;

class PostEffectBlurProgramsTest : public vulkantest::VulkanExecutorFixture {
protected:
    Shader* program(int stage, const char* name) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
        EXPECT_FALSE(bytes.empty()) << name;
        Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(stage, bytes.data(), bytes.size(), &shader), kOk) << name;
        return own(shader);
    }
    // A blue-first texture of the test's size, as the post-effect texture creator makes the chain's
    // (here also open to unordered access, so that a filter may read it either way).
    Texture2D* level(const std::vector<uint8_t>& bytes, uint32_t bind, uint32_t width = kWidth) {
        Texture2DDesc desc;
        desc.Width = width;
        desc.Height = kHeight;
        desc.Format = kFormatB8G8R8A8Unorm;
        desc.BindFlags = bind;
        SubresourceData initial;
        initial.pSysMem = bytes.data();
        initial.SysMemPitch = kWidth * 4;
        Texture2D* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, bytes.empty() ? nullptr : &initial, &texture), kOk);
        return own(texture);
    }
    // The filter drawn over the whole target (targetWidth wide) from source; the target's bytes.
    std::vector<uint8_t> filter(const char* pixelProgram, const std::vector<uint8_t>& source,
                                uint32_t targetWidth = kWidth) {
        Texture2D* input = level(source, kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess);
        Texture2D* target = level({}, kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess, targetWidth);
        View* read = nullptr;
        View* drawn = nullptr;
        EXPECT_EQ(m_device->CreateShaderResourceView(input, nullptr, &read), kOk);
        EXPECT_EQ(m_device->CreateRenderTargetView(target, nullptr, &drawn), kOk);
        own(read);
        own(drawn);
        // The screen-covering triangle of the occlusion passes, whose one constant block is bound
        // empty (its pixel position is not read here).
        const char* vertexProgram = "demo_occlusion_vertex";
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(vertexProgram);
        ProgramImage image;
        EXPECT_TRUE(readProgram(bytes.data(), bytes.size(), image));
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> zeros((block.size + 15) / 16 * 16, 0);
            for (const ProgramResource& resource : image.resources) {
                if (resource.type != kInputCBuffer || resource.name != block.name)
                    continue;
                Buffer* buffer = constantBuffer(zeros);
                m_context->SetConstantBuffers(0, resource.bindPoint, 1, &buffer);
            }
        }
        RasterizerDesc raster;
        raster.CullMode = kCullNone;
        RasterizerState* rasterizer = nullptr;
        EXPECT_EQ(m_device->CreateRasterizerState(&raster, &rasterizer), kOk);
        own(rasterizer);
        m_context->OMSetRenderTargets(1, &drawn, nullptr);
        const Viewport whole{0, 0, float(targetWidth), float(kHeight), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(rasterizer);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleList);
        m_context->VSSetShader(program(0, vertexProgram));
        m_context->PSSetShader(program(4, pixelProgram));
        m_context->PSSetShaderResources(0, 1, &read);
        m_context->Draw(3, 0);
        const std::vector<uint8_t> out = GpuTest(m_device).subresourceBytes(target, 0);
        EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
        return out;
    }
};

TEST_F(PostEffectBlurProgramsTest, EachFilterSpreadsATexelByTheBinomialKernelAlongItsLineKeepingItsChannels) {
    // One texel of a colour with different channels (blue 32, green 64, red 255, alpha 128) on
    // nothing; a filter that swapped blue and red, or read across its line, fails.
    constexpr uint32_t kX = 8, kY = 4;
    const Texel colour = {32, 64, 255, 128};
    std::vector<uint8_t> source(size_t(kWidth) * kHeight * 4, 0);
    for (int c = 0; c < 4; ++c)
        source[(size_t(kY) * kWidth + kX) * 4 + c] = colour[c];
    const struct {
        const char* program;
        int dx, dy;
    } filters[] = {{"posteffect_blur_rows", 1, 0}, {"posteffect_blur_columns", 0, 1}};
    const int weights[5] = {1, 4, 6, 4, 1};
    for (const auto& f : filters) {
        SCOPED_TRACE(f.program);
        const std::vector<uint8_t> out = filter(f.program, source);
        ASSERT_EQ(out.size(), source.size());
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const int along = f.dx != 0 ? int(x) - int(kX) : int(y) - int(kY);
                const int across = f.dx != 0 ? int(y) - int(kY) : int(x) - int(kX);
                const int weight = across == 0 && along >= -2 && along <= 2 ? weights[along + 2] : 0;
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(int(out[(size_t(y) * kWidth + x) * 4 + c]), colour[c] * weight / 16.0, 1.0)
                        << "texel " << x << "," << y << " byte " << c;
            }
    }
}

TEST_F(PostEffectBlurProgramsTest, ATapBeyondTheEdgeTakesTheEdgesTexel) {
    // A line of one colour at the left edge: the row filter's taps past the edge take the edge's
    // texel, so the edge keeps 11 sixteenths (1 + 4 + 6) and its neighbour 5 (1 + 4).
    std::vector<uint8_t> source(size_t(kWidth) * kHeight * 4, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
        source[size_t(y) * kWidth * 4 + 2] = 160;
    const std::vector<uint8_t> out = filter("posteffect_blur_rows", source);
    ASSERT_EQ(out.size(), source.size());
    for (uint32_t y = 0; y < kHeight; ++y) {
        EXPECT_NEAR(int(out[size_t(y) * kWidth * 4 + 2]), 160 * 11 / 16.0, 1.0) << "row " << y;
        EXPECT_NEAR(int(out[(size_t(y) * kWidth + 1) * 4 + 2]), 160 * 5 / 16.0, 1.0) << "row " << y;
        EXPECT_NEAR(int(out[(size_t(y) * kWidth + 2) * 4 + 2]), 160 * 1 / 16.0, 1.0) << "row " << y;
        EXPECT_EQ(int(out[size_t(y) * kWidth * 4]), 0) << "row " << y << ": no red in the blue";
    }
}

TEST_F(PostEffectBlurProgramsTest, AFilterDrawnWiderThanItsSourceRepeatsTheEdgeTexelBeyondIt) {
    // A source of one colour drawn into a target twice as wide: past the source's right edge every
    // tap, the centre as well, holds on the edge texel, so the colour carries on unchanged (a centre
    // read past the picture would leave ten sixteenths of it there).
    const Texel colour = {40, 120, 200, 255};
    std::vector<uint8_t> source(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = colour[i % 4];
    for (const char* program : {"posteffect_blur_rows", "posteffect_blur_columns"}) {
        SCOPED_TRACE(program);
        const std::vector<uint8_t> out = filter(program, source, 2 * kWidth);
        ASSERT_EQ(out.size(), 2 * source.size());
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < 2 * kWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(int(out[(size_t(y) * 2 * kWidth + x) * 4 + c]), colour[c], 1)
                        << "texel " << x << "," << y << " byte " << c;
    }
}

} // namespace
