// The map lighting program alone on the seam's Vulkan executor: one full-screen draw over a
// 1280x720 G-buffer made as the render resources make it (albedo and specular colour blue first,
// the normal four 16-bit unsigned normalised channels, the glow and the indirect light four 16-bit
// floats, all made for unordered access; the occlusion four 8-bit channels made for unordered
// access, as the occlusion renderer makes it), a depth rising down the screen in the field's
// format (the depth aspect of the 32-bit depth with stencil, drawn once from a 32-bit float
// texture; COLOUR_DEPTH=1 binds that float texture itself, as the bench did before),
// 2048x2048 32-bit float shadow cascades made for unordered access, two 16x16 ambient cubes and
// 20 x 12 x 16 clusters over a pool of 64 lights. The program is the field's (two cascades) or the
// one reading all four, with its clusters listing 0.3 or 3 lights on average, and the field's
// program with the occlusion read through the sampler as it was. TURNED_AWAY=1 turns the boxes'
// faces from the light.
// With OTHER_SHADERS naming another build's shader folder, BM_DeferredShadingAgainstOther draws
// that build's field program and this build's in turn in one process (ROUNDS rounds of FRAMES
// frames, which goes first alternating), and gives each side's processor time a frame (the median
// of the rounds), their ratio and how many bytes of the two whole targets differ.
// BM_DeferredShadingUnblended draws the field's program into a packed 11-11-10 float target, as
// the frame's scene is, blended by the source alpha (the reset states' blend) and unblended in
// turn, with the same processor times, ratio and byte comparison.
// Every item is one frame: the target's clear, the draw, then one texel copied back and waited
// for; BM_DeferredShading/nothing is that frame without the draw.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 deferred_shading_bench
// and against another build as
//   OTHER_SHADERS=OTHER_BUILD/shaders LP_NUM_THREADS=2 taskset -c 0,1
//       deferred_shading_bench --benchmark_filter=AgainstOther
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"
#include "GpuBenchInputs.h"
#include "GpuBenchRounds.h"

#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;
using benchgpu::halfBits;

enum class Program { None, Field, FieldSampledOcclusion, FourCascades, FieldHalfShadow, OtherField, Count };
const char* const kProgramNames[] = {nullptr,
                                     "demo_deferred_shading_pixel_cascades_2",
                                     "deferred_bench_sampled_occlusion_pixel",
                                     "demo_deferred_shading_pixel",
                                     "deferred_bench_half_shadow_pixel",
                                     "demo_deferred_shading_pixel_cascades_2"};

struct ShadingCase {
    const char* name;
    Program program;
    bool manyLights; // 3 lights a cluster on average, else 0.3
    // Into a packed 11-11-10 float target as the frame's scene is (else the 8-bit one), blended by
    // the source alpha as the reset states leave it (else unblended).
    bool packedScene = false;
    bool blended = false;
};

const ShadingCase kCases[] = {
    {"nothing", Program::None, false},
    {"field", Program::Field, false},
    {"field_sampled_occlusion", Program::FieldSampledOcclusion, false},
    {"field_3_lights", Program::Field, true},
    {"field_sampled_occlusion_3_lights", Program::FieldSampledOcclusion, true},
    {"four_cascades", Program::FourCascades, false},
    {"field_half_shadow", Program::FieldHalfShadow, false},
    {"field_half_shadow_3_lights", Program::FieldHalfShadow, true},
};

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr uint32_t kShadowSize = 2048;
constexpr uint32_t kTilesX = 20;
constexpr uint32_t kTilesY = 12;
constexpr uint32_t kLights = 64;
// The texel checked: on a box (nearer, shinier) with lights listed in its cluster.
constexpr uint32_t kCheckX = 700;
constexpr uint32_t kCheckY = 400;

std::span<const uint8_t> programBytes(const char* name) {
    std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
    return bytes.empty() ? shaderprograms::test::findProgram(name) : bytes;
}

