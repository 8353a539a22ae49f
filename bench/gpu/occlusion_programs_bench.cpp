// The ambient occlusion's programs at the field's sizes on the seam's Vulkan executor, each program
// of another build against this build's, drawn in turn in one process (which goes first alternating
// by round):
// - linear: the view depth of a 1280 x 720 depth (a 32-bit float texture standing for the scene's
//   depth, read through a nearest-texel sampler) into a 1280 x 720 32-bit float target;
// - half: that view depth taken into the 640 x 360 half-size depth;
// - march: the occlusion of the 640 x 360 view depth (8 rays of 6 steps, the 4 x 4 noise) into a
//   640 x 360 target of four 8-bit channels;
// - rows, columns: the compute blurs (radius 6), the rows from the half-size occlusion into
//   1280 x 360, the columns from that into 1280 x 720, by the full-size view depth.
// The view depths and occlusions are a ground seen from above with boxes nearer the eye. Each
// pass's inputs are made as the renderer makes them (for unordered access where a program loads
// them as storage images). A round draws a program a few frames, one draw or dispatch a frame and
// one texel read back; its output is read whole once. Prints, for each pass, the process's
// processor time a frame (the median over the rounds), this build's over the other's, and how many
// bytes of the two outputs differ and by how much at most. Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 4,5 occlusion_programs_bench OTHER_BUILD/shaders [pass ...]
// (no pass named: all five; ROUNDS and FRAMES in the environment set the rounds and frames a
// round). STEPS_CYCLE=N in the environment makes the march's step count change from frame to
// frame, cycling through N counts from 4 (each side's frames run through the same counts, so the
// outputs still compare): the case of a program the device would build again for each new set of
// values (with MESA_SHADER_CACHE_DISABLE=true, every set is new).
#include "GpuBenchDevice.h"
#include "GpuBenchRounds.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::gpu;

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr uint32_t kHalfWidth = kWidth / 2;
constexpr uint32_t kHalfHeight = kHeight / 2;

using Rows = benchgpu::ConstantRows;
using Program = benchgpu::BenchProgram;
using Surface = benchgpu::BenchSurface;

// What a pass draws: its programs' names, its output and inputs, and whether it is a dispatch.
struct Pass {
    const char* name;
    const char* program;
    bool compute;
};

constexpr Pass kPasses[] = {
    {"linear", "demo_occlusion_linear_depth", false},
    {"half", "demo_occlusion_half_depth", false},
    {"march", "demo_occlusion_pixel", false},
    {"rows", "demo_occlusion_blur", true},
    {"columns", "demo_occlusion_blur_columns", true},
};

class Bench {
public:
    std::string open() {
        if (std::string why = m_gpu.openDevice(); !why.empty())
            return why;
        makeInputs();
        RasterizerDesc raster;
        raster.CullMode = kCullNone;
        m_rasterizer = m_gpu.rasterizerState(raster);
        SamplerDesc point;
        point.Filter = kFilterMinMagMipPoint;
        point.AddressU = point.AddressV = kAddressClamp;
        m_point = m_gpu.samplerState(point);
        SamplerDesc wrap;
        wrap.Filter = kFilterMinMagMipPoint;
        m_wrap = m_gpu.samplerState(wrap);
        m_vertex = program(0, benchgpu::embeddedProgram("demo_occlusion_vertex"));
        Texture2DDesc one;
        one.Width = one.Height = 1;
        one.Usage = kUsageStaging;
        one.CPUAccessFlags = kCpuAccessRead;
        one.Format = kFormatR32Float;
        m_readFloat = m_gpu.texture(one);
        one.Format = kFormatR8G8B8A8Unorm;
        m_readBytes = m_gpu.texture(one);
        return m_gpu.allMade() && m_vertex.shader != nullptr ? std::string() : "an input or a state could not be made";
    }

    Program program(uint32_t stage, std::vector<uint8_t> bytes) {
        return benchgpu::benchProgram(m_gpu, stage, std::move(bytes));
    }

    void setStepsCycle(int counts) { m_stepsCycle = counts; }

