// What the device leaves undone in a 1280x720 frame, through the GPU seam on its Vulkan executor.
// Every item is one frame: the target and a depth-stencil buffer (24-bit depth, or for the
// *_d32s8 cases 32-bit float depth, with 8-bit stencil) cleared, the case's work, one texel
// copied back and waited for. BM_Shade/nothing is that frame with no work of its own; a case's
// cost is its time less that one's.
// - BM_Shade: one full-screen draw of a heavy pixel program (a hash stirred 48 times, no branch)
//   where no pixel, every pixel or the left half fails an early depth or stencil test (with and
//   without early tests declared by the program), or where the program discards at its start
//   every pixel, the left half, or a checkerboard of squares of 1 to 16 pixels a side;
// - BM_Shade/rect*, scissor*: the same program over a small rectangle, or over the whole target
//   under a scissor of that rectangle, against the frame with nothing drawn (do the tiles a draw
//   does not touch cost anything?);
// - BM_TargetWork: a clear, a full copy into a second target, a render pass of a one-pixel draw,
//   and for a depth a clear followed by a one-pixel draw reading it as a texture (the executor
//   hands a program a depth it has written through a copy), each four times a frame, on a target
//   of each format the field frame renders to.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 fragment_skip_bench
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"

#include "shaderprograms/TestShaderPrograms.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr uint32_t kRepeats = 4;

// The quads of the vertex stream, two triangles each, in pixels.
struct Quad {
    float left, top, right, bottom, depth;
};
enum QuadIndex : uint32_t { kFull, kLeftHalf, kTile, kStraddling, kPixel, kQuadCount };
constexpr Quad kQuads[kQuadCount] = {
    {0, 0, kWidth, kHeight, 0.5f},
    {0, 0, kWidth / 2, kHeight, 0.0f},
    // One 64x64 tile of the rasterizer's bins.
    {640, 320, 704, 384, 0.5f},
    // 64x64 pixels over the corner of four tiles.
    {608, 288, 672, 352, 0.5f},
    {0, 0, 1, 1, 0.5f},
};

std::vector<float> quadVertices() {
    std::vector<float> out;
    for (const Quad& q : kQuads) {
        auto at = [&](float x, float y) {
            out.insert(out.end(), {x * 2 / kWidth - 1, 1 - y * 2 / kHeight, q.depth});
        };
        at(q.left, q.top), at(q.right, q.top), at(q.left, q.bottom);
        at(q.right, q.top), at(q.right, q.bottom), at(q.left, q.bottom);
    }
    return out;
}

enum class Program { None, Heavy, HeavyEarly, HeavyDiscard, HeavyDiscardEarly, LoopedDiscard };
// The test the heavy draw meets: the buffer's clear and the half mask laid down first decide it.
// StencilPattern: stencil 1 where the case's pattern keeps a pixel, the heavy draw passing there.
enum class Test { None, DepthFail, DepthPass, DepthHalf, StencilFail, StencilPass, StencilHalf, StencilPattern };
enum class Area { Full, Tile, Straddling, ScissorTile, ScissorStraddling };

struct ShadeCase {
    const char* name;
    Program program;
    Test test;
    uint32_t pattern; // the discard pattern (FragmentSkip.hlsl)
    Area area;
    // The depth-stencil buffer: 24-bit depth and 8-bit stencil, or (true) 32-bit float depth and
    // 8-bit stencil, as the field frame's scene depth is.
    bool floatDepth = false;
};

