// The default effect programs run on the Vulkan executor: a full-target quad of effect vertices at
// one view depth, drawn through the camera matrix, its colour kept where there is no fog and
// blended towards the fog colour by the fog factor of that depth (linear, exponential and
// exponential of the squared depth, with the terms the effect shader derives from a fog record).
#include "ProgramDrawFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kSize = 16;
using Pixel = std::vector<uint8_t>;
using ConstantValues = std::map<std::string, std::vector<float>>;

// The 32-byte effect vertex: position, the colour and the additive colour words, u and v.
struct EffectVertex {
    float x, y, z, w;
    uint32_t colour, additive;
    float u, v;
};
static_assert(sizeof(EffectVertex) == 32);

class DefaultEffectProgramsTest : public vulkantest::ProgramDrawFixture {
protected:
    void SetUp() override {
        setUpDevice(false, kSize);
        if (IsSkipped() || HasFatalFailure())
            return;
        // The white texture of untextured entries.
        const uint8_t white[4] = {255, 255, 255, 255};
        Texture2DDesc one;
        one.Width = one.Height = 1;
        one.Format = kFormatR8G8B8A8Unorm;
        one.BindFlags = kBindShaderResource;
        SubresourceData texel;
        texel.pSysMem = white;
        texel.SysMemPitch = 4;
        Texture2D* made = nullptr;
        ASSERT_EQ(m_device->CreateTexture2D(&one, &texel, &made), kOk);
        own(made);
        ViewDesc view;
        view.Dimension = kViewTexture2D;
        ASSERT_EQ(m_device->CreateShaderResourceView(made, &view, &m_white), kOk);
        own(m_white);
    }
    Shader* program(int stage, const char* name) {
        return programFrom(stage, name, shaderprograms::findProgram(name));
    }
    // One constant buffer per block of the program, its variables filled by name.
    void bindConstants(int stage, const char* name, const ConstantValues& values) {
        size_t placed = 0;
        bindBlocks(stage, name, shaderprograms::findProgram(name), values,
                   [&](const std::string&) { ++placed; });
        EXPECT_EQ(placed, values.size()) << name << " lacks one of the constants the effect shader writes";
    }
    // The whole target covered by one quad of the given colour, drawn with the programs.
    void drawQuad(const char* pixelName, uint32_t colour, uint32_t additive = 0) {
        const EffectVertex quad[4] = {{-1, -1, 0, 1, colour, additive, 0, 0},
                                      {-1, 1, 0, 1, colour, additive, 0, 1},
                                      {1, -1, 0, 1, colour, additive, 1, 0},
                                      {1, 1, 0, 1, colour, additive, 1, 1}};
        const std::vector<InputElementDesc> elements = {
            {"POSITION", 0, kFormatR32G32B32A32Float, 0, 0, kInputPerVertex, 0},
            {"COLOR", 0, kFormatR8G8B8A8Unorm, 0, 16, kInputPerVertex, 0},
            {"COLOR", 1, kFormatR8G8B8A8Unorm, 0, 20, kInputPerVertex, 0},
            {"TEXCOORD", 0, kFormatR32G32Float, 0, 24, kInputPerVertex, 0},
        };
        const char* vertexName = "default_effect_vertex";
        const std::span<const uint8_t> vs = shaderprograms::findProgram(vertexName);
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(elements.data(), uint32_t(elements.size()), vs.data(), vs.size(),
                                              &layout),
                  kOk);
        own(layout);
        BufferDesc desc;
        desc.ByteWidth = sizeof quad;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = quad;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(m_targetView, clear);
        m_context->OMSetRenderTargets(1, &m_targetView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = sizeof(EffectVertex), offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(program(0, vertexName));
        m_context->PSSetShader(program(4, pixelName));
        m_context->PSSetShaderResources(0, 1, &m_white);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->Draw(4, 0);
    }
    Pixel centre() { return GpuTest(m_device).texel(m_target, 0, kSize / 2, kSize / 2); }

    View* m_white = nullptr;
};

float word(int32_t value) { return std::bit_cast<float>(value); }

