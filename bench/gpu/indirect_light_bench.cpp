// The indirect light program alone on the seam's Vulkan executor: one full-screen draw over a
// 1280x720 G-buffer made as the render resources make it (the normal four 16-bit unsigned
// normalised channels and the albedo blue first, both made for unordered access; the third input,
// whose alpha is the reflectance, blue first), a 32-bit float depth rising down the screen, a
// 16x16 ambient cube and a light propagation volume of 32 x 32 cells, two cascades of 32 slices
// for each of the three colours, four 16-bit floats a cell (as the propagation makes it), whose
// first cascade's box holds the whole screen. The cases: the program with the volume's light on
// (every pixel reads the volume three times), the same with the switch off, and the frame
// without the draw. The program writes the bench device's 8-bit target, where the game's
// indirect target holds four 16-bit floats.
// Every item is one frame: the target's clear, the draw, then one texel copied back and waited
// for.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 indirect_light_bench
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"
#include "GpuBenchInputs.h"

#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;
using benchgpu::halfBits;

struct IndirectCase {
    const char* name;
    bool draw;
    bool volume; // the volume's light switched on
};

const IndirectCase kCases[] = {
    {"nothing", false, false},
    {"volume_on", true, true},
    {"volume_off", true, false},
};

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr uint32_t kVolumeSide = 32;
constexpr uint32_t kCascades = 2;
// The texel checked: on the ground, away from the boxes.
constexpr uint32_t kCheckX = 640;
constexpr uint32_t kCheckY = 300;

class Frame {
public:
    std::string create();
    bool run(const IndirectCase& c);
    uint8_t texel[4] = {};
    // What the program gives at the checked texel with the volume's light on and off.
    uint8_t lit[2][4] = {};

private:
    View* texture(uint32_t format, uint32_t texelBytes, const void* texels, bool unorderedAccess) {
        return benchgpu::filledTexture(m_gpu, kWidth, kHeight, format, texelBytes, texels, unorderedAccess);
    }
    View* volume();

    benchgpu::GpuBenchDevice m_gpu;
    DeviceContext* m_context = nullptr;
    Shader* m_vertex = nullptr;
    Shader* m_pixel = nullptr;
    std::vector<std::pair<uint32_t, Buffer*>> m_vertexConstants[2];
    View* m_inputs[6] = {};
    RasterizerState* m_plain = nullptr;
    DepthStencilState* m_noTest = nullptr;
    SamplerState* m_linear = nullptr;
};

View* Frame::volume() {
    const uint32_t depth = 3 * kCascades * kVolumeSide;
    Texture3DDesc desc;
    desc.Width = desc.Height = kVolumeSide;
    desc.Depth = depth;
    desc.Format = kFormatR16G16B16A16Float;
    desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
    // Band 0 positive, the direction terms either sign, as a lit scene's cells hold them.
    std::vector<uint16_t> cells(size_t(kVolumeSide) * kVolumeSide * depth * 4);
    uint32_t seed = 11;
    for (size_t i = 0; i < cells.size(); ++i) {
        seed = 1664525u * seed + 1013904223u;
        const float unit = float(seed >> 8) / float(1u << 24);
        const float value = i % 4 == 0 ? 0.2f + 0.3f * unit : 0.1f * unit;
        cells[i] = uint16_t(halfBits(value) | (i % 4 != 0 && (seed & 1) != 0 ? 0x8000u : 0u));
    }
    SubresourceData initial;
    initial.pSysMem = cells.data();
    initial.SysMemPitch = kVolumeSide * 8;
    initial.SysMemSlicePitch = kVolumeSide * kVolumeSide * 8;
    Texture3D* made = nullptr;
    if (m_gpu.device()->CreateTexture3D(&desc, &initial, &made) != kOk || made == nullptr)
        return m_gpu.keep<View>(nullptr);
    m_gpu.keep(made);
    ViewDesc viewDesc;
    viewDesc.Dimension = kViewTexture3D;
    View* view = nullptr;
    m_gpu.device()->CreateShaderResourceView(made, &viewDesc, &view);
    return m_gpu.keep(view);
}

