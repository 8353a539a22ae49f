// What one full-screen sampled copy (1280x720 into an 8-bit target) costs on the seam's Vulkan
// executor, and which of a post-effect draw's conditions add to it. Every item is one frame: the
// case's work, then one texel copied back and waited for. BM_Copy/nothing is that frame with no
// draw; a case's cost is its time less that one's (less sweep_only's for the swept cases).
// - source format: 8-bit RGBA, 11-11-10 float (the scene's), 16-bit float RGBA (with and without
//   storage usage, which the scene targets carry);
// - sampler: linear with linear mips and no level limit, the post effects' own (linear, mips point,
//   level 0 only), every filter point;
// - the vertex program: the texture coordinate alone, or four unused tap pairs more;
// - what came before: nothing, a full-screen flat draw into the source (another pass writing it),
//   a 64 MB sweep of memory on the calling thread, written or read (cold caches), or the same copy
//   (twice a frame, the second replacing the first, or writing colour only so it does not).
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 copy_draw_bench
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"

#include "shaderprograms/TestShaderPrograms.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr size_t kSweepBytes = size_t(64) << 20;

enum class Sampling { Linear, PostEffect, Point };
// CopyTwiceMasked: the second copy writes colour only (alpha kept), so it does not replace the
// first outright; CopyEight*: eight copies a frame, the way a bench timing a batch of draws makes
// them; ReadSweep*: the sweep reads memory instead of writing it (no dirty lines).
enum class Work {
    Nothing,
    Copy,
    CopyTwice,
    CopyTwiceMasked,
    CopyEight,
    CopyEightMasked,
    WriteThenCopy,
    WriteOnly,
    SweepOnly,
    SweepThenCopy,
    ReadSweepOnly,
    ReadSweepThenCopy
};

struct CopyCase {
    const char* name;
    uint32_t format;
    bool storage; // the source made with storage usage too
    Sampling sampling;
    bool taps;
    Work work;
};

const CopyCase kCases[] = {
    {"nothing", kFormatR8G8B8A8Unorm, false, Sampling::Linear, false, Work::Nothing},
    {"rgba8/linear", kFormatR8G8B8A8Unorm, false, Sampling::Linear, false, Work::Copy},
    {"rgba8/post", kFormatR8G8B8A8Unorm, false, Sampling::PostEffect, false, Work::Copy},
    {"rgba8/point", kFormatR8G8B8A8Unorm, false, Sampling::Point, false, Work::Copy},
    {"r11g11b10f/linear", kFormatR11G11B10Float, false, Sampling::Linear, false, Work::Copy},
    {"r11g11b10f/post", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::Copy},
    {"r11g11b10f/point", kFormatR11G11B10Float, false, Sampling::Point, false, Work::Copy},
    {"r11g11b10f_storage/post", kFormatR11G11B10Float, true, Sampling::PostEffect, false, Work::Copy},
    {"rgba16f/post", kFormatR16G16B16A16Float, false, Sampling::PostEffect, false, Work::Copy},
    {"rgba16f_storage/post", kFormatR16G16B16A16Float, true, Sampling::PostEffect, false, Work::Copy},
    {"r11g11b10f/post_taps", kFormatR11G11B10Float, false, Sampling::PostEffect, true, Work::Copy},
    {"rgba8/post_taps", kFormatR8G8B8A8Unorm, false, Sampling::PostEffect, true, Work::Copy},
    {"r11g11b10f/post_twice", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::CopyTwice},
    {"r11g11b10f/post_twice_masked", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::CopyTwiceMasked},
    {"r11g11b10f/post_eight", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::CopyEight},
    {"r11g11b10f/post_eight_masked", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::CopyEightMasked},
    {"r11g11b10f/write_only", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::WriteOnly},
    {"r11g11b10f/write_then_copy", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::WriteThenCopy},
    {"sweep_only", kFormatR8G8B8A8Unorm, false, Sampling::Linear, false, Work::SweepOnly},
    {"r11g11b10f/sweep_then_copy", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::SweepThenCopy},
    {"rgba8/sweep_then_copy", kFormatR8G8B8A8Unorm, false, Sampling::Linear, false, Work::SweepThenCopy},
    {"read_sweep_only", kFormatR8G8B8A8Unorm, false, Sampling::Linear, false, Work::ReadSweepOnly},
    {"r11g11b10f/read_sweep_then_copy", kFormatR11G11B10Float, false, Sampling::PostEffect, false, Work::ReadSweepThenCopy},
    {"rgba8/read_sweep_then_copy", kFormatR8G8B8A8Unorm, false, Sampling::Linear, false, Work::ReadSweepThenCopy},
};