// A camera matrix (row vectors) that keeps x and y and puts every point at clip w = depth, half
// way into the depth range.
std::vector<float> cameraAtDepth(float depth) {
    return {depth, 0, 0, 0, 0, depth, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f * depth, depth};
}

TEST_F(DefaultEffectProgramsTest, TheColourFadesIntoTheFogByTheViewDepth) {
    // The terms the effect shader derives from a fog record from 10 to 30 (L = log2 0.05).
    const float s = 10.0f, e = 30.0f, k = 1.0f / (e - s), L = std::log2(0.05f);
    const std::vector<float> none = {0, 0}, linear = {-k, k * e}, exponential = {L * k, -L * s * k},
                             squared = {L / (e * e - s * s), -s * s * L / (e * e - s * s)};
    struct Case {
        const char* what;
        int32_t fog0, fog1;
        std::vector<float> terms;
        float depth;
        float kept;
    };
    const Case cases[] = {
        {"no fog", 0, 0, none, 20.0f, 1.0f},
        {"linear, half way", 0, 1, linear, 20.0f, 0.5f},
        {"linear, before the start", 0, 1, linear, 5.0f, 1.0f},
        {"exponential at the end", 1, 0, exponential, 30.0f, 0.05f},
        {"exponential before the start", 1, 0, exponential, 5.0f, 1.0f},
        {"exponential of the square at the end", 1, 1, squared, 30.0f, 0.05f},
    };
    const float colour[3] = {200, 100, 40}, fogColour[3] = {0, 0, 255};
    const uint32_t packed = 200u | 100u << 8 | 40u << 16 | 255u << 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bindConstants(0, "default_effect_vertex",
                      {{"mLC", cameraAtDepth(c.depth)},
                       {"bFog0", {word(c.fog0)}},
                       {"bFog1", {word(c.fog1)}},
                       {"vFog", c.terms}});
        bindConstants(4, "default_effect_modulate", {{"clFog", {0.0f, 0.0f, 1.0f}}});
        drawQuad("default_effect_modulate", packed);
        const Pixel p = centre();
        ASSERT_EQ(p.size(), 4u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(int(p[size_t(i)]), fogColour[i] + (colour[i] - fogColour[i]) * c.kept, 2) << "channel " << i;
        EXPECT_EQ(p[3], 255);
    }
    // The screen program fogs its screened colour the same way: white texture, half way into the
    // linear fog, so white half-blended to blue.
    bindConstants(0, "default_effect_vertex",
                  {{"mLC", cameraAtDepth(20.0f)}, {"bFog0", {word(0)}}, {"bFog1", {word(1)}}, {"vFog", linear}});
    bindConstants(4, "default_effect_screen", {{"clFog", {0.0f, 0.0f, 1.0f}}});
    drawQuad("default_effect_screen", packed);
    const Pixel p = centre();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(int(p[0]), 128, 2);
    EXPECT_NEAR(int(p[1]), 128, 2);
    EXPECT_NEAR(int(p[2]), 255, 2);
    EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
}

TEST_F(DefaultEffectProgramsTest, TheAdditiveColourAddsToTheColourButNotToItsAlpha) {
    bindConstants(0, "default_effect_vertex",
                  {{"mLC", cameraAtDepth(20.0f)}, {"bFog0", {word(0)}}, {"bFog1", {word(0)}}, {"vFog", {0, 0}}});
    bindConstants(4, "default_effect_modulate", {{"clFog", {0.0f, 0.0f, 0.0f}}});
    const uint32_t colour = 100u | 50u << 8 | 20u << 16 | 128u << 24;
    const uint32_t additive = 60u | 40u << 8 | 200u << 16 | 255u << 24;
    drawQuad("default_effect_modulate", colour, additive);
    const Pixel p = centre();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(int(p[0]), 160, 2);
    EXPECT_NEAR(int(p[1]), 90, 2);
    EXPECT_NEAR(int(p[2]), 220, 2);
    EXPECT_NEAR(int(p[3]), 128, 2) << "the alpha is the first colour's alone";
    EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
}

} // namespace