class Frame {
public:
    std::string create();
    bool run(const ShadingCase& c);
    bool picture(std::vector<uint8_t>& bytes) { return m_gpu.readTarget(bytes); }
    bool packedPicture(std::vector<uint8_t>& bytes) { return m_gpu.readTarget(m_packed, bytes); }
    uint8_t texel[4] = {};
    // What the field's program gives at the checked texel with each light count.
    uint8_t reference[2][4] = {};

private:
    View* texture(uint32_t width, uint32_t height, uint32_t format, uint32_t texelBytes, const void* texels,
                  bool unorderedAccess) {
        return benchgpu::filledTexture(m_gpu, width, height, format, texelBytes, texels, unorderedAccess);
    }
    View* typedBuffer(uint32_t format, uint32_t elementBytes, const void* bytes, size_t size);
    View* fieldDepth(View* colourDepth);
    void bindLists(bool manyLights);

    benchgpu::GpuBenchDevice m_gpu;
    DeviceContext* m_context = nullptr;
    Shader* m_vertex = nullptr;
    Shader* m_pixel[size_t(Program::Count)] = {};
    std::vector<std::pair<uint32_t, Buffer*>> m_vertexConstants;
    View* m_inputs[14] = {};
    // The same cascades in 16-bit floats, for the half-texel program.
    View* m_halfShadow[4] = {};
    View* m_lists[2][4] = {};
    RasterizerState* m_plain = nullptr;
    DepthStencilState* m_noTest = nullptr;
    SamplerState* m_linear = nullptr;
    Texture2D* m_packed = nullptr;
    View* m_packedView = nullptr;
    BlendState* m_alphaBlend = nullptr;
};

// The scene depth as the field binds it: a 32-bit depth with stencil, read through its depth
// aspect's float view, its depth drawn from the float texture by the game's depth copy.
View* Frame::fieldDepth(View* colourDepth) {
    struct Vertex2D {
        float x, y, z;
        float r, g, b, a;
        float u, v;
    };
    Device* device = m_gpu.device();
    Texture2DDesc desc;
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.Format = 19; // R32G8X24_TYPELESS
    desc.BindFlags = kBindDepthStencil | kBindShaderResource;
    Texture2D* depth = m_gpu.texture(desc);
    if (depth == nullptr || colourDepth == nullptr)
        return m_gpu.keep<View>(nullptr);
    ViewDesc drawn;
    drawn.Format = kFormatD32FloatS8X24Uint;
    drawn.Dimension = kDsvTexture2D;
    View* target = nullptr;
    device->CreateDepthStencilView(depth, &drawn, &target);
    ViewDesc read;
    read.Format = 21; // R32_FLOAT_X8X24_TYPELESS
    View* view = nullptr;
    device->CreateShaderResourceView(depth, &read, &view);
    m_gpu.keep(target);
    m_gpu.keep(view);

    benchgpu::TexturedQuadDraw draw = m_gpu.texturedQuadDraw();
    Shader* copy = m_gpu.program(4, programBytes("demo_copy_depth_to_depth"));
    DepthStencilDesc always;
    always.DepthFunc = kComparisonAlways;
    DepthStencilState* writes = m_gpu.depthStencilState(always);
    SamplerDesc pointDesc;
    pointDesc.Filter = kFilterMinMagMipPoint;
    SamplerState* point = m_gpu.samplerState(pointDesc);
    const float viewport[4] = {2.0f / kWidth, -2.0f / kHeight, -1.0f, 1.0f};
    Buffer* viewportRow = m_gpu.immutableBuffer(kBindConstantBuffer, viewport, sizeof viewport);
    const float w = float(kWidth), h = float(kHeight);
    const Vertex2D vertices[6] = {{0, 0, 0, 1, 1, 1, 1, 0, 0}, {w, 0, 0, 1, 1, 1, 1, 1, 0}, {0, h, 0, 1, 1, 1, 1, 0, 1},
                                  {w, 0, 0, 1, 1, 1, 1, 1, 0}, {w, h, 0, 1, 1, 1, 1, 1, 1}, {0, h, 0, 1, 1, 1, 1, 0, 1}};
    Buffer* stream = m_gpu.immutableBuffer(kBindVertexBuffer, vertices, sizeof vertices);
    if (!m_gpu.allMade())
        return m_gpu.keep<View>(nullptr);
    m_context->ClearDepthStencilView(target, kClearDepth | kClearStencil, 1.0f, 0);
    const Viewport whole = benchgpu::GpuBenchDevice::targetViewport();
    m_context->OMSetRenderTargets(0, nullptr, target);
    m_context->RSSetViewports(1, &whole);
    m_context->RSSetState(draw.rasterizer);
    m_context->OMSetDepthStencilState(writes, 0);
    const uint32_t stride = sizeof(Vertex2D), offset = 0;
    m_context->IASetInputLayout(draw.layout);
    m_context->IASetPrimitiveTopology(kTopologyTriangleList);
    m_context->IASetVertexBuffers(0, 1, &stream, &stride, &offset);
    m_context->VSSetShader(draw.vertexProgram);
    m_context->VSSetConstantBuffers(0, 1, &viewportRow);
    m_context->PSSetShader(copy);
    m_context->PSSetShaderResources(0, 1, &colourDepth);
    m_context->PSSetSamplers(0, 1, &point);
    m_context->Draw(6, 0);
    View* none = nullptr;
    m_context->PSSetShaderResources(0, 1, &none);
    m_context->OMSetRenderTargets(0, nullptr, nullptr);
    return view;
}

