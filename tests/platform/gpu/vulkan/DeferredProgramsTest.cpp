// The 3D materials' G-buffer programs and the deferred lighting program run on the Vulkan executor
// with the constants their callers bind, into 64 x 64 targets read back pixel by pixel: a face
// placed by the draw's local-to-world block and the camera's row-major world-to-projection writes
// its material colour, specular colour and the normal facing the eye into the five targets; the
// lighting pass lights a G-buffer of known albedo and normal by the first directional light and the
// ambient light, and leaves the pixels without a surface black. Constants are placed by the names
// the compiled program's reflection gives, as the engine places them.
#include "ProgramDrawFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kSize = 64;
using Values = std::map<std::string, std::vector<float>>;

// The five G-buffer targets in the formats the render resources give them: the device colour
// format twice, 16-bit unsigned normalized, 16-bit float and 8-bit BGRA.
constexpr uint32_t kGBufferFormats[5] = {kFormatR8G8B8A8Unorm, kFormatR8G8B8A8Unorm, kFormatR16G16B16A16Unorm,
                                         kFormatR16G16B16A16Float, kFormatB8G8R8A8Unorm};

// A 16-bit float channel of a texel read back, as a float.
float channelHalf(const std::vector<uint8_t>& texel, int c) {
    if (texel.size() < 8)
        return -1.0f;
    const uint32_t bits = uint32_t(texel[2 * c]) | uint32_t(texel[2 * c + 1]) << 8;
    const float magnitude = (bits & 0x7C00u) == 0 ? float(bits & 0x3FFu) * std::ldexp(1.0f, -24)
                                                  : std::ldexp(float((bits & 0x3FFu) | 0x400u),
                                                               int((bits >> 10) & 0x1Fu) - 25);
    return (bits & 0x8000u) != 0 ? -magnitude : magnitude;
}

// The 16-bit float of a value of the normal range or 0 (the mantissa rounded to nearest).
uint16_t halfBits(float value) {
    if (value == 0.0f)
        return 0;
    int exponent = 0;
    const float mantissa = std::frexp(std::fabs(value), &exponent);
    const uint32_t fraction = uint32_t(std::lround((mantissa * 2.0f - 1.0f) * 1024.0f));
    const uint32_t bits = (uint32_t(exponent - 1 + 15) << 10) + fraction;
    return uint16_t((value < 0.0f ? 0x8000u : 0u) | bits);
}

class DeferredProgramsTest : public vulkantest::ProgramDrawFixture {
protected:
    void SetUp() override { setUpDevice(true, 0); }

    // The engine's program of that name, or else the tests' and benchmarks'.
    static std::span<const uint8_t> programBytes(const char* name) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
        return bytes.empty() ? shaderprograms::test::findProgram(name) : bytes;
    }
    Shader* program(int stage, const char* name) { return programFrom(stage, name, programBytes(name)); }
    // Binds every constant block of the program, each filled from the values by its variables'
    // names; every value must name a variable of the program. A pixel program's values are also
    // written into the vertex program bound last (under that program's own values), and a pixel
    // value may name a variable of that program instead: the engine writes a row of both stages to
    // both, and a pixel-stage row also to the vertex program's pixel-stage block, which hands it on.
    void bindConstants(int stage, const char* name, const Values& values) {
        std::set<std::string> placed;
        fillBlocks(stage, name, values, placed);
        if (stage == 0) {
            m_vertexProgram = name;
            m_vertexValues = values;
        } else if (stage == 4 && !m_vertexProgram.empty()) {
            Values merged = values;
            for (const auto& [key, value] : m_vertexValues)
                merged[key] = value;
            std::set<std::string> copied;
            fillBlocks(0, m_vertexProgram.c_str(), merged, copied);
            for (const auto& [key, value] : values)
                if (copied.count(key) != 0)
                    placed.insert(key);
        }
        EXPECT_EQ(placed.size(), values.size()) << name << " lacks one of the constants its caller writes";
    }
    // Fills and binds the program's blocks, noting the names of the values placed.
    void fillBlocks(int stage, const char* name, const Values& values, std::set<std::string>& placed) {
        bindBlocks(stage, name, programBytes(name), values,
                   [&](const std::string& key) { placed.insert(key); });
    }
    // The vertex program bound last and its values, whose pixel-stage block a pixel program's
    // values go into.
    std::string m_vertexProgram;
    Values m_vertexValues;
    Texture2D* target(uint32_t format) {
        Texture2DDesc desc;
        desc.Width = desc.Height = kSize;
        desc.Format = format;
        desc.BindFlags = kBindRenderTarget;
        Texture2D* made = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, nullptr, &made), kOk) << "format " << format;
        return own(made);
    }
    View* targetView(Texture2D* texture) {
        View* view = nullptr;
        EXPECT_EQ(m_device->CreateRenderTargetView(texture, nullptr, &view), kOk);
        return own(view);
    }
    // A shader view of a texture of the given texels (rows of kSize texels of texelBytes each).
    View* input(uint32_t format, uint32_t texelBytes, const std::vector<uint8_t>& texels,
                uint32_t bindFlags = kBindShaderResource) {
        Texture2DDesc desc;
        desc.Width = desc.Height = kSize;
        desc.Format = format;
        desc.BindFlags = bindFlags;
        SubresourceData initial;
        initial.pSysMem = texels.data();
        initial.SysMemPitch = kSize * texelBytes;
        Texture2D* made = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, &initial, &made), kOk);
        own(made);
        View* view = nullptr;
        EXPECT_EQ(m_device->CreateShaderResourceView(made, nullptr, &view), kOk);
        return own(view);
    }
    // The G-buffer's normal and glow inputs as the render resources make them: made for unordered
    // access too (the lighting programs load them as storage images). Each glow texel is one
    // 16-bit float colour.
    View* normals(const std::vector<uint8_t>& texels) {
        return input(kFormatR16G16B16A16Unorm, 8, texels, kBindShaderResource | kBindUnorderedAccess);
    }
    // The albedo and specular inputs as the render resources make them: the device colour format
    // (8-bit, blue first), made for unordered access (the lighting programs load them as storage
    // images). The texels are given red first and stored blue first.
    View* colours(std::vector<uint8_t> texels) {
        for (size_t i = 0; i + 3 < texels.size(); i += 4)
            std::swap(texels[i], texels[i + 2]);
        return input(kFormatB8G8R8A8Unorm, 4, texels, kBindShaderResource | kBindUnorderedAccess);
    }
    View* glows(const std::array<float, 3>& colour) {
        std::vector<uint8_t> texels(kSize * kSize * 8);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            for (int c = 0; c < 4; ++c) {
                const uint16_t bits = halfBits(c < 3 ? colour[size_t(c)] : 1.0f);
                std::memcpy(&texels[8 * i + 2 * size_t(c)], &bits, 2);
            }
        return input(kFormatR16G16B16A16Float, 8, texels, kBindShaderResource | kBindUnorderedAccess);
    }
    // The indirect light as the render resources make it: like the glow, four 16-bit floats made
    // for unordered access (the lighting programs load it as a storage image). Given as 8-bit
    // levels, so a case reads as the lit result it adds to.
    View* indirectLight(const std::array<uint8_t, 4>& levels) {
        return glows({levels[0] / 255.0f, levels[1] / 255.0f, levels[2] / 255.0f});
    }
    Texture2D* drawClusterLighting(uint8_t specularLevel, View* const lists[4], const Values& values);
    Texture2D* drawClusterPool(uint8_t specularLevel, const std::vector<uint16_t>& indices,
                               const std::vector<float>& positions, const std::vector<float>& attributes,
                               const std::vector<uint8_t>& curves, const Values& values);
    // A texel of the lit surface and what its colour should be, worked out by hand.
    struct LitTexel {
        uint32_t x, y;
        const char* what;
    };
    template <size_t N, class Expected>
    void expectLitAsWorkedOut(Texture2D* scene, const LitTexel (&cases)[N], Expected expected) {
        for (const LitTexel& c : cases) {
            const std::vector<uint8_t> seen = texel(scene, c.x, c.y);
            ASSERT_EQ(seen.size(), 4u);
            const std::array<float, 3> want = expected(c.x, c.y);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(seen[channel], want[channel], 2.0f) << c.what << ", channel " << channel;
        }
    }
    std::vector<uint8_t> texel(Texture2D* texture, uint32_t x, uint32_t y) {
        return GpuTest(m_device).texel(texture, 0, x, y);
    }
    // Up-facing surfaces of one albedo at depth 0.5 over the whole target (with mP2W the identity a
    // pixel's world position is (clip x, clip y, 0.5)): the depth and the albedo, specular (none)
    // and normal inputs.
    struct UpFacingSurface {
        View* depth;
        View* gbuffer[3];
    };
    UpFacingSurface upFacingSurface(const uint8_t (&colour)[4]) {
        std::vector<uint8_t> albedo(kSize * kSize * 4), specular(kSize * kSize * 4, 0),
            normal(kSize * kSize * 8);
        std::vector<uint8_t> depth(kSize * kSize * 4);
        const float half = 0.5f;
        const uint16_t up[4] = {32768, 65535, 32768, 65535};
        for (uint32_t i = 0; i < kSize * kSize; ++i) {
            std::memcpy(&albedo[4 * i], colour, 4);
            std::memcpy(&depth[4 * i], &half, 4);
            std::memcpy(&normal[8 * i], up, 8);
        }
        return {input(kFormatR32Float, 4, depth),
                {colours(albedo), colours(specular),
                 normals(normal)}};
    }
    // A shadow cascade's target at one light depth everywhere, or (square) with a caster at light
    // depth 0.25 over x 8..23, y 8..23 and that depth elsewhere.
    View* shadowTarget(float lightDepth, bool square = false) {
        std::vector<uint8_t> bytes(kSize * kSize * 4);
        const float caster = 0.25f;
        for (uint32_t i = 0; i < kSize * kSize; ++i) {
            const uint32_t x = i % kSize, y = i / kSize;
            const bool inSquare = x >= 8 && x < 24 && y >= 8 && y < 24;
            std::memcpy(&bytes[4 * i], square && inSquare ? &caster : &lightDepth, 4);
        }
        return input(kFormatR32Float, 4, bytes, kBindShaderResource | kBindUnorderedAccess);
    }
    // The sun, its shadows' splits and no ambient maps, as the cascade tests light their surfaces.
    static Values sunWithCascades(const std::vector<float>& projectionToWorld,
                                  const std::vector<float>& viewDepth) {
        return {{"litDir", {0, -0.6f, 0.8f, 0}},
                {"litCol", {1, 1, 1, 1}},
                {"ambLit", {0.1f, 0.1f, 0.1f, 1}},
                {"vEye", {0, 10, 0, 1}},
                {"mP2W", projectionToWorld},
                {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                {"vS2VZ", viewDepth},
                {"vSMDF", {0.2f, 10, 20, 0}},
                {"vSMOf", {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0}},
                {"vAmbParam", {0, 0, 0, 0}},
                {"vAmbOccRat", {1, 0, 0, 0}},
                {"vAmbSpcWgt", {0, 0, 0, 0, 0, 0, 0, 0}},
                {"nAmbSpcNum", {0}},
                {"vAmbDifScl", {1, 1, 1, 1}},
                {"vAmbSpcScl", {1, 1, 1, 1}}};
    }
    // A lighting draw into a new scene target cleared to zero: the deferred vertex program and the
    // given pixel program over their constants, the shadow cascades' targets from t0, the depth at
    // t4 and the albedo, specular and normal inputs from t5.
    Texture2D* drawLighting(const char* pixelProgram, const Values& vertexValues, const Values& values,
                            const std::vector<View*>& shadows, View* depth, View* const* gbuffer) {
        Texture2D* scene = target(kFormatR8G8B8A8Unorm);
        View* sceneView = targetView(scene);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(sceneView, clear);
        Shader* vs = program(0, "demo_deferred_shading_vertex");
        Shader* ps = program(4, pixelProgram);
        if (vs == nullptr || ps == nullptr)
            return nullptr;
        bindConstants(0, "demo_deferred_shading_vertex", vertexValues);
        bindConstants(4, pixelProgram, values);
        m_context->OMSetRenderTargets(1, &sceneView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, uint32_t(shadows.size()), const_cast<View**>(shadows.data()));
        m_context->PSSetShaderResources(4, 1, &depth);
        m_context->PSSetShaderResources(5, 3, const_cast<View**>(gbuffer));
        SamplerState* samplers[10] = {m_sampler, m_sampler, m_sampler, m_sampler, m_sampler,
                                      m_sampler, m_sampler, m_sampler, m_sampler, m_sampler};
        m_context->PSSetSamplers(0, 10, samplers);
        m_context->Draw(4, 0);
        return scene;
    }
    // A 16-bit channel of a texel read back.
    static uint32_t channel16(const std::vector<uint8_t>& texel, int c) {
        return texel.size() >= 8 ? uint32_t(texel[2 * c]) | uint32_t(texel[2 * c + 1]) << 8 : ~0u;
    }
    // A shader view of a one-texel cube of RGBA8 faces (0xAABBGGRR) in the order +x, -x, +y, -y,
    // +z, -z.
    View* cube(const std::array<uint32_t, 6>& faces) {
        Texture2DDesc desc;
        desc.Width = desc.Height = 1;
        desc.ArraySize = 6;
        desc.Format = kFormatR8G8B8A8Unorm;
        desc.BindFlags = kBindShaderResource;
        desc.MiscFlags = kMiscTextureCube;
        SubresourceData initial[6];
        for (int face = 0; face < 6; ++face) {
            initial[face].pSysMem = &faces[face];
            initial[face].SysMemPitch = 4;
        }
        Texture2D* made = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, initial, &made), kOk);
        own(made);
        ViewDesc viewDesc;
        viewDesc.Dimension = kViewTextureCube;
        viewDesc.ArraySize = 6;
        View* view = nullptr;
        EXPECT_EQ(m_device->CreateShaderResourceView(made, &viewDesc, &view), kOk);
        return own(view);
    }
    // A shader view of a texture of the given size and 32-bit texels (RGBA8 0xAABBGGRR, or float
    // bits in a 32-bit float format).
    View* texture(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels,
                  uint32_t format = kFormatR8G8B8A8Unorm, uint32_t bindFlags = kBindShaderResource) {
        Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.Format = format;
        desc.BindFlags = bindFlags;
        SubresourceData initial;
        initial.pSysMem = texels.data();
        initial.SysMemPitch = width * 4;
        Texture2D* made = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, &initial, &made), kOk);
        own(made);
        View* view = nullptr;
        EXPECT_EQ(m_device->CreateShaderResourceView(made, nullptr, &view), kOk);
        return own(view);
    }
    // Four corners drawn as a strip (each on bone 0 with its whole weight, for the skinned vertex
    // programs) with the programs, their constants and the pixel stage's views at their slots
    // (point-sampled), over the whole of one cleared RGBA8 target, which it answers.
    struct Corner {
        float position[3];
        uint8_t bones[4];
        uint8_t weights[4];
        float uv[2];
    };
    Texture2D* drawStrip(const char* vertex, const char* pixel, const Values& vertexValues,
                         const Values& pixelValues, const std::array<std::array<float, 3>, 4>& corners,
                         const std::vector<std::pair<uint32_t, View*>>& views, bool skinned = false) {
        Texture2D* colour = target(kFormatR8G8B8A8Unorm);
        View* view = targetView(colour);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(view, clear);
        Shader* vs = program(0, vertex);
        Shader* ps = program(4, pixel);
        if (vs == nullptr || ps == nullptr)
            return nullptr;
        bindConstants(0, vertex, vertexValues);
        bindConstants(4, pixel, pixelValues);
        Corner strip[4];
        for (int i = 0; i < 4; ++i)
            strip[i] = {{corners[i][0], corners[i][1], corners[i][2]}, {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0}};
        const std::span<const uint8_t> code = shaderprograms::findProgram(vertex);
        // A skinned mesh also carries its own texture coordinates (all at the texture's corner).
        const InputElementDesc elements[4] = {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
                                              {"BLENDINDICES", 0, kFormatR8G8B8A8Uint, 0, 12, 0, 0},
                                              {"BLENDWEIGHT", 0, kFormatR8G8B8A8Unorm, 0, 16, 0, 0},
                                              {"TEXCOORD", 0, kFormatR32G32Float, 0, 20, 0, 0}};
        InputLayout* layout = nullptr;
        EXPECT_EQ(m_device->CreateInputLayout(elements, skinned ? 4 : 1, code.data(), code.size(), &layout),
                  kOk);
        own(layout);
        BufferDesc desc;
        desc.ByteWidth = sizeof strip;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = strip;
        Buffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        m_context->OMSetRenderTargets(1, &view, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = sizeof(Corner), offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        for (const auto& [slot, input] : views) {
            View* bound = input;
            m_context->PSSetShaderResources(slot, 1, &bound);
            m_context->PSSetSamplers(slot, 1, &m_sampler);
        }
        m_context->Draw(4, 0);
        return colour;
    }
    // Draws the vertices (floats, `stride` bytes a vertex, laid out by the elements) through the
    // two programs, their constants placed from the values, into the targets with the inputs at
    // t0.. (each with the point sampler) and the unordered views from u`uavStart` on.
    void draw(const char* vertexName, const char* pixelName, const Values& vertexValues, const Values& pixelValues,
              const std::vector<InputElementDesc>& elements, const std::vector<float>& vertices, uint32_t stride,
              uint32_t topology, const std::vector<View*>& targets, const std::vector<View*>& inputs = {},
              uint32_t uavStart = 0, const std::vector<View*>& uavs = {}, uint32_t instances = 1) {
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, vertexName, vertexValues);
        bindConstants(4, pixelName, pixelValues);
        const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(elements.data(), uint32_t(elements.size()), code.data(), code.size(),
                                              &layout),
                  kOk);
        own(layout);
        BufferDesc desc;
        desc.ByteWidth = uint32_t(vertices.size() * 4);
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = vertices.data();
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        if (uavs.empty())
            m_context->OMSetRenderTargets(uint32_t(targets.size()), targets.data(), nullptr);
        else
            m_context->OMSetRenderTargetsAndUnorderedAccessViews(uint32_t(targets.size()), targets.data(), nullptr,
                                                                 uavStart, uint32_t(uavs.size()), uavs.data(),
                                                                 nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(topology);
        const uint32_t offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        if (!inputs.empty()) {
            m_context->PSSetShaderResources(0, uint32_t(inputs.size()), inputs.data());
            const std::vector<SamplerState*> samplers(inputs.size(), m_sampler);
            m_context->PSSetSamplers(0, uint32_t(samplers.size()), samplers.data());
        }
        if (instances == 1)
            m_context->Draw(uint32_t(vertices.size() * 4 / stride), 0);
        else
            m_context->DrawInstanced(uint32_t(vertices.size() * 4 / stride), instances, 0, 0);
    }
    // Draws the screen's triangle from the vertex ids alone (no vertex buffer), as the full-screen
    // passes do; each input is read through the point sampler unless samplers names its own.
    void drawScreen(const char* vertexName, const char* pixelName, const Values& vertexValues,
                    const Values& pixelValues, const std::vector<View*>& targets, const std::vector<View*>& inputs,
                    const std::vector<SamplerState*>& samplers = {}, uint32_t width = kSize,
                    uint32_t height = kSize) {
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, vertexName, vertexValues);
        bindConstants(4, pixelName, pixelValues);
        m_context->OMSetRenderTargets(uint32_t(targets.size()), targets.data(), nullptr);
        const Viewport whole{0, 0, float(width), float(height), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleList);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, uint32_t(inputs.size()), inputs.data());
        std::vector<SamplerState*> bound(inputs.size(), m_sampler);
        for (size_t i = 0; i < samplers.size() && i < bound.size(); ++i)
            if (samplers[i] != nullptr)
                bound[i] = samplers[i];
        m_context->PSSetSamplers(0, uint32_t(bound.size()), bound.data());
        m_context->Draw(3, 0);
    }
    // A one-channel float texture of the values, row by row.
    View* floats(const std::function<float(uint32_t, uint32_t)>& value, uint32_t bindFlags = kBindShaderResource) {
        std::vector<uint8_t> texels(kSize * kSize * 4);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const float v = value(x, y);
                std::memcpy(&texels[(y * kSize + x) * 4], &v, 4);
            }
        return input(kFormatR32Float, 4, texels, bindFlags);
    }
    // A view depth as the occlusion pass reads it: a float texture made for unordered access too
    // (the pass loads it as a storage image).
    View* viewDepths(const std::function<float(uint32_t, uint32_t)>& value) {
        return floats(value, kBindShaderResource | kBindUnorderedAccess);
    }
    // The occlusion passes' resolution row for the square output.
    static std::vector<float> occlusionResolution() { return {float(kSize), float(kSize), 1.0f / kSize, 1.0f / kSize}; }
    // The occlusion march (pass 2) over the view depth, with normals facing the eye and no noise,
    // into a cleared float target, which it returns: a vertical view of tan 0.5, layer 0's radius
    // 1.25 (8 pixels at view depth 10), `rays` rays of `steps` steps, a 10-degree bias, and the
    // contrast and maximum. The target holds 1 - the occlusion.
    Texture2D* occlusionMarch(View* depth, float rays, float steps, float contrast, float maximum) {
        const float t = 0.5f, radius = 1.25f;
        const std::vector<float> view = {2 * t, -2 * t, -t, t};
        const std::vector<float> radiusRow = {radius * radius, -1.0f / (radius * radius),
                                              -0.5f * radius * float(kSize) / view[2], float(kSize) * 0.5f};
        View* normals = halves(0, {128, 128, 255, 255}, {128, 128, 255, 255});
        View* noise = halves(0, {0, 0, 0, 255}, {0, 0, 0, 255});
        auto [occlusion, occlusionView] = clearedTarget(kFormatR32Float);
        const Values pixelValues = {
            {"vResolutionParam", occlusionResolution()},
            {"vViewParam", view},
            {"vRadiusParam", radiusRow},
            {"vRayParam", {rays, steps, 1.0f / rays, std::tan(10.0f * std::numbers::pi_v<float> / 180)}},
            {"vOccParam", {contrast, maximum, 1, 1}}};
        drawScreen("demo_occlusion_vertex", "demo_occlusion_pixel", {{"vResolutionParam", occlusionResolution()}},
                   pixelValues, {occlusionView}, {depth, normals, noise});
        return occlusion;
    }
    // A zeroed structured buffer of one 32-bit word a voxel cell, with its unordered-access view, as
    // the voxelise program marks it (null when it could not be made).
    std::pair<Buffer*, View*> zeroedVoxelBuffer(uint32_t cells) {
        const std::vector<uint32_t> empty(cells, 0);
        BufferDesc desc;
        desc.ByteWidth = cells * 4;
        desc.BindFlags = kBindUnorderedAccess;
        desc.MiscFlags = kMiscBufferStructured;
        desc.StructureByteStride = 4;
        SubresourceData initial;
        initial.pSysMem = empty.data();
        Buffer* voxels = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &voxels), kOk);
        if (voxels == nullptr)
            return {nullptr, nullptr};
        own(voxels);
        ViewDesc viewDesc;
        viewDesc.Dimension = kViewBuffer;
        viewDesc.NumElements = cells;
        View* unordered = nullptr;
        EXPECT_EQ(m_device->CreateUnorderedAccessView(voxels, &viewDesc, &unordered), kOk);
        own(unordered);
        return {voxels, unordered};
    }
    // The voxel buffer's words as the device left them.
    std::vector<uint32_t> voxelWords(Buffer* voxels) {
        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(voxels, 0);
        std::vector<uint32_t> marked(bytes.size() / 4);
        std::memcpy(marked.data(), bytes.data(), marked.size() * 4);
        return marked;
    }
    // A cleared target of the format and its view.
    std::pair<Texture2D*, View*> clearedTarget(uint32_t format, const std::array<float, 4>& clear = {0, 0, 0, 0}) {
        Texture2D* texture = target(format);
        View* view = targetView(texture);
        m_context->ClearRenderTargetView(view, clear.data());
        return {texture, view};
    }
    // A texture whose every texel is one of two RGBA colours: `left` west of column `split`, `right`
    // from it on.
    View* halves(uint32_t split, const std::array<uint8_t, 4>& left, const std::array<uint8_t, 4>& right) {
        std::vector<uint8_t> texels(kSize * kSize * 4);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            std::memcpy(&texels[i * 4], (i % kSize < split ? left : right).data(), 4);
        return input(kFormatR8G8B8A8Unorm, 4, texels);
    }
    // One albedo over the whole input, as the render resources make the albedo target (colours).
    View* albedoOf(const std::array<uint8_t, 4>& rgba) {
        std::vector<uint8_t> texels(kSize * kSize * 4);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            std::memcpy(&texels[i * 4], rgba.data(), 4);
        return colours(texels);
    }
    // halves' two colours as a G-buffer normal input: each 8-bit channel widened to 16 bits.
    View* normalHalves(uint32_t split, const std::array<uint8_t, 4>& left, const std::array<uint8_t, 4>& right) {
        std::vector<uint8_t> texels(kSize * kSize * 8);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            for (int c = 0; c < 4; ++c) {
                const uint16_t wide = uint16_t((i % kSize < split ? left : right)[size_t(c)] * 257u);
                std::memcpy(&texels[8 * i + 2 * size_t(c)], &wide, 2);
            }
        return normals(texels);
    }
    static float floatAt(const std::vector<uint8_t>& texel, int c = 0) {
        float value = -1;
        if (texel.size() >= size_t(c + 1) * 4)
            std::memcpy(&value, texel.data() + 4 * c, 4);
        return value;
    }
    void expectNoValidationErrors() {
        const std::vector<std::string>& errors = GpuTest(m_device).validationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    // The river's G-buffer programs draw one straight segment into the five G-buffer targets (the
    // returned textures), with the given constants and the textures at t0 to t2 (the normal map,
    // the reflection copy, the refraction copy) and the surface texture at t7, where the river's
    // class binds it. The pixel program may be given (the full surface program else).
    std::array<Texture2D*, 5> drawRiverSegment(const Values& vertexValues, const Values& pixelValues,
                                               View* const (&textures)[4],
                                               const char* pixelName = "demo_river_surface_pixel") {
        std::array<Texture2D*, 5> targets{};
        View* views[5];
        for (int i = 0; i < 5; ++i) {
            targets[i] = target(kGBufferFormats[i]);
            views[i] = targetView(targets[i]);
            const float clear[4] = {0, 0, 0, 0};
            m_context->ClearRenderTargetView(views[i], clear);
        }
        // The grid: the four corners of the segment (along 0 and 1, across -0.5 and 0.5), without wave
        // displacement and with the flat wave normal; {displacement, packed normal, along, across}.
        struct GridVertex {
            float displacement[3];
            uint16_t normal[2];
            float grid[2];
        };
        const GridVertex grid[4] = {{{0, 0, 0}, {0, 0}, {0.0f, -0.5f}},
                                    {{0, 0, 0}, {0, 0}, {0.0f, 0.5f}},
                                    {{0, 0, 0}, {0, 0}, {1.0f, -0.5f}},
                                    {{0, 0, 0}, {0, 0}, {1.0f, 0.5f}}};
        // The segment's record: a straight run along x from -0.5 to 0.5 (K1 = (1, 0, 0), K0 its start)
        // widening from 0.2 to 0.6.
        float record[22] = {};
        const float start[3] = {-0.5f, 0.0f, 0.0f};
        std::memcpy(record, start, sizeof start);
        record[4] = -9.8f;
        record[12] = 1.0f;
        std::memcpy(record + 15, start, sizeof start);
        record[18] = 1.0f;
        record[19] = 0.2f;
        record[20] = 0.6f;
        const char* vertexName = "demo_river_surface_vertex";
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        EXPECT_TRUE(vs != nullptr && ps != nullptr);
        if (vs == nullptr || ps == nullptr)
            return targets;
        bindConstants(0, vertexName, vertexValues);
        bindConstants(4, pixelName, pixelValues);
        // The river's draw declaration: the grid vertex in stream 0, the record in stream 1.
        const InputElementDesc elements[10] = {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
                                               {"NORMAL", 0, kFormatR16G16Float, 0, 12, 0, 0},
                                               {"BLENDINDICES", 0, kFormatR32G32Float, 0, 16, 0, 0},
                                               {"TEXCOORD", 0, kFormatR32G32B32Float, 1, 0, 0, 0},
                                               {"TEXCOORD", 3, kFormatR32G32B32Float, 1, 12, 0, 0},
                                               {"TEXCOORD", 4, kFormatR32G32B32Float, 1, 24, 0, 0},
                                               {"TEXCOORD", 5, kFormatR32G32B32Float, 1, 36, 0, 0},
                                               {"TEXCOORD", 6, kFormatR32G32B32Float, 1, 48, 0, 0},
                                               {"TEXCOORD", 7, kFormatR32G32B32Float, 1, 60, 0, 0},
                                               {"COLOR", 0, kFormatR32G32B32A32Float, 1, 72, 0, 0}};
        const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
        InputLayout* layout = nullptr;
        EXPECT_EQ(m_device->CreateInputLayout(elements, 10, code.data(), code.size(), &layout), kOk);
        own(layout);
        Buffer* streams[2] = {};
        const void* data[2] = {grid, record};
        const uint32_t sizes[2] = {sizeof grid, sizeof record};
        for (int i = 0; i < 2; ++i) {
            BufferDesc desc;
            desc.ByteWidth = sizes[i];
            desc.BindFlags = kBindVertexBuffer;
            SubresourceData initial;
            initial.pSysMem = data[i];
            EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &streams[i]), kOk);
            own(streams[i]);
        }
        m_context->OMSetRenderTargets(5, views, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        // The record is bound with stride 0: every vertex reads the same one.
        const uint32_t strides[2] = {sizeof(GridVertex), 0}, offsets[2] = {0, 0};
        m_context->IASetVertexBuffers(0, 2, streams, strides, offsets);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, 3, const_cast<View**>(textures));
        m_context->PSSetShaderResources(7, 1, const_cast<View**>(&textures[3]));
        SamplerState* samplers[8] = {m_sampler, m_sampler, m_sampler, m_sampler,
                                     m_sampler, m_sampler, m_sampler, m_sampler};
        m_context->PSSetSamplers(0, 8, samplers);
        m_context->Draw(4, 0);
        return targets;
    }

    // The decal program over one 64-pixel tile into a cleared albedo target, blended by the source
    // alpha into the colour channels as the pass draws it: the scene depth (a float a pixel), the
    // decal records (seven float4 a decal) and the boxes (nine float4 a box, drawn in their order)
    // with the four decal textures. The camera is the identity: a pixel's surface lies at (its
    // clip x, its clip y, its depth).
    // The pixel program and the depth's sampler may be given (the fixture's point sampler else).
    Texture2D* drawDecals(const std::vector<uint8_t>& depth, const std::vector<float>& params,
                          const std::vector<float>& boxes, View* const (&decalTextures)[4],
                          const char* pixelName = "demo_deferred_decal_pixel", SamplerState* depthSampler = nullptr) {
        auto buffer = [&](const void* data, uint32_t bytes, uint32_t format, uint32_t elements) {
            BufferDesc desc;
            desc.ByteWidth = bytes;
            desc.BindFlags = kBindShaderResource;
            SubresourceData initial;
            initial.pSysMem = data;
            Buffer* made = nullptr;
            EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &made), kOk);
            own(made);
            ViewDesc view;
            view.Format = format;
            view.Dimension = kViewBuffer;
            view.NumElements = elements;
            View* out = nullptr;
            EXPECT_EQ(m_device->CreateShaderResourceView(made, &view, &out), kOk);
            return own(out);
        };
        View* boxView =
            buffer(boxes.data(), uint32_t(boxes.size() * 4), kFormatR32G32B32A32Float, uint32_t(boxes.size() / 4));
        View* paramView = buffer(params.data(), uint32_t(params.size() * 4), kFormatR32G32B32A32Float,
                                 uint32_t(params.size() / 4));
        const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const Values pixelValues = {{"mP2W", identity},   {"uvOffset", {0, 0}}, {"dcFade", {1.0f}},
                                    {"emiScale", {1.0f}}, {"rcpScreenSize", {1.0f / kSize, 1.0f / kSize}}};
        const char* vertexName = "demo_deferred_decal_vertex";
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        EXPECT_TRUE(vs != nullptr && ps != nullptr);
        if (vs == nullptr || ps == nullptr)
            return nullptr;
        bindConstants(4, pixelName, pixelValues);
        View* depthView = input(kFormatR32Float, 4, depth);
        Texture2D* gbuffer = target(kFormatR8G8B8A8Unorm);
        View* gbufferView = targetView(gbuffer);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(gbufferView, clear);
        m_context->OMSetRenderTargets(1, &gbufferView, nullptr);
        BlendDesc blend;
        blend.RenderTarget[0].BlendEnable = 1;
        blend.RenderTarget[0].SrcBlend = blend.RenderTarget[0].SrcBlendAlpha = kBlendSrcAlpha;
        blend.RenderTarget[0].DestBlend = blend.RenderTarget[0].DestBlendAlpha = kBlendInvSrcAlpha;
        blend.RenderTarget[0].RenderTargetWriteMask = 7;
        BlendState* blendState = nullptr;
        EXPECT_EQ(m_device->CreateBlendState(&blend, &blendState), kOk);
        own(blendState);
        m_context->OMSetBlendState(blendState, nullptr, 0xFFFFFFFF);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleList);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->VSSetShaderResources(16, 1, &boxView);
        m_context->VSSetShaderResources(14, 1, &paramView);
        m_context->PSSetShaderResources(0, 1, &depthView);
        m_context->PSSetShaderResources(4, 4, const_cast<View**>(decalTextures));
        m_context->PSSetShaderResources(14, 1, &paramView);
        for (uint32_t slot : {4u, 5u, 6u, 7u})
            m_context->PSSetSamplers(slot, 1, &m_sampler);
        m_context->PSSetSamplers(0, 1, depthSampler != nullptr ? &depthSampler : &m_sampler);
        m_context->Draw(uint32_t(boxes.size() / 36) * 36, 0);
        m_context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
        return gbuffer;
    }

    // Appends a box of the identity camera to `boxes`: its decal number (-1 draws nothing), the eye
    // in its unit space, and the corners of x0..x1, y0..y1, z0..z1 (corner c on the high side of
    // axis k where bit k of c is set).
    static void addBox(std::vector<float>& boxes, float decal, std::array<float, 3> eye, std::array<float, 2> x,
                       std::array<float, 2> y, std::array<float, 2> z) {
        boxes.insert(boxes.end(), {decal, eye[0], eye[1], eye[2]});
        for (int corner = 0; corner < 8; ++corner)
            boxes.insert(boxes.end(), {x[corner & 1], y[(corner >> 1) & 1], z[(corner >> 2) & 1], 1.0f});
    }
};