    // One frame of the pass with the program of the side: its draw or dispatch, then one texel
    // read back.
    bool frame(const Pass& pass, const Program& p, int side) {
        DeviceContext* context = m_gpu.context();
        const OutputRef out = output(pass);
        const int frameOfSide = m_sideFrames[side]++;
        const float steps = m_stepsCycle > 0 ? float(4 + frameOfSide % m_stepsCycle) : 6.0f;
        const Rows rows = constants(pass, steps);
        if (pass.compute) {
            bind(5, p, rows);
            context->CSSetShader(p.shader);
            View* inputs[2] = {std::strcmp(pass.name, "rows") == 0 ? m_halfOcclusion.read : m_rowsInput.read,
                               m_viewDepth.read};
            context->CSSetShaderResources(4, 2, inputs);
            context->CSSetUnorderedAccessViews(0, 1, &out.unordered, nullptr);
            if (std::strcmp(pass.name, "rows") == 0)
                context->Dispatch((kWidth + 319) / 320, kHalfHeight, 1);
            else
                context->Dispatch((kHeight + 319) / 320, kWidth, 1);
            View* none[2] = {};
            context->CSSetUnorderedAccessViews(0, 1, none, nullptr);
            context->CSSetShaderResources(4, 2, none);
        } else {
            bind(0, m_vertex, rows);
            bind(4, p, rows);
            View* none[3] = {};
            context->PSSetShaderResources(0, 3, none);
            context->OMSetRenderTargets(1, &out.target, nullptr);
            const Viewport whole{0, 0, float(out.width), float(out.height), 0, 1};
            context->RSSetViewports(1, &whole);
            context->RSSetState(m_rasterizer);
            context->IASetInputLayout(nullptr);
            context->IASetPrimitiveTopology(kTopologyTriangleList);
            context->VSSetShader(m_vertex.shader);
            context->PSSetShader(p.shader);
            View* inputs[3] = {input(pass), nullptr, m_noise.read};
            context->PSSetShaderResources(0, 3, inputs);
            SamplerState* samplers[3] = {m_point, m_point, m_wrap};
            context->PSSetSamplers(0, 3, samplers);
            context->Draw(3, 0);
            context->OMSetRenderTargets(0, nullptr, nullptr);
            context->PSSetShaderResources(0, 3, none);
        }
        // One texel copied out and waited for: the end of the frame.
        Texture2D* staging = out.surface.texture->GetDesc().Format == kFormatR32Float ? m_readFloat : m_readBytes;
        const Box corner{0, 0, 0, 1, 1, 1};
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, out.surface.texture, 0, &corner);
        context->Flush();
        MappedSubresource mapped;
        if (context->Map(staging, 0, kMapRead, 0, &mapped) != kOk)
            return false;
        context->Unmap(staging, 0);
        return true;
    }

    std::vector<uint8_t> outputBytes(const Pass& pass) {
        return GpuTest(m_gpu.device()).subresourceBytes(output(pass).surface.texture, 0);
    }