std::string Frame::create() {
    if (std::string why = m_gpu.open(); !why.empty())
        return why;
    m_context = m_gpu.context();
    const std::span<const uint8_t> vertexBytes = shaderprograms::findProgram("demo_write_indirect_vertex");
    m_vertex = m_gpu.program(0, vertexBytes);
    m_pixel = m_gpu.program(4, shaderprograms::findProgram("demo_write_indirect_pixel"));

    // A ground seen from above, its depth rising down the screen, with nearer boxes that face
    // another way and reflect more.
    const benchgpu::GroundScene ground = benchgpu::groundScene();
    const size_t pixels = size_t(kWidth) * kHeight;
    std::vector<uint32_t> albedo(pixels), reflectance(pixels);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + x;
            albedo[i] = 0xFF000000u | uint32_t(100 + x % 50) << 16 | uint32_t(120 + y % 40) << 8 | 80u;
            reflectance[i] = benchgpu::GroundScene::isBox(x, y) ? 0x80404040u : 0x20101010u;
        }
    m_inputs[0] = texture(kFormatR32Float, 4, ground.depth.data(), false);
    m_inputs[1] = texture(kFormatR16G16B16A16Unorm, 8, ground.normal.data(), true);
    m_inputs[2] = texture(kFormatB8G8R8A8Unorm, 4, albedo.data(), true);
    m_inputs[3] = texture(kFormatB8G8R8A8Unorm, 4, reflectance.data(), true);
    m_inputs[4] = volume();
    m_inputs[5] = benchgpu::ambientCube(m_gpu, 3);

    // The identity camera, the eye behind the screen; the first cascade's box maps the screen's
    // x and y onto [0, 1] and keeps the depth as its z.
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<float> toBox = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    std::vector<float> toBoxes;
    for (uint32_t c = 0; c < 4; ++c)
        toBoxes.insert(toBoxes.end(), toBox.begin(), toBox.end());
    for (size_t on = 0; on < 2; ++on) {
        const benchgpu::ConstantValues values = {{"mW2P", identity},
                               {"mP2W", identity},
                               {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
                               {"mTrsW2LPV", toBoxes},
                               {"#nLPV3DDepth", {float(kVolumeSide)}},
                               {"#bUseDiffuseInterreflection", {float(on)}},
                               {"fDiffuseScale", {0.3f}},
                               {"vAmdLerpParam", {0.5f, 0.2f, 0}},
                               {"vAmbParam", {1, 0, 0, 0}},
                               {"vAmbDifScl", {0.5f, 0.5f, 0.5f, 1}}};
        if (!benchgpu::programConstants(m_gpu, vertexBytes, values, m_vertexConstants[on]))
            return "the indirect light's vertex program could not be read";
    }

    m_plain = m_gpu.unculledRasterizer();
    m_noTest = m_gpu.noDepthTest();
    m_linear = m_gpu.samplerState(SamplerDesc{}); // linear, clamped
    if (!m_gpu.allMade())
        return "a GPU object could not be made";
    for (size_t on = 0; on < 2; ++on) {
        if (!run({"reference", true, on != 0}))
            return "the reference frame's texel could not be read";
        std::memcpy(lit[on], texel, 4);
    }
    return std::string();
}

bool Frame::run(const IndirectCase& c) {
    const float black[4] = {0, 0, 0, 1};
    m_context->ClearRenderTargetView(m_gpu.targetView(), black);
    if (c.draw) {
        View* target = m_gpu.targetView();
        const Viewport viewport = benchgpu::GpuBenchDevice::targetViewport();
        m_context->OMSetRenderTargets(1, &target, nullptr);
        m_context->RSSetViewports(1, &viewport);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleList);
        m_context->RSSetState(m_plain);
        m_context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
        m_context->OMSetDepthStencilState(m_noTest, 0);
        m_context->VSSetShader(m_vertex);
        m_context->PSSetShader(m_pixel);
        for (const auto& [slot, buffer] : m_vertexConstants[c.volume ? 1 : 0])
            m_context->VSSetConstantBuffers(slot, 1, &buffer);
        m_context->PSSetShaderResources(0, 6, m_inputs);
        SamplerState* samplers[6] = {};
        std::fill(std::begin(samplers), std::end(samplers), m_linear);
        m_context->PSSetSamplers(0, 6, samplers);
        m_context->Draw(3, 0);
    }
    return m_gpu.readTexel(kCheckX, kCheckY, texel);
}

void BM_IndirectLight(benchmark::State& state, const IndirectCase& c) {
    if (!benchgpu::timeFrames<Frame>(state, [&](Frame& frame) { return frame.run(c); }))
        return;
    const Frame& frame = benchgpu::sharedFrame<Frame>();
    if (!c.draw) {
        benchgpu::checkTexel<Frame>(state, {0, 0, 0}, 0, "the texel is not black");
        return;
    }
    // The ambient light alone lights the texel; the volume's light adds to it.
    const uint8_t* off = frame.lit[0];
    const uint8_t* on = frame.lit[1];
    if (off[0] + off[1] + off[2] == 0)
        state.SkipWithError("the program left the texel black");
    else if (on[0] + on[1] + on[2] <= off[0] + off[1] + off[2])
        state.SkipWithError("the volume added no light");
    else {
        const uint8_t* own = frame.lit[c.volume ? 1 : 0];
        benchgpu::checkTexel<Frame>(state, {own[0], own[1], own[2]}, 0, "the texel is not the first frame's");
    }
}

const bool registered = [] {
    benchgpu::registerCases("BM_IndirectLight", BM_IndirectLight, kCases);
    return true;
}();

} // namespace
BENCHMARK_MAIN();