TEST_F(DeferredProgramsTest, AFacePlacedByItsBlockAndTheCameraWritesColourSpecularAndTheNormalTowardsTheEye) {
    // Both G-buffer materials: the characters' toon file and the map's physically based file.
    struct Case {
        const char* vertex;
        const char* pixel;
    };
    for (const Case& c : {Case{"demo_toon_vertex", "demo_toon_gbuffer_pixel"},
                          Case{"demo_pb_map_vertex", "demo_pb_map_pixel"}}) {
        SCOPED_TRACE(c.pixel);
        Texture2D* targets[5];
        View* views[5];
        for (int i = 0; i < 5; ++i) {
            targets[i] = target(kGBufferFormats[i]);
            views[i] = targetView(targets[i]);
            const float clear[4] = {0, 0, 0, 0};
            m_context->ClearRenderTargetView(views[i], clear);
        }
        // A square of half width 0.25 in the plane z = 0.5, its four corners as a strip.
        const float corners[4][3] = {
            {-0.25f, -0.25f, 0.5f}, {-0.25f, 0.25f, 0.5f}, {0.25f, -0.25f, 0.5f}, {0.25f, 0.25f, 0.5f}};
        // The block moves it 0.5 along x (columns of the 4x3 matrix: x, y, z with the move in w);
        // the camera's last row moves it 0.25 up the screen, so it covers x 0.25..0.75 and
        // y 0..0.5 of clip space: pixels 40..55 across and 16..31 down.
        const Values vertexValues = {{"mL2W", {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0}},
                                     {"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.25f, 0, 1}}};
        const Values pixelValues = {{"cDiff", {0.8f, 0.4f, 0.2f, 1.0f}},
                                    {"cSpec", {0.2f, 0.6f, 1.0f, 1.0f}},
                                    {"vEye", {0.5f, 0.25f, -10.0f, 1.0f}}};
        Shader* vs = program(0, c.vertex);
        Shader* ps = program(4, c.pixel);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, c.vertex, vertexValues);
        bindConstants(4, c.pixel, pixelValues);
        const std::span<const uint8_t> code = shaderprograms::findProgram(c.vertex);
        const InputElementDesc position{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0};
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
        own(layout);
        BufferDesc desc;
        desc.ByteWidth = sizeof corners;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = corners;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        m_context->OMSetRenderTargets(5, views, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = 12, offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->Draw(4, 0);

        // Inside: the material colour, the specular colour and the normal (0, 0, -1) encoded.
        const std::vector<uint8_t> albedo = texel(targets[0], 48, 24);
        ASSERT_EQ(albedo.size(), 4u);
        // Both albedos are tinted by their stage texture, which nothing binds here (the skinned
        // draw below binds one).
        EXPECT_EQ(albedo[0] + albedo[1] + albedo[2], 0);
        const std::vector<uint8_t> specular = texel(targets[1], 48, 24);
        ASSERT_EQ(specular.size(), 4u);
        EXPECT_NEAR(specular[0], 51, 1);
        EXPECT_NEAR(specular[1], 153, 1);
        EXPECT_NEAR(specular[2], 255, 1);
        EXPECT_EQ(specular[3], 255);
        const std::vector<uint8_t> normal = texel(targets[2], 48, 24);
        EXPECT_NEAR(channel16(normal, 0), 32768, 2);
        EXPECT_NEAR(channel16(normal, 1), 32768, 2);
        EXPECT_NEAR(channel16(normal, 2), 0, 2);
        EXPECT_EQ(channel16(normal, 3), 65535u) << "a surface was written";
        // Outside the moved square (where it stood before the block and the camera moved it) the
        // clear stays.
        for (const auto& [x, y] : {std::pair{32, 32}, std::pair{48, 40}, std::pair{24, 24}})
            EXPECT_EQ(channel16(texel(targets[2], x, y), 3), 0u) << x << ", " << y;
        EXPECT_EQ(texel(targets[3], 48, 24), std::vector<uint8_t>(8, 0));
        expectNoValidationErrors();
    }
}

TEST_F(DeferredProgramsTest, ASkinnedVertexGoesWhereItsBonesRowsOfThePalettePutItBlendedByItsWeights) {
    // The characters' G-buffer draw over a palette of three bones: bone 0 is the identity, bone 1
    // turns a quarter about z and moves (0.5, 0.25), bone 2 moves (-0.5, 0). Each case is a
    // rectangle 0.5 wide and 0.2 high at z 0.5 with every vertex on the same bones and weights,
    // and on the same texture coordinates, in the right half of a stage texture whose halves
    // differ: the albedo is that half's texel in the material colour wherever the face lands.
    struct Vertex {
        float position[3];
        float uv[2];
        uint8_t bones[4];
        uint8_t weights[4];
    };
    struct Case {
        const char* what;
        std::array<uint8_t, 4> bones;
        std::array<uint8_t, 4> weights;
        // Pixels the rectangle covers, and pixels it does not.
        std::vector<std::pair<uint32_t, uint32_t>> covered, clear;
    };
    // Bone 1 alone stands it upright over x 0.4..0.6, y 0..0.5 of clip space (pixels 45..50
    // across, 16..31 down); through bone 0 it would lie over pixels 24..39, unturned through bone 1
    // over 40..55. Bones 0 and 2 at a quarter and three quarters move it by -0.375: over x
    // -0.625..-0.125, y -0.1..0.1 (pixels 12..27 across, 29..34 down). Weights of zero follow the
    // first bone. Weights that sum to half count as if they summed to one.
    const std::vector<Case> cases = {
        {"bone 1 alone", {1, 0, 0, 0}, {255, 0, 0, 0}, {{46, 17}, {50, 30}, {48, 24}}, {{32, 32}, {42, 24}, {54, 24}, {48, 12}}},
        {"a quarter on bone 0, three quarters on bone 2", {0, 2, 0, 0}, {64, 191, 0, 0},
         {{13, 30}, {26, 33}, {20, 32}}, {{10, 32}, {29, 32}, {32, 32}, {20, 27}}},
        {"no weights", {1, 2, 0, 0}, {0, 0, 0, 0}, {{46, 17}, {50, 30}}, {{20, 32}, {32, 32}}},
        {"weights summing to half", {0, 2, 0, 0}, {32, 96, 0, 0}, {{13, 30}, {26, 33}}, {{10, 32}, {32, 32}}},
    };
    std::vector<float> palette = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    palette.insert(palette.end(), {0, -1, 0, 0.5f, 1, 0, 0, 0.25f, 0, 0, 1, 0});
    palette.insert(palette.end(), {1, 0, 0, -0.5f, 0, 1, 0, 0, 0, 0, 1, 0});
    const char* vertexName = "demo_toon_skinned_vertex";
    Shader* vs = program(0, vertexName);
    Shader* ps = program(4, "demo_toon_gbuffer_pixel");
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
    const InputElementDesc elements[4] = {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
                                          {"TEXCOORD", 0, kFormatR32G32Float, 0, 12, 0, 0},
                                          {"BLENDINDICES", 0, kFormatR8G8B8A8Uint, 0, 20, 0, 0},
                                          {"BLENDWEIGHT", 0, kFormatR8G8B8A8Unorm, 0, 24, 0, 0}};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 4, code.data(), code.size(), &layout), kOk);
    own(layout);
    // The stage texture: (255, 128, 64) on its left half, (64, 255, 128) on its right.
    std::vector<uint8_t> stageTexels(size_t(kSize) * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool right = x >= kSize / 2;
            const uint8_t rgba[4] = {uint8_t(right ? 64 : 255), uint8_t(right ? 255 : 128), uint8_t(right ? 128 : 64), 255};
            std::memcpy(&stageTexels[(size_t(y) * kSize + x) * 4], rgba, 4);
        }
    View* stage = input(kFormatR8G8B8A8Unorm, 4, stageTexels);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D* targets[5];
        View* views[5];
        for (int i = 0; i < 5; ++i) {
            targets[i] = target(kGBufferFormats[i]);
            views[i] = targetView(targets[i]);
            const float clear[4] = {0, 0, 0, 0};
            m_context->ClearRenderTargetView(views[i], clear);
        }
        Vertex corners[4] = {{{-0.25f, -0.1f, 0.5f}, {0.75f, 0.5f}, {}, {}},
                             {{-0.25f, 0.1f, 0.5f}, {0.75f, 0.5f}, {}, {}},
                             {{0.25f, -0.1f, 0.5f}, {0.75f, 0.5f}, {}, {}},
                             {{0.25f, 0.1f, 0.5f}, {0.75f, 0.5f}, {}, {}}};
        for (Vertex& corner : corners) {
            std::memcpy(corner.bones, c.bones.data(), 4);
            std::memcpy(corner.weights, c.weights.data(), 4);
        }
        bindConstants(0, vertexName, {{"mL2W", palette}, {"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}});
        bindConstants(4, "demo_toon_gbuffer_pixel", {{"cDiff", {0.8f, 0.4f, 0.2f, 1.0f}}});
        BufferDesc desc;
        desc.ByteWidth = sizeof corners;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = corners;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        m_context->OMSetRenderTargets(5, views, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = sizeof(Vertex), offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->PSSetShaderResources(0, 1, &stage);
        m_context->Draw(4, 0);

        auto covered = [&](uint32_t x, uint32_t y) { return channel16(texel(targets[2], x, y), 3) == 65535u; };
        for (const auto& [x, y] : c.covered)
            EXPECT_TRUE(covered(x, y)) << "posed there: " << x << ", " << y;
        for (const auto& [x, y] : c.clear)
            EXPECT_FALSE(covered(x, y)) << "not posed there: " << x << ", " << y;
        const auto [x, y] = c.covered.front();
        const std::vector<uint8_t> albedo = texel(targets[0], x, y);
        ASSERT_EQ(albedo.size(), 4u);
        EXPECT_NEAR(albedo[0], 51, 1);
        EXPECT_NEAR(albedo[1], 102, 1);
        EXPECT_NEAR(albedo[2], 26, 1);
        // The posed face still faces the eye: normal (0, 0, -1).
        EXPECT_NEAR(channel16(texel(targets[2], x, y), 2), 0, 2);
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheLightingPassLightsEachSurfaceByTheDirectionalAndAmbientLight) {
    // Left half: albedo (200, 100, 50) facing up; right half: no surface (normal alpha 0).
    std::vector<uint8_t> albedo(kSize * kSize * 4), specular(kSize * kSize * 4, 0),
        normal(kSize * kSize * 8, 0);
    std::vector<uint8_t> depth(kSize * kSize * 4);
    const float half = 0.5f;
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint8_t colour[4] = {200, 100, 50, 255};
        std::memcpy(&albedo[4 * i], colour, 4);
        std::memcpy(&depth[4 * i], &half, 4);
        if (i % kSize < kSize / 2) {
            const uint16_t up[4] = {32768, 65535, 32768, 65535};
            std::memcpy(&normal[8 * i], up, 8);
        }
    }
    View* depthView = input(kFormatR32Float, 4, depth);
    View* inputs[3] = {colours(albedo), colours(specular),
                       normals(normal)};
    Texture2D* scene = target(kFormatR8G8B8A8Unorm);
    View* sceneView = targetView(scene);
    const float clear[4] = {0.5f, 0.5f, 0.5f, 0.5f};

    // The light travels down and away, (0, -0.6, 0.8): the cosine to the up normal is 0.6; the
    // ambient light is 0.1 and no ambient map is bound. The ambient row is a set of scalars: once
    // all zero, once as the engine writes it without a map (no single map, the specular maps'
    // scale 0.8, the occlusion rates of full light), which must add no light of its own. The
    // indirect pass's light (the sixth input, at t12) is added as it stands: none, then (40, 20, 10);
    // so is the glow (the fourth G-buffer input, at t8) where one is bound: (0.125, 0.25, 0) adds
    // (31.9, 63.75, 0).
    struct Case {
        std::vector<float> ambient, occlusion;
        std::array<uint8_t, 4> indirect;
        std::optional<std::array<float, 3>> glow;
        std::array<int, 3> lit;
    };
    for (const Case& c :
         {Case{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, std::nullopt, {140, 70, 35}},
          Case{{0, 0.8f, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}, std::nullopt, {140, 70, 35}},
          Case{{0, 0.8f, 0, 0}, {1, 0, 1, 0}, {40, 20, 10, 255}, std::nullopt, {180, 90, 45}},
          Case{{0, 0.8f, 0, 0}, {1, 0, 1, 0}, {40, 20, 10, 255}, std::array{0.125f, 0.25f, 0.0f}, {212, 154, 45}}}) {
        const std::vector<float>& ambient = c.ambient;
        const std::vector<float>& occlusion = c.occlusion;
        SCOPED_TRACE("vAmbParam y " + std::to_string(ambient[1]) + ", indirect red " + std::to_string(c.indirect[0]));
        View* indirect = indirectLight(c.indirect);
        m_context->ClearRenderTargetView(sceneView, clear);
        const Values values = {{"litDir", {0, -0.6f, 0.8f, 0}},
                               {"litCol", {1, 1, 1, 1}},
                               {"ambLit", {0.1f, 0.1f, 0.1f, 1}},
                               {"vEye", {0, 10, 0, 1}},
                               {"mP2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                               {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                               {"vAmbParam", ambient},
                               {"vAmbOccRat", occlusion},
                               {"vAmbSpcWgt", {0, 0, 0, 0, 0, 0, 0, 0}},
                               {"nAmbSpcNum", {0}},
                               {"vAmbDifScl", {1, 1, 1, 1}},
                               {"vAmbSpcScl", {1, 1, 1, 1}}};
        Shader* vs = program(0, "demo_deferred_shading_vertex");
        Shader* ps = program(4, "demo_deferred_shading_pixel");
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, "demo_deferred_shading_vertex", {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}});
        bindConstants(4, "demo_deferred_shading_pixel", values);
        m_context->OMSetRenderTargets(1, &sceneView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(4, 1, &depthView);
        m_context->PSSetShaderResources(5, 3, inputs);
        View* glow = c.glow ? glows(*c.glow) : nullptr;
        m_context->PSSetShaderResources(8, 1, &glow);
        m_context->PSSetShaderResources(12, 1, &indirect);
        SamplerState* samplers[3] = {m_sampler, m_sampler, m_sampler};
        m_context->PSSetSamplers(0, 3, samplers);
        m_context->Draw(4, 0);

        // albedo * (0.1 + 0.6): 200 -> 140, 100 -> 70, 50 -> 35, and the indirect light.
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{20, 50}}) {
            const std::vector<uint8_t> lit = texel(scene, x, y);
            ASSERT_EQ(lit.size(), 4u);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(lit[k], c.lit[k], 2) << x << ", " << y << " channel " << k;
            EXPECT_EQ(lit[3], 255);
        }
        const std::vector<uint8_t> empty = texel(scene, 48, 32);
        EXPECT_EQ(empty, (std::vector<uint8_t>{0, 0, 0, 255})) << "no surface, no light";
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheOcclusionDarkensTheAlbedoAndItsIndirectLightAsFarAsItsAlbedoScaleAsks) {
    // A surface of albedo (200, 100, 50) facing up everywhere, under the light of the lighting test
    // (albedo * 0.7) and the indirect light (40, 20, 10); the occlusion input holds 128 (0.502).
    std::vector<uint8_t> albedo(kSize * kSize * 4), specular(kSize * kSize * 4, 0), normal(kSize * kSize * 8);
    std::vector<uint8_t> depth(kSize * kSize * 4), occluded(kSize * kSize * 4);
    const float half = 0.5f;
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint8_t colour[4] = {200, 100, 50, 255};
        const uint8_t occlusion[4] = {128, 128, 128, 255};
        const uint16_t up[4] = {32768, 65535, 32768, 65535};
        std::memcpy(&albedo[4 * i], colour, 4);
        std::memcpy(&occluded[4 * i], occlusion, 4);
        std::memcpy(&normal[8 * i], up, 8);
        std::memcpy(&depth[4 * i], &half, 4);
    }
    View* depthView = input(kFormatR32Float, 4, depth);
    View* inputs[3] = {colours(albedo), colours(specular),
                       normals(normal)};
    View* indirect = indirectLight({40, 20, 10, 255});
    // Made for unordered access, as the occlusion renderer makes its target.
    View* occlusion = input(kFormatR8G8B8A8Unorm, 4, occluded, kBindShaderResource | kBindUnorderedAccess);
    Texture2D* scene = target(kFormatR8G8B8A8Unorm);
    View* sceneView = targetView(scene);
    Shader* vs = program(0, "demo_deferred_shading_vertex");
    Shader* ps = program(4, "demo_deferred_shading_pixel");
    ASSERT_TRUE(vs != nullptr && ps != nullptr);

    // The share left is 1 - scale (1 - 0.502); the scale is held to 0..1; no occlusion input
    // occludes nothing whatever the scale.
    const struct {
        bool bound;
        float scale;
        std::array<float, 3> lit;
    } cases[] = {{true, 0.0f, {180, 90, 45}},          {true, 1.0f, {90.4f, 45.2f, 22.6f}},
                 {true, 0.5f, {135.2f, 67.6f, 33.8f}}, {true, 3.0f, {90.4f, 45.2f, 22.6f}},
                 {true, -1.0f, {180, 90, 45}},         {false, 1.0f, {180, 90, 45}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + (c.bound ? ", occlusion bound" : ", no occlusion"));
        const float clear[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        m_context->ClearRenderTargetView(sceneView, clear);
        const Values values = {{"litDir", {0, -0.6f, 0.8f, 0}},
                               {"litCol", {1, 1, 1, 1}},
                               {"ambLit", {0.1f, 0.1f, 0.1f, 1}},
                               {"vEye", {0, 10, 0, 1}},
                               {"mP2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                               {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                               {"vAmbParam", {0, 0, 0, 0}},
                               {"vAmbOccRat", {1, 0, 0, 0}},
                               {"vAmbSpcWgt", {0, 0, 0, 0, 0, 0, 0, 0}},
                               {"nAmbSpcNum", {0}},
                               {"vAmbDifScl", {1, 1, 1, 1}},
                               {"vAmbSpcScl", {1, 1, 1, 1}},
                               {"fOccAlbScl", {c.scale}}};
        bindConstants(0, "demo_deferred_shading_vertex", {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}});
        bindConstants(4, "demo_deferred_shading_pixel", values);
        m_context->OMSetRenderTargets(1, &sceneView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(4, 1, &depthView);
        m_context->PSSetShaderResources(5, 3, inputs);
        m_context->PSSetShaderResources(12, 1, &indirect);
        View* seventh = c.bound ? occlusion : nullptr;
        m_context->PSSetShaderResources(13, 1, &seventh);
        SamplerState* samplers[3] = {m_sampler, m_sampler, m_sampler};
        m_context->PSSetSamplers(0, 3, samplers);
        m_context->Draw(4, 0);
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{50, 40}}) {
            const std::vector<uint8_t> lit = texel(scene, x, y);
            ASSERT_EQ(lit.size(), 4u);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(lit[k], c.lit[k], 2.0f) << x << ", " << y << " channel " << k;
        }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheMainLightReachesOnlyWhatTheShadowCascadeTheViewDepthPicksSeesFromTheLight) {
    // Every pixel holds an up-facing surface of albedo (200, 100, 50) at depth 0.5. Cascade 0's
    // target holds a caster over x 8..23, y 8..23, cascade 1's a caster over all of it, cascade 2's
    // none.
    const UpFacingSurface surface = upFacingSurface({200, 100, 50, 255});
    View* shadows[3] = {shadowTarget(1.0f, true), shadowTarget(0.25f), shadowTarget(1.0f)};
    // The three cascades map the world straight down onto their targets in the form the mapper
    // publishes (u = 0.5 x + 0.5, v = -0.5 y + 0.5, the light depth from z), so a pixel's shadow
    // texel is its own; each covers its whole target. The view depth beyond the first split is
    // u - 0.5: the left half lies in cascade 0, the right half beyond it in cascade 1 up to the
    // next split 0.2 further (x 33 to 44), in cascade 2 from there on. A cascade's depth range
    // spans its casters only, so the surface may also lie beyond it (light depth 1.5): it is then
    // behind every caster, and the answers are the same. A warped cascade's coordinates come with
    // a divisor w (here 2 everywhere: the rows twice over), and the lookup row, fitted to those
    // homogeneous coordinates, halves: the pick is the same.
    for (const float depthScale : {1.0f, 3.0f})
    for (const float w : {1.0f, 2.0f}) {
    SCOPED_TRACE("light depth " + std::to_string(0.5f * depthScale) + ", divisor " + std::to_string(w));
    std::vector<float> toTexture = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, depthScale, 0, 0.5f, 0.5f, 0, 1};
    for (float& element : toTexture)
        element *= w;
    // The camera takes clip (x, y) to world (2 x + 0.5, 2 y) and each cascade's matrix undoes it
    // first, so the cascades still map the screen as above: the vertex program must find the
    // camera's projection-to-world as the inverse of its world-to-projection, and apply it before
    // the cascade's matrix.
    const std::vector<float> projectionToWorld = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    const std::vector<float> worldToProjection = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, -0.25f, 0, 0, 1};
    std::vector<float> worldToTexture(16, 0.0f);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                worldToTexture[4 * row + column] += worldToProjection[4 * row + k] * toTexture[4 * k + column];
    std::vector<float> cascades;
    for (int cascade = 0; cascade < 3; ++cascade)
        cascades.insert(cascades.end(), worldToTexture.begin(), worldToTexture.end());
    cascades.resize(64, 0.0f);
    const Values vertexValues = {{"mW2P", worldToProjection}, {"mW2S", cascades}};
    const Values values = sunWithCascades(projectionToWorld, {1 / w, 0, 0, -0.5f / w});
    Texture2D* scene = drawLighting("demo_deferred_shading_pixel", vertexValues, values,
                                    {shadows[0], shadows[1], shadows[2]}, surface.depth, surface.gbuffer);
    ASSERT_NE(scene, nullptr);

    // Lit: albedo * (0.1 + 0.6) = (140, 70, 35); in shadow the ambient alone, albedo * 0.1.
    const struct {
        int x, y;
        uint8_t red;
        const char* what;
    } cases[] = {{4, 40, 140, "cascade 0, no caster above"},
                 {16, 16, 20, "cascade 0 under its caster"},
                 {28, 4, 140, "cascade 0 beside its caster"},
                 {40, 40, 20, "cascade 1, under its caster everywhere"},
                 {44, 4, 20, "cascade 1 at its far end"},
                 {50, 20, 140, "cascade 2, no caster"},
                 {60, 4, 140, "cascade 2 at the far side"}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> lit = texel(scene, c.x, c.y);
        ASSERT_EQ(lit.size(), 4u);
        EXPECT_NEAR(lit[0], c.red, 2) << c.what;
        EXPECT_NEAR(lit[1], c.red / 2, 2) << c.what;
        EXPECT_NEAR(lit[2], c.red / 4, 2) << c.what;
    }
    // At the caster's edge the four nearest texels split two against two: half the light.
    EXPECT_NEAR(texel(scene, 23, 16)[0], 80, 3) << "the caster's edge";
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheShadowTakesTheFourTexelsAroundItsPlaceWrappedAtTheTargetsEdges) {
    // One cascade maps the screen straight down onto a target of half the screen's size, so a
    // pixel's place falls between texel centres: pixel x lies at texel (x + 0.5) / 2, and its four
    // texels are the columns whose centres surround it, wrapped round the target's edges as its
    // sampler (address mode wrap) takes them. The target's last column holds a caster, the rest
    // none: a pixel whose footprint takes that column keeps half the light.
    const UpFacingSurface surface = upFacingSurface({200, 100, 50, 255});
    constexpr uint32_t kHalf = kSize / 2;
    const float open = 1.0f, caster = 0.25f;
    std::vector<uint32_t> depths(kHalf * kHalf);
    for (uint32_t i = 0; i < kHalf * kHalf; ++i)
        depths[i] = std::bit_cast<uint32_t>(i % kHalf == kHalf - 1 ? caster : open);
    View* shadow = texture(kHalf, kHalf, depths, kFormatR32Float, kBindShaderResource | kBindUnorderedAccess);
    std::vector<float> cascades = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    cascades.resize(64, 0.0f);
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Values vertexValues = {{"mW2P", identity}, {"mW2S", cascades}};
    // The view depth lies before the first split everywhere: cascade 0.
    const Values values = sunWithCascades(identity, {0, 0, 0, -1});
    Texture2D* scene = drawLighting("demo_deferred_shading_pixel_cascades_1", vertexValues, values, {shadow},
                                    surface.depth, surface.gbuffer);
    ASSERT_NE(scene, nullptr);
    // Lit: albedo * (0.1 + 0.6), red 140; half the light: 80.
    const struct {
        int x;
        uint8_t red;
        const char* what;
    } cases[] = {{0, 80, "at the left edge: the last column wrapped round, and the first"},
                 {1, 140, "columns 0 and 1"},
                 {2, 140, "columns 0 and 1, nearer 1"},
                 {60, 140, "columns 29 and 30"},
                 {61, 80, "columns 30 and 31"},
                 {62, 80, "columns 30 and 31, nearer 31"},
                 {63, 80, "at the right edge: the last column and the first wrapped round"}};
    for (const auto& c : cases)
        for (const int y : {5, 40})
            EXPECT_NEAR(texel(scene, c.x, y)[0], c.red, 3) << c.what << ", x " << c.x << ", y " << y;
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, ALightingProgramForFewerCascadesReadsNoTargetPastThemAndShadesAsTheFourCascadeOne) {
    // Up-facing surfaces of albedo (200, 100, 50) at depth 0.5 under the camera of the identity;
    // each cascade maps the screen straight down onto its whole target, and the view depth beyond
    // the first split is u - 0.5: the left half picks cascade 0, the next 0.2 cascade 1, the rest
    // cascade 2. Cascade 0's target holds a caster over x 8..23, y 8..23; every other target is a
    // caster everywhere, so a read of any of them shows as shadow.
    const UpFacingSurface surface = upFacingSurface({200, 100, 50, 255});
    const std::vector<View*> shadows = {shadowTarget(1.0f, true), shadowTarget(0.25f), shadowTarget(0.25f),
                                        shadowTarget(0.25f)};
    const std::vector<float> toTexture = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The frame through a pixel program with the first `mapped` cascades' matrices published and
    // the others zero, as the mapper leaves the cascades a map does not use.
    auto draw = [&](const std::string& pixelProgram, int mapped) {
        std::vector<float> cascades;
        for (int cascade = 0; cascade < mapped; ++cascade)
            cascades.insert(cascades.end(), toTexture.begin(), toTexture.end());
        cascades.resize(64, 0.0f);
        const Values values = sunWithCascades(identity, {1, 0, 0, -0.5f});
        Texture2D* scene = drawLighting(pixelProgram.c_str(), {{"mW2P", identity}, {"mW2S", cascades}},
                                        values, shadows, surface.depth, surface.gbuffer);
        EXPECT_NE(scene, nullptr) << pixelProgram;
        return scene != nullptr ? GpuTest(m_device).subresourceBytes(scene, 0) : std::vector<uint8_t>{};
    };

    // A map of n cascades: the program built for n shades every pixel as the one reading all four.
    for (int used = 1; used <= 3; ++used) {
        const std::string fewer = "demo_deferred_shading_pixel_cascades_" + std::to_string(used);
        SCOPED_TRACE(fewer);
        const std::vector<uint8_t> all = draw("demo_deferred_shading_pixel", used);
        ASSERT_EQ(all.size(), size_t(kSize * kSize * 4));
        EXPECT_EQ(draw(fewer, used), all);
        // Past the split to cascade 2: its caster where the map has it, else cascade 0's answer.
        EXPECT_NEAR(all[(20 * kSize + 50) * 4], used == 3 ? 20 : 140, 2);
        EXPECT_NEAR(all[(16 * kSize + 16) * 4], 20, 2) << "under cascade 0's caster";
    }
    // With cascades 2 and 3 published after all, the four-cascade program reads their targets
    // (shadow) where the two-cascade one still takes cascade 0's answer (lit).
    const std::vector<uint8_t> all = draw("demo_deferred_shading_pixel", 4);
    const std::vector<uint8_t> two = draw("demo_deferred_shading_pixel_cascades_2", 4);
    ASSERT_EQ(all.size(), size_t(kSize * kSize * 4));
    ASSERT_EQ(two.size(), all.size());
    EXPECT_NEAR(all[(20 * kSize + 50) * 4], 20, 2) << "cascade 2's caster";
    EXPECT_NEAR(two[(20 * kSize + 50) * 4], 140, 2) << "cascade 2 not read";
    EXPECT_NEAR(two[(20 * kSize + 40) * 4], 20, 2) << "cascade 1's caster still read";
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheCharactersLightingTakesTheRampTexelOfTheLightsHalfLambertPlaceMovedDarkByTheShadow) {
    // Every pixel holds an up-facing white surface at depth 0.5 (world (clip x, clip y, 0.5)).
    // Cascade 0 holds a caster over x 8..23, y 8..23, as in the shadow test.
    std::vector<uint8_t> albedo(kSize * kSize * 4, 255), specular(kSize * kSize * 4, 0), normal(kSize * kSize * 8);
    std::vector<uint8_t> depth(kSize * kSize * 4), shadow(kSize * kSize * 4);
    const float half = 0.5f, caster = 0.25f, open = 1.0f;
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        std::memcpy(&depth[4 * i], &half, 4);
        const uint16_t up[4] = {32768, 65535, 32768, 65535};
        std::memcpy(&normal[8 * i], up, 8);
        const uint32_t x = i % kSize, y = i / kSize;
        std::memcpy(&shadow[4 * i], x >= 8 && x < 24 && y >= 8 && y < 24 ? &caster : &open, 4);
    }
    View* depthView = input(kFormatR32Float, 4, depth);
    View* inputs[3] = {colours(albedo), colours(specular),
                       normals(normal)};
    View* shadowView = input(kFormatR32Float, 4, shadow, kBindShaderResource | kBindUnorderedAccess);
    // A two-row ramp in red: row 1, the material's, in four hard bands; row 0 bright all along.
    View* ramp = texture(4, 2, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF00000Au, 0xFF00005Au,
                                0xFF0000AAu, 0xFF0000FAu});
    const uint8_t bands[4] = {10, 90, 170, 250};
    const std::vector<float> toTexture = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    std::vector<float> cascades = toTexture;
    cascades.resize(64, 0.0f);
    struct Case {
        float light;
        int band;
        float rimCosine;
        uint8_t rim;
    };
    // The light's cosine on the face puts its half-Lambert place into band 3 (0.875), 2, 1 or 0;
    // under the caster the place moves to the ramp's dark end. The rim (its colour 0.8 in green,
    // the turn squared, times 2) shows where its source turns from the normal: a turn of 0.5 gives
    // 0.8 x 0.5.
    for (const Case& c : {Case{0.75f, 3, 1.0f, 0}, Case{0.25f, 2, 1.0f, 0}, Case{-0.25f, 1, 1.0f, 0},
                          Case{-0.75f, 0, 1.0f, 0}, Case{0.75f, 3, 0.5f, 102}}) {
        SCOPED_TRACE(testing::Message() << "light cosine " << c.light << ", rim cosine " << c.rimCosine);
        Texture2D* scene = target(kFormatR8G8B8A8Unorm);
        View* sceneView = targetView(scene);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(sceneView, clear);
        const float side = std::sqrt(1.0f - c.light * c.light);
        const float rimSide = std::sqrt(1.0f - c.rimCosine * c.rimCosine);
        // The sub lights' coordinate scaler (y) is 1 and leaves the first light's place alone.
        const Values values = {{"litDir", {side, -c.light, 0, 0}},
                               {"litCol", {1, 1, 1, 1}},
                               {"ambLit", {0, 0, 0, 1}},
                               {"vEye", {0, 10, 0, 1}},
                               {"mP2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                               {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                               {"vS2VZ", {0, 0, 0, -1}},
                               {"vSMDF", {10, 20, 30, 0}},
                               {"vSMOf", {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0}},
                               {"vAmbParam", {0, 0, 0, 0}},
                               {"vAmbOccRat", {1, 0, 0, 0}},
                               {"vAmbSpcWgt", {0, 0, 0, 0, 0, 0, 0, 0}},
                               {"nAmbSpcNum", {0}},
                               {"vAmbDifScl", {1, 1, 1, 1}},
                               {"vAmbSpcScl", {1, 1, 1, 1}},
                               {"rampIndex", {std::bit_cast<float>(1)}},
                               {"rampTexHeight", {std::bit_cast<float>(2)}},
                               {"rampCoordRange", {0, 1}},
                               {"rampCoordScaler", {1, 1}},
                               {"rampRimPackedParams", {rimSide, c.rimCosine, 0, 2, 0, 0.8f, 0, 2}}};
        Shader* vs = program(0, "demo_deferred_shading_character_vertex");
        Shader* ps = program(4, "demo_deferred_shading_character_pixel");
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, "demo_deferred_shading_character_vertex",
                      {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, {"mW2S", cascades}});
        bindConstants(4, "demo_deferred_shading_character_pixel", values);
        m_context->OMSetRenderTargets(1, &sceneView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, 1, &shadowView);
        m_context->PSSetShaderResources(4, 1, &depthView);
        m_context->PSSetShaderResources(5, 3, inputs);
        m_context->PSSetShaderResources(11, 1, &ramp);
        SamplerState* samplers[12];
        std::fill(std::begin(samplers), std::end(samplers), m_sampler);
        m_context->PSSetSamplers(0, 12, samplers);
        m_context->Draw(4, 0);

        const std::vector<uint8_t> lit = texel(scene, 40, 40);
        ASSERT_EQ(lit.size(), 4u);
        EXPECT_NEAR(lit[0], bands[c.band], 1) << "the ramp's band in the light";
        EXPECT_NEAR(lit[1], c.rim, 3) << "the ramp's rim";
        const std::vector<uint8_t> shaded = texel(scene, 16, 16);
        ASSERT_EQ(shaded.size(), 4u);
        EXPECT_NEAR(shaded[0], bands[0], 1) << "under the caster: the ramp's dark end";
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheRiverSurfaceLiesAlongItsSegmentAndWritesTheWaterIntoTheGBuffer) {
    // The camera looks down: world x to clip x, world z plus height to clip y, depth 0.5. The river's
    // rows put its water level at 0.25 (vCameraDirXZ w), which lifts the band 8 pixels up the
    // target; the water table's own level row is left unwritten, as the river leaves it.
    const Values vertexValues = {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1}},
                                 {"vCameraDirXZ", {1, 0, 0, 0.25f}}};
    const Values pixelValues = {{"clOceanColorV", {0.2f, 0.4f, 0.6f}},
                                {"clOceanColorH", {0.2f, 0.4f, 0.6f}},
                                {"clOceanDiffuse", {0.2f, 0.4f, 0.5f}},
                                {"vAlbedoColor", {0.5f, 0.5f, 0.4f, 1}},
                                {"vReflectance", {0.5f, 0.5f, 0.5f, 0}},
                                {"fRrTransparency", {0.25f}},
                                {"vCameraPos", {0, 10, 0}}};
    // A flat normal map (no bend) and an empty surface texture.
    std::vector<uint8_t> flat(kSize * kSize * 4, 128), empty(kSize * kSize * 4, 0);
    View* textures[4] = {input(kFormatR8G8B8A8Unorm, 4, flat), input(kFormatR8G8B8A8Unorm, 4, empty),
                         input(kFormatR8G8B8A8Unorm, 4, empty), input(kFormatR8G8B8A8Unorm, 4, empty)};
    const std::array<Texture2D*, 5> targets = drawRiverSegment(vertexValues, pixelValues, textures);
    ASSERT_NE(targets[4], nullptr);

    // On the water: its body colour, (0.2, 0.4, 0.6) + (0.2, 0.4, 0.5) x (0.5, 0.5, 0.4), with the
    // share of its own light the lighting shows (one less the transparency) as alpha, the
    // reflectance and the flat surface's normal (up).
    const std::vector<uint8_t> albedo = texel(targets[0], 32, 24);
    ASSERT_EQ(albedo.size(), 4u);
    EXPECT_NEAR(albedo[0], 77, 1);
    EXPECT_NEAR(albedo[1], 153, 1);
    EXPECT_NEAR(albedo[2], 204, 1);
    EXPECT_NEAR(albedo[3], 191, 1);
    EXPECT_NEAR(texel(targets[1], 32, 24)[0], 128, 1);
    const std::vector<uint8_t> normal = texel(targets[2], 32, 24);
    EXPECT_NEAR(channel16(normal, 0), 32768, 2);
    EXPECT_NEAR(channel16(normal, 1), 65535, 2);
    EXPECT_NEAR(channel16(normal, 2), 32768, 2);
    // Without the reflection row (the shader writes it only with a reflection copy) nothing of the
    // copy is shown.
    EXPECT_EQ(channelHalf(texel(targets[3], 32, 24), 0), 0.0f);
    // The surface covers the band the segment's widths give and nothing beyond: it widens from
    // half width 0.1 at its start to 0.3 at its end, and ends where the segment does; nothing is
    // left where it would lie at level 0.
    struct Place {
        uint32_t x, y;
        bool water;
    };
    for (const Place& p : {Place{44, 17, true}, Place{19, 17, false}, Place{19, 23, true}, Place{32, 0, false},
                           Place{32, 48, false}, Place{8, 24, false}, Place{56, 24, false}, Place{32, 36, false}}) {
        EXPECT_EQ(channel16(texel(targets[2], p.x, p.y), 3), p.water ? 65535u : 0u) << p.x << ", " << p.y;
    }

    // The surface texture (the river's own entry, t7) covers the body by its alpha in its colour
    // scale: an opaque red one at full scale turns the water red.
    std::vector<uint8_t> red(kSize * kSize * 4, 0);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        red[4 * i] = 255;
        red[4 * i + 3] = 255;
    }
    Values surfaced = pixelValues;
    surfaced["vSurfaceColorScale"] = {1, 1, 1, 1};
    View* withSurface[4] = {textures[0], textures[1], textures[2], input(kFormatR8G8B8A8Unorm, 4, red)};
    const std::array<Texture2D*, 5> covered = drawRiverSegment(vertexValues, surfaced, withSurface);
    ASSERT_NE(covered[0], nullptr);
    const std::vector<uint8_t> surface = texel(covered[0], 32, 24);
    EXPECT_EQ(std::vector<uint8_t>(surface.begin(), surface.begin() + 3), (std::vector<uint8_t>{255, 0, 0}));
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheRiverSurfaceWithoutItsReflectionWritesTheFullProgramsBytesWhileTheRowIsZero) {
    // A bumpy normal map, a surface texture half covering the body and a reflection copy of its
    // own bound; the reflection row left zero, as the water shader leaves it without a copy.
    std::vector<uint8_t> bumps(kSize * kSize * 4), cover(kSize * kSize * 4), copy(kSize * kSize * 4);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint8_t bump[4] = {uint8_t(96 + i % 61), uint8_t(100 + i % 37), uint8_t(220 + i % 23), 255};
        const uint8_t covering[4] = {uint8_t(i % 251), uint8_t(i % 199), 40, uint8_t(i % 255)};
        const uint8_t sky[4] = {51, 153, 255, 255};
        std::memcpy(&bumps[4 * i], bump, 4);
        std::memcpy(&cover[4 * i], covering, 4);
        std::memcpy(&copy[4 * i], sky, 4);
    }
    const Values vertexValues = {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1}},
                                 {"vCameraDirXZ", {1, 0, 0, 0.25f}},
                                 {"vCameraPos", {0.3f, 10, -2}},
                                 {"vTileSizeXZ", {0.25f, 0.25f}},
                                 {"vSurfaceUVScale", {1, 1, 0, 0}},
                                 {"vSurfaceNormalUVScale", {2, 2, 0, 0}}};
    const Values pixelValues = {{"clOceanColorV", {0.2f, 0.4f, 0.6f}},
                                {"clOceanColorH", {0.1f, 0.3f, 0.35f}},
                                {"clOceanDiffuse", {0.2f, 0.4f, 0.5f}},
                                {"vAlbedoColor", {0.5f, 0.5f, 0.4f, 1}},
                                {"vReflectance", {0.5f, 0.5f, 0.5f, 0}},
                                {"fRrTransparency", {0.25f}},
                                {"vCameraPos", {0.3f, 10, -2}},
                                {"vWaveParam", {1, 0}},
                                {"vSurfaceColorScale", {1, 1, 1, 1}},
                                {"mRlW2T", {0.5f, 0, 0, 0.45f, 0, 0, 0, 0.5f, 0, 0, 0, 1}}};
    View* textures[4] = {input(kFormatR8G8B8A8Unorm, 4, bumps), input(kFormatR8G8B8A8Unorm, 4, copy),
                         input(kFormatR8G8B8A8Unorm, 4, copy), input(kFormatR8G8B8A8Unorm, 4, cover)};
    const std::array<Texture2D*, 5> full = drawRiverSegment(vertexValues, pixelValues, textures);
    const std::array<Texture2D*, 5> unreflected =
        drawRiverSegment(vertexValues, pixelValues, textures, "demo_river_surface_unreflected_pixel");
    for (size_t i = 0; i < full.size(); ++i) {
        ASSERT_TRUE(full[i] != nullptr && unreflected[i] != nullptr) << "target " << i;
        const std::vector<uint8_t> a = GpuTest(m_device).subresourceBytes(full[i], 0);
        const std::vector<uint8_t> b = GpuTest(m_device).subresourceBytes(unreflected[i], 0);
        ASSERT_FALSE(a.empty()) << "target " << i;
        EXPECT_TRUE(a == b) << "target " << i;
    }
    EXPECT_NE(texel(full[0], 32, 24)[3], 0) << "the water was drawn";
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheRiverReflectsItsReflectionCopyWhereItsNormalPointsByItsFresnelTerm) {
    // The reflection copy: sky (51, 153, 255) left of u = 0.5, ground (200, 50, 0) right of it.
    // The reflection rows put the water's centre (world x 0) at u 0.45, on the sky just short of
    // the edge; a normal leaning towards +x by 0.6 moves the look-up 0.06 onto the ground.
    std::vector<uint8_t> copy(kSize * kSize * 4), empty(kSize * kSize * 4, 0);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const bool sky = i % kSize < kSize / 2;
        const uint8_t colour[4] = {uint8_t(sky ? 51 : 200), uint8_t(sky ? 153 : 50), uint8_t(sky ? 255 : 0), 255};
        std::memcpy(&copy[4 * i], colour, 4);
    }
    const Values vertexValues = {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1}},
                                 {"vCameraDirXZ", {1, 0, 0, 0.25f}},
                                 {"vCameraPos", {0, 10, 0}}};
    // Fresnel exponent 1, reflectance 0.5 facing the eye, scale 1: facing the eye straight up the
    // water shows half the copy; leaning (its normal 0.8 towards the eye) it shows 0.5 + 0.5 x 0.2.
    const Values pixelValues = {{"clOceanColorV", {0.2f, 0.4f, 0.6f}},
                                {"clOceanColorH", {0.2f, 0.4f, 0.6f}},
                                {"clOceanDiffuse", {0.2f, 0.4f, 0.5f}},
                                {"vAlbedoColor", {0.5f, 0.5f, 0.4f, 1}},
                                {"vReflectance", {0.5f, 0.5f, 0.5f, 0}},
                                {"fRrTransparency", {0.25f}},
                                {"vCameraPos", {0, 10, 0}},
                                {"vWaveParam", {1, 0}},
                                {"vRlParam", {1, 0.5f, 1}},
                                {"mRlW2T", {0.5f, 0, 0, 0.45f, 0, 0, 0, 0.5f, 0, 0, 0, 1}}};
    struct Case {
        uint8_t normalRed; // the normal map's x: 128 flat, 223 leaning 0.6 towards +x
        std::array<float, 3> glow;
        float albedoRed;
        const char* what;
    };
    const Case cases[] = {{128, {0.5f * 0.2f, 0.5f * 0.6f, 0.5f}, 0.5f * 0.302f, "facing up: the sky"},
                          {223, {0.6f * 0.784f, 0.6f * 0.196f, 0.0f}, 0.4f * 0.302f, "leaning: the ground"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> normalMap(kSize * kSize * 4, 128);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            normalMap[4 * i] = c.normalRed;
        View* textures[4] = {input(kFormatR8G8B8A8Unorm, 4, normalMap), input(kFormatR8G8B8A8Unorm, 4, copy),
                             input(kFormatR8G8B8A8Unorm, 4, empty), input(kFormatR8G8B8A8Unorm, 4, empty)};
        const std::array<Texture2D*, 5> targets = drawRiverSegment(vertexValues, pixelValues, textures);
        ASSERT_NE(targets[4], nullptr);
        const std::vector<uint8_t> glow = texel(targets[3], 32, 24);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(channelHalf(glow, channel), c.glow[channel], 0.01f) << c.what << ", channel " << channel;
        // The body gives up the share it reflects.
        EXPECT_NEAR(texel(targets[0], 32, 24)[0], c.albedoRed * 255.0f, 1.5f) << c.what;
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheWaterShowsItsBodyOverItsDepthAndItsReflectionByTheFresnelTermOfTheEyesAngle) {
    // Water rows as the processor lights them: direct colour (0.4, 0.2, 0.1), ambient (0.2, 0.2,
    // 0.2), a depth whose exponents -1 with a light straight above (1/cos 1) let 2^-2 = 0.25
    // through, so the deep ambient row is 0.25 x the ambient; reflectance 0.1 facing the eye
    // (complement 0.9). The body shows (0.4, 0.2, 0.1) x 0.75 + 0.2 - 0.05 = (0.45, 0.3, 0.225);
    // the reflection copy is white, the second texture black.
    const Values rows = {{"wtCol0", {0.4f, 0.2f, 0.1f, 0}},
                         {"wtCol1", {0.2f, 0.2f, 0.2f, 1}},
                         {"wtCol2", {0.05f, 0.05f, 0.05f, 0}},
                         {"wtFad", {-1, -1, -1, 1}},
                         {"wtF0", {0.1f, 0.1f, 0.1f, 1}},
                         {"wtF1", {0.9f, 0.9f, 0.9f, 0}},
                         {"wtW2T", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                         {"wtW2E", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
                         {"wtRGBS", {1}},
                         {"wtAmp", {0.1f}}};
    // The camera: world x to clip x, world z to clip y.
    const std::vector<float> camera = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1};
    struct Eye {
        std::vector<float> position;
        float fresnel;
        const char* what;
    };
    // Straight above: the reflectance facing the eye; from far to the side at a slope of 0.2:
    // cosine 0.196, 0.1 + 0.9 x 0.804^5 = 0.402.
    const Eye eyes[] = {{{0, 10, 0, 1}, 0.1f, "from above"}, {{1000, 200, 0, 1}, 0.402f, "from the side"}};
    struct Program {
        const char* vertex;
        const char* pixel;
        const char* transform;
    };
    const Program programs[] = {{"demo_stream_water_vertex", "demo_stream_water_pixel", "swTrs"},
                                {"demo_calm_water_vertex", "demo_calm_water_pixel", "cwScl"},
                                {"demo_calm_water2_vertex", "demo_calm_water2_pixel", "cwTrs"}};
    std::vector<uint8_t> white(kSize * kSize * 4, 255), black(kSize * kSize * 4, 0);
    for (const uint32_t i : {3u, 7u})
        black[i] = 255;
    View* textures[2] = {input(kFormatR8G8B8A8Unorm, 4, white), input(kFormatR8G8B8A8Unorm, 4, black)};
    // A square over the middle of the target in the plane y = 0.
    const float corners[4][3] = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}};
    BufferDesc desc;
    desc.ByteWidth = sizeof corners;
    desc.BindFlags = kBindVertexBuffer;
    SubresourceData initial;
    initial.pSysMem = corners;
    Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
    own(buffer);
    for (const Program& p : programs) {
        for (const Eye& eye : eyes) {
            SCOPED_TRACE(std::string(p.pixel) + ", " + eye.what);
            Values values = rows;
            values[p.transform] = {1, 1, 0, 0};
            Texture2D* colour = target(kFormatR8G8B8A8Unorm);
            View* view = targetView(colour);
            const float clear[4] = {0, 0, 0, 0};
            m_context->ClearRenderTargetView(view, clear);
            Shader* vs = program(0, p.vertex);
            Shader* ps = program(4, p.pixel);
            ASSERT_TRUE(vs != nullptr && ps != nullptr);
            Values vertexValues = {{"mW2P", camera}, {"vEye", eye.position}, {p.transform, {1, 1, 0, 0}}};
            vertexValues["wtW2T"] = rows.at("wtW2T");
            vertexValues["wtW2E"] = rows.at("wtW2E");
            bindConstants(0, p.vertex, vertexValues);
            bindConstants(4, p.pixel, values);
            const std::span<const uint8_t> code = shaderprograms::findProgram(p.vertex);
            const InputElementDesc position{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0};
            InputLayout* layout = nullptr;
            ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
            own(layout);
            m_context->OMSetRenderTargets(1, &view, nullptr);
            const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
            m_context->RSSetViewports(1, &whole);
            m_context->RSSetState(m_rasterizer);
            m_context->IASetInputLayout(layout);
            m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
            const uint32_t stride = 12, offset = 0;
            m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
            m_context->VSSetShader(vs);
            m_context->PSSetShader(ps);
            m_context->PSSetShaderResources(0, 2, textures);
            SamplerState* samplers[2] = {m_sampler, m_sampler};
            m_context->PSSetSamplers(0, 2, samplers);
            m_context->Draw(4, 0);

            const float body[3] = {0.45f, 0.3f, 0.225f};
            const std::vector<uint8_t> seen = texel(colour, 32, 32);
            ASSERT_EQ(seen.size(), 4u);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(seen[c], (body[c] * (1.0f - eye.fresnel) + eye.fresnel) * 255.0f, 2.0f) << "channel " << c;
            // Opaque but for what the depth lets through of what is not reflected.
            EXPECT_NEAR(seen[3], (1.0f - 0.25f * (1.0f - eye.fresnel)) * 255.0f, 2.0f);
            EXPECT_EQ(texel(colour, 2, 2), (std::vector<uint8_t>{0, 0, 0, 0})) << "outside the water";
        }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, AGrassBladesTopMovesByTheWindsLeanAndSwayAtItsPhaseWhileItsRootStays) {
    // One blade of the grass scene's vertices: root at the origin, 8 wide and 40 high, white, seen
    // from the side (world x to clip x over 50 units, height 0..40 to clip y -0.4..0.4) by an eye
    // 1000 units away along z, so the blade stands across x.
    struct BladeVertex {
        float root[3];
        float fade;
        float corner[3];
        float normal[3];
        float tangent[3];
        float uv[2];
        uint8_t colour[4];
    };
    static_assert(sizeof(BladeVertex) == 64);
    struct Case {
        std::array<float, 3> direction;
        float power;
        float phase;
        float fade;
        float farClipEnd;
        float shift; // of the blade's top along x; NAN: nothing drawn
        const char* what;
    };
    const float pi = std::numbers::pi_v<float>;
    const Case cases[] = {
        {{1, 0, 0}, 0, 0, 5000, 20000, 0, "no wind: upright"},
        {{1, 0, 0}, 2, 0, 5000, 20000, 7, "wind along x at power 2: leans 2 x 0.7 x 5"},
        {{0, 0, 1}, 1, pi / 2, 5000, 20000, 10, "wind along z: sways across it by 2 x 5 at a quarter turn"},
        {{0, 0, 1}, 1, 3 * pi / 2, 5000, 20000, -10, "wind along z, three quarters of a turn: the other way"},
        {{1, 0, 0}, 2, 0, 500, 20000, NAN, "the eye beyond the blade's own fade distance"},
        {{1, 0, 0}, 2, 0, 5000, 900, NAN, "the eye beyond the far clip"},
    };
    // The wind's attribute: (5, 0.7, amplitude 2, 0.5); its caches as the shader class makes them.
    const float attribute[4] = {5, 0.7f, 2, 0.5f};
    std::vector<uint8_t> white(kSize * kSize * 4, 255);
    View* stage = input(kFormatR8G8B8A8Unorm, 4, white);
    const char* vertexName = "demo_grass_vertex";
    const char* pixelName = "demo_grass_pixel";
    const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
    const InputElementDesc elements[7] = {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
                                          {"BLENDWEIGHT", 0, kFormatR32Float, 0, 12, 0, 0},
                                          {"PSIZE", 0, kFormatR32G32B32Float, 0, 16, 0, 0},
                                          {"NORMAL", 0, kFormatR32G32B32Float, 0, 28, 0, 0},
                                          {"TANGENT", 0, kFormatR32G32B32Float, 0, 40, 0, 0},
                                          {"TEXCOORD", 0, kFormatR32G32Float, 0, 52, 0, 0},
                                          {"COLOR", 0, kFormatR8G8B8A8Unorm, 0, 60, 0, 0}};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 7, code.data(), code.size(), &layout), kOk);
    own(layout);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BladeVertex corners[4] = {{{0, 0, 0}, c.fade, {-4, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1}, {255, 255, 255, 255}},
                                        {{0, 0, 0}, c.fade, {4, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 1}, {255, 255, 255, 255}},
                                        {{0, 0, 0}, c.fade, {-4, 40, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0}, {255, 255, 255, 255}},
                                        {{0, 0, 0}, c.fade, {4, 40, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0}, {255, 255, 255, 255}}};
        BufferDesc desc;
        desc.ByteWidth = sizeof corners;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = corners;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        const std::array<float, 3>& w = c.direction;
        const float p = c.power;
        const Values vertexValues = {
            {"mW2P", {0.02f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 0, 0, 0, -0.4f, 0.5f, 1}},
            {"g_vEyePosition", {0, 20, 1000, 0}},
            {"g_fFarClipBegin", {c.farClipEnd / 2}},
            {"g_fFarClipEnd", {c.farClipEnd}},
            {"g_fFarScaleBegin", {10000}},
            {"g_fFarScaleEnd", {20000}},
            {"g_vWindCurrentDir", {w[0], w[1], w[2], 0}},
            {"g_fOscPhase", {c.phase}},
            {"g_vAttCache0", {w[0] * p * attribute[1] * attribute[0], w[2] * p * attribute[1] * attribute[0],
                              attribute[2] * w[2] * attribute[0], -(attribute[2] * w[0] * attribute[0])}},
            {"g_fAttCache1", {attribute[3]}}};
        const Values pixelValues = {{"cvColor", {1, 1, 1, 1}}, {"vAmbDifScl", {1, 1, 1, 1}}, {"g_vPigmentMapScale", {1, 1}}};
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, vertexName, vertexValues);
        bindConstants(4, pixelName, pixelValues);
        Texture2D* colour = target(kFormatR8G8B8A8Unorm);
        View* view = targetView(colour);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(view, clear);
        m_context->OMSetRenderTargets(1, &view, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = sizeof(BladeVertex), offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, 1, &stage);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->Draw(4, 0);

        // The middle of the blade's span along a row, in pixels (NAN where the row is empty).
        auto middle = [&](uint32_t row) {
            int first = -1, last = -1;
            for (uint32_t x = 0; x < kSize; ++x) {
                if (texel(colour, x, row)[0] > 128) {
                    if (first < 0)
                        first = int(x);
                    last = int(x);
                }
            }
            return first < 0 ? NAN : (float(first) + float(last)) / 2.0f + 0.5f;
        };
        // Row 21 is at height 50 x (1 - 43 / 64) + 20 = 36.4 (0.91 of the blade), row 43 at 1.2.
        const float nearTop = middle(21);
        const float nearRoot = middle(43);
        if (std::isnan(c.shift)) {
            EXPECT_TRUE(std::isnan(nearTop) && std::isnan(nearRoot));
            continue;
        }
        EXPECT_NEAR(nearTop, 32.0f + 0.64f * 0.91f * c.shift, 1.0f);
        EXPECT_NEAR(nearRoot, 32.0f + 0.64f * 0.03f * c.shift, 1.0f);
    }
    expectNoValidationErrors();
}

