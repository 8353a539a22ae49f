// The indirect light's pixel program of another build against this build's, drawn in turn in one
// process on the seam's Vulkan executor (which goes first alternating by round), each over the same
// inputs with this build's vertex program: a 1280x720 G-buffer made as the render resources make it
// (the normal four 16-bit unsigned normalised channels and the albedo blue first, both made for
// unordered access; the reflectance's input blue first), a 32-bit float depth rising down the
// screen, a 16x16 ambient cube and a light propagation volume of 32 x 32 cells, two cascades of 32
// slices for each of the three colours, four 16-bit floats a cell, made for unordered access as the
// propagation makes it, whose first cascade's box holds the whole screen. The target is the game's
// indirect target, four 16-bit floats a texel. The cases: the volume's light on (every pixel reads
// the volume three times) and off. A round draws a program a few frames, one draw and one texel
// read back a frame; the target is read whole once a side and the two compared byte for byte.
// Prints, for each case, the process's processor time a frame (the median over the rounds), this
// build's over the other's, and how many bytes of the two targets differ. Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 4,5 indirect_programs_bench OTHER_BUILD/shaders
// (ROUNDS and FRAMES in the environment set the rounds and frames a round).
#include "GpuBenchDevice.h"
#include "GpuBenchInputs.h"
#include "GpuBenchRounds.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace platform::gpu;

namespace {

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr uint32_t kVolumeSide = 32;
constexpr uint32_t kCascades = 2;
constexpr const char* kPixelProgram = "demo_write_indirect_pixel";

using Program = benchgpu::BenchProgram;

class Bench {
public:
    std::string open() {
        if (std::string why = m_gpu.openDevice(); !why.empty())
            return why;
        m_vertexBytes = benchgpu::embeddedProgram("demo_write_indirect_vertex");
        m_vertex = m_gpu.program(0, m_vertexBytes);
        makeInputs();
        for (size_t on = 0; on < 2; ++on)
            if (!benchgpu::programConstants(m_gpu, m_vertexBytes, constants(on != 0), m_vertexConstants[on]))
                return "the indirect light's vertex program could not be read";
        m_plain = m_gpu.unculledRasterizer();
        m_noTest = m_gpu.noDepthTest();
        m_linear = m_gpu.samplerState(SamplerDesc{}); // linear, clamped
        m_target = benchgpu::benchSurface(m_gpu, kWidth, kHeight, kFormatR16G16B16A16Float,
                                          kBindRenderTarget | kBindShaderResource);
        Texture2DDesc one;
        one.Width = one.Height = 1;
        one.Usage = kUsageStaging;
        one.CPUAccessFlags = kCpuAccessRead;
        one.Format = kFormatR16G16B16A16Float;
        m_readBack = m_gpu.texture(one);
        return m_gpu.allMade() ? std::string() : "an input or a state could not be made";
    }

    Program program(std::vector<uint8_t> bytes) { return benchgpu::benchProgram(m_gpu, 4, std::move(bytes)); }

    // One frame: the target cleared, the draw, then one texel copied out and waited for.
    bool frame(const Program& pixel, bool volume) {
        DeviceContext* context = m_gpu.context();
        const float black[4] = {0, 0, 0, 1};
        context->ClearRenderTargetView(m_target.target, black);
        const Viewport whole{0, 0, float(kWidth), float(kHeight), 0, 1};
        context->OMSetRenderTargets(1, &m_target.target, nullptr);
        context->RSSetViewports(1, &whole);
        context->IASetInputLayout(nullptr);
        context->IASetPrimitiveTopology(kTopologyTriangleList);
        context->RSSetState(m_plain);
        context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
        context->OMSetDepthStencilState(m_noTest, 0);
        context->VSSetShader(m_vertex);
        context->PSSetShader(pixel.shader);
        for (const auto& [slot, buffer] : m_vertexConstants[volume ? 1 : 0])
            context->VSSetConstantBuffers(slot, 1, &buffer);
        context->PSSetShaderResources(0, 6, m_inputs);
        SamplerState* samplers[6] = {m_linear, m_linear, m_linear, m_linear, m_linear, m_linear};
        context->PSSetSamplers(0, 6, samplers);
        context->Draw(3, 0);
        context->OMSetRenderTargets(0, nullptr, nullptr);
        View* none[6] = {};
        context->PSSetShaderResources(0, 6, none);
        const Box corner{640, 300, 0, 641, 301, 1};
        context->CopySubresourceRegion(m_readBack, 0, 0, 0, 0, m_target.texture, 0, &corner);
        context->Flush();
        MappedSubresource mapped;
        if (context->Map(m_readBack, 0, kMapRead, 0, &mapped) != kOk)
            return false;
        context->Unmap(m_readBack, 0);
        return true;
    }