const ShadeCase kShadeCases[] = {
    {"nothing", Program::None, Test::None, 0, Area::Full},
    {"all_pass", Program::Heavy, Test::None, 0, Area::Full},
    {"depth_fail", Program::Heavy, Test::DepthFail, 0, Area::Full},
    {"depth_pass", Program::Heavy, Test::DepthPass, 0, Area::Full},
    {"depth_half", Program::Heavy, Test::DepthHalf, 0, Area::Full},
    {"depth_fail_early", Program::HeavyEarly, Test::DepthFail, 0, Area::Full},
    {"depth_half_early", Program::HeavyEarly, Test::DepthHalf, 0, Area::Full},
    {"stencil_fail", Program::Heavy, Test::StencilFail, 0, Area::Full},
    {"stencil_pass", Program::Heavy, Test::StencilPass, 0, Area::Full},
    {"stencil_half", Program::Heavy, Test::StencilHalf, 0, Area::Full},
    {"stencil_fail_early", Program::HeavyEarly, Test::StencilFail, 0, Area::Full},
    {"stencil_half_early", Program::HeavyEarly, Test::StencilHalf, 0, Area::Full},
    {"stencil_checker_1", Program::Heavy, Test::StencilPattern, 3, Area::Full},
    {"stencil_checker_2", Program::Heavy, Test::StencilPattern, 4, Area::Full},
    {"stencil_checker_4", Program::Heavy, Test::StencilPattern, 5, Area::Full},
    {"stencil_checker_8", Program::Heavy, Test::StencilPattern, 6, Area::Full},
    {"stencil_checker_16", Program::Heavy, Test::StencilPattern, 7, Area::Full},
    {"depth_fail_d32s8", Program::Heavy, Test::DepthFail, 0, Area::Full, true},
    {"depth_half_d32s8", Program::Heavy, Test::DepthHalf, 0, Area::Full, true},
    {"stencil_fail_d32s8", Program::Heavy, Test::StencilFail, 0, Area::Full, true},
    {"stencil_half_d32s8", Program::Heavy, Test::StencilHalf, 0, Area::Full, true},
    {"stencil_checker_4_d32s8", Program::Heavy, Test::StencilPattern, 5, Area::Full, true},
    {"discard_none", Program::HeavyDiscard, Test::None, 0, Area::Full},
    {"discard_all", Program::HeavyDiscard, Test::None, 1, Area::Full},
    {"discard_half", Program::HeavyDiscard, Test::None, 2, Area::Full},
    {"discard_checker_1", Program::HeavyDiscard, Test::None, 3, Area::Full},
    {"discard_checker_2", Program::HeavyDiscard, Test::None, 4, Area::Full},
    {"discard_checker_4", Program::HeavyDiscard, Test::None, 5, Area::Full},
    {"discard_checker_8", Program::HeavyDiscard, Test::None, 6, Area::Full},
    {"discard_checker_16", Program::HeavyDiscard, Test::None, 7, Area::Full},
    // A program that may discard: are its depth tests late unless it declares them early?
    {"discard_depth_fail", Program::HeavyDiscard, Test::DepthFail, 0, Area::Full},
    {"discard_depth_fail_early", Program::HeavyDiscardEarly, Test::DepthFail, 0, Area::Full},
    {"looped_discard_none", Program::LoopedDiscard, Test::None, 0, Area::Full},
    {"looped_discard_all", Program::LoopedDiscard, Test::None, 1, Area::Full},
    {"looped_discard_half", Program::LoopedDiscard, Test::None, 2, Area::Full},
    {"looped_discard_checker_4", Program::LoopedDiscard, Test::None, 5, Area::Full},
    {"rect_tile", Program::Heavy, Test::None, 0, Area::Tile},
    {"rect_straddling", Program::Heavy, Test::None, 0, Area::Straddling},
    {"scissor_tile", Program::Heavy, Test::None, 0, Area::ScissorTile},
    {"scissor_straddling", Program::Heavy, Test::None, 0, Area::ScissorStraddling},
};