class TerrainProgramsTest : public DeferredProgramsTest {
protected:
    // A flat square of the terrain, x and z from -0.5 to 0.5 at height 0, drawn into five G-buffer
    // targets with the given pixel program and textures; its material raises it by 0.1 ("scale" w),
    // which the camera does not see. The terrain's world matrix moves it 0.25 along x; the camera
    // looks down (world x to clip x, world z to clip y, depth 0.5), so it covers clip x -0.25..0.75
    // and y -0.5..0.5: pixels 24..55 across and rows 16..47.
    // The eye stands 10 above the square's centre, or 10 below it (eyeBelow).
    // Targets 3 and 4 are cleared to `lastTargetsClear` (the others to 0).
    // The third-layer vertex program also places the third layer, repeating every 2 ("texsize1").
    void drawTerrainSquare(const char* pixelName, std::span<View* const> textures, Texture2D* (&targets)[5],
                           bool eyeBelow = false, float lastTargetsClear = 0.0f,
                           const char* vertexName = "demo_terrain_vertex") {
        View* views[5];
        for (int i = 0; i < 5; ++i) {
            targets[i] = target(kGBufferFormats[i]);
            views[i] = targetView(targets[i]);
            const float value = i >= 3 ? lastTargetsClear : 0.0f;
            const float clear[4] = {value, value, value, value};
            m_context->ClearRenderTargetView(views[i], clear);
        }
        const float corners[4][3] = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}};
        Values vertexValues = {{"mL2W", {1, 0, 0, 0.25f, 0, 1, 0, 0, 0, 0, 1, 0}},
                                     {"mW2P", {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1}},
                                     {"scale", {1, 1, 1, 0.1f}},
                                     {"texsize0", {0.5f, 0.5f, 0.5f, 0.5f}},
                                     // The blend map spans world x and z from -1 to 1.
                                     {"bmsize", {0.5f, 0.5f, 0.5f, 0.5f}},
                                     // The vertex program hands the eye and the specular colour on:
                                     // the pixel programs read no constant.
                                     {"vEye", {0.25f, eyeBelow ? -10.0f : 10.0f, 0, 1}},
                                     {"texsizeFar", {0.2f, 0.4f, 0.6f, 0}}};
        if (std::string_view(vertexName) != "demo_terrain_vertex")
            vertexValues["texsize1"] = {2.0f, 2.0f};
        const Values pixelValues = {};
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, vertexName, vertexValues);
        bindConstants(4, pixelName, pixelValues);
        const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
        const InputElementDesc position{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0};
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
        own(layout);
        BufferDesc desc;
        desc.ByteWidth = sizeof corners;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = corners;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        m_context->OMSetRenderTargets(5, views, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = 12, offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, uint32_t(textures.size()), textures.data());
        SamplerState* samplers[5] = {m_sampler, m_sampler, m_sampler, m_sampler, m_sampler};
        m_context->PSSetSamplers(0, 5, samplers);
        m_context->Draw(4, 0);
    }

    // The G-buffer's specular colour (the material's "texsizeFar") and the normal towards the eye (up,
    // or down for an eye below the square) at a pixel of the terrain.
    void expectTerrainSpecularAndNormal(Texture2D* (&targets)[5], uint32_t x, uint32_t y, bool eyeBelow = false) {
        const std::vector<uint8_t> specular = texel(targets[1], x, y);
        EXPECT_NEAR(specular[0], 51, 1);
        EXPECT_NEAR(specular[2], 153, 1);
        const std::vector<uint8_t> normal = texel(targets[2], x, y);
        EXPECT_NEAR(channel16(normal, 0), 32768, 2);
        EXPECT_NEAR(channel16(normal, 1), eyeBelow ? 0 : 65535, 2);
        EXPECT_NEAR(channel16(normal, 2), 32768, 2);
        EXPECT_EQ(channel16(normal, 3), 65535u);
    }

    // Layer 0 red, layer 1 blue, and a blend map 0 over its left half (world x < 0), 1 over its right.
    std::array<View*, 3> terrainLayers() {
        std::vector<uint8_t> red(kSize * kSize * 4), blue(kSize * kSize * 4), blend(kSize * kSize * 4);
        for (uint32_t i = 0; i < kSize * kSize; ++i) {
            const uint8_t r[4] = {200, 0, 0, 255}, b[4] = {0, 0, 200, 255};
            std::memcpy(&red[4 * i], r, 4);
            std::memcpy(&blue[4 * i], b, 4);
            const uint8_t weight = i % kSize < kSize / 2 ? 0 : 255;
            const uint8_t w[4] = {weight, 0, 0, 255};
            std::memcpy(&blend[4 * i], w, 4);
        }
        return {input(kFormatR8G8B8A8Unorm, 4, red), input(kFormatR8G8B8A8Unorm, 4, blue),
                input(kFormatR8G8B8A8Unorm, 4, blend)};
    }
};

TEST_F(TerrainProgramsTest, TheTerrainBlendsItsLayersByTheBlendMapIntoTheGBuffer) {
    Texture2D* targets[5];
    const std::array<View*, 3> textures = terrainLayers();
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_pixel", textures, targets));
    // West of x = 0 the first layer, east of it the second.
    struct Place {
        uint32_t x;
        uint8_t rgb[3];
    };
    for (const Place& p : {Place{28, {200, 0, 0}}, Place{48, {0, 0, 200}}}) {
        const std::vector<uint8_t> albedo = texel(targets[0], p.x, 32);
        ASSERT_EQ(albedo.size(), 4u);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(albedo[c], p.rgb[c], 1) << p.x << " channel " << c;
        expectTerrainSpecularAndNormal(targets, p.x, 32);
    }
    // Where the square stood before its world matrix moved it, nothing.
    EXPECT_EQ(channel16(texel(targets[2], 18, 32), 3), 0u);
    expectNoValidationErrors();
}

TEST_F(TerrainProgramsTest, EveryPixelAcrossTheBlendsEdgesShowsItsOwnMixOfTheLayers) {
    // Layer 0 red and layer 1 blue as in terrainLayers(), under a blend map of 0 west of pixel 32,
    // 0.4 (102) from 32 to 39 and 1 from 40 on (the blend map's texel n falls on pixel n). The
    // pixels of one vector on either side of an edge each keep their own mix, in the main pass and
    // in the pre-render alike (the pre-render writes its first target).
    const std::array<View*, 3> layers = terrainLayers();
    std::vector<uint8_t> blend(kSize * kSize * 4);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint32_t column = i % kSize;
        const uint8_t w[4] = {uint8_t(column < 32 ? 0 : column < 40 ? 102 : 255), 0, 0, 255};
        std::memcpy(&blend[4 * i], w, 4);
    }
    View* textures[3] = {layers[0], layers[1], input(kFormatR8G8B8A8Unorm, 4, blend)};
    for (const char* pixel : {"demo_terrain_pixel", "demo_terrain_pre_render_pixel"}) {
        Texture2D* targets[5];
        ASSERT_NO_FATAL_FAILURE(drawTerrainSquare(pixel, textures, targets));
        for (const uint32_t y : {16u, 32u, 47u})
            for (uint32_t x = 24; x <= 55; ++x) {
                const std::vector<uint8_t> albedo = texel(targets[0], x, y);
                ASSERT_EQ(albedo.size(), 4u);
                const int red = x < 32 ? 200 : x < 40 ? 120 : 0;
                EXPECT_NEAR(albedo[0], red, 1) << pixel << " " << x << "," << y;
                EXPECT_NEAR(albedo[1], 0, 1) << pixel << " " << x << "," << y;
                EXPECT_NEAR(albedo[2], 200 - red, 1) << pixel << " " << x << "," << y;
            }
    }
    expectNoValidationErrors();
}

// A chunk of three layers is laid by its pre-render: the first two blended by the blend map's red,
// then the third (t4) over them by its green. Layer 0 red, layer 1 blue, the red of the map 0 west
// of x = 0 and 1 east of it, its green 0 where world z < 0 and 1 where z > 0; the third layer
// green.
TEST_F(TerrainProgramsTest, TheThirdLayersPreRenderLaysTheThirdLayerOverTheBlendByTheMapsGreen) {
    const std::array<View*, 3> layers = terrainLayers();
    std::vector<uint8_t> blend(kSize * kSize * 4), green(kSize * kSize * 4);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint8_t w[4] = {uint8_t(i % kSize < kSize / 2 ? 0 : 255), uint8_t(i / kSize < kSize / 2 ? 0 : 255), 0,
                              255};
        std::memcpy(&blend[4 * i], w, 4);
        const uint8_t g[4] = {0, 200, 0, 255};
        std::memcpy(&green[4 * i], g, 4);
    }
    View* textures[5] = {layers[0], layers[1], input(kFormatR8G8B8A8Unorm, 4, blend), nullptr,
                         input(kFormatR8G8B8A8Unorm, 4, green)};
    Texture2D* targets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_third_layer_pre_render_pixel", textures, targets, false,
                                              0.0f, "demo_terrain_third_layer_vertex"));
    struct Place {
        uint32_t x, y;
        uint8_t rgb[3];
    };
    // World z grows up the picture: the half where z > 0 is drawn on rows 16..31.
    for (const Place& p : {Place{28, 44, {200, 0, 0}}, Place{48, 44, {0, 0, 200}}, Place{28, 20, {0, 200, 0}},
                           Place{48, 20, {0, 200, 0}}}) {
        const std::vector<uint8_t> albedo = texel(targets[0], p.x, p.y);
        ASSERT_EQ(albedo.size(), 4u);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(albedo[c], p.rgb[c], 1) << p.x << "," << p.y << " channel " << c;
    }
    expectNoValidationErrors();
}

// A chunk wholly where the blend map is 0 is not pre-rendered: its main pass reads its first layer
// itself. That writes the G-buffer the pre-render's blend and the main pass's load of it would
// write, byte for byte, and reads neither the second layer nor the blend map (here both would turn
// the pixels blue).
TEST_F(TerrainProgramsTest, TheOneLayerMainPassWritesWhatThePreRenderedBlendGivesWhereTheBlendMapIsZero) {
    std::vector<uint8_t> grain(kSize * kSize * 4), blue(kSize * kSize * 4), none(kSize * kSize * 4),
        full(kSize * kSize * 4);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint8_t g[4] = {uint8_t(i * 37 % 251), uint8_t(i * 11 % 241), uint8_t(i * 7 % 239), 255};
        const uint8_t b[4] = {0, 0, 200, 255}, zero[4] = {0, 0, 0, 255}, one[4] = {255, 0, 0, 255};
        std::memcpy(&grain[4 * i], g, 4);
        std::memcpy(&blue[4 * i], b, 4);
        std::memcpy(&none[4 * i], zero, 4);
        std::memcpy(&full[4 * i], one, 4);
    }
    View* layer0 = input(kFormatR8G8B8A8Unorm, 4, grain);
    View* layer1 = input(kFormatR8G8B8A8Unorm, 4, blue);
    View* blended[3] = {layer0, layer1, input(kFormatR8G8B8A8Unorm, 4, none)};
    Texture2D* preTargets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_pre_render_pixel", blended, preTargets));
    // The main pass after the pre-render loads its colour (an 8-bit target, as the field's).
    const std::vector<uint8_t> preRendered = GpuTest(m_device).subresourceBytes(preTargets[0], 0);
    ASSERT_EQ(preRendered.size(), size_t(kSize) * kSize * 4);
    View* afterPreRender[4] = {layer0, layer1, blended[2], input(kFormatR8G8B8A8Unorm, 4, preRendered)};
    Texture2D* expectedTargets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_pre_rendered_pixel", afterPreRender, expectedTargets));
    View* oneLayer[3] = {layer0, layer1, input(kFormatR8G8B8A8Unorm, 4, full)};
    Texture2D* oneLayerTargets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_cover_pixel", oneLayer, oneLayerTargets));
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE("target " + std::to_string(t));
        const std::vector<uint8_t> expected = GpuTest(m_device).subresourceBytes(expectedTargets[t], 0);
        const std::vector<uint8_t> actual = GpuTest(m_device).subresourceBytes(oneLayerTargets[t], 0);
        ASSERT_EQ(actual.size(), expected.size());
        ASSERT_FALSE(actual.empty());
        EXPECT_TRUE(actual == expected);
    }
    // The square was drawn (the grain's first layer, not the clear and not blue).
    const std::vector<uint8_t> middle = texel(oneLayerTargets[0], 40, 32);
    ASSERT_EQ(middle.size(), 4u);
    EXPECT_EQ(middle[3], 255);
    EXPECT_FALSE(middle[0] == 0 && middle[1] == 0 && middle[2] == 200);
    EXPECT_FALSE(middle[0] == 0 && middle[1] == 0 && middle[2] == 0);
    expectNoValidationErrors();
}

