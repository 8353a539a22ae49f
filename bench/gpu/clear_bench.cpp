// What a whole-target clear costs on the seam's Vulkan executor made either way: as a clear
// command (vkCmdClearColorImage / vkCmdClearDepthStencilImage, run by the device's queue thread),
// or as the load operation of the render-pass instance that draws into the target next (the
// device clears each tile as its rasterizer threads render it). Each item is one frame: the
// targets cleared, one small draw into them (a shadow caster's share of a cascade), one texel of
// the bench target copied back and waited for. BM_Clear/<case>/commands runs on a device made with
// NERITH_GPU_CLEAR_COMMANDS=1, BM_Clear/<case>/load on one made without; the two take turns.
// Cases: a shadow cascade (2048x2048 R32F colour and D32F depth), the G-buffer (four 8-bit RGBA
// targets and a 24-bit depth with stencil at 1280x720), the lit scene (one 11-11-10 float target).
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 clear_bench
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"

#include "platform/gpu/GpuExecutor.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

struct ClearCase {
    const char* name;
    uint32_t width, height;
    std::vector<uint32_t> colourFormats;
    uint32_t depthFormat; // kFormatUnknown: none
};

const ClearCase kCases[] = {
    {"cascade", 2048, 2048, {kFormatR32Float}, kFormatD32Float},
    {"gbuffer", 1280, 720, {kFormatR8G8B8A8Unorm, kFormatR8G8B8A8Unorm, kFormatR8G8B8A8Unorm, kFormatR8G8B8A8Unorm},
     kFormatD24UnormS8Uint},
    {"scene", 1280, 720, {kFormatR11G11B10Float}, kFormatUnknown},
};

// The targets of every case on one device, made with clears as commands or at load.
template <bool kCommands> class Frame {
public:
    std::string create();
    bool run(size_t c);
    Device* device() const { return m_gpu.device(); }
    uint8_t texel[4] = {};

private:
    struct Targets {
        std::vector<View*> colours;
        View* depth = nullptr;
        Viewport viewport{};
    };
    benchgpu::GpuBenchDevice m_gpu;
    DeviceContext* m_context = nullptr;
    Shader* m_vertex = nullptr;
    Shader* m_flat = nullptr;
    InputLayout* m_layout = nullptr;
    Buffer* m_stream = nullptr;
    RasterizerState* m_plain = nullptr;
    DepthStencilState* m_noTest = nullptr;
    std::vector<Targets> m_targets;
};

template <bool kCommands> std::string Frame<kCommands>::create() {
    // The executor reads the switch as the device is made.
    if (kCommands)
        setenv("NERITH_GPU_CLEAR_COMMANDS", "1", 1);
    std::string why = m_gpu.open();
    unsetenv("NERITH_GPU_CLEAR_COMMANDS");
    if (!why.empty())
        return why;
    m_context = m_gpu.context();
    for (const ClearCase& c : kCases) {
        Targets targets;
        Texture2DDesc desc = benchgpu::GpuBenchDevice::targetDesc();
        desc.Width = c.width;
        desc.Height = c.height;
        for (uint32_t format : c.colourFormats) {
            desc.Format = format;
            desc.BindFlags = kBindRenderTarget | kBindShaderResource;
            targets.colours.push_back(m_gpu.renderTargetView(m_gpu.texture(desc)));
        }
        if (c.depthFormat != kFormatUnknown) {
            desc.Format = c.depthFormat;
            desc.BindFlags = kBindDepthStencil;
            targets.depth = m_gpu.depthStencilView(m_gpu.texture(desc));
        }
        targets.viewport = {0, 0, float(c.width), float(c.height), 0, 1};
        m_targets.push_back(targets);
    }
    const std::span<const uint8_t> vertexBytes = shaderprograms::test::findProgram("copy_bench_vertex");
    m_vertex = m_gpu.program(0, vertexBytes);
    const InputElementDesc element{"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0};
    m_layout = m_gpu.inputLayout({&element, 1}, vertexBytes);
    m_flat = m_gpu.program(4, shaderprograms::test::findProgram("copy_bench_flat"));
    // A small triangle in a corner, as a caster covers part of its cascade.
    const float vertices[] = {-1, 1, 0, -0.75f, 1, 0, -1, 0.75f, 0};
    m_stream = m_gpu.immutableBuffer(kBindVertexBuffer, vertices, sizeof vertices);
    RasterizerDesc raster;
    raster.CullMode = kCullNone;
    m_plain = m_gpu.rasterizerState(raster);
    DepthStencilDesc none;
    none.DepthEnable = 0;
    m_noTest = m_gpu.depthStencilState(none);
    return m_gpu.allMade() ? std::string() : "a GPU object could not be made";
}

template <bool kCommands> bool Frame<kCommands>::run(size_t c) {
    Targets& targets = m_targets[c];
    const float white[4] = {1, 1, 1, 1};
    for (View* colour : targets.colours)
        m_context->ClearRenderTargetView(colour, white);
    if (targets.depth != nullptr)
        m_context->ClearDepthStencilView(targets.depth, kClearDepth | kClearStencil, 1.0f, 0);
    const uint32_t stride = 12, offset = 0;
    m_context->OMSetRenderTargets(uint32_t(targets.colours.size()), targets.colours.data(), targets.depth);
    m_context->RSSetViewports(1, &targets.viewport);
    m_context->IASetInputLayout(m_layout);
    m_context->IASetVertexBuffers(0, 1, &m_stream, &stride, &offset);
    m_context->IASetPrimitiveTopology(kTopologyTriangleList);
    m_context->RSSetState(m_plain);
    m_context->OMSetDepthStencilState(m_noTest, 0);
    m_context->VSSetShader(m_vertex);
    m_context->PSSetShader(m_flat);
    m_context->Draw(3, 0);
    return m_gpu.readTexel(700, 400, texel);
}

template <bool kCommands> void BM_Clear(benchmark::State& state, size_t c) {
    if (!benchgpu::timeFrames<Frame<kCommands>>(state, [&](Frame<kCommands>& frame) { return frame.run(c); }))
        return;
    const ExecutorCounters counters = executorCounters(*benchgpu::sharedFrame<Frame<kCommands>>().device());
    state.counters["clearsAtLoad"] = double(counters.clearsAtLoad);
}

const bool registered = [] {
    for (size_t c = 0; c < std::size(kCases); ++c) {
        benchmark::RegisterBenchmark((std::string("BM_Clear/") + kCases[c].name + "/commands").c_str(),
                                     BM_Clear<true>, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_Clear/") + kCases[c].name + "/load").c_str(), BM_Clear<false>, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

} // namespace
BENCHMARK_MAIN();