// Sample: the target written (cleared) and then read as a texture by a one-pixel draw.
// FullDraws: eight full-screen flat draws in one render pass; FullPasses: the same eight draws
// alternating between two targets of the format, each draw a render pass of its own;
// FullPassesOneTarget: eight full-screen draws into one target, each followed by a one-pixel draw
// into another, so each full-screen draw is a render pass of its own over the same target.
enum class Work { Clear, Copy, Pass, Sample, FullDraws, FullPasses, FullPassesOneTarget };
struct TargetCase {
    const char* name;
    uint32_t format;
    Work work;
};
const TargetCase kTargetCases[] = {
    {"rgba8/clear", kFormatR8G8B8A8Unorm, Work::Clear},
    {"rgba8/copy", kFormatR8G8B8A8Unorm, Work::Copy},
    {"rgba8/pass", kFormatR8G8B8A8Unorm, Work::Pass},
    {"rgba8/full_draws_one_pass", kFormatR8G8B8A8Unorm, Work::FullDraws},
    {"rgba8/full_draws_eight_passes", kFormatR8G8B8A8Unorm, Work::FullPasses},
    {"rgba8/full_draws_eight_passes_one_target", kFormatR8G8B8A8Unorm, Work::FullPassesOneTarget},
    {"rgba16f/clear", kFormatR16G16B16A16Float, Work::Clear},
    {"rgba16f/copy", kFormatR16G16B16A16Float, Work::Copy},
    {"rgba16f/pass", kFormatR16G16B16A16Float, Work::Pass},
    {"r11g11b10f/clear", kFormatR11G11B10Float, Work::Clear},
    {"r11g11b10f/copy", kFormatR11G11B10Float, Work::Copy},
    {"r11g11b10f/pass", kFormatR11G11B10Float, Work::Pass},
    {"rg16f/clear", kFormatR16G16Float, Work::Clear},
    {"rg16f/copy", kFormatR16G16Float, Work::Copy},
    {"rg16f/pass", kFormatR16G16Float, Work::Pass},
    {"r32f/clear", kFormatR32Float, Work::Clear},
    {"r32f/copy", kFormatR32Float, Work::Copy},
    {"r32f/pass", kFormatR32Float, Work::Pass},
    {"d24s8/clear", kFormatD24UnormS8Uint, Work::Clear},
    {"d24s8/copy", kFormatD24UnormS8Uint, Work::Copy},
    {"d24s8/pass", kFormatD24UnormS8Uint, Work::Pass},
    {"d24s8/sample", kFormatD24UnormS8Uint, Work::Sample},
    {"d32s8/clear", kFormatD32FloatS8X24Uint, Work::Clear},
    {"d32s8/copy", kFormatD32FloatS8X24Uint, Work::Copy},
    {"d32s8/pass", kFormatD32FloatS8X24Uint, Work::Pass},
    {"d32s8/sample", kFormatD32FloatS8X24Uint, Work::Sample},
    {"d32f/clear", kFormatD32Float, Work::Clear},
    {"d32f/copy", kFormatD32Float, Work::Copy},
    {"d32f/pass", kFormatD32Float, Work::Pass},
    {"d32f/sample", kFormatD32Float, Work::Sample},
};

bool isDepth(uint32_t format) {
    return format == kFormatD24UnormS8Uint || format == kFormatD32Float || format == kFormatD32FloatS8X24Uint;
}

// The targets, programs and states every case draws with, on the bench device, made once for the
// process.
class Frame {
public:
    std::string create();
    bool shade(const ShadeCase& c);
    bool targetWork(const TargetCase& c);
    uint8_t texel[4] = {};

private:
    Shader* pixelProgram(const char* name) { return m_gpu.program(4, shaderprograms::test::findProgram(name)); }
    void bindCommon(View* target, View* depth);
    bool readBack() { return m_gpu.readTexel(700, 400, texel); }

    benchgpu::GpuBenchDevice m_gpu;
    DeviceContext* m_context = nullptr;
    View* m_targetView = nullptr;
    View* m_depthView = nullptr;
    View* m_floatDepthView = nullptr;
    Shader* m_vertex = nullptr;
    Shader* m_flat = nullptr;
    Shader* m_heavy = nullptr;
    Shader* m_heavyEarly = nullptr;
    Shader* m_heavyDiscard = nullptr;
    Shader* m_heavyDiscardEarly = nullptr;
    Shader* m_loopedDiscard = nullptr;
    Shader* m_flatKept = nullptr;
    Shader* m_sampleDepth = nullptr;
    InputLayout* m_layout = nullptr;
    Buffer* m_stream = nullptr;
    Buffer* m_patterns[8] = {};
    BlendState* m_write = nullptr;
    BlendState* m_noColour = nullptr;
    RasterizerState* m_plain = nullptr;
    RasterizerState* m_scissored = nullptr;
    DepthStencilState* m_noTest = nullptr;
    DepthStencilState* m_depthMask = nullptr;   // writes depth 0 over the half, always
    DepthStencilState* m_stencilMask = nullptr; // writes stencil 1 over the half, always
    DepthStencilState* m_depthTest = nullptr;   // less, no write
    DepthStencilState* m_stencilTest = nullptr; // equal to 1, no write
    // Per format of the target cases: a target, a second one to copy into, and its view.
    struct Targets {
        Texture2D* texture = nullptr;
        Texture2D* copy = nullptr;
        View* view = nullptr;
        View* sampled = nullptr; // a depth's shader view
    };
    std::vector<Targets> m_formatTargets;
};