View* Frame::typedBuffer(uint32_t format, uint32_t elementBytes, const void* bytes, size_t size) {
    Buffer* made = m_gpu.immutableBuffer(kBindShaderResource, bytes, uint32_t(size));
    if (made == nullptr)
        return m_gpu.keep<View>(nullptr);
    ViewDesc desc;
    desc.Format = format;
    desc.Dimension = kViewBuffer;
    desc.NumElements = uint32_t(size / elementBytes);
    View* view = nullptr;
    m_gpu.device()->CreateShaderResourceView(made, &desc, &view);
    return m_gpu.keep(view);
}

std::string Frame::create() {
    if (std::string why = m_gpu.open(); !why.empty())
        return why;
    m_context = m_gpu.context();
    m_vertex = m_gpu.program(0, programBytes("demo_deferred_shading_vertex"));
    for (size_t p = 1; p < size_t(Program::OtherField); ++p)
        m_pixel[p] = m_gpu.program(4, programBytes(kProgramNames[p]));
    // The other build's field program, where one is named (else null, and its draws fail).
    if (const char* other = std::getenv("OTHER_SHADERS"); other != nullptr) {
        const std::vector<uint8_t> bytes = benchgpu::otherBuildProgram(other, kProgramNames[size_t(Program::OtherField)]);
        if (bytes.empty())
            return std::string("no field program in ") + other;
        m_pixel[size_t(Program::OtherField)] = m_gpu.program(4, bytes);
    }

    // A ground seen from above, its depth rising down the screen, with nearer boxes.
    benchgpu::GroundScene ground = benchgpu::groundScene();
    // TURNED_AWAY=1 turns the boxes' faces from the light (a third of the screen in blocks of
    // 90 x 70), as a field's shaded sides are.
    if (benchgpu::environmentCount("TURNED_AWAY", 0, 0) != 0)
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                if (benchgpu::GroundScene::isBox(x, y)) {
                    uint16_t* n = &ground.normal[(size_t(y) * kWidth + x) * 4];
                    n[1] = uint16_t(65535 - n[1]); // y 0.9 becomes -0.9
                }
    const size_t pixels = size_t(kWidth) * kHeight;
    std::vector<uint32_t> albedo(pixels), specular(pixels), occlusion(pixels);
    std::vector<uint16_t> glow(pixels * 4), indirect(pixels * 4);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + x;
            const bool box = benchgpu::GroundScene::isBox(x, y);
            albedo[i] = 0xFF000000u | uint32_t(100 + x % 50) | uint32_t(120 + y % 40) << 8 | 80u << 16;
            specular[i] = box ? 0xFF404040u : 0xFF101010u;
            occlusion[i] = 0xFF000000u | uint32_t(200 + (x * 7 + y * 3) % 55) * 0x010101u;
            for (size_t c = 0; c < 4; ++c) {
                glow[i * 4 + c] = halfBits(i % 97 < 10 ? 0.05f * float(c + 1) : 0.0f);
                indirect[i * 4 + c] = halfBits(0.1f + 0.05f * float(c));
            }
        }
    std::vector<float> shadow(size_t(kShadowSize) * kShadowSize);
    for (uint32_t y = 0; y < kShadowSize; ++y)
        for (uint32_t x = 0; x < kShadowSize; ++x)
            shadow[size_t(y) * kShadowSize + x] = (x / 37 + y / 53) % 4 == 0 ? 0.2f : 1.0f;
    std::vector<uint16_t> halfShadow(shadow.size());
    std::transform(shadow.begin(), shadow.end(), halfShadow.begin(), [](float v) { return halfBits(v); });
    for (size_t c = 0; c < 4; ++c) {
        m_inputs[c] = texture(kShadowSize, kShadowSize, kFormatR32Float, 4, shadow.data(), true);
        m_halfShadow[c] = texture(kShadowSize, kShadowSize, kFormatR16Float, 2, halfShadow.data(), true);
    }
    View* colourDepth = texture(kWidth, kHeight, kFormatR32Float, 4, ground.depth.data(), false);
    m_inputs[4] = benchgpu::environmentCount("COLOUR_DEPTH", 0, 0) != 0 ? colourDepth : fieldDepth(colourDepth);
    m_inputs[5] = texture(kWidth, kHeight, kFormatB8G8R8A8Unorm, 4, albedo.data(), true);
    m_inputs[6] = texture(kWidth, kHeight, kFormatB8G8R8A8Unorm, 4, specular.data(), true);
    m_inputs[7] = texture(kWidth, kHeight, kFormatR16G16B16A16Unorm, 8, ground.normal.data(), true);
    m_inputs[8] = texture(kWidth, kHeight, kFormatR16G16B16A16Float, 8, glow.data(), true);
    m_inputs[9] = benchgpu::ambientCube(m_gpu, 3);
    m_inputs[10] = benchgpu::ambientCube(m_gpu, 5);
    m_inputs[12] = texture(kWidth, kHeight, kFormatR16G16B16A16Float, 8, indirect.data(), true);
    m_inputs[13] = texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, 4, occlusion.data(), true);

    // The clusters' lists in the engine's 16-bit layout (four header elements a cluster, then the
    // pool), each cluster listing a whole number of lights near the average; the lights' places,
    // colours with falloff terms and curve bytes (the engine's point lights).
    uint32_t state = 7;
    auto next = [&state] {
        state = 1664525u * state + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    std::vector<float> positions, attributes;
    for (uint32_t l = 0; l < kLights; ++l) {
        positions.insert(positions.end(), {next() * 2 - 1, next() * 2 - 1, 0.3f + 0.6f * next(), 0.6f});
        attributes.insert(attributes.end(), {next(), next(), next(), 1.0f, 1.0f / (0.2f * 0.2f), 2.0f, 0.0f, 0.0f});
    }
    const std::vector<uint8_t> curves(kLights, 2);
    const uint32_t clusters = kTilesX * kTilesY * 16;
    for (size_t many = 0; many < 2; ++many) {
        const float average = many != 0 ? 3.0f : 0.3f;
        std::vector<uint16_t> indices(clusters * 4);
        for (uint32_t c = 0; c < clusters; ++c) {
            const uint32_t count = uint32_t(average) + (next() < average - std::floor(average) ? 1 : 0);
            const uint32_t first = uint32_t(indices.size());
            for (uint32_t k = 0; k < count; ++k)
                indices.push_back(uint16_t((c * 7 + k * 13) % kLights));
            indices[c * 4] = uint16_t(first & 0xFFFF);
            indices[c * 4 + 1] = uint16_t(first >> 16);
            indices[c * 4 + 2] = uint16_t(count);
        }
        m_lists[many][0] = typedBuffer(kFormatR16Uint, 2, indices.data(), indices.size() * 2);
        m_lists[many][1] = typedBuffer(kFormatR32G32B32A32Float, 16, positions.data(), positions.size() * 4);
        m_lists[many][2] = typedBuffer(kFormatR32G32B32A32Float, 16, attributes.data(), attributes.size() * 4);
        m_lists[many][3] = typedBuffer(kFormatR8Uint, 1, curves.data(), curves.size());
    }

    // The identity camera over the ground; cascade c maps x and y onto its square at scale
    // 0.5 / (c + 1); the main light from above, a little sideways.
    std::vector<float> toShadow;
    for (int c = 0; c < 4; ++c) {
        const float s = 0.5f / float(c + 1);
        toShadow.insert(toShadow.end(), {s, 0, 0, 0, 0, -s, 0, 0, 0, 0, 0.9f, 0, 0.5f, 0.5f, 0, 1});
    }
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<float> directions(24 * 4, 0.0f), colours(32 * 4, 0.0f);
    directions[0] = 0.3f, directions[1] = -1.0f, directions[2] = 0.2f;
    colours[0] = colours[1] = colours[2] = colours[3] = 1.0f;
    const benchgpu::ConstantValues values = {{"mW2P", identity},
                           {"mP2W", identity},
                           {"mV2W", identity},
                           {"vEye", {0, 0, -5, 1}},
                           {"litDir", directions},
                           {"litCol", colours},
                           {"ambLit", {0.2f, 0.2f, 0.25f, 1}},
                           {"fOccAlbScl", {0.5f}},
                           {"mW2S", toShadow},
                           {"vS2VZ", {0, 0, 1, -0.35f}},
                           {"vSMDF", {0.12f, 0.25f, 0.4f, 0}},
                           {"vSMOf", {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0}},
                           {"#nClstPtch", {float(kTilesX), 0, 0, 0, float(kTilesX * kTilesY)}},
                           {"vClstZPrm", {-0.9f, 1.0f, -4.0f, 0.0f}},
                           {"vFadeDist", {0, 0, 0, 0}},
                           {"vAmbParam", {1, 1, 0, 1.0f / 16}},
                           {"vAmbOccRat", {1, 0, 1, 0}},
                           {"vAmbSpcWgt", {0.5f, 0, 0, 0, 0, 0, 0, 0}},
                           {"#nAmbSpcNum", {1}},
                           {"vAmbDifScl", {1, 1, 1, 1}},
                           {"vAmbSpcScl", {1, 1, 1, 1}}};
    if (!benchgpu::programConstants(m_gpu, programBytes("demo_deferred_shading_vertex"), values, m_vertexConstants))
        return "the lighting's vertex program could not be read";

    m_plain = m_gpu.unculledRasterizer();
    m_noTest = m_gpu.noDepthTest();
    m_linear = m_gpu.samplerState(SamplerDesc{}); // linear, clamped
    Texture2DDesc packedDesc = benchgpu::GpuBenchDevice::targetDesc();
    packedDesc.Format = kFormatR11G11B10Float;
    m_packed = m_gpu.texture(packedDesc);
    m_packedView = m_packed != nullptr ? m_gpu.renderTargetView(m_packed) : m_gpu.keep<View>(nullptr);
    BlendDesc alphaBlend;
    alphaBlend.RenderTarget[0].BlendEnable = 1;
    alphaBlend.RenderTarget[0].SrcBlend = alphaBlend.RenderTarget[0].SrcBlendAlpha = kBlendSrcAlpha;
    alphaBlend.RenderTarget[0].DestBlend = alphaBlend.RenderTarget[0].DestBlendAlpha = kBlendInvSrcAlpha;
    m_alphaBlend = m_gpu.blendState(alphaBlend);
    if (!m_gpu.allMade())
        return "a GPU object could not be made";
    for (size_t many = 0; many < 2; ++many) {
        if (!run({"reference", Program::Field, many != 0}))
            return "the reference frame's texel could not be read";
        std::memcpy(reference[many], texel, 4);
    }
    // The drawn depth holds the float texture's values: the field's program lights the same
    // picture from either.
    if (m_inputs[4] != colourDepth) {
        std::vector<uint8_t> pictures[2];
        View* const depths[2] = {colourDepth, m_inputs[4]};
        for (size_t k = 0; k < 2; ++k) {
            m_inputs[4] = depths[k];
            if (!run({"depth check", Program::Field, true}) || !picture(pictures[k]))
                return "the depth check's frames could not be read";
        }
        if (pictures[0] != pictures[1])
            return "the drawn depth does not light as the float texture does";
    }
    return std::string();
}