private:
    Surface surface(uint32_t width, uint32_t height, uint32_t format, uint32_t bind, const void* texels,
                    uint32_t pitch) {
        return benchgpu::benchSurface(m_gpu, width, height, format, bind, texels, pitch);
    }

    void makeInputs() {
        // A ground seen from above: the view depth grows from 680 at the top to 1400 at the bottom,
        // with boxes 120 nearer the eye in a checker of 90 x 70 pixels.
        std::vector<float> view(size_t(kWidth) * kHeight), depth(view.size()), half(size_t(kHalfWidth) * kHalfHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                view[y * kWidth + x] = 680.0f + 720.0f * float(y) / kHeight - (((x / 90) + (y / 70)) % 3 == 0 ? 120.0f : 0.0f);
        for (size_t i = 0; i < view.size(); ++i)
            depth[i] = (1.0f / view[i] - m_depthRow[1]) / m_depthRow[0];
        for (uint32_t y = 0; y < kHalfHeight; ++y)
            for (uint32_t x = 0; x < kHalfWidth; ++x)
                half[y * kHalfWidth + x] = view[(2 * y) * kWidth + 2 * x];
        uint32_t state = 1;
        auto occlusion = [&](uint32_t w, uint32_t h) {
            std::vector<uint8_t> bytes(size_t(w) * h * 4);
            for (uint8_t& b : bytes) {
                state = 1664525u * state + 1013904223u;
                b = uint8_t(160 + (state >> 26));
            }
            return bytes;
        };
        std::vector<uint8_t> noise(64, 0);
        uint32_t x = 1;
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 2; ++c) {
                x = 69069u * x + 1u;
                noise[i * 4 + c] = uint8_t(float(x >> 16) / 65535.0f * 255.0f);
            }
        const std::vector<uint8_t> halfOcclusion = occlusion(kHalfWidth, kHalfHeight), rows = occlusion(kWidth, kHalfHeight);
        const uint32_t all = kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess;
        m_sceneDepth = surface(kWidth, kHeight, kFormatR32Float, kBindShaderResource, depth.data(), kWidth * 4);
        m_viewDepth = surface(kWidth, kHeight, kFormatR32Float, all, view.data(), kWidth * 4);
        m_halfDepth = surface(kHalfWidth, kHalfHeight, kFormatR32Float, all, half.data(), kHalfWidth * 4);
        m_noise = surface(4, 4, kFormatR8G8B8A8Unorm, kBindShaderResource, noise.data(), 16);
        m_halfOcclusion = surface(kHalfWidth, kHalfHeight, kFormatR8G8B8A8Unorm, all, halfOcclusion.data(), kHalfWidth * 4);
        m_rowsInput = surface(kWidth, kHalfHeight, kFormatR8G8B8A8Unorm, all, rows.data(), kWidth * 4);
        m_linearOut = surface(kWidth, kHeight, kFormatR32Float, all, nullptr, 0);
        m_halfOut = surface(kHalfWidth, kHalfHeight, kFormatR32Float, all, nullptr, 0);
        m_marchOut = surface(kHalfWidth, kHalfHeight, kFormatR8G8B8A8Unorm, all, nullptr, 0);
        m_rowsOut = surface(kWidth, kHalfHeight, kFormatR8G8B8A8Unorm, all, nullptr, 0);
        m_columnsOut = surface(kWidth, kHeight, kFormatR8G8B8A8Unorm, all, nullptr, 0);
    }

    struct OutputRef {
        const Surface& surface;
        View* target;
        View* unordered;
        uint32_t width, height;
    };

    OutputRef output(const Pass& pass) const {
        const std::string name = pass.name;
        const Surface& s = name == "linear" ? m_linearOut
                           : name == "half" ? m_halfOut
                           : name == "march" ? m_marchOut
                           : name == "rows" ? m_rowsOut
                                            : m_columnsOut;
        const bool fullWidth = name == "linear" || name == "rows" || name == "columns";
        const bool fullHeight = name == "linear" || name == "columns";
        return OutputRef{s, s.target, s.unordered, fullWidth ? kWidth : kHalfWidth, fullHeight ? kHeight : kHalfHeight};
    }

    View* input(const Pass& pass) const {
        const std::string name = pass.name;
        return name == "linear" ? m_sceneDepth.read : name == "half" ? m_viewDepth.read : m_halfDepth.read;
    }

    // The class's rows for the pass at the field's settings: a camera of near 1 and far 10,000 with
    // a 45-degree vertical field, layer 0 of radius 60, 8 rays of 6 steps, a 10-degree bias,
    // contrast 2 and maximum 0.9; the blur of kernel 13 with Gaussian weights and sharpness 10.
    // steps: the march's step count.
    Rows constants(const Pass& pass, float steps) const {
        const OutputRef out = output(pass);
        const float w = float(out.width), h = float(out.height);
        const float t = 0.41421f, aspect = float(kWidth) / float(kHeight);
        const std::vector<float> view = {2 * t * aspect, -2 * t, -t * aspect, t};
        const float radius = 60.0f;
        std::vector<float> radiusRows(32, 0.0f), rayRows(32, 0.0f), occlusionRows(32, 0.0f);
        const float radius0[4] = {radius * radius, -1.0f / (radius * radius), -0.5f * radius * w / view[2], std::min(w, h) * 0.1f};
        const float ray0[4] = {8.0f, steps, 1.0f / 8.0f, std::tan(10.0f * 3.14159265f / 180.0f)};
        const float occlusion0[4] = {2.0f, 0.9f, w / 4.0f, h / 4.0f};
        std::copy(std::begin(radius0), std::end(radius0), radiusRows.begin());
        std::copy(std::begin(ray0), std::end(ray0), rayRows.begin());
        std::copy(std::begin(occlusion0), std::end(occlusion0), occlusionRows.begin());
        const float sigma = (6.0f + 1.0f) * 0.5f;
        return Rows{{"vResolutionParam", {w, h, 1.0f / w, 1.0f / h}},
                    {"vDepthParam", {m_depthRow[0], m_depthRow[1], 10000.0f * 0.9997f, 0.0f}},
                    {"vViewParam", view},
                    {"vRadiusParam", radiusRows},
                    {"vRayParam", rayRows},
                    {"vOccParam", occlusionRows},
                    {"vBlurParam", {6.0f, 1.442695f / (2.0f * sigma * sigma), 1.6651093f * 10.0f, 0.0f}}};
    }

    void bind(int stage, const Program& p, const Rows& rows) { benchgpu::bindConstantRows(m_gpu, stage, p, rows); }

    benchgpu::GpuBenchDevice m_gpu;
    // 1 / view depth = depth x [0] + [1] for near 1 and far 10,000.
    const float m_depthRow[2] = {-(10000.0f - 1.0f) / 10000.0f, 10000.0f / 10000.0f};
    RasterizerState* m_rasterizer = nullptr;
    SamplerState* m_point = nullptr;
    SamplerState* m_wrap = nullptr;
    Program m_vertex;
    int m_stepsCycle = 0;
    int m_sideFrames[2] = {0, 0};
    Texture2D* m_readFloat = nullptr;
    Texture2D* m_readBytes = nullptr;
    Surface m_sceneDepth, m_viewDepth, m_halfDepth, m_noise, m_halfOcclusion, m_rowsInput;
    Surface m_linearOut, m_halfOut, m_marchOut, m_rowsOut, m_columnsOut;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OTHER_BUILD/shaders [linear|half|march|rows|columns ...]\n", argv[0]);
        return 2;
    }
    const std::string other = argv[1];
    std::vector<const Pass*> passes;
    for (int i = 2; i < argc; ++i)
        for (const Pass& pass : kPasses)
            if (pass.name == std::string(argv[i]))
                passes.push_back(&pass);
    if (passes.empty())
        for (const Pass& pass : kPasses)
            passes.push_back(&pass);
    Bench bench;
    if (const std::string why = bench.open(); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const int rounds = benchgpu::environmentCount("ROUNDS", 9, 2);
    const int frames = benchgpu::environmentCount("FRAMES", 4, 1);
    bench.setStepsCycle(benchgpu::environmentCount("STEPS_CYCLE", 0, 0));
    for (const Pass* pass : passes) {
        const uint32_t stage = pass->compute ? 5 : 4;
        const Program programs[2] = {bench.program(stage, benchgpu::otherBuildProgram(other, pass->program)),
                                     bench.program(stage, benchgpu::embeddedProgram(pass->program))};
        if (programs[0].shader == nullptr || programs[1].shader == nullptr) {
            std::fprintf(stderr, "%s: a program could not be made (%s/%s.ngpc)\n", pass->name, other.c_str(),
                         pass->program);
            return 1;
        }
        benchgpu::SideBySide sides;
        if (!benchgpu::drawSideBySide(
                rounds, frames, [&](int side) { return bench.frame(*pass, programs[side], side); },
                [&] { return bench.outputBytes(*pass); }, sides)) {
            std::fprintf(stderr, "%s: the texel could not be read back\n", pass->name);
            return 1;
        }
        const benchgpu::ByteDifference difference = benchgpu::compareBytes(sides.bytes[0], sides.bytes[1]);
        const double median[2] = {sides.median(0), sides.median(1)};
        std::printf("%-8s other %7.3f ms, this build %7.3f ms (min %7.3f / %7.3f): %.3f; bytes %zu, differing %zu "
                    "(at most %d)%s\n",
                    pass->name, median[0], median[1], sides.least(0), sides.least(1), median[1] / median[0],
                    sides.bytes[1].size(), difference.differing, difference.widest,
                    sides.bytes[0].size() == sides.bytes[1].size() ? "" : " SIZES DIFFER");
    }
    return 0;
}