std::string Frame::create() {
    if (std::string why = m_gpu.open(); !why.empty())
        return why;
    m_context = m_gpu.context();
    m_targetView = m_gpu.targetView();

    const Texture2DDesc desc = benchgpu::GpuBenchDevice::targetDesc();
    Texture2DDesc depthDesc = desc;
    depthDesc.Format = kFormatD24UnormS8Uint;
    depthDesc.BindFlags = kBindDepthStencil;
    m_depthView = m_gpu.depthStencilView(m_gpu.texture(depthDesc));
    depthDesc.Format = kFormatD32FloatS8X24Uint;
    m_floatDepthView = m_gpu.depthStencilView(m_gpu.texture(depthDesc));

    for (const TargetCase& c : kTargetCases) {
        if (c.work != Work::Clear)
            continue; // one set of targets a format, made at its first case
        Targets t;
        Texture2DDesc formatDesc = desc;
        formatDesc.Format = c.format;
        formatDesc.BindFlags = isDepth(c.format) ? kBindDepthStencil | kBindShaderResource
                                                 : kBindRenderTarget | kBindShaderResource;
        t.texture = m_gpu.texture(formatDesc);
        t.copy = m_gpu.texture(formatDesc);
        if (isDepth(c.format)) {
            t.view = m_gpu.depthStencilView(t.texture);
            t.sampled = m_gpu.shaderResourceView(t.texture);
        } else
            t.view = m_gpu.renderTargetView(t.texture);
        m_formatTargets.push_back(t);
    }

    const std::span<const uint8_t> vertexBytes = shaderprograms::test::findProgram("skip_bench_vertex");
    m_vertex = m_gpu.program(0, vertexBytes);
    const InputElementDesc element{"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0};
    m_layout = m_gpu.inputLayout({&element, 1}, vertexBytes);
    m_flat = pixelProgram("skip_bench_flat");
    m_heavy = pixelProgram("skip_bench_heavy");
    m_heavyEarly = pixelProgram("skip_bench_heavy_early");
    m_heavyDiscard = pixelProgram("skip_bench_heavy_discard");
    m_heavyDiscardEarly = pixelProgram("skip_bench_heavy_discard_early");
    m_loopedDiscard = pixelProgram("skip_bench_looped_discard");
    m_flatKept = pixelProgram("skip_bench_flat_kept");
    m_sampleDepth = pixelProgram("skip_bench_sample_depth");

    const std::vector<float> vertices = quadVertices();
    m_stream = m_gpu.immutableBuffer(kBindVertexBuffer, vertices.data(), uint32_t(vertices.size() * sizeof(float)));
    for (uint32_t p = 0; p < 8; ++p) {
        const uint32_t words[4] = {p, 48, 0, 0};
        m_patterns[p] = m_gpu.immutableBuffer(kBindConstantBuffer, words, sizeof words);
    }

    BlendDesc blend;
    m_write = m_gpu.blendState(blend);
    blend.RenderTarget[0].RenderTargetWriteMask = 0;
    m_noColour = m_gpu.blendState(blend);
    RasterizerDesc raster;
    raster.CullMode = kCullNone;
    m_plain = m_gpu.rasterizerState(raster);
    raster.ScissorEnable = 1;
    m_scissored = m_gpu.rasterizerState(raster);

    DepthStencilDesc none;
    none.DepthEnable = 0;
    m_noTest = m_gpu.depthStencilState(none);
    DepthStencilDesc depthMask;
    depthMask.DepthFunc = kComparisonAlways;
    m_depthMask = m_gpu.depthStencilState(depthMask);
    DepthStencilDesc stencilMask = none;
    stencilMask.StencilEnable = 1;
    stencilMask.FrontFace.StencilPassOp = stencilMask.BackFace.StencilPassOp = 3; // replace
    m_stencilMask = m_gpu.depthStencilState(stencilMask);
    DepthStencilDesc depthTest;
    depthTest.DepthWriteMask = kDepthWriteZero;
    m_depthTest = m_gpu.depthStencilState(depthTest);
    DepthStencilDesc stencilTest = none;
    stencilTest.StencilEnable = 1;
    stencilTest.StencilWriteMask = 0;
    stencilTest.FrontFace.StencilFunc = stencilTest.BackFace.StencilFunc = 3; // equal
    m_stencilTest = m_gpu.depthStencilState(stencilTest);

    return m_gpu.allMade() ? std::string() : "a GPU object could not be made";
}

void Frame::bindCommon(View* target, View* depth) {
    const uint32_t stride = 12, offset = 0;
    const Viewport viewport = benchgpu::GpuBenchDevice::targetViewport();
    m_context->OMSetRenderTargets(target != nullptr ? 1 : 0, &target, depth);
    m_context->RSSetViewports(1, &viewport);
    m_context->IASetInputLayout(m_layout);
    m_context->IASetVertexBuffers(0, 1, &m_stream, &stride, &offset);
    m_context->IASetPrimitiveTopology(kTopologyTriangleList);
    m_context->VSSetShader(m_vertex);
}

bool Frame::shade(const ShadeCase& c) {
    const float black[4] = {0, 0, 0, 1};
    const bool stencil = c.test == Test::StencilFail || c.test == Test::StencilPass ||
                         c.test == Test::StencilHalf || c.test == Test::StencilPattern;
    const float depthClear = c.test == Test::DepthFail ? 0.0f : 1.0f;
    const uint8_t stencilClear = c.test == Test::StencilPass ? 1 : 0;
    m_context->ClearRenderTargetView(m_targetView, black);
    View* depth = c.floatDepth ? m_floatDepthView : m_depthView;
    m_context->ClearDepthStencilView(depth, kClearDepth | kClearStencil, depthClear, stencilClear);
    bindCommon(m_targetView, depth);
    m_context->RSSetState(m_plain);
    if (c.test == Test::DepthHalf || c.test == Test::StencilHalf) {
        // The left half: depth 0 (the heavy draw at 0.5 fails there) or stencil 1 (it passes there).
        m_context->OMSetBlendState(m_noColour, nullptr, 0xFFFFFFFFu);
        m_context->OMSetDepthStencilState(c.test == Test::DepthHalf ? m_depthMask : m_stencilMask, 1);
        m_context->PSSetShader(m_flat);
        m_context->Draw(6, kLeftHalf * 6);
    }
    if (c.test == Test::StencilPattern) {
        m_context->OMSetBlendState(m_noColour, nullptr, 0xFFFFFFFFu);
        m_context->OMSetDepthStencilState(m_stencilMask, 1);
        m_context->PSSetShader(m_flatKept);
        m_context->PSSetConstantBuffers(0, 1, &m_patterns[c.pattern]);
        m_context->Draw(6, kFull * 6);
    }
    if (c.program != Program::None) {
        m_context->OMSetBlendState(m_write, nullptr, 0xFFFFFFFFu);
        m_context->OMSetDepthStencilState(c.test == Test::None ? m_noTest : stencil ? m_stencilTest : m_depthTest, 1);
        m_context->PSSetShader(c.program == Program::Heavy           ? m_heavy
                               : c.program == Program::HeavyEarly    ? m_heavyEarly
                               : c.program == Program::HeavyDiscard  ? m_heavyDiscard
                               : c.program == Program::HeavyDiscardEarly ? m_heavyDiscardEarly
                                                                     : m_loopedDiscard);
        m_context->PSSetConstantBuffers(0, 1, &m_patterns[c.pattern]);
        uint32_t quad = kFull;
        if (c.area == Area::Tile)
            quad = kTile;
        else if (c.area == Area::Straddling)
            quad = kStraddling;
        if (c.area == Area::ScissorTile || c.area == Area::ScissorStraddling) {
            const Quad& q = kQuads[c.area == Area::ScissorTile ? kTile : kStraddling];
            const Rect rect{int32_t(q.left), int32_t(q.top), int32_t(q.right), int32_t(q.bottom)};
            m_context->RSSetState(m_scissored);
            m_context->RSSetScissorRects(1, &rect);
        }
        m_context->Draw(6, quad * 6);
    }
    return readBack();
}

bool Frame::targetWork(const TargetCase& c) {
    size_t index = 0;
    for (const TargetCase& t : kTargetCases) {
        if (t.format == c.format)
            break;
        index += t.work == Work::Clear ? 1 : 0;
    }
    const Targets& t = m_formatTargets[index];
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1};
    for (uint32_t i = 0; i < kRepeats; ++i) {
        if (c.work == Work::Clear) {
            if (isDepth(c.format))
                m_context->ClearDepthStencilView(t.view, kClearDepth | kClearStencil, 0.5f, 1);
            else
                m_context->ClearRenderTargetView(t.view, colour);
        } else if (c.work == Work::Copy) {
            m_context->CopyResource(i % 2 == 0 ? t.copy : t.texture, i % 2 == 0 ? t.texture : t.copy);
        } else if (c.work == Work::FullDraws || c.work == Work::FullPasses || c.work == Work::FullPassesOneTarget) {
            for (uint32_t half = 0; half < 2; ++half) {
                const bool other = c.work == Work::FullPasses && half == 1;
                bindCommon(other ? m_targetView : t.view, nullptr);
                m_context->RSSetState(m_plain);
                m_context->OMSetBlendState(m_write, nullptr, 0xFFFFFFFFu);
                m_context->OMSetDepthStencilState(m_noTest, 0);
                m_context->PSSetShader(m_flat);
                m_context->Draw(6, kFull * 6);
                if (c.work == Work::FullPassesOneTarget) {
                    bindCommon(m_targetView, nullptr);
                    m_context->Draw(6, kPixel * 6);
                }
            }
        } else if (c.work == Work::Sample) {
            m_context->ClearDepthStencilView(t.view, kClearDepth | kClearStencil, 0.5f, 1);
            bindCommon(m_targetView, nullptr);
            m_context->RSSetState(m_plain);
            m_context->OMSetBlendState(m_write, nullptr, 0xFFFFFFFFu);
            m_context->OMSetDepthStencilState(m_noTest, 0);
            m_context->PSSetShader(m_sampleDepth);
            m_context->PSSetShaderResources(0, 1, &t.sampled);
            m_context->Draw(6, kPixel * 6);
            View* none = nullptr;
            m_context->PSSetShaderResources(0, 1, &none);
        } else {
            // A render pass over the whole target holding one pixel's draw.
            const bool depth = isDepth(c.format);
            bindCommon(depth ? nullptr : t.view, depth ? t.view : nullptr);
            m_context->RSSetState(m_plain);
            m_context->OMSetBlendState(m_write, nullptr, 0xFFFFFFFFu);
            m_context->OMSetDepthStencilState(depth ? m_depthMask : m_noTest, 0);
            m_context->PSSetShader(m_flat);
            m_context->Draw(6, kPixel * 6);
            // Another target between the passes, so each is a pass of its own.
            bindCommon(m_targetView, nullptr);
            m_context->OMSetDepthStencilState(m_noTest, 0);
            m_context->Draw(6, kPixel * 6);
        }
    }
    return readBack();
}