// A blended chunk draws no pre-render either: its main pass blends the layers itself. That writes
// the G-buffer the pre-render's blend and the main pass's load of it would write, byte for byte,
// at every weight of the map (a grain in both layers, every weight from 0 to 255 in the map).
TEST_F(TerrainProgramsTest, TheBlendingMainPassWritesWhatThePreRenderedBlendGives) {
    std::vector<uint8_t> grain0(kSize * kSize * 4), grain1(kSize * kSize * 4), weights(kSize * kSize * 4);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint8_t g0[4] = {uint8_t(i * 37 % 251), uint8_t(i * 11 % 241), uint8_t(i * 7 % 239), 255};
        const uint8_t g1[4] = {uint8_t(i * 5 % 233), uint8_t(i * 29 % 229), uint8_t(i * 13 % 227), 255};
        const uint8_t w[4] = {uint8_t(i * 97 % 256), 0, 0, 255};
        std::memcpy(&grain0[4 * i], g0, 4);
        std::memcpy(&grain1[4 * i], g1, 4);
        std::memcpy(&weights[4 * i], w, 4);
    }
    View* textures[3] = {input(kFormatR8G8B8A8Unorm, 4, grain0), input(kFormatR8G8B8A8Unorm, 4, grain1),
                         input(kFormatR8G8B8A8Unorm, 4, weights)};
    Texture2D* preTargets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_pre_render_pixel", textures, preTargets));
    const std::vector<uint8_t> preRendered = GpuTest(m_device).subresourceBytes(preTargets[0], 0);
    ASSERT_EQ(preRendered.size(), size_t(kSize) * kSize * 4);
    View* afterPreRender[4] = {textures[0], textures[1], textures[2], input(kFormatR8G8B8A8Unorm, 4, preRendered)};
    Texture2D* expectedTargets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_pre_rendered_pixel", afterPreRender, expectedTargets));
    Texture2D* blendingTargets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_pixel", textures, blendingTargets));
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE("target " + std::to_string(t));
        const std::vector<uint8_t> expected = GpuTest(m_device).subresourceBytes(expectedTargets[t], 0);
        const std::vector<uint8_t> actual = GpuTest(m_device).subresourceBytes(blendingTargets[t], 0);
        ASSERT_EQ(actual.size(), expected.size());
        ASSERT_FALSE(actual.empty());
        EXPECT_TRUE(actual == expected);
    }
    // The square was drawn, and the map's weights reach it: its albedo is not layer 0's alone.
    const std::vector<uint8_t> middle = texel(blendingTargets[0], 40, 32);
    ASSERT_EQ(middle.size(), 4u);
    EXPECT_EQ(middle[3], 255);
    Texture2D* firstLayerTargets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_cover_pixel", textures, firstLayerTargets));
    EXPECT_FALSE(GpuTest(m_device).subresourceBytes(firstLayerTargets[0], 0) ==
                 GpuTest(m_device).subresourceBytes(blendingTargets[0], 0));
    expectNoValidationErrors();
}

TEST_F(TerrainProgramsTest, TheTerrainsNormalFacesTheEyeOnEitherSideOfTheGround) {
    const std::array<View*, 3> layers = terrainLayers();
    for (const char* pixel : {"demo_terrain_pixel", "demo_terrain_cover_pixel"})
        for (const bool eyeBelow : {false, true}) {
            SCOPED_TRACE(std::string(pixel) + (eyeBelow ? ", eye below" : ", eye above"));
            Texture2D* targets[5];
            ASSERT_NO_FATAL_FAILURE(drawTerrainSquare(pixel, layers, targets, eyeBelow));
            for (const uint32_t x : {28u, 48u})
                expectTerrainSpecularAndNormal(targets, x, 32, eyeBelow);
        }
    expectNoValidationErrors();
}

TEST_F(TerrainProgramsTest, TheTerrainsMainPassesWriteTheFirstThreeTargetsAndLeaveTheGlowAndTheFifthAsTheyAre) {
    // The terrain draws first after the G-buffer's clear and has no glow: the clear's values stay
    // in targets 3 and 4 (here a half grey, to tell them from a written zero).
    const std::array<View*, 3> layers = terrainLayers();
    View* textures[4] = {layers[0], layers[1], layers[2], layers[0]};
    for (const char* pixel : {"demo_terrain_pixel", "demo_terrain_cover_pixel", "demo_terrain_pre_rendered_pixel"}) {
        SCOPED_TRACE(pixel);
        Texture2D* targets[5];
        ASSERT_NO_FATAL_FAILURE(drawTerrainSquare(pixel, textures, targets, false, 0.5f));
        expectTerrainSpecularAndNormal(targets, 28, 32);
        const std::vector<uint8_t> glow = texel(targets[3], 28, 32), fifth = texel(targets[4], 28, 32);
        ASSERT_EQ(glow.size(), 8u);
        ASSERT_EQ(fifth.size(), 4u);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(channelHalf(glow, c), 0.5f) << "glow channel " << c;
            EXPECT_NEAR(fifth[size_t(c)], 128, 1) << "fifth target channel " << c;
        }
    }
    expectNoValidationErrors();
}

TEST_F(TerrainProgramsTest, TheCoverTerrainShowsItsFirstLayerWhateverTheSecondAndTheBlendMapHold) {
    // The blend map of terrainLayers() would bring the second layer (blue) in east of x = 0: the
    // cover terrain's program shows the first (red) on both sides.
    Texture2D* targets[5];
    const std::array<View*, 3> textures = terrainLayers();
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_cover_pixel", textures, targets));
    for (const uint32_t x : {28u, 48u}) {
        const std::vector<uint8_t> albedo = texel(targets[0], x, 32);
        ASSERT_EQ(albedo.size(), 4u);
        EXPECT_NEAR(albedo[0], 200, 1) << x;
        EXPECT_EQ(albedo[2], 0) << x;
        expectTerrainSpecularAndNormal(targets, x, 32);
    }
    EXPECT_EQ(channel16(texel(targets[2], 18, 32), 3), 0u);
    expectNoValidationErrors();
}

TEST_F(TerrainProgramsTest, TheTerrainDrawnAfterItsPreRenderTakesThePreRenderedColourAtItsOwnPixel) {
    // The pre-rendered colour holds each texel's column and row (x 4) in red and green, so a read
    // of a neighbour, a filtered read or the layers (red and blue, as above) all show.
    std::vector<uint8_t> placed(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint8_t t[4] = {uint8_t(4 * x), uint8_t(4 * y), 77, 255};
            std::memcpy(&placed[4 * (y * kSize + x)], t, 4);
        }
    const std::array<View*, 3> layers = terrainLayers();
    View* textures[4] = {layers[0], layers[1], layers[2], input(kFormatR8G8B8A8Unorm, 4, placed)};
    Texture2D* targets[5];
    ASSERT_NO_FATAL_FAILURE(drawTerrainSquare("demo_terrain_pre_rendered_pixel", textures, targets));
    for (const auto& [x, y] :
         {std::pair{24u, 16u}, std::pair{28u, 32u}, std::pair{48u, 21u}, std::pair{55u, 47u}}) {
        const std::vector<uint8_t> albedo = texel(targets[0], x, y);
        ASSERT_EQ(albedo.size(), 4u);
        EXPECT_EQ(albedo[0], 4 * x) << x << "," << y;
        EXPECT_EQ(albedo[1], 4 * y) << x << "," << y;
        EXPECT_EQ(albedo[2], 77) << x << "," << y;
        expectTerrainSpecularAndNormal(targets, x, y);
    }
    // Outside the square the pre-rendered colour is not copied.
    EXPECT_EQ(texel(targets[0], 20, 32)[1], 0);
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheSkyPlaneLooksAlongItsRaysThroughItsTexturesItsScatteringAndItsGlow) {
    // The sky matrix turns the clip position (x, y, z, 1) at the sky's clip depth z (1 at the far
    // plane of an ordinary projection, 0 at that of a reversed one) into the ray (x, y, 1): the
    // forward 1 comes from row 2 for depth 1 and from row 3 for depth 0. Pixel rows run down from
    // clip y = 1.
    const auto direction = [](uint32_t px, uint32_t py) {
        const float x = (float(px) + 0.5f) / 32.0f - 1.0f;
        const float y = 1.0f - (float(py) + 0.5f) / 32.0f;
        const float length = std::sqrt(x * x + y * y + 1.0f);
        return std::array<float, 3>{x / length, y / length, 1.0f / length};
    };
    // The sky's colour texture holds its row and column (x 4) in red and green; the haze is blue
    // and covers the texture's lower half.
    std::vector<uint8_t> colour(kSize * kSize * 4), haze(kSize * kSize * 4, 0), black(kSize * kSize * 4, 0);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            uint8_t* c = &colour[(y * kSize + x) * 4];
            c[0] = uint8_t(y * 4);
            c[1] = uint8_t(x * 4);
            c[2] = 0;
            c[3] = 255;
            if (y >= kSize / 2) {
                haze[(y * kSize + x) * 4 + 2] = 200;
                haze[(y * kSize + x) * 4 + 3] = 255;
            }
        }
    using Colour = std::array<float, 3>;
    struct Case {
        const char* name;
        float farZ;
        float row2z;
        float row3z;
        bool textures;
        Values pixel;
        std::function<Colour(const std::array<float, 3>&)> expected;
    };
    const std::vector<float> none4 = {0, 0, 0, 0};
    const Values quiet = {{"Scat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
                          {"litCol", {1, 1, 1, 1}},
                          {"cGlow", none4}};
    const auto with = [](Values values, const Values& more) {
        for (const auto& [name, value] : more)
            values[name] = value;
        return values;
    };
    // Textures alone: the height h = (d.y + 1) / 2 (sdSc (-1, 0.5)) picks the row 64 x (1 - h),
    // the azimuth the column 64 x (atan2(x, z) / 2 pi + 1/2); the haze covers the rows below the
    // horizon.
    const auto textured = [](const std::array<float, 3>& d) {
        const float v = 1.0f - (d[1] + 1.0f) * 0.5f;
        if (v >= 0.5f)
            return Colour{0, 0, 200};
        const float u = std::atan2(d[0], d[2]) / (2.0f * std::numbers::pi_v<float>) + 0.5f;
        return Colour{std::floor(v * 64.0f) * 4.0f, std::floor(u * 64.0f) * 4.0f, 0};
    };
    const Values texturedValues = with(quiet, {{"bkSc", {1, 1}}, {"bkEms", {0, 0}}, {"sdSc", {-1, 0.5f}}});
    // Scattering alone, over black textures: the path to a shell 10 above an eye 10 from the centre
    // (-10 up + sqrt(100 up^2 + 300)), kept under the fog's end 12; extinction 2^(-0.1 path);
    // Rayleigh (0.5, 0.25, 0.125) x (1 + cos^2) and Mie 0.1 / (1.25 - cos)^1.5 (g = 0.5) with the
    // light travelling straight down.
    const Values scatterValues = with(quiet, {{"Scat", {-0.1f, -0.1f, -0.1f, 0, 0, 0, 0, 0, 0.5f, 0.25f, 0.125f, -1,
                                                        0.1f, 0.1f, 0.1f, 1.25f}},
                                              {"skyPos", {-10, 100, 300, 0}},
                                              {"fog", {1.0f / 12.0f, 0, 0, 0}},
                                              {"litDir", {0, -1, 0, 0}}});
    const auto scattered = [](const std::array<float, 3>& d) {
        const float up = std::max(d[1], 0.0f);
        const float path = std::min(-10.0f * up + std::sqrt(100.0f * up * up + 300.0f), 12.0f);
        const float taken = 1.0f - std::exp2(-0.1f * path);
        const float mie = 0.1f / std::pow(1.25f - d[1], 1.5f);
        const float rayleigh = 1.0f + d[1] * d[1];
        return Colour{(0.5f * rayleigh + mie) * taken * 255.0f, (0.25f * rayleigh + mie) * taken * 255.0f,
                      (0.125f * rayleigh + mie) * taken * 255.0f};
    };
    // The glow alone: its light travels along -z, so it sits ahead; ramp 1 - 2 sin(elevation).
    const Values glowValues =
        with(quiet, {{"cGlow", {1, 0.5f, 0.25f, 0.8f}}, {"vGlowDir", {0, 0, -1}}, {"hGlowParam", {-2, 1}}});
    const auto glowing = [](const std::array<float, 3>& d) {
        const float ramp = std::clamp(1.0f - 2.0f * d[1], 0.0f, 1.0f);
        const float strength = 0.8f * ramp * d[2] * d[2] * 255.0f;
        return Colour{strength, 0.5f * strength, 0.25f * strength};
    };
    const Case cases[] = {{"textures", 1.0f, 1.0f, 0.0f, true, texturedValues, textured},
                          {"textures at a reversed far plane", 0.0f, 7.0f, 1.0f, true, texturedValues, textured},
                          {"scattering", 1.0f, 1.0f, 0.0f, false, scatterValues, scattered},
                          {"glow", 1.0f, 1.0f, 0.0f, false, glowValues, glowing}};
    const char* vertexName = "demo_sky_plane_vertex";
    const char* pixelName = "demo_sky_plane_pixel";
    const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
    const InputElementDesc position{"POSITION", 0, kFormatR32G32Float, 0, 0, 0, 0};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
    own(layout);
    const float quad[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
    BufferDesc desc;
    desc.ByteWidth = sizeof quad;
    desc.BindFlags = kBindVertexBuffer;
    SubresourceData initial;
    initial.pSysMem = quad;
    Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
    own(buffer);
    View* coloured[2] = {input(kFormatR8G8B8A8Unorm, 4, colour), input(kFormatR8G8B8A8Unorm, 4, haze)};
    View* blackened[2] = {input(kFormatR8G8B8A8Unorm, 4, black), input(kFormatR8G8B8A8Unorm, 4, black)};
    Texture2D* sky = target(kFormatR8G8B8A8Unorm);
    View* skyView = targetView(sky);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(skyView, clear);
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        // The vertex program takes the pixel stage's rows too (in its pixel-stage block, as the
        // engine writes them, and the scene's rows in their blocks, which reach both stages): the
        // pixel program gets them as flat interpolants.
        bindConstants(0, vertexName,
                      with(c.pixel, {{"mC2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, c.row2z, 0, 0, 0, c.row3z, 1}},
                                     {"fProjFarZ", {c.farZ}}}));
        bindConstants(4, pixelName, {});
        m_context->OMSetRenderTargets(1, &skyView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = 8, offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, 2, c.textures ? coloured : blackened);
        SamplerState* samplers[2] = {m_sampler, m_sampler};
        m_context->PSSetSamplers(0, 2, samplers);
        m_context->Draw(4, 0);
        // Ahead, up to the left, down to the right and far up.
        for (const auto& [x, y] : {std::pair{32u, 32u}, std::pair{10u, 5u}, std::pair{50u, 60u}, std::pair{40u, 1u}}) {
            const Colour want = c.expected(direction(x, y));
            const std::vector<uint8_t> got = texel(sky, x, y);
            ASSERT_EQ(got.size(), 4u);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], std::min(want[k], 255.0f), 4.5f) << x << ", " << y << " channel " << k;
            EXPECT_EQ(got[3], 255);
        }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, ADecalsBoxLaysItsTextureOnceWhereTheSurfaceLiesInsideItAndABoxWithoutVolumeNothing) {
    // The camera is the identity (projection and world coincide), so a pixel's surface lies at
    // (its clip x, its clip y, its depth) and the eye looks along +z from far before every box.
    // Decal 2's box holds x -1..0 (the left half), y -1..1 and z 0.1..0.3; its first channel lays
    // texture 1 (200, 100, 50, opaque) at strength 0.5, its second names no texture, the others
    // have no strength. Its faces towards the eye's side of z are dropped: the box is drawn once
    // over the left half. Decal 5's box holds the right half but has no volume (decal number -1):
    // nothing of it is drawn. The surfaces lie at depth 0.2, but for pixels 16 to 23 across, at 0.6
    // (behind the box, inside its outline), and the top eight rows are still at the depth clear.
    std::vector<uint8_t> depth(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float value = y < 8 ? 1.0f : (x >= 16 && x < 24 ? 0.6f : 0.2f);
            std::memcpy(&depth[(y * kSize + x) * 4], &value, 4);
        }
    auto plain = [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        std::vector<uint8_t> texels(kSize * kSize * 4);
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = r;
            texels[i + 1] = g;
            texels[i + 2] = b;
            texels[i + 3] = a;
        }
        return texels;
    };
    // Seven float4 a decal: the world-to-box columns, the texture indices, the strengths, then
    // the two parameters, the angle, pi and 0.5.
    std::vector<float> params(6 * 28, 0.0f);
    auto decal = [&](uint32_t n, std::initializer_list<float> record) {
        std::copy(record.begin(), record.end(), params.begin() + n * 28);
    };
    decal(2, {1, 0, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 5, -1, 1, -1, 0, 0, 0.5f, 1, 0, 0, 0, 0, 0, 3.14159265f,
              0.5f, 0, 0, 0});
    decal(5, {1, 0, 0, -0.5f, 0, 0.5f, 0, 0, 0, 0, 5, -1, 1, -1, 0, 0, 0.5f, 1, 0, 0, 0, 0, 0, 3.14159265f,
              0.5f, 0, 0, 0});
    std::vector<float> boxes;
    addBox(boxes, 2, {0, 0, -10}, {-1, 0}, {-1, 1}, {0.1f, 0.3f});
    addBox(boxes, -1, {0, 0, -10}, {0, 1}, {-1, 1}, {0.1f, 0.3f});
    View* black = input(kFormatR8G8B8A8Unorm, 4, plain(0, 0, 0, 255));
    View* decalTextures[4] = {black, input(kFormatR8G8B8A8Unorm, 4, plain(200, 100, 50, 255)), black, black};
    Texture2D* gbuffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(gbuffer = drawDecals(depth, params, boxes, decalTextures));

    // Inside: the left half below the top rows, half the texture over the cleared black (laid
    // twice it would be three quarters). Outside: the top rows, pixels 16 to 23 (their surfaces
    // behind the box) and the right half (the box without volume); the target's alpha is kept.
    for (const auto& [x, y] : {std::pair{2u, 8u}, std::pair{12u, 40u}, std::pair{31u, 63u}}) {
        const std::vector<uint8_t> got = texel(gbuffer, x, y);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_NEAR(got[0], 100, 1) << x << ", " << y;
        EXPECT_NEAR(got[1], 50, 1) << x << ", " << y;
        EXPECT_NEAR(got[2], 25, 1) << x << ", " << y;
        EXPECT_EQ(got[3], 0) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{10u, 7u}, std::pair{18u, 20u}, std::pair{23u, 32u}, std::pair{33u, 10u},
                               std::pair{62u, 62u}})
        EXPECT_EQ(texel(gbuffer, x, y), std::vector<uint8_t>(4, 0)) << x << ", " << y;
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, BoxesDrawnOverOneAnotherLayTheirDecalsInTheOrderTheyAreDrawn) {
    // Every surface lies at depth 0.2. The boxes hold the lower half (clip y -1..0) and z 0.1..0.3;
    // decals 0 and 2 the right half, 1 and 3 the left, drawn in the order 0 to 3. So a left pixel
    // lays 1, then 3, a right pixel 0, then 2, and the upper half lies in no box. Decal 0 lays the
    // orange texture at strength 1, 1 and 2 the blue at 0.5, 3 the orange at 0.5.
    std::vector<uint8_t> depth(kSize * kSize * 4);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const float value = 0.2f;
        std::memcpy(&depth[i * 4], &value, 4);
    }
    std::vector<float> params(4 * 28, 0.0f);
    std::vector<float> boxes;
    auto decal = [&](uint32_t n, bool right, float texture, float strength) {
        const float record[28] = {1, 0, 0, right ? -0.5f : 0.5f, 0, 1, 0, 0.5f, 0, 0, 5, -1, texture, -1, -1, -1,
                                  strength, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0};
        std::copy(std::begin(record), std::end(record), params.begin() + n * 28);
        addBox(boxes, float(n), {0, 0, -10}, right ? std::array<float, 2>{0, 1} : std::array<float, 2>{-1, 0},
               {-1, 0}, {0.1f, 0.3f});
    };
    decal(0, true, 1, 1.0f);
    decal(1, false, 2, 0.5f);
    decal(2, true, 2, 0.5f);
    decal(3, false, 1, 0.5f);
    auto plain = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> texels(kSize * kSize * 4);
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = r;
            texels[i + 1] = g;
            texels[i + 2] = b;
            texels[i + 3] = 255;
        }
        return texels;
    };
    View* black = input(kFormatR8G8B8A8Unorm, 4, plain(0, 0, 0));
    View* decalTextures[4] = {black, input(kFormatR8G8B8A8Unorm, 4, plain(200, 100, 50)),
                              input(kFormatR8G8B8A8Unorm, 4, plain(0, 0, 200)), black};
    Texture2D* gbuffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(gbuffer = drawDecals(depth, params, boxes, decalTextures));

    // Left: orange at 0.5 over blue at 0.5 over black gives (100, 50, 75) (the other order would
    // give (50, 25, 112)). Right: blue at 0.5 over the opaque orange gives (100, 50, 125).
    struct Case {
        uint32_t x, y;
        std::array<int, 4> rgba;
    };
    const Case cases[] = {{4, 40, {100, 50, 75, 0}},  {30, 63, {100, 50, 75, 0}}, {33, 40, {100, 50, 125, 0}},
                          {60, 60, {100, 50, 125, 0}}, {4, 10, {0, 0, 0, 0}},      {60, 30, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> got = texel(gbuffer, c.x, c.y);
        ASSERT_EQ(got.size(), 4u);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(got[size_t(channel)], c.rgba[size_t(channel)], 1) << c.x << ", " << c.y << " channel " << channel;
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, OnlyTheChannelsThatLayATextureShowItWhicheverOfTheFourTheyName) {
    // Two boxes over the lower half (z 0.1..0.3, every surface at 0.2), the left one decal 0 and the
    // right one decal 1. The textures: 0 orange, 1 grey, 2 blue, 3 green. Decal 0's channels name
    // 5 (no texture) at strength 1, 0 at 0.5, 2 at 0 and 3 at 0.5: only the orange and then the
    // green lay. Decal 1's name 1 at 0.5, 1 at 0, -1 at 1 and 2 at 0: only the grey lays, once.
    std::vector<uint8_t> depth(kSize * kSize * 4);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const float value = 0.2f;
        std::memcpy(&depth[i * 4], &value, 4);
    }
    std::vector<float> params(2 * 28, 0.0f);
    std::vector<float> boxes;
    auto decal = [&](uint32_t n, bool right, std::array<float, 4> textures, std::array<float, 4> strengths) {
        float record[28] = {1, 0, 0, right ? -0.5f : 0.5f, 0, 1, 0, 0.5f, 0, 0, 5, -1};
        std::copy(textures.begin(), textures.end(), record + 12);
        std::copy(strengths.begin(), strengths.end(), record + 16);
        record[23] = 0.5f;
        std::copy(std::begin(record), std::end(record), params.begin() + n * 28);
        addBox(boxes, float(n), {0, 0, -10}, right ? std::array<float, 2>{0, 1} : std::array<float, 2>{-1, 0},
               {-1, 0}, {0.1f, 0.3f});
    };
    decal(0, false, {5, 0, 2, 3}, {1, 0.5f, 0, 0.5f});
    decal(1, true, {1, 1, -1, 2}, {0.5f, 0, 1, 0});
    auto plain = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> texels(kSize * kSize * 4);
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = r;
            texels[i + 1] = g;
            texels[i + 2] = b;
            texels[i + 3] = 255;
        }
        return texels;
    };
    View* decalTextures[4] = {input(kFormatR8G8B8A8Unorm, 4, plain(200, 100, 50)),
                              input(kFormatR8G8B8A8Unorm, 4, plain(100, 100, 100)),
                              input(kFormatR8G8B8A8Unorm, 4, plain(0, 0, 200)),
                              input(kFormatR8G8B8A8Unorm, 4, plain(0, 200, 0))};
    Texture2D* gbuffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(gbuffer = drawDecals(depth, params, boxes, decalTextures));

    // Left: green at 0.5 over orange at 0.5, coverage 0.75, laid by that coverage over black:
    // (50, 125, 12.5). Right: grey at 0.5 laid by 0.5: (50, 50, 50). The upper half lies in no box.
    struct Case {
        uint32_t x, y;
        std::array<int, 3> rgb;
    };
    const Case cases[] = {{4, 40, {50, 125, 12}}, {30, 63, {50, 125, 12}}, {33, 40, {50, 50, 50}},
                          {60, 60, {50, 50, 50}},  {4, 10, {0, 0, 0}},       {60, 30, {0, 0, 0}}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> got = texel(gbuffer, c.x, c.y);
        ASSERT_EQ(got.size(), 4u);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(got[size_t(channel)], c.rgb[size_t(channel)], 1) << c.x << ", " << c.y << " channel " << channel;
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheDecalsReadEachPixelsOwnDepthTexelAsTheFilteredReadAtItsCentreDid) {
    // One box over the whole tile (z 0.1..0.3, drawn once from its far face), its first channel
    // laying texture 1 at full strength. The texture's colour changes with its row, and its row is
    // the box's z, so each pixel's colour tells the depth it read. The depths vary texel by texel:
    // most inside the box, every fifth behind it (0.6), every seventh at the depth clear.
    std::vector<uint8_t> depth(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t n = y * kSize + x;
            const float value = n % 7 == 0 ? 1.0f : n % 5 == 0 ? 0.6f : 0.105f + 0.19f * float((x * 13 + y * 29) % 61) / 61.0f;
            std::memcpy(&depth[n * 4], &value, 4);
        }
    std::vector<uint8_t> rows(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint8_t texel[4] = {uint8_t(4 * y), uint8_t(255 - 4 * y), uint8_t(3 * x), 255};
            std::memcpy(&rows[(y * kSize + x) * 4], texel, 4);
        }
    const std::vector<float> params = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 5, -1, 1, -1, -1, -1,
                                       1,    0, 0, 0, 0, 0,    0, 3.14159265f, 0.5f, 0, 0, 0};
    std::vector<float> boxes;
    addBox(boxes, 0, {0, 0, -10}, {-1, 1}, {-1, 1}, {0.1f, 0.3f});
    View* black = input(kFormatR8G8B8A8Unorm, 4, std::vector<uint8_t>(kSize * kSize * 4, 0));
    View* decalTextures[4] = {black, input(kFormatR8G8B8A8Unorm, 4, rows), black, black};
    SamplerDesc linearDesc;
    linearDesc.Filter = kFilterMinMagMipLinear;
    SamplerState* linear = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(&linearDesc, &linear), kOk);
    own(linear);

    Texture2D* loaded = nullptr;
    Texture2D* filtered = nullptr;
    ASSERT_NO_FATAL_FAILURE(loaded = drawDecals(depth, params, boxes, decalTextures));
    ASSERT_NO_FATAL_FAILURE(filtered = drawDecals(depth, params, boxes, decalTextures,
                                                  "decal_bench_filtered_depth_pixel", linear));
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const std::vector<uint8_t> got = texel(loaded, x, y);
            ASSERT_EQ(got, texel(filtered, x, y)) << x << ", " << y;
            const uint32_t n = y * kSize + x;
            if (n % 7 == 0 || n % 5 == 0) {
                EXPECT_EQ(got, std::vector<uint8_t>(4, 0)) << "no surface in the box at " << x << ", " << y;
                continue;
            }
            // Row 64 (z + 0.5) of the texture, z = 5 depth - 1: its red is four times the row.
            float value = 0.0f;
            std::memcpy(&value, &depth[n * 4], 4);
            const int row = std::min(int(std::floor((5.0f * value - 0.5f) * kSize)), int(kSize) - 1);
            EXPECT_NEAR(got[0], 4 * row, 4) << x << ", " << y;
            colours.insert(got[0]);
        }
    // Neighbouring pixels read depths far apart: the colours are many, not one.
    EXPECT_GT(colours.size(), 20u);
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheGBufferEditWritesEachPixelsOwnTexelBackWhereItsOwnDepthLiesInTheVolume) {
    // The volume is the unit box about the origin of an identity camera (every matrix the
    // identity), drawn as a full-screen quad: a pixel's surface (clip x, clip y, depth) lies in it
    // in the middle half of the tile where its depth is below 0.5. Depths and G-buffer colours
    // change texel by texel, so a pixel that read another texel than its own would show it.
    std::vector<uint8_t> depth(kSize * kSize * 4), albedo(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t n = y * kSize + x;
            const float value = (x * 7 + y * 3) % 4 == 0 ? 0.8f : 0.3f;
            std::memcpy(&depth[n * 4], &value, 4);
            const uint8_t colour[4] = {uint8_t(4 * x), uint8_t(4 * y), uint8_t((x * 31 + y * 17) % 256), 255};
            std::memcpy(&albedo[n * 4], colour, 4);
        }
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const char* vertexName = "demo_gbuffer_edit_vertex";
    const char* pixelName = "demo_gbuffer_edit_pixel";
    Shader* vs = program(0, vertexName);
    Shader* ps = program(4, pixelName);
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    bindConstants(0, vertexName, {{"mL2V", identity}, {"mV2P", identity}, {"fCameraNear", {0}}});
    bindConstants(4, pixelName, {{"mP2W", identity}, {"mW2V", identity}, {"uvOffset", {0, 0}}, {"cDiff", {1, 1, 1, 1}}});
    const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
    const InputElementDesc position{"POSITION", 0, kFormatR32G32Float, 0, 0, 0, 0};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
    own(layout);
    const float quad[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
    BufferDesc desc;
    desc.ByteWidth = sizeof quad;
    desc.BindFlags = kBindVertexBuffer;
    SubresourceData initial;
    initial.pSysMem = quad;
    Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
    own(buffer);
    View* inputs[2] = {input(kFormatR32Float, 4, depth), input(kFormatR8G8B8A8Unorm, 4, albedo)};
    Texture2D* edited = target(kFormatR8G8B8A8Unorm);
    View* editedView = targetView(edited);
    const float clear[4] = {0, 0, 0, 0};
    m_context->ClearRenderTargetView(editedView, clear);
    m_context->OMSetRenderTargets(1, &editedView, nullptr);
    const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
    m_context->RSSetViewports(1, &whole);
    m_context->RSSetState(m_rasterizer);
    m_context->IASetInputLayout(layout);
    m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
    const uint32_t stride = 8, offset = 0;
    m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    m_context->VSSetShader(vs);
    m_context->PSSetShader(ps);
    m_context->PSSetShaderResources(0, 2, inputs);
    m_context->Draw(4, 0);

    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t n = y * kSize + x;
            const bool middle = x >= kSize / 4 && x < 3 * kSize / 4 && y >= kSize / 4 && y < 3 * kSize / 4;
            const bool inside = middle && (x * 7 + y * 3) % 4 != 0;
            const std::vector<uint8_t> want =
                inside ? std::vector<uint8_t>(albedo.begin() + n * 4, albedo.begin() + n * 4 + 4)
                       : std::vector<uint8_t>(4, 0);
            ASSERT_EQ(texel(edited, x, y), want) << x << ", " << y;
        }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheHeightFogRebuildsEachPixelsWorldHeightFromTheDepthAndFogsBelowItsLayer) {
    // A camera with near 1 and far 100, a 90-degree view (tan 1) and a square screen; the view
    // looks down -z from an eye 3 up (the inverse view's last row). The depth's linearisation
    // (A, B) is what the engine writes: the distance d lies at the depth -A - B / d.
    const float n = 1.0f, f = 100.0f;
    const float a = f / (n - f), b = f * n / (f - n);
    const auto depthAt = [&](float distance) { return -a - b / distance; };
    // The left half's surfaces stand 10 away and are orange, the right half's 2 and teal. The scene
    // is packed 11-11-10 float, made for unordered access, as the scene's colour targets are: each
    // channel's value is exact in its packing (0.75 and 0.375: exponent 14 and 13, half the
    // mantissa), so a read that mixed up the channels' places fails the halves' colours.
    const float leftColour[3] = {0.75f, 0.375f, 0.0f}, rightColour[3] = {0.0f, 0.375f, 0.75f};
    const uint32_t leftBits = (14u << 6 | 32u) | (13u << 6 | 32u) << 11;
    const uint32_t rightBits = (13u << 6 | 32u) << 11 | (14u << 5 | 16u) << 22;
    // The bottom eight rows are the sky below the horizon: no surface was drawn there, so their
    // depth is the cleared far end of the range (1), whose rays reach far under the fog's layer.
    constexpr uint32_t kSkyFromRow = kSize - 8;
    std::vector<uint8_t> depth(kSize * kSize * 4), scene(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float value = y >= kSkyFromRow ? 1.0f : depthAt(x < kSize / 2 ? 10.0f : 2.0f);
            std::memcpy(&depth[(y * kSize + x) * 4], &value, 4);
            std::memcpy(&scene[(y * kSize + x) * 4], x < kSize / 2 ? &leftBits : &rightBits, 4);
        }
    // The layer and fade-in rows are (scale, offset) pairs as the fog shader writes them: a layer
    // from start s to end e is (1 / (e - s), -s / (e - s)), a fade-in that is off (1, 0).
    // One layer of fog from height 3 down to 1 (-0.5, 1.5), blue at half strength; no fade-in.
    // The texture-coordinate offset moves the depth and the colour reads alike, by a
    // quarter of the screen (16 texels) in the second draw; the ray stays the pixel's own. The
    // third draw gives the same fog as layer 1, after a layer 0 whose range would fog more but
    // whose colour has no strength (alpha 0), so it leaves the colour as it is. The fog has two
    // layers: in the fourth draw the tables' last two entries, red at full strength from height 9
    // down to 8.5 (-2, 18), are not the fog's and leave the first draw's fog as it is. The fifth
    // draw fades the fog in from distance 1 to 5 (0.25, -0.25): a quarter of it on the near
    // surfaces (2 away), all of it on the far ones.
    const std::vector<float> projectionToView = {a, b, 1, 1};
    struct Case {
        float shift;
        std::vector<float> params;
        std::vector<float> colours;
        std::vector<float> fadeIn = {1, 0};
    };
    const Case cases[] = {
        {0.0f, {-0.5f, 1.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0.25f, {-0.5f, 1.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Each layer's pair takes a row of four (the constants' packing).
        {0.0f, {-2, 18, 0, 0, -0.5f, 1.5f, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0.0f, {-0.5f, 1.5f, 0, 0, 0, 0, 0, 0, -2, 18, 0, 0, -2, 18}, {0, 0, 1, 0.5f, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1}},
        {0.0f,
         {-0.5f, 1.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0.25f, -0.25f}},
    };
    for (const Case& fog : cases) {
        const float shift = fog.shift;
        SCOPED_TRACE(testing::Message() << "shift " << shift << ", layer 0 alpha " << fog.colours[3]
                                        << ", fade-in scale " << fog.fadeIn[0]);
        // The vertex program takes every value (the pixel stage's rows in its pixel-stage block, as
        // the engine writes them); its pixels get them as flat interpolants.
        const Values vertexValues = {{"hfogStart", {0}},
                                     {"vP2V", projectionToView},
                                     {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1}},
                                     {"hfogFadeIn", fog.fadeIn},
                                     {"hfogParams", fog.params},
                                     {"hfogColors", fog.colours},
                                     {"uvOffset", {shift, 0}}};
        const char* vertexName = "demo_height_fog_vertex";
        const char* pixelName = "demo_height_fog_pixel";
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, vertexName, vertexValues);
        const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
        const InputElementDesc position{"POSITION", 0, kFormatR32G32Float, 0, 0, 0, 0};
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
        own(layout);
        const float quad[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
        BufferDesc desc;
        desc.ByteWidth = sizeof quad;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = quad;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        View* inputs[2] = {input(kFormatR32Float, 4, depth),
                           input(kFormatR11G11B10Float, 4, scene, kBindShaderResource | kBindUnorderedAccess)};
        Texture2D* fogged = target(kFormatR8G8B8A8Unorm);
        View* foggedView = targetView(fogged);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(foggedView, clear);
        m_context->OMSetRenderTargets(1, &foggedView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = 8, offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, 2, inputs);
        SamplerState* samplers[2] = {m_sampler, m_sampler};
        m_context->PSSetSamplers(0, 2, samplers);
        m_context->Draw(4, 0);

        // A pixel's surface lies at height h = 3 + y x d (y its clip height, d the distance of the
        // texel it reads): its fog is saturate(1.5 - 0.5 h) x saturate(the fade-in at d) at half
        // strength over that texel's colour. Pixel (10, 48) reads column 26 when shifted, in the
        // near half only if the depth took the offset once. The sky's pixels keep their colour: at
        // the far plane they once took the layer's full strength, a flat band under the horizon.
        for (const auto& [x, y] : {std::pair{10u, 48u}, std::pair{40u, 34u}, std::pair{46u, 52u}, std::pair{20u, 10u},
                                   std::pair{10u, 60u}, std::pair{46u, 60u}}) {
            const uint32_t read = x + uint32_t(shift * float(kSize));
            const float clipY = 1.0f - (float(y) + 0.5f) / 32.0f;
            const float distance = read < kSize / 2 ? 10.0f : 2.0f;
            const float* colour = read < kSize / 2 ? leftColour : rightColour;
            const float height = 3.0f + clipY * distance;
            const float fade = std::clamp(distance * fog.fadeIn[0] + fog.fadeIn[1], 0.0f, 1.0f);
            const float density =
                y >= kSkyFromRow ? 0.0f : std::clamp(1.5f - 0.5f * height, 0.0f, 1.0f) * fade * 0.5f;
            const float want[3] = {255.0f * colour[0] * (1.0f - density), 255.0f * colour[1] * (1.0f - density),
                                   255.0f * (colour[2] * (1.0f - density) + density)};
            const std::vector<uint8_t> got = texel(fogged, x, y);
            ASSERT_EQ(got.size(), 4u);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[c], 2.5f) << x << ", " << y << " channel " << c;
        }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, ACloudPuffShowsItsOwnAtlasCellFadedByItsCornersAndClearWhereItsTexelIsClear) {
    // The atlas: 2 x 2 cells of 32 x 32 texels; red and green give the texel's place inside its
    // cell, blue the cell's number, alpha a value of the cell's own, clear in a 3-texel frame
    // around every cell (the gaps between the puff shapes).
    std::vector<uint8_t> atlas(kSize * kSize * 4);
    const auto cellAlpha = [](uint32_t tx, uint32_t ty) -> uint8_t {
        const uint32_t cx = tx % 32, cy = ty % 32;
        if (cx < 3 || cx >= 29 || cy < 3 || cy >= 29)
            return 0;
        return uint8_t(60 + 60 * (tx / 32 + 2 * (ty / 32)));
    };
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            uint8_t* t = &atlas[(y * kSize + x) * 4];
            t[0] = uint8_t((x % 32) * 8);
            t[1] = uint8_t((y % 32) * 8);
            t[2] = uint8_t(80 * (x / 32 + 2 * (y / 32)));
            t[3] = cellAlpha(x, y);
        }
    // One quad as the puff builder writes it, for the lower right cell (u, v 0.5..1): vertex 0
    // (uMax, vMin), 1 (uMax, vMax), 2 (uMin, vMin), 3 (uMin, vMax), the right corners at full fade
    // and the left ones at none, the packed word's low bytes the corner codes and byte 2 a
    // thickness code. The positions span clip x and y -1..1 before the local-to-world block's move.
    struct PuffVertex {
        float position[3];
        float normal[3];
        float tangent[3];
        uint8_t packed[4];
        float texCoord[2];
    };
    static_assert(sizeof(PuffVertex) == 48);
    const PuffVertex quad[4] = {{{1, 1, 0.5f}, {0, -1, 0}, {1, 0, 0}, {218, 218, 161, 255}, {1.0f, 0.5f}},
                                {{1, -1, 0.5f}, {0, -1, 0}, {1, 0, 0}, {218, 37, 161, 255}, {1.0f, 1.0f}},
                                {{-1, 1, 0.5f}, {0, -1, 0}, {1, 0, 0}, {37, 218, 161, 0}, {0.5f, 0.5f}},
                                {{-1, -1, 0.5f}, {0, -1, 0}, {1, 0, 0}, {37, 37, 161, 0}, {0.5f, 1.0f}}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    const char* vertexName = "demo_cloud_particle_vertex";
    const char* pixelName = "demo_cloud_particle_pixel";
    Shader* vs = program(0, vertexName);
    Shader* ps = program(4, pixelName);
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    // The block moves the puff half a unit right (columns of its 4x3 matrix, the move in w), so
    // the left quarter of the target stays untouched.
    bindConstants(0, vertexName, {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                                  {"mL2W", {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0}}});
    const float light[4] = {1, 0.5f, 1, 1}, diffuse[4] = {0.8f, 1, 0.6f, 0.9f}, emissive[4] = {0.1f, 0, 0.2f, 1};
    bindConstants(4, pixelName, {{"litCol", {light, light + 4}},
                                 {"cDiff", {diffuse, diffuse + 4}},
                                 {"cEmis", {emissive, emissive + 4}}});
    const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
    const InputElementDesc elements[5] = {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
                                          {"NORMAL", 0, kFormatR32G32B32Float, 0, 12, 0, 0},
                                          {"TANGENT", 0, kFormatR32G32B32Float, 0, 24, 0, 0},
                                          {"COLOR", 0, kFormatR8G8B8A8Unorm, 0, 36, 0, 0},
                                          {"TEXCOORD", 0, kFormatR32G32Float, 0, 40, 0, 0}};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 5, code.data(), code.size(), &layout), kOk);
    own(layout);
    Buffer* buffers[2] = {};
    const struct {
        const void* data;
        uint32_t bytes;
        uint32_t bind;
    } made[2] = {{quad, sizeof quad, kBindVertexBuffer}, {indices, sizeof indices, kBindIndexBuffer}};
    for (int i = 0; i < 2; ++i) {
        BufferDesc desc;
        desc.ByteWidth = made[i].bytes;
        desc.BindFlags = made[i].bind;
        SubresourceData initial;
        initial.pSysMem = made[i].data;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffers[i]), kOk);
        own(buffers[i]);
    }
    View* piece = input(kFormatR8G8B8A8Unorm, 4, atlas);
    Texture2D* sky = target(kFormatR8G8B8A8Unorm);
    View* skyView = targetView(sky);
    const float clear[4] = {0, 0, 0, 0};
    m_context->ClearRenderTargetView(skyView, clear);
    m_context->OMSetRenderTargets(1, &skyView, nullptr);
    const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
    m_context->RSSetViewports(1, &whole);
    m_context->RSSetState(m_rasterizer);
    m_context->IASetInputLayout(layout);
    m_context->IASetPrimitiveTopology(kTopologyTriangleList);
    const uint32_t stride = 48, offset = 0;
    m_context->IASetVertexBuffers(0, 1, &buffers[0], &stride, &offset);
    m_context->IASetIndexBuffer(buffers[1], kFormatR16Uint, 0);
    m_context->VSSetShader(vs);
    m_context->PSSetShader(ps);
    m_context->PSSetShaderResources(0, 1, &piece);
    m_context->PSSetSamplers(0, 1, &m_sampler);
    m_context->DrawIndexed(6, 0, 0);

    // Pixel (x, y) lies at s = (x + 0.5) / 64 - 1/4 across the moved quad and t = (y + 0.5) / 64
    // down it: the texel 32 + 32 s, 32 + 32 t of the cell, at the fade s.
    int clearTexels = 0;
    for (uint32_t y = 1; y < kSize; y += 6)
        for (uint32_t x = 0; x < kSize; x += 3) {
            const std::vector<uint8_t> got = texel(sky, x, y);
            ASSERT_EQ(got.size(), 4u);
            const float s = (float(x) + 0.5f) / 64.0f - 0.25f;
            if (s < 0.0f) {
                EXPECT_EQ(got, (std::vector<uint8_t>{0, 0, 0, 0})) << x << ", " << y << " lies left of the puff";
                continue;
            }
            const float t = (float(y) + 0.5f) / 64.0f;
            const uint32_t tx = uint32_t(32.0f + 32.0f * s), ty = uint32_t(32.0f + 32.0f * t);
            const uint8_t* want = &atlas[(ty * kSize + tx) * 4];
            const float lit[3] = {0.8f * 1.0f + 0.1f, 1.0f * 0.5f + 0.0f, 0.6f * 1.0f + 0.2f};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], std::min(float(want[c]) * lit[c], 255.0f), 1.5f)
                    << x << ", " << y << " channel " << c;
            EXPECT_NEAR(got[3], float(want[3]) * s * 0.9f, 2.0f) << x << ", " << y << " alpha";
            clearTexels += want[3] == 0 ? 1 : 0;
        }
    EXPECT_GT(clearTexels, 0) << "the samples cross the cell's clear frame";
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheCloudPlaneLaysItsGridOverItsRectangleBentByTheDomeAndCoveredByItsHeightMap) {
    // The height map: full cover in texel columns below 40, a quarter from there on.
    std::vector<uint8_t> height(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            for (int c = 0; c < 4; ++c)
                height[(y * kSize + x) * 4 + c] = x < 40 ? 255 : 64;
    const auto coverAt = [](uint32_t tx) { return tx < 40 ? 1.0f : 64.0f / 255.0f; };
    // One cell: the grid's four (u, v) corners as the plane's strip (1, 3, 0, 2). The rectangle
    // is 40 x 20 from (-20, -10); the dome (peak 3, curvature -0.01) puts the corners, 500^0.5
    // from the middle, at height -2; 1 / R^2 = 0.001 fades them to 0.5. The camera looks down: clip
    // x = x / 40 and clip y = z / 20 + y / 4, so the dome's height moves the quad half a screen
    // down: it covers pixels 16..47 across and 32..63 down. Layer 0's scale 0.5 and offset 0.25
    // give texel column 64 (u / 2 + 1/4) = pixel column.
    const float grid[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint16_t strip[4] = {1, 3, 0, 2};
    const Values common = {{"mW2P", {1.0f / 40.0f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 1.0f / 20.0f, 0, 0, 0, 0, 0.5f, 1}},
                           {"vPosOf", {40, 20, -20, -10}},
                           {"vTexOf", {0.5f, 0.5f, 1, 1, 0.25f, 0, 0, 0}},
                           {"vRange", {0.001f, 0.5f, 3, -0.01f}},
                           {"vTraceDeltaScale", {0.5f / 40.0f, 0.5f / 20.0f, 0, 0}},
                           {"cDif", {0.8f, 0.6f, 1.0f, 0.9f}},
                           {"fNoiseScale", {1}}};
    struct Case {
        const char* name;
        std::vector<float> trace;
        float absorption;
        float offsetU;
    };
    // The light through the sheet: exp(-thickness x scattering attenuation x cover), the trace's
    // steps held to 0 so each reads the pixel's own cover. The map repeats: a layer scrolled on by
    // a whole repeat (the map's sampler clamps) covers the plane as before.
    const Case cases[] = {{"clear sheet", {0, 1, 0, 0}, 0.0f, 0.25f},
                          {"thick sheet", {2, 0.5f, 0, 0}, 1.0f, 0.25f},
                          {"scrolled a whole repeat", {0, 1, 0, 0}, 0.0f, 1.25f}};
    const char* vertexName = "demo_cloud_plane_vertex";
    const char* pixelName = "demo_cloud_plane_pixel";
    const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
    const InputElementDesc position{"POSITION", 0, kFormatR32G32Float, 0, 0, 0, 0};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
    own(layout);
    Buffer* buffers[2] = {};
    const struct {
        const void* data;
        uint32_t bytes;
        uint32_t bind;
    } made[2] = {{grid, sizeof grid, kBindVertexBuffer}, {strip, sizeof strip, kBindIndexBuffer}};
    for (int i = 0; i < 2; ++i) {
        BufferDesc desc;
        desc.ByteWidth = made[i].bytes;
        desc.BindFlags = made[i].bind;
        SubresourceData initial;
        initial.pSysMem = made[i].data;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffers[i]), kOk);
        own(buffers[i]);
    }
    View* map = input(kFormatR8G8B8A8Unorm, 4, height);
    Texture2D* sky = target(kFormatR8G8B8A8Unorm);
    View* skyView = targetView(sky);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values values = common;
        values["vTraceParams"] = c.trace;
        values["vTexOf"][4] = c.offsetU;
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, vertexName, values);
        // The transform is the vertex program's alone.
        values.erase("mW2P");
        bindConstants(4, pixelName, values);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(skyView, clear);
        m_context->OMSetRenderTargets(1, &skyView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = 8, offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffers[0], &stride, &offset);
        m_context->IASetIndexBuffer(buffers[1], kFormatR16Uint, 0);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, 1, &map);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->DrawIndexed(4, 0, 0);
        for (uint32_t y = 2; y < kSize; y += 5)
            for (uint32_t x = 1; x < kSize; x += 3) {
                const std::vector<uint8_t> got = texel(sky, x, y);
                ASSERT_EQ(got.size(), 4u);
                if (x < 16 || x >= 48 || y < 32) {
                    EXPECT_EQ(got, (std::vector<uint8_t>{0, 0, 0, 0})) << x << ", " << y << " lies off the plane";
                    continue;
                }
                const float cover = coverAt(x);
                const float light = std::exp(-c.absorption * cover);
                const float want[4] = {0.8f * light, 0.6f * light, 1.0f * light, cover * 0.5f * 0.5f * 0.9f};
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(got[k], want[k] * 255.0f, 2.0f) << x << ", " << y << " channel " << k;
            }
    }
    expectNoValidationErrors();
}