bool Frame::run(const ShadingCase& c) {
    const float black[4] = {0, 0, 0, 1};
    m_context->ClearRenderTargetView(m_gpu.targetView(), black);
    if (c.packedScene)
        m_context->ClearRenderTargetView(m_packedView, black);
    if (c.program != Program::None) {
        View* target = c.packedScene ? m_packedView : m_gpu.targetView();
        const Viewport viewport = benchgpu::GpuBenchDevice::targetViewport();
        m_context->OMSetRenderTargets(1, &target, nullptr);
        m_context->RSSetViewports(1, &viewport);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleList);
        m_context->RSSetState(m_plain);
        m_context->OMSetBlendState(c.blended ? m_alphaBlend : nullptr, nullptr, 0xFFFFFFFFu);
        m_context->OMSetDepthStencilState(m_noTest, 0);
        m_context->VSSetShader(m_vertex);
        m_context->PSSetShader(m_pixel[size_t(c.program)]);
        for (const auto& [slot, buffer] : m_vertexConstants)
            m_context->VSSetConstantBuffers(slot, 1, &buffer);
        m_context->PSSetShaderResources(0, 14, m_inputs);
        if (c.program == Program::FieldHalfShadow)
            m_context->PSSetShaderResources(0, 4, m_halfShadow);
        m_context->PSSetShaderResources(16, 4, m_lists[c.manyLights ? 1 : 0]);
        SamplerState* samplers[11] = {};
        std::fill(std::begin(samplers), std::end(samplers), m_linear);
        m_context->PSSetSamplers(0, 11, samplers);
        m_context->Draw(3, 0);
    }
    return m_gpu.readTexel(kCheckX, kCheckY, texel);
}