void BM_Shade(benchmark::State& state, const ShadeCase& c) {
    if (!benchgpu::timeFrames<Frame>(state, [&](Frame& frame) { return frame.shade(c); }))
        return;
    const uint8_t* texel = benchgpu::sharedFrame<Frame>().texel;
    // The texel at (700, 400) lies in the right half, inside every checker's light square or its
    // dark one; it must be the program's colour wherever the case lets that pixel pass.
    const bool shaded = texel[0] != 0 || texel[1] != 0 || texel[2] != 0;
    // (A stencil pattern keeps the pixels a discard of the same pattern would keep.)
    const bool expectShaded = c.program != Program::None && c.area == Area::Full && c.test != Test::DepthFail &&
                              c.test != Test::StencilFail && c.test != Test::StencilHalf && c.pattern != 1 &&
                              !(c.pattern >= 3 && ((((700u >> (c.pattern - 3)) ^ (400u >> (c.pattern - 3))) & 1) != 0));
    if (shaded != expectShaded)
        state.SkipWithError(expectShaded ? "the texel was not shaded" : "the texel was shaded");
}

void BM_TargetWork(benchmark::State& state, const TargetCase& c) {
    benchgpu::timeFrames<Frame>(state, [&](Frame& frame) { return frame.targetWork(c); });
}

const bool registered = [] {
    benchgpu::registerCases("BM_Shade", BM_Shade, kShadeCases);
    benchgpu::registerCases("BM_TargetWork", BM_TargetWork, kTargetCases);
    return true;
}();

} // namespace
BENCHMARK_MAIN();