// The noise pass fills its whole target with gradient noise around the middle grey, four channels
// each by its own settings, and a target of a whole number of lattice cells tiles. The permutation
// table is the engine's for seed 1; the sampling ranges are those the engine writes for a 64-wide
// target, 2 octaves and a range of 16: 64 x 2^-1 x 16 = 512, two cells of the first octave.
TEST_F(DeferredProgramsTest, TheNoisePassFillsItsTargetWithNoiseAroundTheMiddleGreyThatTilesAcrossItsEdges) {
    std::vector<uint8_t> table(256 * 4);
    {
        uint8_t entries[256];
        for (uint32_t i = 0; i < 256; ++i)
            entries[i] = uint8_t(i);
        uint32_t state = 1;
        for (uint32_t i = 0; i < 256; ++i) {
            state = state * 69069u + 1u;
            std::swap(entries[i], entries[(state >> 16) & 255u]);
        }
        for (uint32_t i = 0; i < 256; ++i)
            std::memset(&table[4 * i], entries[i], 4);
    }
    Texture2DDesc tableDesc;
    tableDesc.Width = 256;
    tableDesc.Height = 1;
    tableDesc.Format = kFormatR8G8B8A8Unorm;
    tableDesc.BindFlags = kBindShaderResource;
    SubresourceData tableData;
    tableData.pSysMem = table.data();
    tableData.SysMemPitch = 256 * 4;
    Texture2D* tableTexture = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&tableDesc, &tableData, &tableTexture), kOk);
    own(tableTexture);
    View* tableView = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(tableTexture, nullptr, &tableView), kOk);
    own(tableView);

    const char* vertexName = "demo_noise_vertex";
    const char* pixelName = "demo_noise_pixel";
    const std::span<const uint8_t> code = shaderprograms::findProgram(vertexName);
    const InputElementDesc position{"POSITION", 0, kFormatR32G32Float, 0, 0, 0, 0};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
    own(layout);
    const float quad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    BufferDesc quadDesc;
    quadDesc.ByteWidth = sizeof quad;
    quadDesc.BindFlags = kBindVertexBuffer;
    SubresourceData quadData;
    quadData.pSysMem = quad;
    Buffer* quadBuffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&quadDesc, &quadData, &quadBuffer), kOk);
    own(quadBuffer);
    Texture2D* noise = target(kFormatR8G8B8A8Unorm);
    View* noiseView = targetView(noise);

    // The octave counts as the engine writes an int array: one register each.
    const auto octaves = [](int32_t n) {
        std::vector<float> words(16, 0.0f);
        for (int c = 0; c < 4; ++c)
            words[4 * c] = std::bit_cast<float>(n);
        return words;
    };
    struct Case {
        const char* name;
        int32_t octaves;
        float scale;
        bool flat;
    };
    const Case cases[] = {{"two octaves", 2, 1.0f, false}, {"no octaves", 0, 1.0f, true}, {"scale 0", 2, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shader* vs = program(0, vertexName);
        Shader* ps = program(4, pixelName);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, vertexName, {{"vSamplingRangeU", {512, 512, 512, 512}}, {"vSamplingRangeV", {512, 512, 512, 512}}});
        // Channels 0 and 1 alike; channel 2 half a cell along.
        bindConstants(4, pixelName,
                      {{"vSamplingOffset", {0, 0, 0.5f, 0}}, {"nOctave", octaves(c.octaves)},
                       {"vPersistence", {0.5f, 0.5f, 0.5f, 0.5f}}, {"vNoiseScale", {c.scale, c.scale, c.scale, c.scale}}});
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(noiseView, clear);
        m_context->OMSetRenderTargets(1, &noiseView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = 8, offset = 0;
        m_context->IASetVertexBuffers(0, 1, &quadBuffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->PSSetShaderResources(0, 1, &tableView);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->Draw(4, 0);

        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(noise, 0);
        ASSERT_EQ(bytes.size(), size_t(kSize) * kSize * 4);
        const auto at = [&](uint32_t x, uint32_t y, int channel) { return int(bytes[(y * kSize + x) * 4 + channel]); };
        if (c.flat) {
            for (uint32_t y = 0; y < kSize; ++y)
                for (uint32_t x = 0; x < kSize; ++x)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_NEAR(at(x, y, k), 128, 1) << x << ", " << y << " channel " << k;
            continue;
        }
        int lowest = 255, highest = 0, differs = 0;
        double sum = 0.0, inside = 0.0, seams = 0.0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const int v = at(x, y, 0);
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
                sum += v;
                ASSERT_NEAR(at(x, y, 1), v, 1) << x << ", " << y << ": channels of one setting agree";
                differs += std::abs(at(x, y, 2) - v) > 20 ? 1 : 0;
                // Neighbours across the target's edges (the wrap) and inside it.
                (x + 1 == kSize ? seams : inside) += std::abs(at((x + 1) % kSize, y, 0) - v);
                (y + 1 == kSize ? seams : inside) += std::abs(at(x, (y + 1) % kSize, 0) - v);
            }
        EXPECT_LT(lowest, 90) << "the noise spreads below the middle";
        EXPECT_GT(highest, 166) << "the noise spreads above the middle";
        EXPECT_NEAR(sum / (kSize * kSize), 128.0, 20.0);
        EXPECT_GT(differs, 100) << "channel 2's offset moves its noise";
        const double seamSteps = 2.0 * kSize, insideSteps = 2.0 * kSize * kSize - seamSteps;
        EXPECT_LT(seams / seamSteps, 2.0 * inside / insideSteps + 1.0) << "the edges meet as the inside does";
    }
    expectNoValidationErrors();
}

// The state manager sends one of its rows again only when the row's place in the programs
// changes: a program that keeps a row where the other programs keep something else reads their
// values. The sky programs keep every scene row they read where most programs keep it.
TEST(SkyProgramPlaces, TheSkyProgramsReadTheSceneRowsWhereTheOtherProgramsKeepThem) {
    using Place = std::pair<uint32_t, uint32_t>;
    // Where each program keeps a variable: its block's slot and its offset in the block.
    const auto placesOf = [](const ProgramImage& image) {
        std::map<std::string, Place> places;
        for (const ProgramConstantBuffer& buffer : image.constantBuffers)
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == buffer.name)
                    for (const ProgramVariable& variable : buffer.variables)
                        places[variable.name] = {resource.bindPoint, variable.offset};
        return places;
    };
    const char* const sceneRows[] = {"mW2P", "mL2W", "cDiff", "cEmis", "litDir", "litCol", "ambLit", "Scat", "fog"};
    // The programs of one source file share its blocks: a program's family is its name without
    // the stage.
    const auto family = [](const std::string& name) { return name.substr(0, name.rfind('_')); };
    std::map<std::string, std::map<Place, int>> counts;
    std::map<uint32_t, std::set<std::string>> slotFamilies;
    for (const shaderprograms::Program& program : shaderprograms::programs()) {
        ProgramImage image;
        if (!readProgram(program.bytes, program.size, image))
            continue;
        for (const auto& [name, place] : placesOf(image)) {
            ++counts[name][place];
            slotFamilies[place.first].insert(family(program.name));
        }
    }
    const auto commonest = [&](const std::string& name) {
        Place best{};
        int most = 0;
        for (const auto& [place, count] : counts[name])
            if (count > most) {
                best = place;
                most = count;
            }
        return std::pair{best, most};
    };
    for (const char* program : {"demo_sky_plane_vertex", "demo_sky_plane_pixel", "demo_cloud_plane_vertex",
                                "demo_cloud_plane_pixel", "demo_cloud_particle_vertex", "demo_cloud_particle_pixel"}) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(program);
        ProgramImage image;
        ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image)) << program;
        const std::map<std::string, Place> places = placesOf(image);
        for (const char* row : sceneRows) {
            const auto found = places.find(row);
            // The puffs' own light colour shares its name with the lights' row.
            if (found == places.end() || (family(program) == "demo_cloud_particle" && std::string(row) == "litCol"))
                continue;
            const auto [place, count] = commonest(row);
            if (count < 2) {
                // Kept by this program alone: no other program has anything in its slot.
                EXPECT_EQ(slotFamilies[found->second.first], (std::set<std::string>{family(program)}))
                    << program << " keeps " << row << " in slot b" << found->second.first;
                continue;
            }
            EXPECT_EQ(found->second, place) << program << " keeps " << row << " at b" << found->second.first
                                            << " + " << found->second.second << ", most programs at b"
                                            << place.first << " + " << place.second;
        }
    }
}

} // namespace

TEST_F(DeferredProgramsTest, TheDepthEyeVoxelAndMultiReflectanceProgramsPlaceTheFaceByItsBlockAndTheCamera) {
    // The square and the moves of the G-buffer test above: it covers pixels 40..55 across and
    // 16..31 down once placed, and stood round the middle before. Each vertex program feeds a
    // pixel program that writes alpha 1 where it draws.
    const float corners[4][3] = {
        {-0.25f, -0.25f, 0.5f}, {-0.25f, 0.25f, 0.5f}, {0.25f, -0.25f, 0.5f}, {0.25f, 0.25f, 0.5f}};
    const Values vertexValues = {{"mL2W", {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0}},
                                 {"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.25f, 0, 1}}};
    const Values outlinePixel = {{"cvColor", {1, 1, 1, 1}},
                                 {"cDiff", {1, 1, 1, 1}},
                                 {"vOLColorScaler", {1, 1, 1}},
                                 {"vOLAmbEfScaler", {1, 1, 1}}};
    const Values voxelPixel = {{"cDiff", {1, 1, 1, 1}}};
    struct Case {
        const char* vertex;
        const char* pixel;
        const Values* pixelValues;
    };
    for (const Case& c : {Case{"demo_write_depth_vertex", "demo_outline_pixel", &outlinePixel},
                          Case{"demo_multi_brdf_vertex", "demo_outline_pixel", &outlinePixel},
                          Case{"demo_twinkle_eye_vertex", "demo_outline_pixel", &outlinePixel},
                          Case{"demo_voxelize_vertex", "demo_voxelize_pixel", &voxelPixel}}) {
        SCOPED_TRACE(c.vertex);
        Texture2D* colour = target(kFormatR8G8B8A8Unorm);
        View* view = targetView(colour);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(view, clear);
        Shader* vs = program(0, c.vertex);
        Shader* ps = program(4, c.pixel);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, c.vertex, vertexValues);
        bindConstants(4, c.pixel, *c.pixelValues);
        const std::span<const uint8_t> code = shaderprograms::findProgram(c.vertex);
        const InputElementDesc position{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0};
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
        own(layout);
        BufferDesc desc;
        desc.ByteWidth = sizeof corners;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = corners;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        m_context->OMSetRenderTargets(1, &view, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = 12, offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->Draw(4, 0);
        for (const auto& [x, y] : {std::pair{41, 17}, std::pair{48, 24}, std::pair{54, 30}})
            EXPECT_EQ(texel(colour, x, y).at(3), 255) << x << ", " << y;
        for (const auto& [x, y] : {std::pair{32, 32}, std::pair{24, 24}, std::pair{48, 40}})
            EXPECT_EQ(texel(colour, x, y).at(3), 0) << x << ", " << y;
        expectNoValidationErrors();
    }
}

TEST_F(DeferredProgramsTest, TheDepthProgramsWriteTheDepthTheyLandAtIntoAFloatColourTarget) {
    // A square at depth 0.3 whose vertices all follow bone 1 (weight 1), which moves them half a
    // screen right; bone 0 is the identity. The plain programs place it by the first block, the
    // skinned one by its bone: it covers pixels 24..39 across (skinned: 40..55) and 8..23 down. A
    // cascade kept in a float colour target takes the depth from the colour the program writes.
    // The skinned and the textured vertex carry their texture coordinates: v runs from 0 at the
    // square's top to 1 at its bottom, where the position's x and z would give 0.3 all over.
    struct Vertex {
        float position[3];
        uint8_t bones[4];
        float weights[4];
        float uv[2];
    };
    const Vertex corners[4] = {{{-0.25f, 0.25f, 0.3f}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1}},
                               {{-0.25f, 0.75f, 0.3f}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0}},
                               {{0.25f, 0.25f, 0.3f}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1}},
                               {{0.25f, 0.75f, 0.3f}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0}}};
    // A diffuse texture whose upper texel is clear and lower one opaque.
    const uint8_t cutOut[2][4] = {{255, 255, 255, 0}, {255, 255, 255, 255}};
    Texture2DDesc cutOutDesc;
    cutOutDesc.Width = 1;
    cutOutDesc.Height = 2;
    cutOutDesc.Format = kFormatR8G8B8A8Unorm;
    cutOutDesc.BindFlags = kBindShaderResource;
    SubresourceData cutOutData;
    cutOutData.pSysMem = cutOut;
    cutOutData.SysMemPitch = 4;
    Texture2D* cutOutTexture = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&cutOutDesc, &cutOutData, &cutOutTexture), kOk);
    own(cutOutTexture);
    View* cutOutView = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(cutOutTexture, nullptr, &cutOutView), kOk);
    own(cutOutView);
    const Values cutOutValues = {{"cDiff", {1, 1, 1, 1}}};
    const Values vertexValues = {{"mL2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0}},
                                 {"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    const Values alphaValues = {{"cDiff", {1, 1, 1, 1}}, {"atest", {0.9f}}};
    const Values none = {};
    struct Case {
        const char* vertex;
        const char* pixel;
        const Values* pixelValues;
        int left;
        View* diffuse = nullptr;
    };
    // The alpha-tested program without a diffuse texture has no alpha to test: the square is whole.
    // The shadow map's one with the cut-out texture keeps the square's lower half alone (its fixed
    // threshold 0.5 clips the clear texel), for the characters' casters and the placed ones alike.
    for (const Case& c :
         {Case{"demo_write_depth_vertex", "demo_write_depth_pixel", &none, 24},
          Case{"demo_write_depth_textured_vertex", "demo_write_depth_pixel", &none, 24},
          Case{"demo_write_depth_skinned_vertex", "demo_write_depth_pixel", &none, 40},
          Case{"demo_write_depth_skinned_vertex", "demo_write_depth_alpha_pixel", &alphaValues, 40},
          Case{"demo_write_depth_skinned_vertex", "demo_shadow_map_alpha_pixel", &cutOutValues, 40, cutOutView},
          Case{"demo_write_depth_textured_vertex", "demo_shadow_map_alpha_pixel", &cutOutValues, 24, cutOutView}}) {
        SCOPED_TRACE(std::string(c.vertex) + " with " + c.pixel);
        Texture2D* colour = target(kFormatR32Float);
        View* view = targetView(colour);
        const float clear[4] = {1, 1, 1, 1};
        m_context->ClearRenderTargetView(view, clear);
        Shader* vs = program(0, c.vertex);
        Shader* ps = program(4, c.pixel);
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        bindConstants(0, c.vertex, vertexValues);
        bindConstants(4, c.pixel, *c.pixelValues);
        const std::span<const uint8_t> code = shaderprograms::findProgram(c.vertex);
        const InputElementDesc elements[4] = {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
                                              {"BLENDINDICES", 0, kFormatR8G8B8A8Uint, 0, 12, 0, 0},
                                              {"BLENDWEIGHT", 0, kFormatR32G32B32A32Float, 0, 16, 0, 0},
                                              {"TEXCOORD", 0, kFormatR32G32Float, 0, 32, 0, 0}};
        // Each vertex program is fed what it reads: the position alone, with its texture
        // coordinates, or with its bones as well.
        std::vector<InputElementDesc> fed = {elements[0]};
        if (std::string(c.vertex).find("skinned") != std::string::npos)
            fed = {elements[0], elements[1], elements[2], elements[3]};
        else if (std::string(c.vertex).find("textured") != std::string::npos)
            fed = {elements[0], elements[3]};
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(fed.data(), uint32_t(fed.size()), code.data(), code.size(), &layout),
                  kOk);
        own(layout);
        BufferDesc desc;
        desc.ByteWidth = sizeof corners;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = corners;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        m_context->OMSetRenderTargets(1, &view, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = sizeof(Vertex), offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        View* diffuse = c.diffuse;
        m_context->PSSetShaderResources(0, 1, &diffuse);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->Draw(4, 0);
        View* unbound = nullptr;
        m_context->PSSetShaderResources(0, 1, &unbound);
        const auto depthAt = [&](int x, int y) {
            const std::vector<uint8_t> bytes = texel(colour, uint32_t(x), uint32_t(y));
            float value = -1.0f;
            if (bytes.size() == 4)
                std::memcpy(&value, bytes.data(), 4);
            return value;
        };
        if (c.diffuse == nullptr) {
            for (const auto& [x, y] : {std::pair{c.left + 1, 9}, std::pair{c.left + 8, 16}, std::pair{c.left + 14, 22}})
                EXPECT_NEAR(depthAt(x, y), 0.3f, 1e-4f) << x << ", " << y;
        } else {
            for (const auto& [x, y] : {std::pair{c.left + 1, 17}, std::pair{c.left + 14, 22}})
                EXPECT_NEAR(depthAt(x, y), 0.3f, 1e-4f) << x << ", " << y << " (opaque texel)";
            for (const auto& [x, y] : {std::pair{c.left + 1, 9}, std::pair{c.left + 14, 14}})
                EXPECT_EQ(depthAt(x, y), 1.0f) << x << ", " << y << " (clear texel)";
        }
        for (const auto& [x, y] : {std::pair{c.left + 8, 30}, std::pair{c.left - 8, 16}, std::pair{c.left + 8, 2}})
            EXPECT_EQ(depthAt(x, y), 1.0f) << x << ", " << y;
        expectNoValidationErrors();
    }
}

TEST_F(DeferredProgramsTest, TheNoiseQuadFillsTheWholeTargetWithEachChannelsOwnNoise) {
    // The noise shader's quad: corners (0, 0), (1, 0), (0, 1), (1, 1) of two floats, as a strip.
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // A permutation table of 256 entries, each texel holding its entry in all four channels.
    std::vector<uint8_t> table(kSize * kSize * 4, 0);
    for (uint32_t i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c)
            table[4 * i + c] = uint8_t((i * 167 + 13) & 255);
    Texture2DDesc tableDesc;
    tableDesc.Width = 256;
    tableDesc.Height = 1;
    tableDesc.Format = kFormatR8G8B8A8Unorm;
    tableDesc.BindFlags = kBindShaderResource;
    SubresourceData tableData;
    tableData.pSysMem = table.data();
    tableData.SysMemPitch = 256 * 4;
    Texture2D* tableTexture = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&tableDesc, &tableData, &tableTexture), kOk);
    own(tableTexture);
    View* tableView = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(tableTexture, nullptr, &tableView), kOk);
    own(tableView);

    // Channel 0: one octave over 4 cells across and 2 down (ranges in 256ths of a cell); channel
    // 1 the same at half the scale; channel 2 no octave; channel 3 as channel 0 moved half a cell.
    const Values vertexValues = {{"vSamplingRangeU", {1024, 1024, 1024, 1024}},
                                 {"vSamplingRangeV", {512, 512, 512, 512}}};
    const Values pixelValues = {{"vSamplingOffset", {0, 0, 0, 0.5f}},
                                {"nOctave", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
                                {"vPersistence", {0.5f, 0.5f, 0.5f, 0.5f}},
                                {"vNoiseScale", {1, 0.5f, 1, 1}}};
    // nOctave is an int array: its elements as integer bits, one a register apart.
    Values pixel = pixelValues;
    for (float& element : pixel["nOctave"]) {
        const int32_t value = int32_t(element);
        std::memcpy(&element, &value, 4);
    }
    Texture2D* colour = target(kFormatR8G8B8A8Unorm);
    View* view = targetView(colour);
    const float clear[4] = {1, 1, 1, 1};
    m_context->ClearRenderTargetView(view, clear);
    Shader* vs = program(0, "demo_noise_vertex");
    Shader* ps = program(4, "demo_noise_pixel");
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    bindConstants(0, "demo_noise_vertex", vertexValues);
    bindConstants(4, "demo_noise_pixel", pixel);
    const std::span<const uint8_t> code = shaderprograms::findProgram("demo_noise_vertex");
    const InputElementDesc position{"POSITION", 0, kFormatR32G32Float, 0, 0, 0, 0};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(&position, 1, code.data(), code.size(), &layout), kOk);
    own(layout);
    BufferDesc desc;
    desc.ByteWidth = sizeof corners;
    desc.BindFlags = kBindVertexBuffer;
    SubresourceData initial;
    initial.pSysMem = corners;
    Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
    own(buffer);
    m_context->OMSetRenderTargets(1, &view, nullptr);
    const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
    m_context->RSSetViewports(1, &whole);
    m_context->RSSetState(m_rasterizer);
    m_context->IASetInputLayout(layout);
    m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
    const uint32_t stride = 8, offset = 0;
    m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    m_context->VSSetShader(vs);
    m_context->PSSetShader(ps);
    m_context->PSSetShaderResources(0, 1, &tableView);
    m_context->Draw(4, 0);

    const std::vector<uint8_t> pixels = GpuTest(m_device).subresourceBytes(colour, 0);
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
    auto at = [&](uint32_t x, uint32_t y, int c) { return int(pixels[(y * kSize + x) * 4 + c]); };
    std::set<int> across, down;
    int differentFromChannel0 = 0;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // Every pixel is drawn: channel 2 sums no octave, so it holds the middle grey where
            // the clear's blue was.
            ASSERT_NEAR(at(x, y, 2), 128, 1) << x << ", " << y;
            // Channel 1 is channel 0 at half the scale, both about the middle grey.
            EXPECT_NEAR(at(x, y, 1) - 127.5, (at(x, y, 0) - 127.5) / 2.0, 1.5) << x << ", " << y;
            differentFromChannel0 += at(x, y, 3) != at(x, y, 0) ? 1 : 0;
        }
    }
    for (uint32_t x = 0; x < kSize; ++x)
        across.insert(at(x, 20, 0));
    for (uint32_t y = 0; y < kSize; ++y)
        down.insert(at(20, y, 0));
    EXPECT_GT(across.size(), 8u) << "the noise changes across the target";
    EXPECT_GT(down.size(), 8u) << "and down it";
    EXPECT_GT(differentFromChannel0, kSize * kSize / 2) << "channel 3 samples its own place";
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheRiversLightingShowsTheSceneCopyThroughTheWaterMovedByTheTiltOfItsNormal) {
    // Water of albedo (200, 100, 50) showing 40 % of its own light (alpha 102): rows above 32 face
    // up, the rows below lean towards +x with normal (0.6, 0.8, 0); the four columns from 60 hold
    // no surface. The scene copy is blue with a red band over columns 20 to 29.
    std::vector<uint8_t> albedo(kSize * kSize * 4), specular(kSize * kSize * 4, 0), normal(kSize * kSize * 8, 0),
        depth(kSize * kSize * 4), copy(kSize * kSize * 4);
    const float half = 0.5f;
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint32_t x = i % kSize;
        const uint8_t colour[4] = {200, 100, 50, 102};
        std::memcpy(&albedo[4 * i], colour, 4);
        std::memcpy(&depth[4 * i], &half, 4);
        const uint16_t up[4] = {32768, 65535, 32768, 65535};
        const uint16_t leaning[4] = {52428, 58982, 32768, 65535};
        if (x < 60)
            std::memcpy(&normal[8 * i], i / kSize < 32 ? up : leaning, 8);
        const uint8_t behind[4] = {uint8_t(x >= 20 && x < 30 ? 250 : 0), 0, uint8_t(x >= 20 && x < 30 ? 0 : 250),
                                   255};
        std::memcpy(&copy[4 * i], behind, 4);
    }
    View* depthView = input(kFormatR32Float, 4, depth);
    View* inputs[3] = {colours(albedo), colours(specular),
                       normals(normal)};
    View* sceneCopy = input(kFormatR8G8B8A8Unorm, 4, copy);
    Texture2D* scene = target(kFormatR8G8B8A8Unorm);
    View* sceneView = targetView(scene);
    const float clear[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    m_context->ClearRenderTargetView(sceneView, clear);

    // The light of the plain lighting test. The refractive index row is left as the pass leaves
    // it (0), which is taken as water's, 1.33299: a full tilt moves the look-up 32 x (1 - 1 /
    // 1.33299) pixels, 0.6 of it 5 pixels.
    const Values values = {{"litDir", {0, -0.6f, 0.8f, 0}},
                           {"litCol", {1, 1, 1, 1}},
                           {"ambLit", {0.1f, 0.1f, 0.1f, 1}},
                           {"vEye", {0, 10, 0, 1}},
                           {"mP2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                           {"vAmbOccRat", {1, 0, 0, 0}},
                           {"vAmbDifScl", {1, 1, 1, 1}},
                           {"vAmbSpcScl", {1, 1, 1, 1}}};
    Shader* vs = program(0, "demo_deferred_shading_refraction_vertex");
    Shader* ps = program(4, "demo_deferred_shading_refraction_pixel");
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    bindConstants(0, "demo_deferred_shading_refraction_vertex", {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}});
    bindConstants(4, "demo_deferred_shading_refraction_pixel", values);
    m_context->OMSetRenderTargets(1, &sceneView, nullptr);
    const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
    m_context->RSSetViewports(1, &whole);
    m_context->RSSetState(m_rasterizer);
    m_context->IASetInputLayout(nullptr);
    m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
    m_context->VSSetShader(vs);
    m_context->PSSetShader(ps);
    m_context->PSSetShaderResources(4, 1, &depthView);
    m_context->PSSetShaderResources(5, 3, inputs);
    m_context->PSSetShaderResources(11, 1, &sceneCopy);
    SamplerState* samplers[3] = {m_sampler, m_sampler, m_sampler};
    m_context->PSSetSamplers(0, 3, samplers);
    m_context->Draw(4, 0);

    // 0.4 x the lit water + 0.6 x the copy. Facing up the water is lit to (140, 70, 35); leaning
    // it takes the cosine 0.48 and is lit to (116, 58, 29).
    struct Case {
        uint32_t x, y;
        std::array<int, 3> expected;
        const char* what;
    };
    const Case cases[] = {{10, 10, {56, 28, 164}, "facing up over the blue"},
                          {25, 10, {206, 28, 14}, "facing up over the red band"},
                          {16, 40, {196, 23, 12}, "leaning: the band five pixels to the right"},
                          {26, 40, {46, 23, 162}, "leaning: past the band's end"}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> seen = texel(scene, c.x, c.y);
        ASSERT_EQ(seen.size(), 4u);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(seen[channel], c.expected[channel], 3) << c.what << ", channel " << channel;
        EXPECT_EQ(seen[3], 255) << c.what;
    }
    EXPECT_EQ(texel(scene, 62, 10), (std::vector<uint8_t>{0, 0, 0, 255})) << "no surface: nothing of the copy";
    expectNoValidationErrors();
}