void BM_DeferredShading(benchmark::State& state, const ShadingCase& c) {
    if (!benchgpu::timeFrames<Frame>(state, [&](Frame& frame) { return frame.run(c); }))
        return;
    const Frame& frame = benchgpu::sharedFrame<Frame>();
    if (c.program == Program::None) {
        benchgpu::checkTexel<Frame>(state, {0, 0, 0}, 0, "the texel is not black");
        return;
    }
    // The field's two forms give the same texel; every program lights it.
    const uint8_t* lit = frame.reference[c.manyLights ? 1 : 0];
    if (lit[0] + lit[1] + lit[2] == 0)
        state.SkipWithError("the field's program left the texel black");
    else if (c.program == Program::FieldHalfShadow)
        benchgpu::checkTexel<Frame>(state, {lit[0], lit[1], lit[2]}, 2, "the texel is far from the field program's");
    else if (c.program != Program::FourCascades)
        benchgpu::checkTexel<Frame>(state, {lit[0], lit[1], lit[2]}, 0, "the texel is not the field program's");
    else if (frame.texel[0] + frame.texel[1] + frame.texel[2] == 0)
        state.SkipWithError("the four-cascade program left the texel black");
}

// The other build's field program (side 0) and this build's (side 1) in turn.
void BM_DeferredShadingAgainstOther(benchmark::State& state, bool manyLights) {
    if (std::getenv("OTHER_SHADERS") == nullptr) {
        state.SkipWithError("OTHER_SHADERS names no other build's shader folder");
        return;
    }
    if (const std::string& error = benchgpu::sharedFrameError<Frame>(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Frame& frame = benchgpu::sharedFrame<Frame>();
    const Program sides[2] = {Program::OtherField, Program::Field};
    benchgpu::SideBySide measured;
    bool drawn = true;
    for (auto _ : state)
        drawn = benchgpu::drawSideBySide(
            benchgpu::environmentCount("ROUNDS", 9, 2), benchgpu::environmentCount("FRAMES", 4, 1),
            [&](int side) { return frame.run({"side", sides[side], manyLights}); },
            [&] {
                std::vector<uint8_t> picture;
                return frame.picture(picture) ? picture : std::vector<uint8_t>();
            },
            measured);
    if (!drawn || measured.bytes[0].empty() || measured.bytes[0].size() != measured.bytes[1].size()) {
        state.SkipWithError("a frame could not be drawn or read back");
        return;
    }
    const double other = measured.median(0);
    const double mine = measured.median(1);
    state.counters["other_ms"] = other;
    state.counters["this_ms"] = mine;
    state.counters["ratio"] = other > 0.0 ? mine / other : 0.0;
    state.counters["bytes_differing"] = double(benchgpu::compareBytes(measured.bytes[0], measured.bytes[1]).differing);
}

// The field's program into the packed-float scene, blended by the source alpha as the reset
// states leave it (side 0) and unblended (side 1) in turn: the program writes alpha 1, so both
// must leave the same bytes.
void BM_DeferredShadingUnblended(benchmark::State& state) {
    if (const std::string& error = benchgpu::sharedFrameError<Frame>(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Frame& frame = benchgpu::sharedFrame<Frame>();
    benchgpu::SideBySide measured;
    bool drawn = true;
    for (auto _ : state)
        drawn = benchgpu::drawSideBySide(
            benchgpu::environmentCount("ROUNDS", 9, 2), benchgpu::environmentCount("FRAMES", 4, 1),
            [&](int side) { return frame.run({"side", Program::Field, false, true, side == 0}); },
            [&] {
                std::vector<uint8_t> picture;
                return frame.packedPicture(picture) ? picture : std::vector<uint8_t>();
            },
            measured);
    if (!drawn || measured.bytes[0].empty() || measured.bytes[0].size() != measured.bytes[1].size()) {
        state.SkipWithError("a frame could not be drawn or read back");
        return;
    }
    const double blended = measured.median(0);
    const double plain = measured.median(1);
    state.counters["blended_ms"] = blended;
    state.counters["unblended_ms"] = plain;
    state.counters["ratio"] = blended > 0.0 ? plain / blended : 0.0;
    state.counters["bytes_differing"] = double(benchgpu::compareBytes(measured.bytes[0], measured.bytes[1]).differing);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BM_DeferredShadingUnblended", BM_DeferredShadingUnblended)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchgpu::registerCases("BM_DeferredShading", BM_DeferredShading, kCases);
    benchmark::RegisterBenchmark("BM_DeferredShadingAgainstOther/0.3_lights", BM_DeferredShadingAgainstOther, false)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DeferredShadingAgainstOther/3_lights", BM_DeferredShadingAgainstOther, true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
BENCHMARK_MAIN();