    std::vector<uint8_t> targetBytes() { return GpuTest(m_gpu.device()).subresourceBytes(m_target.texture, 0); }

private:
    void makeInputs() {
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
        auto texture = [&](uint32_t format, uint32_t texelBytes, const void* texels, bool unordered) {
            return benchgpu::filledTexture(m_gpu, kWidth, kHeight, format, texelBytes, texels, unordered);
        };
        m_inputs[0] = texture(kFormatR32Float, 4, ground.depth.data(), false);
        m_inputs[1] = texture(kFormatR16G16B16A16Unorm, 8, ground.normal.data(), true);
        m_inputs[2] = texture(kFormatB8G8R8A8Unorm, 4, albedo.data(), true);
        m_inputs[3] = texture(kFormatB8G8R8A8Unorm, 4, reflectance.data(), true);
        m_inputs[4] = volume();
        m_inputs[5] = benchgpu::ambientCube(m_gpu, 3);
    }

    // Band 0 positive, the direction terms either sign, as a lit scene's cells hold them, in full
    // 16-bit precision (the low mantissa bits set too, so the filter's last bits show).
    View* volume() {
        const uint32_t depth = 3 * kCascades * kVolumeSide;
        Texture3DDesc desc;
        desc.Width = desc.Height = kVolumeSide;
        desc.Depth = depth;
        desc.Format = kFormatR16G16B16A16Float;
        desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
        std::vector<uint16_t> cells(size_t(kVolumeSide) * kVolumeSide * depth * 4);
        uint32_t seed = 11;
        for (size_t i = 0; i < cells.size(); ++i) {
            seed = 1664525u * seed + 1013904223u;
            const float unit = float(seed >> 8) / float(1u << 24);
            const float value = i % 4 == 0 ? 0.2f + 0.3f * unit : 0.1f * unit;
            cells[i] = uint16_t((benchgpu::halfBits(value) | (seed >> 5 & 7u)) |
                                (i % 4 != 0 && (seed & 1) != 0 ? 0x8000u : 0u));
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

    // The identity camera, the eye behind the screen; the first cascade's box maps the screen's x
    // and y onto [0, 1] and keeps the depth as its z.
    static benchgpu::ConstantValues constants(bool volume) {
        const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const std::vector<float> toBox = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
        std::vector<float> toBoxes;
        for (uint32_t c = 0; c < 4; ++c)
            toBoxes.insert(toBoxes.end(), toBox.begin(), toBox.end());
        return {{"mW2P", identity},
                {"mP2W", identity},
                {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
                {"mTrsW2LPV", toBoxes},
                {"#nLPV3DDepth", {float(kVolumeSide)}},
                {"#bUseDiffuseInterreflection", {volume ? 1.0f : 0.0f}},
                {"fDiffuseScale", {0.3f}},
                {"vAmdLerpParam", {0.5f, 0.2f, 0}},
                {"vAmbParam", {1, 0, 0, 0}},
                {"vAmbDifScl", {0.5f, 0.5f, 0.5f, 1}}};
    }

    benchgpu::GpuBenchDevice m_gpu;
    std::vector<uint8_t> m_vertexBytes;
    Shader* m_vertex = nullptr;
    std::vector<std::pair<uint32_t, Buffer*>> m_vertexConstants[2];
    View* m_inputs[6] = {};
    RasterizerState* m_plain = nullptr;
    DepthStencilState* m_noTest = nullptr;
    SamplerState* m_linear = nullptr;
    benchgpu::BenchSurface m_target;
    Texture2D* m_readBack = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OTHER_BUILD/shaders\n", argv[0]);
        return 2;
    }
    Bench bench;
    if (const std::string why = bench.open(); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const Program programs[2] = {bench.program(benchgpu::otherBuildProgram(argv[1], kPixelProgram)),
                                 bench.program(benchgpu::embeddedProgram(kPixelProgram))};
    if (programs[0].shader == nullptr || programs[1].shader == nullptr) {
        std::fprintf(stderr, "a program could not be made (%s/%s.ngpc)\n", argv[1], kPixelProgram);
        return 1;
    }
    const int rounds = benchgpu::environmentCount("ROUNDS", 9, 2);
    const int frames = benchgpu::environmentCount("FRAMES", 4, 1);
    for (const bool volume : {true, false}) {
        benchgpu::SideBySide sides;
        if (!benchgpu::drawSideBySide(
                rounds, frames, [&](int side) { return bench.frame(programs[side], volume); },
                [&] { return bench.targetBytes(); }, sides)) {
            std::fprintf(stderr, "the texel could not be read back\n");
            return 1;
        }
        const benchgpu::ByteDifference difference = benchgpu::compareBytes(sides.bytes[0], sides.bytes[1]);
        const double median[2] = {sides.median(0), sides.median(1)};
        std::printf("%-10s other %7.3f ms, this build %7.3f ms (min %7.3f / %7.3f): %.3f; bytes %zu, differing %zu "
                    "(at most %d)%s\n",
                    volume ? "volume_on" : "volume_off", median[0], median[1], sides.least(0), sides.least(1),
                    median[1] / median[0], sides.bytes[1].size(), difference.differing, difference.widest,
                    sides.bytes[0].size() == sides.bytes[1].size() ? "" : " SIZES DIFFER");
    }
    return 0;
}