namespace characters {

// The square of the character tests: clip x and y -0.5..0.5 (pixels 16..47) at z 0.5, facing -z,
// placed by identity rows (bone 0's or the draw's block) and camera, seen from in front.
constexpr std::array<std::array<float, 3>, 4> kSquare = {
    {{-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}};
const std::vector<float> kIdentityRows = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The direction a light travels that meets the face (normal (0, 0, -1)) at the given cosine.
std::vector<float> travellingAt(float cosine) {
    return {-std::sqrt(1.0f - cosine * cosine), 0.0f, cosine, 0.0f};
}
// An eye 10 units from the square's middle, off its normal by the angle of the given cosine.
std::vector<float> eyeAt(float cosine) {
    return {10.0f * std::sqrt(1.0f - cosine * cosine), 0.0f, 0.5f - 10.0f * cosine, 1.0f};
}
float asFloat(int32_t value) {
    return std::bit_cast<float>(value);
}
uint32_t red(uint8_t r) {
    return 0xFF000000u | r;
}
uint32_t green(uint8_t g) {
    return 0xFF000000u | uint32_t(g) << 8;
}

} // namespace characters

TEST_F(DeferredProgramsTest,
       TheToonCharacterTakesTheRampTexelOfTheLightsHalfLambertPlaceAndTheRimTexelOfTheViewsTurn) {
    using namespace characters;
    // The ramp's four texels in red, the rim's in green: the light's cosine on the face picks
    // ramp texel 3 (0.75), 2 (0.25), 1 (-0.25) or 0 (-0.75); the eye's cosine picks rim texel 0
    // (facing the face), 1 (0.625) or 3 (a grazing 0.02).
    View* ramp = texture(4, 1, {red(10), red(90), red(170), red(250)});
    View* rim = texture(4, 1, {green(0), green(40), green(120), green(200)});
    View* white = texture(1, 1, {0xFFFFFFFFu});
    struct Case {
        float light, eye;
        int rampTexel, rimTexel;
    };
    const uint8_t rampRed[4] = {10, 90, 170, 250}, rimGreen[4] = {0, 40, 120, 200};
    for (const Case& c : {Case{0.75f, 1.0f, 3, 0}, Case{0.25f, 1.0f, 2, 0}, Case{-0.25f, 1.0f, 1, 0},
                          Case{-0.75f, 1.0f, 0, 0}, Case{0.75f, 0.625f, 3, 1}, Case{0.75f, 0.02f, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << "light cosine " << c.light << ", eye cosine " << c.eye);
        const Values pixel = {{"cDiff", {1, 1, 1, 1}},
                              {"litDir", travellingAt(c.light)},
                              {"litCol", {1, 1, 1, 0}},
                              {"ambLit", {0, 0, 0, 0}},
                              {"vEye", eyeAt(c.eye)},
                              {"vToneMapParams", {0, 1}},
                              {"vExposureParams", {1, 0, 0, 0}},
                              {"vExposureRange", {0, 100, 0, 0}}};
        Texture2D* colour = drawStrip("demo_chara_toon_vertex", "demo_chara_toon_pixel",
                                      {{"mL2W", kIdentityRows}, {"mW2P", kIdentity}}, pixel, kSquare,
                                      {{0, white}, {1, ramp}, {2, rim}}, true);
        ASSERT_NE(colour, nullptr);
        const std::vector<uint8_t> lit = texel(colour, 32, 32);
        ASSERT_EQ(lit.size(), 4u);
        EXPECT_NEAR(lit[0], rampRed[c.rampTexel], 1) << "the ramp's texel in the light's white";
        EXPECT_NEAR(lit[1], rimGreen[c.rimTexel], 1) << "the rim's texel in the light's white";
        EXPECT_EQ(texel(colour, 8, 8).at(3), 0) << "beside the square";
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheCloudHeightSumsItsFourBandsOfTheNoiseEachRampedFromItsHeightAndShapedByItsRows) {
    // The noise: 178 west of the middle column, 230 from it on. The bands read it at 1, 2, 4 and 8
    // repeats across the target, moved by their offsets (band 0 half a repeat, band 3 half a
    // repeat): at column 8 bands 0, 2 and 3 read the east value and band 1 the west one; at column
    // 40 bands 2 and 3 the east value.
    View* noise = halves(kSize / 2, {178, 178, 178, 255}, {230, 230, 230, 255});
    const float west = 178.0f / 255.0f, east = 230.0f / 255.0f;
    // The rows the class writes: the band heights, each band's factor over what lies above its
    // height (factors 1, 2, 3 and 1), the thinness (band 1 squared) and the band weights.
    const float heights[4] = {0.8f, 0.6f, 0.4f, 0.2f}, factors[4] = {1, 2, 3, 1};
    const float thinness[4] = {1, 2, 1, 1}, weights[4] = {1, 1, 1, 0.5f};
    std::vector<float> sharpness(4);
    for (int i = 0; i < 4; ++i)
        sharpness[i] = factors[i] / std::max(1.0f - heights[i], 0.001f);
    // The vertex program takes the rows (in its pixel-stage block, as the engine writes them); its
    // pixels get them as interpolants.
    const Values vertexValues = {{"vTexOffset01", {0.5f, 0, 0, 0}},
                                 {"vTexOffset23", {0, 0, 0.5f, 0}},
                                 {"vThreshold", {heights[0], heights[1], heights[2], heights[3]}},
                                 {"vSharpness", sharpness},
                                 {"vThinness", {thinness[0], thinness[1], thinness[2], thinness[3]}},
                                 {"vHeightScale", {weights[0], weights[1], weights[2], weights[3]}}};
    auto [height, view] = clearedTarget(kFormatR32Float);
    draw("demo_cloud_height_vertex", "demo_cloud_height_pixel", vertexValues, {},
         {{"POSITION", 0, kFormatR32G32Float, 0, 0, 0, 0}}, {0, 0, 1, 0, 0, 1, 1, 1}, 8, kTopologyTriangleStrip,
         {view}, {noise});

    // A band's height runs from 0 at its height to its factor at 1, clamped to 0..1, raised to its
    // thinness and weighed.
    const auto band = [&](int i, float value) {
        const float ramp = std::clamp((value - heights[i]) * sharpness[i], 0.0f, 1.0f);
        return std::pow(ramp, thinness[i]) * weights[i];
    };
    struct Column {
        uint32_t x;
        float reads[4];
    };
    for (const Column& c : {Column{8, {east, west, east, east}}, Column{40, {west, west, east, east}}}) {
        float want = 0;
        for (int i = 0; i < 4; ++i)
            want += band(i, c.reads[i]);
        for (uint32_t y : {10u, 50u})
            EXPECT_NEAR(floatAt(texel(height, c.x, y)), want, 1e-3f) << c.x << ", " << y;
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest,
       APhysicallyBasedCharacterLightsThroughItsRampRowAndAddsTheRampsAndTheIndexedRim) {
    using namespace characters;
    // A two-row ramp (row 0 dim, row 1 bright, both in red) laid into the preset's coordinate
    // range; the ramp's rim in green (its colour 0.8, the turn squared, times 2), the rim table's
    // entry 5 in blue (the turn squared).
    View* ramp = texture(4, 2, {red(10), red(20), red(30), red(40), red(60), red(120), red(180), red(240)});
    View* white = texture(1, 1, {0xFFFFFFFFu});
    std::vector<float> rimTable(64 * 4, 0.0f);
    rimTable[5 * 4 + 2] = 1.0f;
    rimTable[5 * 4 + 3] = 2.0f;
    struct Case {
        const char* what;
        int row;
        float light;
        int texel;
        float rimCosine;
        uint8_t rampRim, indexedRim;
    };
    const uint8_t texels[2][4] = {{10, 20, 30, 40}, {60, 120, 180, 240}};
    // A turn of 0.5: 0.8 x min(0.25 x 2, 1) = 0.4 of the ramp rim's colour, 0.25 of the table's.
    for (const Case& c : {Case{"row 1, light at 0.75", 1, 0.75f, 3, 1.0f, 0, 0},
                          Case{"row 0, light at 0.75", 0, 0.75f, 3, 1.0f, 0, 0},
                          Case{"row 1, light at -0.25", 1, -0.25f, 1, 1.0f, 0, 0},
                          Case{"row 1, light at -0.75", 1, -0.75f, 0, 1.0f, 0, 0},
                          Case{"rims turned by half", 1, 0.75f, 3, 0.5f, 102, 64}}) {
        SCOPED_TRACE(c.what);
        const std::vector<float> source = travellingAt(c.rimCosine);
        const Values pixel = {{"cDiff", {1, 1, 1, 1}},
                              {"cvColor", {1, 1, 1, 1}},
                              {"litDir", travellingAt(c.light)},
                              {"litCol", {1, 1, 1, 0}},
                              {"vEye", eyeAt(c.rimCosine)},
                              {"rampIndex", {asFloat(c.row)}},
                              {"rampTexHeight", {asFloat(2)}},
                              {"rampCoordRange", {0.016f, 0.996f}},
                              {"rampCoordScaler", {1, 0}},
                              {"rampRimPackedParams", {-source[0], 0, -source[2], 2, 0, 0.8f, 0, 2}},
                              {"rmIndex", {asFloat(5)}},
                              {"cRimTbl", rimTable}};
        Texture2D* colour = drawStrip("demo_pb_character_vertex", "demo_pb_character_pixel",
                                      {{"mL2W", kIdentityRows}, {"mW2P", kIdentity}}, pixel, kSquare,
                                      {{0, white}, {3, ramp}});
        ASSERT_NE(colour, nullptr);
        const std::vector<uint8_t> lit = texel(colour, 32, 32);
        ASSERT_EQ(lit.size(), 4u);
        EXPECT_NEAR(lit[0], texels[c.row][c.texel], 1) << "the ramp row's texel";
        EXPECT_NEAR(lit[1], c.rampRim, 3) << "the ramp's rim";
        EXPECT_NEAR(lit[2], c.indexedRim, 3) << "the rim table's entry";
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheEyesHighlightPeaksWhereItsFaceLooksAtTheCameraHeldToItsLimit) {
    using namespace characters;
    // The eye in its colour (0.2, 0.3, 0.4, alpha 0.5), the highlight added at half its strength in
    // colour and a quarter in alpha. The camera's view rows either leave the world as it is or move
    // it 0.25 along x (the eye's position straight ahead then lies at world x -0.25).
    View* white = texture(1, 1, {0xFFFFFFFFu});
    struct Case {
        const char* what;
        float shift, limit;
    };
    for (const Case& c : {Case{"no limit", 0.0f, 3.4028235e38f}, Case{"limit 0.25", 0.0f, 0.25f},
                          Case{"view moved along x", 0.25f, 3.4028235e38f}}) {
        SCOPED_TRACE(c.what);
        std::vector<float> view = kIdentity;
        view[12] = c.shift;
        Texture2D* colour = drawStrip("demo_twinkle_eye_vertex", "demo_twinkle_eye_pixel",
                                      {{"mL2W", kIdentityRows}, {"mW2P", kIdentity}, {"mTwinkleW2V", view}},
                                      {{"cvColor", {0.2f, 0.3f, 0.4f, 0.5f}},
                                       {"prvSpMax", {c.limit}},
                                       {"mTwinkleRGBScale", {0.5f}},
                                       {"mTwinkleAlphaScale", {0.25f}}},
                                      kSquare, {{0, white}});
        ASSERT_NE(colour, nullptr);
        for (const uint32_t x : {17u, 24u, 32u, 40u, 46u}) {
            // The pixel's centre in view space, and the cosine between the face and the eye.
            const float vx = (float(x) + 0.5f) / 32.0f - 1.0f + c.shift, vy = 1.0f - 32.5f / 32.0f;
            const float cosine = 0.5f / std::sqrt(vx * vx + vy * vy + 0.25f);
            const float highlight = std::min(std::pow(cosine, 16.0f), c.limit);
            const std::vector<uint8_t> eye = texel(colour, x, 32);
            ASSERT_EQ(eye.size(), 4u);
            EXPECT_NEAR(eye[0], std::min(0.2f + 0.5f * highlight, 1.0f) * 255.0f, 2) << x;
            EXPECT_NEAR(eye[2], std::min(0.4f + 0.5f * highlight, 1.0f) * 255.0f, 2) << x;
            EXPECT_NEAR(eye[3], std::min(0.5f + 0.25f * highlight, 1.0f) * 255.0f, 2) << x;
        }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest,
       TheSkinBlurSoftensALitEdgeAlongItsPassByTheKernelSpreadByTheScatterWidthAtThePixelsDepth) {
    using namespace characters;
    // The lit skin: white left of column 32, black from it; the second light a green of 40. The
    // depth puts the top half 200 units away and the bottom half 100 (near 100, far 300), and the
    // scatter width makes one kernel offset two texels at 200 units (2 m at a hundredth of a metre
    // a unit, half field of view 0.5 each way), four at 100. The kernel: the centre at half, taps
    // a quarter each at offsets -1 and 1, in red and green; blue only the centre.
    std::vector<uint32_t> lit(kSize * kSize), depth(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            lit[y * kSize + x] = x < 32 ? 0xFFFFFFFFu : 0xFF000000u;
            depth[y * kSize + x] = std::bit_cast<uint32_t>(y < 32 ? 0.75f : 0.0f);
        }
    View* source = texture(kSize, kSize, lit);
    View* stored = texture(kSize, kSize, depth, kFormatR32Float);
    View* second = texture(kSize, kSize, std::vector<uint32_t>(kSize * kSize, green(40)));
    const Values constants = {
        {"vCamRange", {-1.5f, 150.0f, 0.5f, 0.5f}},
        {"kernel", {0.5f, 0.5f, 1.0f, 0.0f, 0.25f, 0.25f, 0.0f, -1.0f, 0.25f, 0.25f, 0.0f, 1.0f}},
        {"samplenum", {asFloat(3)}},
        {"sssWidth", {0.0625f}},
        {"scnInvScl", {0.01f}},
        {"vTexcoordOfs", {0, 0, 1, 1}}};
    const std::array<std::array<float, 3>, 4> screen = {{{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}}};
    struct Case {
        const char* pixel;
        uint32_t x, y;
        uint8_t r, g, b;
    };
    for (const Case& c :
         {// Along the rows: softened two texels either side at 200 units, four at 100.
          Case{"demo_s4_skin_horizontal_pixel", 29, 10, 255, 255, 255},
          Case{"demo_s4_skin_horizontal_pixel", 30, 10, 191, 191, 255},
          Case{"demo_s4_skin_horizontal_pixel", 31, 10, 191, 191, 255},
          Case{"demo_s4_skin_horizontal_pixel", 32, 10, 64, 64, 0},
          Case{"demo_s4_skin_horizontal_pixel", 34, 10, 0, 0, 0},
          Case{"demo_s4_skin_horizontal_pixel", 27, 50, 255, 255, 255},
          Case{"demo_s4_skin_horizontal_pixel", 28, 50, 191, 191, 255},
          Case{"demo_s4_skin_horizontal_pixel", 35, 50, 64, 64, 0},
          // Along the columns the edge stays, and the second light is added.
          Case{"demo_s4_skin_pixel", 31, 10, 255, 255, 255}, Case{"demo_s4_skin_pixel", 32, 10, 0, 40, 0},
          Case{"demo_s4_skin_pixel", 32, 50, 0, 40, 0}}) {
        SCOPED_TRACE(testing::Message() << c.pixel << " at " << c.x << ", " << c.y);
        Texture2D* colour = drawStrip("demo_s4_skin_vertex", c.pixel, {}, constants, screen,
                                      {{0, stored}, {1, source}, {2, second}});
        ASSERT_NE(colour, nullptr);
        const std::vector<uint8_t> blurred = texel(colour, c.x, c.y);
        ASSERT_EQ(blurred.size(), 4u);
        EXPECT_NEAR(blurred[0], c.r, 1);
        EXPECT_NEAR(blurred[1], c.g, 1);
        EXPECT_NEAR(blurred[2], c.b, 1);
    }
    expectNoValidationErrors();
}

namespace {

// A typed buffer's shader view over the given bytes, elements of the given format and size.
View* bufferInput(Device* device, std::vector<Object*>& objects, uint32_t format, uint32_t elementBytes,
                  const std::vector<uint8_t>& bytes) {
    BufferDesc desc;
    desc.ByteWidth = uint32_t(bytes.size());
    desc.BindFlags = kBindShaderResource;
    SubresourceData initial;
    initial.pSysMem = bytes.data();
    Buffer* buffer = nullptr;
    EXPECT_EQ(device->CreateBuffer(&desc, &initial, &buffer), kOk);
    if (buffer == nullptr)
        return nullptr;
    objects.push_back(buffer);
    ViewDesc view;
    view.Format = format;
    view.Dimension = kViewBuffer;
    view.NumElements = uint32_t(bytes.size() / elementBytes);
    View* out = nullptr;
    EXPECT_EQ(device->CreateShaderResourceView(buffer, &view, &out), kOk);
    if (out != nullptr)
        objects.push_back(out);
    return out;
}

template <class T> std::vector<uint8_t> bytesOf(const std::vector<T>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

} // namespace

// The lighting pass over an up-facing surface of albedo (200, 100, 50) and a grey specular colour
// of the given level at depth 0.5 everywhere: with the cameras the identity its world position is
// (clip x, clip y, 0.5). The cluster lists go to t16 to t19; the lit target, cleared to 0 first.
Texture2D* DeferredProgramsTest::drawClusterLighting(uint8_t specularLevel, View* const lists[4], const Values& values) {
    std::vector<uint8_t> albedo(kSize * kSize * 4), specular(kSize * kSize * 4), normal(kSize * kSize * 8),
        depth(kSize * kSize * 4);
    const float half = 0.5f;
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint8_t colour[4] = {200, 100, 50, 255}, grey[4] = {specularLevel, specularLevel, specularLevel, 255};
        std::memcpy(&albedo[4 * i], colour, 4);
        std::memcpy(&specular[4 * i], grey, 4);
        std::memcpy(&depth[4 * i], &half, 4);
        const uint16_t up[4] = {32768, 65535, 32768, 65535};
        std::memcpy(&normal[8 * i], up, 8);
    }
    View* depthView = input(kFormatR32Float, 4, depth);
    View* inputs[3] = {colours(albedo), colours(specular),
                       normals(normal)};
    Texture2D* scene = target(kFormatR8G8B8A8Unorm);
    View* sceneView = targetView(scene);
    const float clear[4] = {0, 0, 0, 0};
    m_context->ClearRenderTargetView(sceneView, clear);
    Shader* vs = program(0, "demo_deferred_shading_vertex");
    Shader* ps = program(4, "demo_deferred_shading_pixel");
    if (vs == nullptr || ps == nullptr)
        return nullptr;
    bindConstants(0, "demo_deferred_shading_vertex", {{"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}});
    bindConstants(4, "demo_deferred_shading_pixel", values);
    m_context->OMSetRenderTargets(1, &sceneView, nullptr);
    const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
    m_context->RSSetViewports(1, &whole);
    m_context->RSSetState(m_rasterizer);
    m_context->IASetInputLayout(nullptr);
    m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
    m_context->VSSetShader(vs);
    m_context->PSSetShader(ps);
    m_context->PSSetShaderResources(4, 1, &depthView);
    m_context->PSSetShaderResources(5, 3, inputs);
    m_context->PSSetShaderResources(16, 4, lists);
    SamplerState* samplers[3] = {m_sampler, m_sampler, m_sampler};
    m_context->PSSetSamplers(0, 3, samplers);
    m_context->Draw(4, 0);
    return scene;
}

// The cluster lists as the accessory binds them (the 16-bit index buffer, the lights' float4
// positions and attribute pairs, their curve bytes) under the lighting of drawClusterLighting; null
// when a buffer cannot be made.
Texture2D* DeferredProgramsTest::drawClusterPool(uint8_t specularLevel, const std::vector<uint16_t>& indices,
                                                 const std::vector<float>& positions,
                                                 const std::vector<float>& attributes,
                                                 const std::vector<uint8_t>& curves, const Values& values) {
    View* lists[4] = {bufferInput(m_device, m_objects, kFormatR16Uint, 2, bytesOf(indices)),
                      bufferInput(m_device, m_objects, kFormatR32G32B32A32Float, 16, bytesOf(positions)),
                      bufferInput(m_device, m_objects, kFormatR32G32B32A32Float, 16, bytesOf(attributes)),
                      bufferInput(m_device, m_objects, kFormatR8Uint, 1, curves)};
    for (View* list : lists)
        if (list == nullptr) {
            ADD_FAILURE() << "a cluster list buffer was not made";
            return nullptr;
        }
    return drawClusterLighting(specularLevel, lists, values);
}

namespace {

// The rows of a lighting pass lit by its cluster lights alone (no main or ambient light; the eye
// 10 above the surface's middle), one 64-pixel tile across and one a slice, every pixel at view
// depth 1 in slice 3 (1 / (0.5 x 0 + 1), 3.5 - 2 log2 1).
const Values kClusterLightsAlone = {{"litDir", {0, -1, 0, 0}},
                                    {"litCol", {0, 0, 0, 1}},
                                    {"ambLit", {0, 0, 0, 1}},
                                    {"vEye", {0, 10, 0.5f, 1}},
                                    {"mP2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                                    {"nClstPtch", {std::bit_cast<float>(1), 0, 0, 0, std::bit_cast<float>(1)}},
                                    {"vClstZPrm", {0.0f, 1.0f, 2.0f, 3.5f}}};

} // namespace

TEST_F(DeferredProgramsTest, APixelTakesTheLightsItsClusterListsByTheirFalloffAndNoOtherLight) {
    // The surface of drawClusterLighting without a specular colour. One 64-pixel tile covers the
    // target; the depth rows make every pixel's view depth 1 and put it in slice 3.
    // The 16-bit index buffer of the engine: four header elements a cluster (the list's first
    // element in two halves, its count, 0). Slice 3 lists light 0 at element 70,000, past what 16
    // bits hold; every other cluster lists nothing. Light 1 lies near the surface but is listed
    // nowhere: the rest of the pool names it, so a list read from the wrong place lights it.
    constexpr uint32_t kListAt = 70000;
    std::vector<uint16_t> indices(kListAt + 1, 1);
    std::fill(indices.begin(), indices.begin() + 16 * 4, uint16_t(0));
    indices[3 * 4 + 0] = uint16_t(kListAt & 0xFFFF);
    indices[3 * 4 + 1] = uint16_t(kListAt >> 16);
    indices[3 * 4 + 2] = 1;
    indices[kListAt] = 0;
    const std::vector<float> positions = {-0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 0.8f, 0.5f, 1.0f,
                                          0, 0, 0, 0, 0, 0, 0, 0};
    // Colour, then the engine's point-light terms: a = 1 / (sqrt(1/6) x range)^2 = 6, b = 3 + 1.
    std::vector<float> attributes(4 * 8, 0.0f);
    for (uint32_t light = 0; light < 2; ++light) {
        const float record[8] = {1.0f, 0.5f, 0.25f, 0.0f, 6.0f, 4.0f, 0.0f, 0.0f};
        std::memcpy(&attributes[8 * light], record, sizeof record);
    }
    const std::vector<uint8_t> curves = {2, 2, 2, 2};
    // The cluster rows as the accessory writes them: one tile across and one a slice; view depth
    // 1 / (0.5 x 0 + 1) = 1 and slice w - z log2 1 = 3.5; the fade starts at 5.
    const Values values = {{"litDir", {0, -0.6f, 0.8f, 0}},
                           {"litCol", {1, 1, 1, 1}},
                           {"ambLit", {0.1f, 0.1f, 0.1f, 1}},
                           {"vEye", {0, 10, 0, 1}},
                           {"mP2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                           {"vAmbOccRat", {1, 0, 0, 0}},
                           {"vAmbDifScl", {1, 1, 1, 1}},
                           {"vAmbSpcScl", {1, 1, 1, 1}},
                           {"nClstPtch", {std::bit_cast<float>(1), 0, 0, 0, std::bit_cast<float>(1)}},
                           {"vClstZPrm", {0.0f, 1.0f, 2.0f, 3.5f}},
                           {"vFadeDist", {-5.0f, -10.0f}}};
    Texture2D* scene = drawClusterPool(0, indices, positions, attributes, curves, values);
    ASSERT_NE(scene, nullptr);

    // The point light's share at distance d within range r: (1 - (d / r)^4)^2 / (1 + 6 d^2), by the
    // cosine to the up normal, on top of the ambient 0.1 and the main light's 0.6.
    const auto expected = [](uint32_t px, uint32_t py) {
        const std::array<float, 3> world = {(float(px) + 0.5f) / 32.0f - 1.0f, 1.0f - (float(py) + 0.5f) / 32.0f, 0.5f};
        const std::array<float, 3> toLight = {-0.5f - world[0], 1.0f - world[1], 0.5f - world[2]};
        const float d = std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
        const float window = d < 1.0f ? 1.0f - std::pow(d, 4.0f) : 0.0f;
        const float share = window * window / (1.0f + 6.0f * d * d) * std::max(toLight[1] / d, 0.0f);
        return std::array<float, 3>{200.0f * (0.7f + share), 100.0f * (0.7f + 0.5f * share),
                                    50.0f * (0.7f + 0.25f * share)};
    };
    const LitTexel cases[] = {{16, 16, "under the listed light"},
                          {24, 24, "farther from the listed light"},
                          {56, 56, "past the listed light's range"},
                          {48, 16, "near the light no cluster lists"}};
    expectLitAsWorkedOut(scene, cases, expected);
    EXPECT_GT(texel(scene, 16, 16)[0], 170) << "the listed light adds a third of the albedo under it";
    EXPECT_NEAR(texel(scene, 48, 16)[0], 140, 2) << "an unlisted light adds nothing";
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, EveryListedLightAddsItsSharePastAListedIndexThePoolDoesNotHold) {
    // The surface of drawClusterLighting without a specular colour, lit by its cluster lights alone
    // (kClusterLightsAlone). Slice 3 lists three entries: 9, which the pool of two lights does not
    // hold, then light 1 and light 0, both of the engine's point-light curve, one over each half of
    // the surface. Each pixel takes the sum of both lights' shares: a loop that stops at the
    // entry it cannot use, takes a turn too few or lights the entry from another light fails.
    std::vector<uint16_t> indices(16 * 4 + 3, 0);
    indices[3 * 4 + 0] = 16 * 4;
    indices[3 * 4 + 2] = 3;
    indices[16 * 4] = 9;
    indices[16 * 4 + 1] = 1;
    indices[16 * 4 + 2] = 0;
    const std::array<std::array<float, 2>, 2> places = {{{-0.5f, 0.0f}, {0.5f, 0.2f}}};
    std::vector<float> positions;
    for (const auto& place : places)
        positions.insert(positions.end(), {place[0], place[1], 0.8f, 1.0f});
    // Colour, then the point-light terms a = 6, b = 4 (range 1, as in the first cluster case).
    const std::vector<float> attributes = {1, 0.5f, 0.25f, 0, 6, 4, 0, 0, 0.5f, 1, 1, 0, 6, 4, 0, 0};
    const std::vector<uint8_t> curves = {2, 2};
    Texture2D* scene = drawClusterPool(0, indices, positions, attributes, curves, kClusterLightsAlone);
    ASSERT_NE(scene, nullptr);

    const std::array<std::array<float, 3>, 2> colours = {{{1, 0.5f, 0.25f}, {0.5f, 1, 1}}};
    const auto expected = [&](uint32_t px, uint32_t py) {
        const float wx = (float(px) + 0.5f) / 32.0f - 1.0f, wy = 1.0f - (float(py) + 0.5f) / 32.0f;
        std::array<float, 3> sum = {};
        for (size_t light = 0; light < 2; ++light) {
            const float lx = places[light][0] - wx, ly = places[light][1] - wy, lz = 0.3f;
            const float d = std::sqrt(lx * lx + ly * ly + lz * lz);
            const float window = d < 1.0f ? 1.0f - std::pow(d, 4.0f) : 0.0f;
            // The up normal is +y: the cosine is the direction's y.
            const float share = window * window / (1.0f + 6.0f * d * d) * std::max(ly / d, 0.0f);
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += share * colours[light][size_t(c)];
        }
        return std::array<float, 3>{200.0f * sum[0], 100.0f * sum[1], 50.0f * sum[2]};
    };
    const LitTexel cases[] = {{16, 40, "below light 0"},
                              {48, 40, "below light 1"},
                              {32, 44, "between the two lights"}};
    expectLitAsWorkedOut(scene, cases, expected);
    EXPECT_GT(texel(scene, 48, 40)[2], 10) << "light 1, listed after the entry the pool does not hold, lights";
    EXPECT_GT(texel(scene, 16, 40)[0], 40) << "light 0, listed last, lights";
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, AClusterThatListsNoLightTakesNoneThoughItsFirstElementNamesOne) {
    // Lit by its cluster lights alone (kClusterLightsAlone). Slice 3's list starts at an element
    // that names light 0, a light over the surface's middle well in range, but its count is 0: the
    // surface stays black. A loop that runs its first turn before it checks the count lights it.
    std::vector<uint16_t> indices(16 * 4 + 1, 0);
    indices[3 * 4 + 0] = 16 * 4;
    indices[3 * 4 + 2] = 0;
    indices[16 * 4] = 0;
    const std::vector<float> positions = {0.0f, 0.0f, 0.8f, 1.0f};
    const std::vector<float> attributes = {1, 1, 1, 0, 6, 4, 0, 0};
    const std::vector<uint8_t> curves = {2};
    Texture2D* scene = drawClusterPool(0, indices, positions, attributes, curves, kClusterLightsAlone);
    ASSERT_NE(scene, nullptr);
    for (const auto& [x, y] : {std::pair{32u, 32u}, {32u, 40u}, {16u, 40u}, {48u, 24u}}) {
        const auto lit = texel(scene, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(int(lit[c]), 0) << "texel " << x << "," << y << " channel " << c;
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, AListedLightOfTheThreeTermCurveLightsTheSurfaceAndItsHighlightAndAnUnknownCurveNone) {
    // The surface of drawClusterLighting with a grey specular colour (128), lit by its cluster
    // lights alone (kClusterLightsAlone). Slice 3 lists lights 0 and 1: light 0 above the middle
    // of the surface, of curve 1 (1 / (1 + 2 d + 4 d^2) under the window (1 - (d / r)^4)^2, range
    // 1.5), light 1 just over the surface but of curve 0, which lights nothing. The eye stands straight above
    // light 0, so the highlight peaks under it and narrows by its 32nd power to the sides.
    std::vector<uint16_t> indices(16 * 4 + 2, 0);
    indices[3 * 4 + 0] = 16 * 4;
    indices[3 * 4 + 2] = 2;
    indices[16 * 4] = 0;
    indices[16 * 4 + 1] = 1;
    const std::vector<float> positions = {0.0f, 0.6f, 0.5f, 1.5f, 0.0f, 0.1f, 0.5f, 1.0f};
    const std::vector<float> attributes = {1, 1, 1, 0, 1, 2, 4, 0, 1, 1, 1, 0, 1, 0, 0, 0};
    const std::vector<uint8_t> curves = {1, 0};
    Texture2D* scene = drawClusterPool(128, indices, positions, attributes, curves, kClusterLightsAlone);
    ASSERT_NE(scene, nullptr);

    // Light 0's share: albedo by the cosine to the up normal and the specular colour by the
    // highlight of the half-way direction between the light and the eye, both by the falloff.
    const auto expected = [](uint32_t px, uint32_t py) {
        const float wx = (float(px) + 0.5f) / 32.0f - 1.0f, wy = 1.0f - (float(py) + 0.5f) / 32.0f;
        const float lx = -wx, ly = 0.6f - wy;
        const float d = std::sqrt(lx * lx + ly * ly);
        const float t = d / 1.5f;
        const float window = 1.0f - t * t * t * t;
        const float falloff = d < 1.5f ? window * window / (1.0f + 2.0f * d + 4.0f * d * d) : 0.0f;
        const float ex = -wx, ey = 10.0f - wy;
        const float e = std::sqrt(ex * ex + ey * ey);
        const float hx = lx / d + ex / e, hy = ly / d + ey / e;
        const float highlight = std::pow(std::max(hy / std::sqrt(hx * hx + hy * hy), 0.0f), 32.0f);
        const float cosine = std::max(ly / d, 0.0f);
        const float spec = 128.0f * falloff * (cosine > 0.0f ? highlight : 0.0f);
        return std::array<float, 3>{200.0f * falloff * cosine + spec, 100.0f * falloff * cosine + spec,
                                    50.0f * falloff * cosine + spec};
    };
    const LitTexel cases[] = {{32, 32, "under the light, in the highlight"},
                          {44, 32, "to the side, the highlight narrowed"},
                          {32, 12, "beside the light"},
                          {2, 62, "past the light's range"}};
    expectLitAsWorkedOut(scene, cases, expected);
    EXPECT_GT(texel(scene, 32, 32)[2], 40) << "the highlight adds the specular colour under the light";
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, EachLightTakesItsCurveByteAtItsIndexTimesTheWholeBytesALightThePoolHolds) {
    // The surface of drawClusterLighting without a specular colour, lit by its cluster lights
    // alone (kClusterLightsAlone). Slice 3 lists the pool's last light, above the middle of the surface; the others stand far off. The
    // curve buffer holds the whole part of curves / lights bytes a light: only the listed light's
    // byte at that stride is curve 1 (1 / 1 under its window), every other byte curve 0, which
    // lights nothing, so a stride one off leaves the surface dark. With fewer bytes than lights
    // there are none a light, and the light is the engine's point light (curve 2).
    struct Case {
        uint32_t lights, curves;
    };
    for (const Case c : {Case{4, 4}, Case{3, 7}, Case{25, 25}, Case{7, 48}, Case{49, 98}, Case{5, 4}}) {
        SCOPED_TRACE(std::to_string(c.lights) + " lights, " + std::to_string(c.curves) + " curve bytes");
        const uint32_t listed = c.lights - 1;
        const uint32_t stride = c.curves / c.lights;
        std::vector<uint16_t> indices(16 * 4 + 1, 0);
        indices[3 * 4 + 0] = 16 * 4;
        indices[3 * 4 + 2] = 1;
        indices[16 * 4] = uint16_t(listed);
        std::vector<float> positions(4 * size_t(c.lights), 0.0f);
        std::vector<float> attributes(8 * size_t(c.lights), 0.0f);
        for (uint32_t light = 0; light < c.lights; ++light) {
            const float place[4] = {light == listed ? 0.0f : 50.0f, 0.6f, 0.5f, 1.5f};
            const float record[8] = {1, 1, 1, 0, 1, 0, 0, 0};
            std::memcpy(&positions[4 * light], place, sizeof place);
            std::memcpy(&attributes[8 * light], record, sizeof record);
        }
        std::vector<uint8_t> curves(c.curves, 0);
        if (stride > 0)
            curves[listed * stride] = 1;
        Texture2D* scene = drawClusterPool(0, indices, positions, attributes, curves, kClusterLightsAlone);
        ASSERT_NE(scene, nullptr);
        // Pixel (32, 32) lies at world (1/64, -1/64, 0.5), about 0.6 under the light of range 1.5:
        // curve 1 gives its window (1 - t^4)^2, the point light (terms a 1, b 0) (1 - t)^2 / (1 + d^2).
        const float wx = 1.0f / 64.0f, ly = 0.6f + 1.0f / 64.0f;
        const float d = std::sqrt(wx * wx + ly * ly), t = d / 1.5f;
        const float falloff = stride > 0 ? std::pow(1.0f - std::pow(t, 4.0f), 2.0f)
                                         : (1.0f - t) * (1.0f - t) / (1.0f + d * d);
        const std::vector<uint8_t> under = texel(scene, 32, 32);
        ASSERT_EQ(under.size(), 4u);
        EXPECT_NEAR(under[0], 200.0f * falloff * ly / d, 2.0f);
        EXPECT_NEAR(under[1], 100.0f * falloff * ly / d, 2.0f);
        expectNoValidationErrors();
    }
}

TEST_F(DeferredProgramsTest, TheVoxelisePassMarksTheCellsOfItsFragmentsWorldPositionsInTheVoxelBuffer) {
    // The square of the placement test: world x 0.25..0.75, y -0.25..0.25 at z 0.5. The grid has
    // 4 x 4 x 4 cells; the world-to-voxel rows scale x by 8, y and z by 4 and move y up 2 cells
    // (row 3), so the square covers cells x 2..5, y 1..2, z 2: x 4 and 5 lie outside the grid,
    // where an unchecked index would wrap into the next row's cells 0 and 1.
    const std::vector<float> corners = {-0.25f, -0.25f, 0.5f, -0.25f, 0.25f, 0.5f,
                                        0.25f,  -0.25f, 0.5f, 0.25f,  0.25f, 0.5f};
    const Values vertexValues = {{"mL2W", {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0}},
                                 {"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.25f, 0, 1}}};
    const float four = std::bit_cast<float>(4);
    const Values pixelValues = {{"cDiff", {1, 1, 1, 1}},
                                {"voxel_res", {four, 0, 0, 0, four, 0, 0, 0, four}},
                                {"w2vox", {8, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 2, 0, 1}}};
    constexpr uint32_t kCells = 64;
    const auto [voxels, unordered] = zeroedVoxelBuffer(kCells);
    ASSERT_NE(unordered, nullptr);
    auto [colour, view] = clearedTarget(kFormatR8G8B8A8Unorm);
    draw("demo_voxelize_vertex", "demo_voxelize_pixel", vertexValues, pixelValues,
         {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0}}, corners, 12, kTopologyTriangleStrip, {view}, {}, 1,
         {unordered});

    const std::vector<uint32_t> cells = voxelWords(voxels);
    ASSERT_EQ(cells.size(), kCells);
    for (uint32_t z = 0; z < 4; ++z)
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const bool inside = x >= 2 && (y == 1 || y == 2) && z == 2;
                EXPECT_EQ(cells[x + 4 * (y + 4 * z)] != 0, inside) << x << ", " << y << ", " << z;
            }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheVoxelisePassMarksEveryCellItsFragmentsLandInWhereverTheCellsMeetTheQuads) {
    // Neighbouring fragments mostly land in one cell, which a program may be tempted to mark once a
    // 2 x 2 quad: every cell a covered fragment lands in must still be marked. Drawn at clip = world
    // (identity rows, z 0.5), with w2vox mapping the 64 x 64 pixels onto cells of w pixels shifted
    // by o pixels, x and y alike: cells of one pixel, cells whose edges cut every quad, and cells
    // three pixels wide. Each cell of the grid holds covered pixels, so all must be marked.
    const Values vertexValues = {{"mL2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
                                 {"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    const auto voxelise = [&](const std::vector<float>& vertices, uint32_t topology, uint32_t cellsX,
                              uint32_t cellsY, float scale, float shift) {
        const uint32_t cells = cellsX * cellsY;
        const Values pixelValues = {
            {"cDiff", {1, 1, 1, 1}},
            {"voxel_res",
             {std::bit_cast<float>(int(cellsX)), 0, 0, 0, std::bit_cast<float>(int(cellsY)), 0, 0, 0,
              std::bit_cast<float>(1)}},
            {"w2vox", {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 0, 0, shift, shift, 0.5f, 1}}};
        const auto [voxels, unordered] = zeroedVoxelBuffer(cells);
        if (voxels == nullptr)
            return std::vector<uint32_t>{};
        auto [colour, view] = clearedTarget(kFormatR8G8B8A8Unorm);
        draw("demo_voxelize_vertex", "demo_voxelize_pixel", vertexValues, pixelValues,
             {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0}}, vertices, 12, topology, {view}, {}, 1,
             {unordered});
        return voxelWords(voxels);
    };

    const std::vector<float> screen = {-1, -1, 0.5f, -1, 1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f};
    for (const auto& [width, offset] : {std::pair{1u, 0u}, std::pair{2u, 1u}, std::pair{3u, 0u}, std::pair{3u, 2u}}) {
        const uint32_t across = (kSize + offset + width - 1) / width;
        // Cell = (clip + 1) x 32 / w + o / w.
        const std::vector<uint32_t> marked =
            voxelise(screen, kTopologyTriangleStrip, across, across, 32.0f / float(width),
                     (32.0f + float(offset)) / float(width));
        ASSERT_EQ(marked.size(), across * across);
        for (uint32_t i = 0; i < marked.size(); ++i)
            EXPECT_NE(marked[i], 0u) << "cells of " << width << " shifted " << offset << ": cell " << i % across
                                     << ", " << i / across;
    }

    // Two triangles that each cover only the centre of one pixel in column 33 (a quad's right
    // column), rows 30 and 33 (one in a quad's upper row, one in its lower row, whichever way up the
    // target lies). Their quads' other lanes are helpers landing in the same 8-pixel cell (on this
    // device they even report coverage); a store left to a helper would be lost, so both cells must
    // be marked, and nothing else.
    const float column = 33.5f / 32.0f - 1.0f, row = 1.5f / 32.0f, d = 0.01f;
    std::vector<float> specks;
    for (const float y : {row, -row})
        for (const float corner : {column - d, y - d, 0.5f, column + d, y - d, 0.5f, column, y + d, 0.5f})
            specks.push_back(corner);
    const std::vector<uint32_t> marked = voxelise(specks, kTopologyTriangleList, 8, 8, 4.0f, 4.0f);
    ASSERT_EQ(marked.size(), 64u);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(marked[x + 8 * y] != 0, x == 4 && (y == 3 || y == 4)) << x << ", " << y;
    expectNoValidationErrors();
}

// The voxeliser draws the casters of one mesh as one instanced draw, instance i placed by the
// block in rows 3i to 3i + 2: the cells it marks are the cells the casters' own draws mark, each
// with its block first, to the word. Three placements of the square (turned, scaled, moved by
// fractions of a cell) over an 8 x 8 x 8 grid.
TEST_F(DeferredProgramsTest, TheVoxelisePassMarksTheSameCellsForInstancesAsForTheirOwnDraws) {
    const std::vector<float> corners = {-0.25f, -0.25f, 0.5f, -0.25f, 0.25f, 0.5f,
                                        0.25f,  -0.25f, 0.5f, 0.25f,  0.25f, 0.5f};
    const std::vector<std::vector<float>> blocks = {{1, 0, 0, 0.13f, 0, 1, 0, -0.31f, 0, 0, 1, 0},
                                                    {0.7f, -0.7f, 0, -0.42f, 0.7f, 0.7f, 0, 0.27f, 0, 0, 1, 0.05f},
                                                    {1.3f, 0, 0, 0.37f, 0, 0.6f, 0.2f, 0.51f, 0, 0, 1, -0.1f}};
    const std::vector<float> camera = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.25f, 1};
    const float eight = std::bit_cast<float>(8);
    const Values pixelValues = {{"cDiff", {1, 1, 1, 1}},
                                {"voxel_res", {eight, 0, 0, 0, eight, 0, 0, 0, eight}},
                                {"w2vox", {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 4, 4, 2.1f, 1}}};
    constexpr uint32_t kCells = 512;
    const auto voxelise = [&](const std::vector<std::vector<float>>& draws, uint32_t instances) {
        const auto [voxels, unordered] = zeroedVoxelBuffer(kCells);
        if (voxels == nullptr)
            return std::vector<uint32_t>{};
        auto [colour, view] = clearedTarget(kFormatR8G8B8A8Unorm);
        for (const std::vector<float>& rows : draws)
            draw("demo_voxelize_vertex", "demo_voxelize_pixel", {{"mL2W", rows}, {"mW2P", camera}}, pixelValues,
                 {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0}}, corners, 12, kTopologyTriangleStrip, {view},
                 {}, 1, {unordered}, instances);
        return voxelWords(voxels);
    };
    std::vector<float> instanceRows;
    for (const std::vector<float>& block : blocks)
        instanceRows.insert(instanceRows.end(), block.begin(), block.end());

    const std::vector<uint32_t> ownDraws = voxelise(blocks, 1);
    const std::vector<uint32_t> instanced = voxelise({instanceRows}, 3);
    const std::vector<uint32_t> firstOnly = voxelise({blocks[0]}, 1);
    ASSERT_EQ(ownDraws.size(), kCells);
    EXPECT_EQ(instanced, ownDraws);
    const auto marked = [](const std::vector<uint32_t>& words) { return std::count(words.begin(), words.end(), 1u); };
    EXPECT_GT(marked(firstOnly), 0);
    EXPECT_GT(marked(ownDraws), marked(firstOnly)) << "the other placements mark cells of their own";
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, AStarIsAPointOfItsSizeWhereItsDirectionLandsLitByItsTwinkleAndTheIntensity) {
    // The rows the star shader writes: "mLC" the first three rows of the orientation times the
    // view-projection. The orientation turns a quarter about y (x to -z, z to x); the camera maps a
    // world direction w to clip (w.z, w.y, 0, w.x). Star direction d thus lands at clip
    // (-d.x, d.y, 0, d.z).
    const float orientation[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    const float viewProjection[3][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    std::vector<float> rows(12, 0.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k)
                rows[4 * r + c] += orientation[r][k] * viewProjection[k][c];
    // A table that runs straight up the cycle (step i holds i / 48), so a star's brightness is its
    // place in the cycle; the phase 0.1 at scale 2 moves every star 0.2 along.
    std::vector<float> table(64);
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 4; ++k)
            table[4 * r + k] = float(3 * r + k) / 48.0f;
    const Values vertexValues = {
        {"mLC", rows}, {"vConst", {0, 1, 0.8f, 0.0005f}}, {"vPhaze", {0.1f, 16, 3, 2}}, {"vTable", table}};
    // Star 0: three pixels across, centred on pixel (40, 48), offset 64 / 255 in its cycle; star 1:
    // one pixel, on (16, 8), offset 153 / 255.
    struct Star {
        float direction[3];
        float size;
        uint8_t colour[4];
    };
    const Star stars[2] = {{{-(40.5f / 32 - 1), 1 - 48.5f / 32, 1}, 3, {250, 120, 40, 64}},
                           {{-(16.5f / 32 - 1), 1 - 8.5f / 32, 1}, 1, {100, 200, 250, 153}}};
    std::vector<float> vertices(sizeof stars / 4);
    std::memcpy(vertices.data(), stars, sizeof stars);
    View* texture = halves(0, {200, 200, 200, 255}, {200, 200, 200, 255});
    auto [sky, view] = clearedTarget(kFormatR8G8B8A8Unorm);
    draw("demo_star_vertex", "demo_star_pixel", vertexValues, {{"vConst", {0, 1, 0.8f, 0.0005f}}},
         {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
          {"PSIZE", 0, kFormatR32Float, 0, 12, 0, 0},
          {"COLOR", 0, kFormatR8G8B8A8Unorm, 0, 16, 0, 0}},
         vertices, 20, kTopologyPointList, {view}, {texture});

    // Each lit pixel: colour x place in the cycle x intensity 0.8 x the texture's 200 / 255.
    const auto expectStar = [&](const Star& star, uint32_t x, uint32_t y) {
        const float place = std::fmod(float(star.colour[3]) / 255.0f + 0.2f, 1.0f);
        const std::vector<uint8_t> got = texel(sky, x, y);
        ASSERT_EQ(got.size(), 4u);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], star.colour[c] * place * 0.8f * 200.0f / 255.0f, 2.0f)
                << x << ", " << y << " channel " << c;
    };
    for (uint32_t y = 47; y <= 49; ++y)
        for (uint32_t x = 39; x <= 41; ++x)
            expectStar(stars[0], x, y);
    expectStar(stars[1], 16, 8);
    // Past their sizes, nothing.
    for (const auto& [x, y] : {std::pair{38u, 48u}, std::pair{42u, 48u}, std::pair{40u, 46u}, std::pair{40u, 50u},
                               std::pair{15u, 8u}, std::pair{17u, 8u}, std::pair{16u, 9u}})
        EXPECT_EQ(texel(sky, x, y).at(3), 0) << x << ", " << y;
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheOcclusionDarkensACreaseAndLeavesAFlatFloorByItsContrastAndMaximum) {
    // The rows the occlusion shader writes for a camera with near 1, far 100, depth range 0..1, a
    // vertical view of tan 0.5 and a square 64 x 64 output: 1 / view depth = depth x A + B.
    const float n = 1.0f, f = 100.0f, range = f * n;
    const float a = -(f - n) / range, b = f / range;
    const std::vector<float> resolution = occlusionResolution();

    // Pass 0 turns the depth into view depth: 10 west of the middle, 2 east of it.
    {
        View* depth = floats([&](uint32_t x, uint32_t) { return (1.0f / (x < kSize / 2 ? 10.0f : 2.0f) - b) / a; });
        auto [linear, linearView] = clearedTarget(kFormatR32Float);
        drawScreen("demo_occlusion_vertex", "demo_occlusion_linear_depth", {{"vResolutionParam", resolution}},
                   {{"vDepthParam", {a, b, f * 0.9997f, 0}}}, {linearView}, {depth});
        EXPECT_NEAR(floatAt(texel(linear, 10, 20)), 10.0f, 1e-3f);
        EXPECT_NEAR(floatAt(texel(linear, 50, 40)), 2.0f, 1e-4f);
    }

    // Pass 1 takes the view depth (a storage image) at the texel under each pixel: over a target of
    // its input's size, each pixel its own texel.
    {
        View* linear = viewDepths([](uint32_t x, uint32_t y) { return 1.0f + float(x) + 64.0f * float(y); });
        auto [half, halfView] = clearedTarget(kFormatR32Float);
        drawScreen("demo_occlusion_vertex", "demo_occlusion_half_depth", {{"vResolutionParam", resolution}}, {},
                   {halfView}, {linear});
        for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{5u, 9u}, std::pair{63u, 0u}, std::pair{0u, 63u},
                                   std::pair{63u, 63u}})
            EXPECT_EQ(floatAt(texel(half, x, y)), 1.0f + float(x) + 64.0f * float(y)) << x << ", " << y;
    }

    // Pass 2 over a view depth of a floor facing the eye at 10 with a crease down columns 40..55,
    // 2 deeper at its middle, and west of column 24 a plane tilted away from the eye going down the
    // screen (1 / depth linear in the rows). Layer 0: radius 1.25 (8 pixels at depth 10), at most
    // half the output, 8 rays of 4 steps, a 10-degree bias, no noise. The surface's normal comes
    // from the depth (the crease's walls lean towards its middle; the tilted plane leans back).
    View* depth = viewDepths([](uint32_t x, uint32_t y) {
        if (x < 24)
            return 1.0f / (0.1f - 0.0008f * (float(y) - 32.0f));
        const float across = std::abs(float(x) - 47.5f);
        return across < 8.0f ? 10.0f + 2.0f * (1.0f - across / 8.0f) : 10.0f;
    });
    const auto occlude = [&](float contrast, float maximum) {
        Texture2D* occlusion = occlusionMarch(depth, 8, 4, contrast, maximum);
        std::map<uint32_t, float> columns;
        for (uint32_t x : {10u, 32u, 47u, 48u})
            columns[x] = 1.0f - floatAt(texel(occlusion, x, 32));
        columns[100] = 1.0f - floatAt(texel(occlusion, 10, 20));
        columns[101] = 1.0f - floatAt(texel(occlusion, 10, 44));
        return columns;
    };
    // The flat floor and the tilted plane are left alone; the crease's middle is darkened.
    std::map<uint32_t, float> full = occlude(2, 1);
    EXPECT_NEAR(full[32], 0.0f, 1e-5f);
    for (uint32_t x : {10u, 100u, 101u})
        EXPECT_LT(full[x], 0.02f) << x;
    for (uint32_t x : {47u, 48u}) {
        EXPECT_GT(full[x], 0.1f) << x;
        EXPECT_LT(full[x], 0.5f) << x;
    }
    // The occlusion scales with the contrast and stops at the maximum.
    std::map<uint32_t, float> half = occlude(1, 1);
    std::map<uint32_t, float> capped = occlude(2, 0.1f);
    for (uint32_t x : {47u, 48u}) {
        EXPECT_NEAR(half[x], full[x] / 2, 1e-4f) << x;
        EXPECT_NEAR(capped[x], 0.1f, 1e-5f) << x;
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheOcclusionLeavesAPlaneTiltedAcrossTheColumnsOrTheRowsUnoccludedUpToAStepBack) {
    // A plane's 1 / view depth is linear on the screen. Each plane below leans away from the eye
    // along one axis (view depth 7 to 19 across the output), and before the middle of that axis
    // it lies 0.5 further back (within the radius): a step down, behind the plane's part from the
    // middle on. That part's normal comes from its neighbours on the plane (at the step, from the
    // side away from it), so no sample rises above it; a normal built from the wrong neighbour on
    // either side of either axis tilts off the plane and darkens it. Pixels within the radius (8 pixels at depth 10) of
    // the output's edge see samples clamped to the edge, so they are not checked. Layer 0 as in
    // the crease's case, no noise.
    const uint32_t middle = kSize / 2, margin = 12;
    for (const bool acrossColumns : {true, false}) {
        SCOPED_TRACE(acrossColumns ? "tilted across the columns" : "tilted across the rows");
        View* depth = viewDepths([=](uint32_t x, uint32_t y) {
            const uint32_t along = acrossColumns ? x : y;
            return 1.0f / (0.1f - 0.0015f * (float(along) - 32.0f)) + (along < middle ? 0.5f : 0.0f);
        });
        Texture2D* occlusion = occlusionMarch(depth, 8, 4, 2, 1);
        for (uint32_t along = middle; along < kSize - margin; ++along)
            for (uint32_t other = margin; other < kSize - margin; ++other) {
                const uint32_t x = acrossColumns ? along : other, y = acrossColumns ? other : along;
                EXPECT_LT(1.0f - floatAt(texel(occlusion, x, y)), 0.02f) << x << ", " << y;
            }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheOcclusionCountsEverySampleOfTheMarchWhateverTheirNumber) {
    // One ray (no noise: straight east) over a floor facing the eye at view depth 10 with a step
    // half a unit nearer the eye from a column on. With a radius of 1.25 (8 pixels at depth 10)
    // the steps lie 8 / (steps + 1) pixels apart: from pixel 20, five steps land on columns 21,
    // 23, 24, 25 and 27, so a step from column 26 on is met by the fifth alone and one from column
    // 28 by none; four steps land on 22, 23, 25 and 26. A march that drops its last sample, or
    // counts the samples of a ray short of its steps, leaves the first and third cases unoccluded.
    const auto occlusionAt20 = [&](uint32_t stepFrom, float steps) {
        View* depth = viewDepths([stepFrom](uint32_t x, uint32_t) { return x >= stepFrom ? 9.5f : 10.0f; });
        return 1.0f - floatAt(texel(occlusionMarch(depth, 1, steps, 40, 1), 20, 32));
    };
    const struct {
        uint32_t stepFrom;
        float steps;
        bool occluded;
    } cases[] = {{26, 5, true}, {28, 5, false}, {26, 4, true}, {27, 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("step from column " + std::to_string(c.stepFrom) + ", " + std::to_string(int(c.steps)) + " steps");
        const float occluded = occlusionAt20(c.stepFrom, c.steps);
        if (c.occluded)
            EXPECT_GT(occluded, 0.05f);
        else
            EXPECT_NEAR(occluded, 0.0f, 1e-5f);
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheReflectionChainAveragesTheTwoByTwoTexelsOfTheLevelAboveIntoTheNext) {
    // As the renderer runs a chain pass: one texture of four 16-bit floats made for unordered
    // access, the pass reading one level (its view shows that level alone) and drawing into the
    // next over the whole of it. Level 1 holds each texel's place in red and green and small
    // patterns in blue and alpha (a negative one among them); level 0 holds a value no average of
    // level 1 gives, so a read of the wrong level shows, and level 2 is drawn. At an odd height
    // (45 rows into 22) a pixel's two rows are the ones about its centre's place in the source,
    // the last pixel row reaching the last source row.
    using Half = std::array<_Float16, 4>;
    const auto source = [](uint32_t x, uint32_t y) {
        return Half{_Float16(float(x)), _Float16(float(y)), _Float16(float((x * 7 + y * 3) % 11)),
                    _Float16(float(int(x % 3) - int(y % 5)) * 0.25f)};
    };
    // The source rows a target row averages: about its centre's place, clamped to the last.
    const auto rowsOf = [](uint32_t row, uint32_t targetSize, uint32_t sourceSize) {
        const int32_t low = int32_t(std::floor((float(row) + 0.5f) * float(sourceSize) / float(targetSize) - 0.5f));
        const int32_t last = int32_t(sourceSize) - 1;
        return std::pair<uint32_t, uint32_t>(uint32_t(std::clamp(low, 0, last)), uint32_t(std::clamp(low + 1, 0, last)));
    };
    const struct {
        uint32_t width, height; // of level 0
    } shapes[] = {{4 * kSize, 4 * kSize}, {4 * kSize, 90}};
    for (const auto& shape : shapes) {
        const uint32_t sourceWidth = shape.width / 2, sourceHeight = shape.height / 2;
        const uint32_t width = shape.width / 4, height = shape.height / 4;
        SCOPED_TRACE(std::to_string(sourceWidth) + " x " + std::to_string(sourceHeight) + " into " +
                     std::to_string(width) + " x " + std::to_string(height));
        std::vector<Half> levels[3] = {std::vector<Half>(size_t(shape.width) * shape.height, Half{100, 100, 100, 100}),
                                       std::vector<Half>(size_t(sourceWidth) * sourceHeight),
                                       std::vector<Half>(size_t(width) * height)};
        for (uint32_t y = 0; y < sourceHeight; ++y)
            for (uint32_t x = 0; x < sourceWidth; ++x)
                levels[1][y * sourceWidth + x] = source(x, y);
        Texture2DDesc desc;
        desc.Width = shape.width;
        desc.Height = shape.height;
        desc.MipLevels = 3;
        desc.Format = kFormatR16G16B16A16Float;
        desc.BindFlags = kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess;
        SubresourceData initial[3];
        for (uint32_t level = 0; level < 3; ++level) {
            initial[level].pSysMem = levels[level].data();
            initial[level].SysMemPitch = (shape.width >> level) * sizeof(Half);
        }
        Texture2D* reflection = nullptr;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, initial, &reflection), kOk);
        own(reflection);
        ViewDesc read;
        read.MostDetailedMip = 1;
        read.MipLevels = 1;
        View* level1 = nullptr;
        ASSERT_EQ(m_device->CreateShaderResourceView(reflection, &read, &level1), kOk);
        own(level1);
        ViewDesc write;
        write.MostDetailedMip = 2;
        View* level2 = nullptr;
        ASSERT_EQ(m_device->CreateRenderTargetView(reflection, &write, &level2), kOk);
        own(level2);

        // The class's rows for a chain pass of the down-sampling chain: the source's texel size, the
        // whole source (the march's rows play no part).
        const Values rows = {{"vMipMapParam", {1.0f / float(sourceWidth), 1.0f / float(sourceHeight), 1, 1}}};
        drawScreen("demo_local_reflection_vertex", "demo_local_reflection_chain", rows, rows, {level2}, {level1}, {},
                   width, height);

        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(reflection, 2);
        ASSERT_EQ(bytes.size(), size_t(width) * height * sizeof(Half));
        std::vector<Half> got(size_t(width) * height);
        std::memcpy(got.data(), bytes.data(), bytes.size());
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) {
                    const auto [left, right] = rowsOf(x, width, sourceWidth);
                    const auto [top, bottom] = rowsOf(y, height, sourceHeight);
                    const float sum = float(source(left, top)[c]) + float(source(right, top)[c]) +
                                      float(source(left, bottom)[c]) + float(source(right, bottom)[c]);
                    const float want = float(_Float16(0.25f * sum));
                    if (float(got[y * width + x][c]) != want && ++wrong <= 8)
                        ADD_FAILURE() << "texel " << x << ", " << y << " channel " << c << ": "
                                      << float(got[y * width + x][c]) << ", not " << want;
                }
        EXPECT_EQ(wrong, 0u);
        // The last row averages source rows 43 and 44 at the odd height, as its place says.
        if (sourceHeight == 45) {
            EXPECT_EQ(rowsOf(height - 1, height, sourceHeight), (std::pair<uint32_t, uint32_t>(43, 44)));
        }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheReflectionShowsTheSceneWhereTheRayMirroredInTheDepthsSurfaceMeetsIt) {
    // A camera at the origin looking down -z (a 90-degree view, near 1, far 100): below clip height
    // -0.2 the screen shows a floor at y = -1 facing up, above it a wall at z = -5 facing the eye.
    const float n = 1.0f, f = 100.0f;
    const float a = f / (n - f), b = n * f / (n - f);
    const std::vector<float> projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, a, -1, 0, 0, b, 0};
    const std::vector<float> inverse = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1 / b, 0, 0, -1, a / b};
    const auto clipX = [](uint32_t x) { return (float(x) + 0.5f) / 32.0f - 1.0f; };
    const auto clipY = [](uint32_t y) { return 1.0f - (float(y) + 0.5f) / 32.0f; };
    const auto onFloor = [&](uint32_t y) { return clipY(y) < -0.2f; };
    // The march loads the depth as a storage image: the depth is made for unordered access too.
    View* depth = viewDepths([&](uint32_t, uint32_t y) {
        const float z = onFloor(y) ? 1.0f / clipY(y) : -5.0f;
        return (a * z + b) / -z;
    });
    // The surface's normal comes from the depth: G-buffer normals that all face the eye (as a world
    // normal turned by some other camera's rows may) change nothing; they only mark the surface.
    // Where the G-buffer holds no surface (as over the sky) no ray meets anything; a ray that
    // reaches such a place marches on and meets the surface beyond it (a gap in the wall's
    // G-buffer, seven rows high round where the rays below meet the wall).
    // A floor half covered (alpha one half) reflects at half the weight. The G-buffer's normal
    // target is made as the render resources make it (16-bit channels, for unordered access): the
    // march loads its alpha as a storage image.
    enum class GBuffer { Upright, FacingTheEye, NoWall, GapInTheWall, HalfCoveredFloor };
    uint32_t gapRow = 0;
    const auto gbuffer = [&](GBuffer kind) {
        std::vector<uint8_t> texels(kSize * kSize * 8);
        for (uint32_t i = 0; i < kSize * kSize; ++i) {
            const bool floor = onFloor(i / kSize);
            const bool up = kind != GBuffer::FacingTheEye && floor;
            const bool gap = kind == GBuffer::GapInTheWall && std::abs(int(i / kSize) - int(gapRow)) <= 3;
            const uint16_t alpha = (kind == GBuffer::NoWall || gap) && !floor      ? 0
                                   : kind == GBuffer::HalfCoveredFloor && floor ? 0x8000
                                                                                 : 0xFFFF;
            const uint16_t texel[4] = {0x8000, uint16_t(up ? 0xFFFF : 0x8000), uint16_t(up ? 0x8000 : 0xFFFF), alpha};
            std::memcpy(&texels[i * 8], texel, 8);
        }
        return normals(texels);
    };
    // Where the floor pixel (x, y) sees its mirror image: its point P on the floor, the ray
    // mirrored in the floor, its meeting with the wall and that point's pixel.
    const auto mirrored = [&](uint32_t x, uint32_t y) {
        const float cx = clipX(x), cy = clipY(y);
        const float px = -cx / cy, pz = 1.0f / cy;
        const float s = 5.0f + pz;
        const float hx = px + s * cx, hy = -1.0f - s * cy;
        return std::pair{uint32_t((hx / 5.0f + 1.0f) * 32.0f), uint32_t((1.0f - hy / 5.0f) * 32.0f)};
    };
    // The scene: dark grey, with a bright block of 5 x 5 pixels round where floor pixel (32, 47)
    // sees its image.
    const auto [bx, by] = mirrored(32, 47);
    gapRow = by;
    std::vector<uint8_t> scene(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool bright = std::abs(int(x) - int(bx)) <= 2 && std::abs(int(y) - int(by)) <= 2;
            const uint8_t texel[4] = {uint8_t(bright ? 250 : 20), uint8_t(bright ? 240 : 20), uint8_t(bright ? 10 : 20),
                                      255};
            std::memcpy(&scene[(y * kSize + x) * 4], texel, 4);
        }
    View* colour = input(kFormatR8G8B8A8Unorm, 4, scene);
    // The class's rows: one pixel a step, 64 samples fading after 32, an edge fade of 0.2, no
    // fade towards the eye, the distance fade over the whole range with a thickness of 1. The
    // vertex program takes them (the pixel stage's in its pixel-stage block, as the engine writes
    // them), its pixels getting them as flat interpolants, but for the sample count, which the
    // pixel program reads.
    const float samples = 64, fadeAfter = 32, edge = 0.2f;
    const Values rows = {
        {"mP2V", inverse},
        {"mV2P", projection},
        {"nMaxRaySmpl", {std::bit_cast<float>(64)}},
        {"vReflParam", {2.0f / kSize, 1, 0, 0}},
        {"vDepthParam", {(n - f) / (f * n), 1 / n, 0, 0}},
        {"vDepthFadeParam", {1, 1, 0, 1}},
        {"vSampleEdgeFadeParam", {1 / (samples - fadeAfter), -fadeAfter / (samples - fadeAfter), 2 / edge, 1 - 1 / edge}},
        {"vMipMapParam", {0, 0, 1, 1}}};

    // Floor pixel (32, 47) shows the bright block; (20, 47) sees its image on the dark wall away
    // from it. Both are hits, close to the middle and early in the march: nearly full weight.
    // Past the gap both meet the dark wall above the block.
    const auto [dx, dy] = mirrored(20, 47);
    ASSERT_GT(std::abs(int(dx) - int(bx)) + std::abs(int(dy) - int(by)), 6);
    struct Case {
        uint32_t x, y;
        std::array<int, 3> rgb;
    };
    uint8_t fullWeight[2] = {};
    for (const GBuffer kind : {GBuffer::Upright, GBuffer::FacingTheEye, GBuffer::NoWall, GBuffer::GapInTheWall,
                               GBuffer::HalfCoveredFloor}) {
        auto [reflection, view] = clearedTarget(kFormatR8G8B8A8Unorm);
        // Past the gap the ray lies further behind the wall than a thickness of 1: it is drawn
        // without one.
        Values values = rows;
        if (kind == GBuffer::GapInTheWall)
            values["vDepthFadeParam"] = {1, 1, 0, 0};
        drawScreen("demo_local_reflection_vertex", "demo_local_reflection_pixel", values,
                   {{"nMaxRaySmpl", values.at("nMaxRaySmpl")}}, {view},
                   {depth, colour, gbuffer(kind)});
        for (int which = 0; which < 2; ++which) {
            const Case c = which == 0 ? Case{32, 47, {250, 240, 10}} : Case{20, 47, {20, 20, 20}};
            const std::vector<uint8_t> got = texel(reflection, c.x, c.y);
            ASSERT_EQ(got.size(), 4u);
            if (kind == GBuffer::NoWall) {
                EXPECT_EQ(got, (std::vector<uint8_t>{0, 0, 0, 0})) << c.x << ", " << c.y << " without a wall";
                continue;
            }
            const std::array<int, 3> want = kind == GBuffer::GapInTheWall ? std::array<int, 3>{20, 20, 20} : c.rgb;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], want[k], 2) << c.x << ", " << c.y << " channel " << k << " " << int(kind);
            if (kind == GBuffer::Upright)
                fullWeight[which] = got[3];
            if (kind == GBuffer::HalfCoveredFloor)
                EXPECT_NEAR(got[3], fullWeight[which] * 0.5, 1.0) << c.x << ", " << c.y << " half covered";
            else
                EXPECT_GT(got[3], 200) << c.x << ", " << c.y << " " << int(kind);
        }
    }
    // The game's G-buffer has twice the reflection's size and is read at its nearest texel,
    // wrapped: a pixel's middle lies on the corner of four texels, and the texel taken is the one
    // after it in both directions. Floor texels of odd column and row are half covered, the others
    // not at all: a pixel takes half the weight (a mean of the four would give an eighth, another
    // of the four nothing).
    {
        std::vector<uint16_t> texels(4 * kSize * kSize * 4);
        for (uint32_t y = 0; y < 2 * kSize; ++y)
            for (uint32_t x = 0; x < 2 * kSize; ++x) {
                const bool floor = onFloor(y / 2);
                const bool taken = x % 2 == 1 && y % 2 == 1;
                const uint16_t texel[4] = {0x8000, uint16_t(floor ? 0xFFFF : 0x8000), uint16_t(floor ? 0x8000 : 0xFFFF),
                                           uint16_t(!floor ? 0xFFFF : taken ? 0x8000 : 0)};
                std::memcpy(&texels[(y * 2 * kSize + x) * 4], texel, 8);
            }
        Texture2DDesc desc;
        desc.Width = desc.Height = 2 * kSize;
        desc.Format = kFormatR16G16B16A16Unorm;
        desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
        const SubresourceData initial{texels.data(), 2 * kSize * 8, 0};
        Texture2D* made = nullptr;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, &initial, &made), kOk);
        own(made);
        View* twice = nullptr;
        ASSERT_EQ(m_device->CreateShaderResourceView(made, nullptr, &twice), kOk);
        own(twice);
        auto [reflection, view] = clearedTarget(kFormatR8G8B8A8Unorm);
        drawScreen("demo_local_reflection_vertex", "demo_local_reflection_pixel", rows,
                   {{"nMaxRaySmpl", rows.at("nMaxRaySmpl")}}, {view}, {depth, colour, twice});
        const std::vector<uint8_t> got = texel(reflection, 32, 47);
        ASSERT_EQ(got.size(), 4u);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], (std::array<int, 3>{250, 240, 10})[k], 2) << "twice the size, channel " << k;
        EXPECT_NEAR(got[3], fullWeight[0] * 0.5, 1.0) << "twice the size";
    }
    // The march takes at most nMaxRaySmpl samples, one pixel a step: floor pixel (32, 47) meets
    // the wall at its 18th sample (row 29), so 17 samples find nothing, whatever samples past the
    // last the march reads, and 20 find the block.
    for (const auto& [samplesTaken, want] :
         {std::pair{17, std::vector<uint8_t>{0, 0, 0, 0}}, std::pair{20, std::vector<uint8_t>{250, 240, 10}}}) {
        auto [reflection, view] = clearedTarget(kFormatR8G8B8A8Unorm);
        Values values = rows;
        values["nMaxRaySmpl"] = {std::bit_cast<float>(samplesTaken)};
        drawScreen("demo_local_reflection_vertex", "demo_local_reflection_pixel", values,
                   {{"nMaxRaySmpl", values.at("nMaxRaySmpl")}}, {view},
                   {depth, colour, gbuffer(GBuffer::Upright)});
        const std::vector<uint8_t> got = texel(reflection, 32, 47);
        ASSERT_EQ(got.size(), 4u);
        if (want.size() == 4) {
            EXPECT_EQ(got, want) << samplesTaken << " samples";
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], 2) << samplesTaken << " samples, channel " << k;
        EXPECT_GT(got[3], 200) << samplesTaken << " samples";
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheMergeAddsTheReflectionOverTheWholeScreenByItsWeightAndTheSurfacesFresnelReflectance) {
    // The pass draws the screen's triangle from three vertex ids with no vertex buffer: both halves
    // of the screen's diagonal take the reflection. The reflection is (200, 100, 50), its weight 1
    // in the left half and 0.5 in the right; the specular colour 0.5. The eye stands at z = 10
    // before a surface whose world position is the clip position (mP2W the identity): it faces the
    // eye but in the bottom rows, whose normal lies across the eye's direction (Schlick's term
    // raises the reflectance to 1 there); the top-right corner holds no surface. The ambient
    // specular scale 0.8 in a colour of (1, 0.5, 0.25) scales the reflection.
    const auto [reflection, view] = clearedTarget(kFormatR8G8B8A8Unorm);
    View* source = halves(32, {200, 100, 50, 255}, {200, 100, 50, 128});
    // The G-buffer inputs as the render resources make them (the merge loads them as storage
    // images): the specular colour blue first, the normal in 16-bit channels.
    const auto greys = [&](uint8_t grey) { return colours(std::vector<uint8_t>(kSize * kSize * 4, grey)); };
    View* specular = greys(128);
    std::vector<uint8_t> wideNormals(kSize * kSize * 8);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        const uint32_t x = i % kSize, y = i / kSize;
        const bool across = y >= 56, empty = y < 8 && x >= 56;
        const uint8_t texel[4] = {uint8_t(across ? 0 : 128), 128, uint8_t(across ? 128 : 255), uint8_t(empty ? 0 : 255)};
        for (int c = 0; c < 4; ++c) {
            const uint16_t wide = uint16_t(texel[c] * 257u);
            std::memcpy(&wideNormals[8 * i + 2 * size_t(c)], &wide, 2);
        }
    }
    View* surfaceNormals = normals(wideNormals);
    View* depth = floats([](uint32_t, uint32_t) { return 0.0f; });
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<float> eyeAtTen = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    // The merge's rows, the ambient scales with them, go to the vertex program's pixel-stage block,
    // as the engine writes them; the pixel program reads no constant.
    const Values mergeRows = {{"mP2W", identity},
                              {"mV2W", eyeAtTen},
                              {"vMerge", {1, 0, 1, 0}},
                              {"vAmbParam", {0, 0.8f, 0, 0}},
                              {"vAmbSpcScl", {1, 0.5f, 0.25f, 1}}};
    const Values ambient = {};
    drawScreen("demo_merge_reflection_vertex", "demo_merge_reflection_pixel", mergeRows, ambient, {view},
               {source, nullptr, nullptr, nullptr, depth, nullptr, specular, surfaceNormals});
    struct Case {
        uint32_t x, y;
        std::array<int, 4> rgba;
        const char* what;
    };
    for (const Case& c : {Case{4, 40, {80, 20, 5, 255}, "lower left, full weight"},
                          Case{40, 4, {40, 10, 3, 128}, "upper right, half weight"},
                          Case{60, 30, {40, 10, 3, 128}, "right edge"},
                          Case{4, 60, {160, 40, 10, 255}, "grazing"},
                          Case{60, 2, {0, 0, 0, 0}, "no surface"}}) {
        const std::vector<uint8_t> got = texel(reflection, c.x, c.y);
        ASSERT_EQ(got.size(), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], c.rgba[k], 3) << c.what << " channel " << k;
    }
    // A red specular colour reflects the reflection's red alone (the blue-first input's channels
    // taken in their order).
    {
        const auto [red, redView] = clearedTarget(kFormatR8G8B8A8Unorm);
        std::vector<uint8_t> reds(kSize * kSize * 4, 0);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            reds[i * 4] = 128, reds[i * 4 + 3] = 255;
        drawScreen("demo_merge_reflection_vertex", "demo_merge_reflection_pixel", mergeRows, ambient, {redView},
                   {source, nullptr, nullptr, nullptr, depth, nullptr, colours(reds), surfaceNormals});
        const std::vector<uint8_t> got = texel(red, 4, 40);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_NEAR(got[0], 80, 3);
        EXPECT_LE(got[1], 1);
        EXPECT_LE(got[2], 1);
    }
    // Surfaces close to the eye (depth 9.9 with the eye at z = 10) are seen from the screen's left
    // at a steep angle: Schlick's term raises the reflectance to 0.78, where the surfaces at depth
    // 0 took 0.5. A depth read as 0 would leave the lower left at (80, 20, 5).
    {
        const auto [close, closeView] = clearedTarget(kFormatR8G8B8A8Unorm);
        View* nearDepth = floats([](uint32_t, uint32_t) { return 9.9f; });
        drawScreen("demo_merge_reflection_vertex", "demo_merge_reflection_pixel", mergeRows, ambient, {closeView},
                   {source, nullptr, nullptr, nullptr, nearDepth, nullptr, specular, surfaceNormals});
        const std::vector<uint8_t> got = texel(close, 4, 40);
        ASSERT_EQ(got.size(), 4u);
        const int want[3] = {125, 31, 8};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], 3) << "close to the eye, channel " << k;
    }
    // A surface without a specular colour (grass, bare ground) mirrors nothing, not even where
    // Schlick's term rises along the eye's direction; one of half a plain dielectric's reflectance
    // (0.02) takes half of that rise.
    for (const auto& [grey, grazingRed] : {std::pair{0, 0}, std::pair{5, 80}}) {
        const auto [dim, dimView] = clearedTarget(kFormatR8G8B8A8Unorm);
        View* dull = greys(uint8_t(grey));
        drawScreen("demo_merge_reflection_vertex", "demo_merge_reflection_pixel", mergeRows, ambient, {dimView},
                   {source, nullptr, nullptr, nullptr, depth, nullptr, dull, surfaceNormals});
        const std::vector<uint8_t> grazing = texel(dim, 4, 60);
        ASSERT_EQ(grazing.size(), 4u);
        EXPECT_NEAR(grazing[0], grazingRed, 3) << "specular " << grey;
        EXPECT_EQ(grazing[3], 255) << "specular " << grey;
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheIndirectPassBlendsByTheWorldNormalsTurnTowardsTheEyeFromThePixelsDepth) {
    // The camera stands at (10, 0, 0) looking down -x (view x is world -z), with a projection that
    // leaves view positions as they are, so mP2W = mV2W, the view-to-world; every pixel's depth is
    // -5, which puts its surface at world (5, clip y, -clip x). The G-buffer's world normal faces
    // the eye, +x, in the left half and lies across its direction, +y, in the right half; the
    // albedo is (200, 100, 50), the ambient diffuse scale 0.5, the reflectance 1 and the lerp
    // parameters (1, 0): the blend is the cosine between the normal and the eye's direction. The
    // ambient light is the single ambient map's light towards the normal (its +y face white, the
    // others grey) in the diffuse map scale 0.8 and the diffuse scale.
    const std::vector<float> viewToWorld = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};
    // The camera's world-to-projection, the inverse the vertex program takes back to the world.
    const std::vector<float> worldToView = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -10, 1};
    View* depth = floats([](uint32_t, uint32_t) { return -5.0f; });
    View* normals = normalHalves(32, {255, 128, 128, 255}, {128, 255, 128, 255});
    View* albedo = albedoOf({200, 100, 50, 255});
    // The reflectance's input as the render resources make G-buffer 4: blue first, for unordered access.
    View* reflectance = albedoOf({0, 0, 0, 255});
    View* ambientMap = cube({0xFF404040, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFF404040, 0xFF404040});
    struct Case {
        uint32_t x, y;
        std::array<int, 3> rgb;
        const char* what;
    };
    struct Run {
        float mapScale;
        View* map;
        std::array<Case, 2> cases;
    };
    for (const Run& run :
         {Run{0.8f, ambientMap,
              {Case{32 - 8, 32, {199, 99, 49}, "facing the eye: the albedo"},
               Case{32 + 8, 32, {80, 40, 20}, "across the eye's direction: the map's light towards +y"}}},
          Run{0.0f, nullptr,
              {Case{32 - 8, 32, {199, 99, 49}, "no map, facing the eye: the albedo"},
               Case{32 + 8, 32, {0, 0, 0}, "no map, across the eye's direction: no ambient light"}}}}) {
        auto [indirect, view] = clearedTarget(kFormatR8G8B8A8Unorm);
        drawScreen("demo_write_indirect_vertex", "demo_write_indirect_pixel", {{"mW2P", worldToView}},
                   {{"mP2W", viewToWorld},
                    {"mV2W", viewToWorld},
                    {"vAmdLerpParam", {1, 0}},
                    {"vAmbParam", {run.mapScale, 0, 0, 0}},
                    {"vAmbDifScl", {0.5f, 0.5f, 0.5f, 1}}},
                   {view}, {depth, normals, albedo, reflectance, nullptr, run.map});
        for (const Case& c : run.cases) {
            const std::vector<uint8_t> got = texel(indirect, c.x, c.y);
            ASSERT_EQ(got.size(), 4u);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], c.rgb[k], 3) << c.what << " channel " << k;
            EXPECT_EQ(got[3], 255) << c.what;
        }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest, TheIndirectPassAddsTheVolumesBounceLightArrivingAgainstTheNormalInsideTheVolumeOnly) {
    // mP2W is the identity, so a pixel's world position is its clip position at depth 0.6. The
    // first cascade's world-to-volume matrix takes world x as box x (the screen's left half lies
    // outside the box), y from [-1, 1] to [0, 1] and z as it is. The volume is 4 x 4 cells, its
    // three colours one behind the other along z, each of two cascades of 4 slices: pixel column
    // 52 lands in cell x 2, column 60 in x 3, row 40 in y 1, and depth 0.6 in slice 2 of the first
    // cascade. Every cell of the first cascade but two holds an even light, the second cascade a
    // bright one (read only if the slices are mistaken); green holds half of red's light, blue
    // none. The ambient light is a quarter of the albedo (reflectance 0, a white ambient map in
    // the diffuse scale 0.25).
    using Half = std::array<_Float16, 4>;
    using Sh = std::array<float, 4>;
    constexpr uint32_t kSide = 4, kSlices = 4, kThird = 2 * kSlices, kDepth = 3 * kThird;
    const Sh even = {0.25f, 0, 0, 0}, lit = {0.5f, 0.125f, 0.25f, -0.375f}, dark = {0.125f, 0, 0, -0.5f};
    const std::array<float, 3> colourShare = {1.0f, 0.5f, 0.0f};
    std::vector<Half> cells(size_t(kSide) * kSide * kDepth);
    auto cell = [&](uint32_t x, uint32_t y, uint32_t z) -> Half& { return cells[(z * kSide + y) * kSide + x]; };
    for (uint32_t z = 0; z < kDepth; ++z)
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                const uint32_t slice = z % kThird;
                const Sh& sh = slice >= kSlices ? Sh{4, 0, 0, 0} : x == 2 && y == 1 && slice == 2 ? lit
                                                              : x == 3 && y == 1 && slice == 2 ? dark
                                                                                               : even;
                for (int c = 0; c < 4; ++c)
                    cell(x, y, z)[c] = _Float16(sh[c] * colourShare[z / kThird]);
            }
    Texture3DDesc desc;
    desc.Width = desc.Height = kSide;
    desc.Depth = kDepth;
    desc.Format = kFormatR16G16B16A16Float;
    // Open to unordered access, as the light propagation makes its volumes.
    desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
    SubresourceData initial;
    initial.pSysMem = cells.data();
    initial.SysMemPitch = kSide * sizeof(Half);
    initial.SysMemSlicePitch = kSide * kSide * sizeof(Half);
    Texture3D* volumeTexture = nullptr;
    ASSERT_EQ(m_device->CreateTexture3D(&desc, &initial, &volumeTexture), kOk);
    own(volumeTexture);
    ViewDesc viewDesc;
    viewDesc.Dimension = kViewTexture3D;
    View* volume = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(volumeTexture, &viewDesc, &volume), kOk);
    own(volume);

    // The volume's sampler as the engine sets it: filtered, clamped at the volume's sides.
    SamplerDesc linear;
    linear.Filter = kFilterMinMagMipLinear;
    linear.AddressU = linear.AddressV = linear.AddressW = kAddressClamp;
    SamplerState* volumeSampler = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(&linear, &volumeSampler), kOk);
    own(volumeSampler);
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<float> worldToVolume = {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1};
    View* depth = floats([](uint32_t, uint32_t) { return 0.6f; });
    View* albedo = albedoOf({200, 100, 50, 255});
    View* reflectance = albedoOf({0, 0, 0, 255});
    View* white = cube({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    const std::array<float, 3> albedoRgb = {200, 100, 50};
    // The irradiance against the clamped cosine lobe around -normal, clamped at 0.
    const float lobe0 = std::sqrt(std::numbers::pi_v<float>) / 2, lobe1 = std::sqrt(std::numbers::pi_v<float> / 3);
    auto irradiance = [&](const Sh& sh, float normalZ) {
        return std::max(sh[0] * lobe0 - sh[3] * normalZ * lobe1, 0.0f);
    };
    // The first colour's harmonics under a pixel, filtered as the volume's sampler filters them
    // (linear between the eight cells about the pixel's place, indices held inside the volume): a
    // pixel's place is no cell's centre, so a look-up of the nearest cell alone is off by several
    // levels at the lit and the dark cell.
    auto filtered = [&](uint32_t px, uint32_t py) {
        const float clipX = (float(px) + 0.5f) / (kSize / 2) - 1, clipY = 1 - (float(py) + 0.5f) / (kSize / 2);
        const float at[3] = {clipX * kSide - 0.5f, (0.5f * clipY + 0.5f) * kSide - 0.5f,
                             std::clamp(0.6f * kSlices, 0.5f, kSlices - 0.5f) - 0.5f};
        const int32_t last[3] = {int32_t(kSide) - 1, int32_t(kSide) - 1, int32_t(kDepth) - 1};
        Sh sum = {};
        for (int corner = 0; corner < 8; ++corner) {
            int32_t index[3];
            float weight = 1;
            for (int axis = 0; axis < 3; ++axis) {
                const float below = std::floor(at[axis]);
                const bool above = (corner >> axis & 1) != 0;
                index[axis] = std::clamp(int32_t(below) + (above ? 1 : 0), 0, last[axis]);
                weight *= above ? at[axis] - below : 1 - (at[axis] - below);
            }
            const Half& h = cell(uint32_t(index[0]), uint32_t(index[1]), uint32_t(index[2]));
            for (int c = 0; c < 4; ++c)
                sum[c] += weight * float(h[c]);
        }
        return sum;
    };
    constexpr float kScale = 0.5f;
    struct Case {
        const char* what;
        float normalZ; // the G-buffer's world normal: +z or -z
        bool on;
    };
    for (const Case& c : {Case{"normal +z", 1, true}, Case{"normal -z", -1, true}, Case{"switch off", 1, false}}) {
        SCOPED_TRACE(c.what);
        const uint8_t z = c.normalZ > 0 ? 255 : 0;
        View* normals = normalHalves(0, {128, 128, z, 255}, {128, 128, z, 255});
        auto [indirect, view] = clearedTarget(kFormatR8G8B8A8Unorm);
        const float on = std::bit_cast<float>(uint32_t(c.on ? 1 : 0));
        drawScreen("demo_write_indirect_vertex", "demo_write_indirect_pixel",
                   {{"bUseDiffuseInterreflection", {on}},
                    {"fDiffuseScale", {kScale}},
                    {"mW2P", identity},
                    {"mTrsW2LPV", worldToVolume}},
                   {{"mP2W", identity},
                    {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}},
                    {"vAmdLerpParam", {0, 0, 0}},
                    {"vAmbParam", {1, 0, 0, 0}},
                    {"vAmbDifScl", {0.25f, 0.25f, 0.25f, 1}},
                    {"mTrsW2LPV", worldToVolume},
                    {"nLPV3DDepth", {std::bit_cast<float>(int32_t(kSlices))}}},
                   {view}, {depth, normals, albedo, reflectance, volume, white},
                   {nullptr, nullptr, nullptr, nullptr, volumeSampler});
        struct Pixel {
            uint32_t x, y;
            const Sh* sh; // null: outside the volume
            const char* where;
        };
        for (const Pixel& p : {Pixel{52, 40, &lit, "the lit cell"}, Pixel{60, 40, &dark, "the dark cell"},
                               Pixel{52, 8, &even, "an even cell"}, Pixel{12, 40, nullptr, "outside the volume"}}) {
            const float e = c.on && p.sh != nullptr ? irradiance(filtered(p.x, p.y), c.normalZ) : 0.0f;
            const std::vector<uint8_t> got = texel(indirect, p.x, p.y);
            ASSERT_EQ(got.size(), 4u);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], albedoRgb[k] * 0.25f + albedoRgb[k] * e * colourShare[k] * kScale, 2.0f)
                    << p.where << " channel " << k;
            EXPECT_EQ(got[3], 255) << p.where;
        }
    }
    expectNoValidationErrors();
}