// The sources, programs and states every case draws with, on the bench device, made once for the
// process.
class Frame {
public:
    std::string create();
    bool run(const CopyCase& c);
    uint8_t texel[4] = {};

private:
    struct Source {
        uint32_t format = 0;
        bool storage = false;
        Texture2D* texture = nullptr;
        View* target = nullptr;
        View* sampled = nullptr;
    };
    const Source* sourceFor(const CopyCase& c) const;
    void bindDraw(View* target, Shader* vertex, Shader* pixel);
    void sweep();
    void readSweep();

    benchgpu::GpuBenchDevice m_gpu;
    DeviceContext* m_context = nullptr;
    Shader* m_vertex = nullptr;
    Shader* m_vertexTaps = nullptr;
    Shader* m_copy = nullptr;
    Shader* m_copyTaps = nullptr;
    Shader* m_flat = nullptr;
    InputLayout* m_layout = nullptr;
    Buffer* m_stream = nullptr;
    BlendState* m_write = nullptr;
    BlendState* m_colourOnly = nullptr;
    RasterizerState* m_plain = nullptr;
    DepthStencilState* m_noTest = nullptr;
    SamplerState* m_samplers[3] = {};
    std::vector<Source> m_sources;
    std::vector<uint8_t> m_sweep;
};