TEST_F(DeferredProgramsTest,
       TheReflectiveShadowMapWritesAFacesFluxInTheModelColourAndItsNormalTowardsTheLightIntoItsTargets) {
    // The map's colour targets as the light propagation makes them: flux and normal in 16-bit
    // floats, the presence in RGBA8. A square of half width 0.25 at z 0.5 is moved 0.5 along x by
    // the first block (the skinned program: by bone 1 of the palette, bone 0 the identity) through
    // the identity light view: it covers pixels 40..55 across and 24..39 down. The eye stands on
    // the +z side; the light travels along +z or -z, and the normal is the face's side the light
    // sees, whichever side the eye is on. The flux is the material colour times the model colour
    // (times the diffuse texel where a texture is bound) times the light's colour. The vertices
    // carry their texture coordinates: v runs from 0 at the square's top to 1 at its bottom, and
    // the texture's upper half is orange, its lower half green, so the square's top row takes the
    // orange and its middle and bottom the green (the position's x and z would give v 0.5, the
    // green, all over).
    struct Case {
        const char* what;
        const char* vertex;
        float travel;
        bool textured;
        std::array<float, 3> modelColour;
        float normalZ;
        std::array<float, 3> flux;
        // The flux where the texture's lower half is sampled (untextured: the same as above).
        std::array<float, 3> lowerFlux;
    };
    const std::vector<float> moved = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0};
    std::vector<float> palette = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    palette.insert(palette.end(), moved.begin(), moved.end());
    // The texture is bound by the last case only: the others draw with no texture at t0.
    const std::array<float, 3> orange = {0.4f, 0.4f * 128 / 255, 0.05f * 64 / 255};
    const std::array<float, 3> green = {0.4f * 64 / 255, 0.4f, 0.05f * 128 / 255};
    const Case cases[] = {
        {"lit from the side away from the eye",
         "demo_rsm_vertex",
         1.0f,
         false,
         {1, 1, 1},
         0.0f,
         {1.6f, 0.4f, 0.1f},
         {1.6f, 0.4f, 0.1f}},
        {"lit from the eye's side, in a model colour",
         "demo_rsm_vertex",
         -1.0f,
         false,
         {0.5f, 0.25f, 1.0f},
         1.0f,
         {0.8f, 0.1f, 0.1f},
         {0.8f, 0.1f, 0.1f}},
        {"placed, with a diffuse texture, in a model colour",
         "demo_rsm_vertex",
         1.0f,
         true,
         {0.25f, 1.0f, 0.5f},
         0.0f,
         orange,
         green},
        {"skinned, with a diffuse texture, in a model colour",
         "demo_rsm_skinned_vertex",
         1.0f,
         true,
         {0.25f, 1.0f, 0.5f},
         0.0f,
         orange,
         green},
    };
    const uint32_t onBone1 = 1;
    std::vector<float> vertices;
    for (const auto& [x, y, v] : {std::tuple{-0.25f, -0.25f, 1.0f}, std::tuple{-0.25f, 0.25f, 0.0f},
                                  std::tuple{0.25f, -0.25f, 1.0f}, std::tuple{0.25f, 0.25f, 0.0f}})
        vertices.insert(vertices.end(), {x, y, 0.5f, std::bit_cast<float>(onBone1), 1, 0, 0, 0, 0.5f, v});
    const std::vector<InputElementDesc> skinnedElements = {
        {"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
        {"TEXCOORD", 0, kFormatR32G32Float, 0, 32, 0, 0},
        {"BLENDINDICES", 0, kFormatR8G8B8A8Uint, 0, 12, 0, 0},
        {"BLENDWEIGHT", 0, kFormatR32G32B32A32Float, 0, 16, 0, 0}};
    const std::vector<InputElementDesc> placedElements = {skinnedElements[0], skinnedElements[1]};
    const std::vector<uint8_t> texels = [] {
        std::vector<uint8_t> all(size_t(kSize) * kSize * 4);
        for (size_t i = 0; i < all.size(); i += 4) {
            const bool upper = i / 4 / kSize < kSize / 2;
            const uint8_t orangeTexel[4] = {255, 128, 64, 255}, greenTexel[4] = {64, 255, 128, 255};
            std::memcpy(&all[i], upper ? orangeTexel : greenTexel, 4);
        }
        return all;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool skinned = std::string(c.vertex).find("skinned") != std::string::npos;
        const auto [flux, fluxView] = clearedTarget(kFormatR16G16B16A16Float);
        const auto [normal, normalView] = clearedTarget(kFormatR16G16B16A16Float);
        const auto [presence, presenceView] = clearedTarget(kFormatR8G8B8A8Unorm);
        const std::vector<View*> inputs =
            c.textured ? std::vector<View*>{input(kFormatR8G8B8A8Unorm, 4, texels)} : std::vector<View*>{};
        std::vector<float> litCol(32 * 4, 0.0f), litDir(24 * 4, 0.0f);
        litCol[0] = 2.0f, litCol[1] = 1.0f, litCol[2] = 0.5f, litCol[3] = 1.0f;
        litDir[2] = c.travel;
        draw(
            c.vertex, "demo_rsm_pixel",
            {{"mL2W", skinned ? palette : moved}, {"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}},
            {{"cDiff", {0.8f, 0.4f, 0.2f, 1.0f}},
             {"cvColor", {c.modelColour[0], c.modelColour[1], c.modelColour[2], 1.0f}},
             {"litCol", litCol},
             {"litDir", litDir},
             {"vEye", {0.5f, 0, 10, 1}}},
            skinned ? skinnedElements : placedElements, vertices, 40, kTopologyTriangleStrip,
            {fluxView, normalView, presenceView}, inputs);
        for (const auto& [x, y] : {std::pair{41, 25}, std::pair{48, 32}, std::pair{54, 38}}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const std::vector<uint8_t> f = texel(flux, x, y), n = texel(normal, x, y);
            const std::array<float, 3>& expected = y < 32 ? c.flux : c.lowerFlux;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(channelHalf(f, k), expected[k], 0.005f) << "flux channel " << k;
            EXPECT_NEAR(channelHalf(n, 0), 0.5f, 0.002f);
            EXPECT_NEAR(channelHalf(n, 1), 0.5f, 0.002f);
            EXPECT_NEAR(channelHalf(n, 2), c.normalZ, 0.002f);
            EXPECT_EQ(channelHalf(n, 3), 1.0f);
            EXPECT_EQ(texel(presence, x, y), std::vector<uint8_t>(4, 255));
        }
        // Where the square stood before it was moved, and above it, the clear stays.
        for (const auto& [x, y] : {std::pair{30, 32}, std::pair{48, 12}}) {
            EXPECT_EQ(texel(flux, x, y), std::vector<uint8_t>(8, 0)) << x << ", " << y;
            EXPECT_EQ(texel(normal, x, y), std::vector<uint8_t>(8, 0)) << x << ", " << y;
            EXPECT_EQ(texel(presence, x, y), std::vector<uint8_t>(4, 0)) << x << ", " << y;
        }
        expectNoValidationErrors();
    }
}