std::string Frame::create() {
    if (std::string why = m_gpu.open(); !why.empty())
        return why;
    m_context = m_gpu.context();

    const float colour[4] = {0.25f, 0.5f, 0.75f, 1};
    for (const CopyCase& c : kCases) {
        if (sourceFor(c) != nullptr)
            continue;
        Source s;
        s.format = c.format;
        s.storage = c.storage;
        Texture2DDesc sourceDesc = benchgpu::GpuBenchDevice::targetDesc();
        sourceDesc.Format = c.format;
        sourceDesc.BindFlags |= c.storage ? kBindUnorderedAccess : 0u;
        s.texture = m_gpu.texture(sourceDesc);
        s.target = m_gpu.renderTargetView(s.texture);
        s.sampled = m_gpu.shaderResourceView(s.texture);
        if (s.target != nullptr)
            m_context->ClearRenderTargetView(s.target, colour);
        m_sources.push_back(s);
    }

    const std::span<const uint8_t> vertexBytes = shaderprograms::test::findProgram("copy_bench_vertex");
    m_vertex = m_gpu.program(0, vertexBytes);
    m_vertexTaps = m_gpu.program(0, shaderprograms::test::findProgram("copy_bench_vertex_taps"));
    const InputElementDesc element{"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0};
    m_layout = m_gpu.inputLayout({&element, 1}, vertexBytes);
    m_copy = m_gpu.program(4, shaderprograms::test::findProgram("copy_bench_copy"));
    m_copyTaps = m_gpu.program(4, shaderprograms::test::findProgram("copy_bench_copy_taps"));
    m_flat = m_gpu.program(4, shaderprograms::test::findProgram("copy_bench_flat"));

    // Two triangles over the target, as the post-effect quad is drawn.
    const float vertices[] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
    m_stream = m_gpu.immutableBuffer(kBindVertexBuffer, vertices, sizeof vertices);

    BlendDesc blend;
    m_write = m_gpu.blendState(blend);
    blend.RenderTarget[0].RenderTargetWriteMask = 0x7;
    m_colourOnly = m_gpu.blendState(blend);
    m_plain = m_gpu.unculledRasterizer();
    m_noTest = m_gpu.noDepthTest();
    SamplerDesc linear; // every filter linear, no level limit
    SamplerDesc post;   // the post effects' word 0x1415: linear, mips point, level 0 only
    post.Filter = 0x14;
    post.MaxLOD = 0;
    SamplerDesc point;
    point.Filter = kFilterMinMagMipPoint;
    const SamplerDesc* descs[3] = {&linear, &post, &point};
    for (int i = 0; i < 3; ++i)
        m_samplers[i] = m_gpu.samplerState(*descs[i]);
    m_sweep.assign(kSweepBytes, 1);

    return m_gpu.allMade() ? std::string() : "a GPU object could not be made";
}

const Frame::Source* Frame::sourceFor(const CopyCase& c) const {
    for (const Source& s : m_sources)
        if (s.format == c.format && s.storage == c.storage)
            return &s;
    return nullptr;
}

void Frame::bindDraw(View* target, Shader* vertex, Shader* pixel) {
    const uint32_t stride = 12, offset = 0;
    const Viewport viewport = benchgpu::GpuBenchDevice::targetViewport();
    m_context->OMSetRenderTargets(1, &target, nullptr);
    m_context->RSSetViewports(1, &viewport);
    m_context->IASetInputLayout(m_layout);
    m_context->IASetVertexBuffers(0, 1, &m_stream, &stride, &offset);
    m_context->IASetPrimitiveTopology(kTopologyTriangleList);
    m_context->RSSetState(m_plain);
    m_context->OMSetBlendState(m_write, nullptr, 0xFFFFFFFFu);
    m_context->OMSetDepthStencilState(m_noTest, 0);
    m_context->VSSetShader(vertex);
    m_context->PSSetShader(pixel);
}

// Writes every cache line of 64 MB, many times the caches: what the device reads next is cold.
void Frame::sweep() {
    for (size_t i = 0; i < m_sweep.size(); i += 64)
        m_sweep[i] = uint8_t(m_sweep[i] + 1);
    benchmark::DoNotOptimize(m_sweep.data());
}

// Reads every cache line of the same 64 MB.
void Frame::readSweep() {
    uint32_t sum = 0;
    for (size_t i = 0; i < m_sweep.size(); i += 64)
        sum += m_sweep[i];
    benchmark::DoNotOptimize(sum);
}

bool Frame::run(const CopyCase& c) {
    const Source& source = *sourceFor(c);
    if (c.work == Work::SweepOnly || c.work == Work::SweepThenCopy)
        sweep();
    if (c.work == Work::ReadSweepOnly || c.work == Work::ReadSweepThenCopy)
        readSweep();
    if (c.work == Work::WriteOnly || c.work == Work::WriteThenCopy) {
        View* none = nullptr;
        m_context->PSSetShaderResources(0, 1, &none);
        bindDraw(source.target, m_vertex, m_flat);
        m_context->Draw(6, 0);
    }
    const bool copy = c.work == Work::Copy || c.work == Work::CopyTwice || c.work == Work::CopyTwiceMasked ||
                      c.work == Work::CopyEight || c.work == Work::CopyEightMasked || c.work == Work::WriteThenCopy || c.work == Work::SweepThenCopy ||
                      c.work == Work::ReadSweepThenCopy;
    const bool masked = c.work == Work::CopyTwiceMasked || c.work == Work::CopyEightMasked;
    const int copies = c.work == Work::CopyEight || c.work == Work::CopyEightMasked ? 8
                       : c.work == Work::CopyTwice || c.work == Work::CopyTwiceMasked ? 2
                                                                                       : 1;
    for (int i = 0; copy && i < copies; ++i) {
        bindDraw(m_gpu.targetView(), c.taps ? m_vertexTaps : m_vertex, c.taps ? m_copyTaps : m_copy);
        if (i > 0 && masked)
            m_context->OMSetBlendState(m_colourOnly, nullptr, 0xFFFFFFFFu);
        m_context->PSSetShaderResources(0, 1, &source.sampled);
        m_context->PSSetSamplers(0, 1, &m_samplers[int(c.sampling)]);
        m_context->Draw(6, 0);
        View* none = nullptr;
        m_context->PSSetShaderResources(0, 1, &none);
    }
    if (!copy) {
        const float black[4] = {0, 0, 0, 1};
        m_context->ClearRenderTargetView(m_gpu.targetView(), black);
    }
    return m_gpu.readTexel(700, 400, texel);
}

void BM_Copy(benchmark::State& state, const CopyCase& c) {
    if (!benchgpu::timeFrames<Frame>(state, [&](Frame& frame) { return frame.run(c); }))
        return;
    // A copied frame holds the source's colour (0.25, 0.5, 0.75) at the texel; an uncopied one black.
    const bool copied = c.work != Work::Nothing && c.work != Work::SweepOnly && c.work != Work::ReadSweepOnly &&
                        c.work != Work::WriteOnly;
    if (copied)
        benchgpu::checkTexel<Frame>(state, {64, 128, 191}, 7, "the texel is not the source's colour");
    else
        benchgpu::checkTexel<Frame>(state, {0, 0, 0}, 0, "the texel is not black");
}

const bool registered = [] {
    benchgpu::registerCases("BM_Copy", BM_Copy, kCases);
    return true;
}();

} // namespace
BENCHMARK_MAIN();
