// What a small draw costs the seam's Vulkan executor for the state it changes between draws. N
// quads of 8x8 pixels (so that their pixels cost little beside the draw), drawn indexed (one
// shared index range of two triangles) and blended, on the 1280x720 target, one frame an iteration (clear, the draws, one texel copied back and waited
// for). Between draws a case changes, as a terrain's chunks do:
// - constants: a dynamic constant buffer mapped with discard, holding the quad's placement;
// - offset: the vertex buffer bound again at the quad's own vertices (else the draw's base vertex);
// - views: one of four views of the same texture;
// and the quads land in the same place whatever the case, so every case's last frame must hold the
// same bytes as the first case's of its draw count. Counters: the frame's wall time and the
// calling thread's processor time (medians). Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 draw_state_bench
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"

#include "shaderprograms/ShaderPrograms.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr uint32_t kTextureSize = 32;
constexpr uint32_t kViews = 4;
constexpr float kQuad = 8;
constexpr int kTrimThreshold = 512 << 20;

enum Changes : uint32_t { kConstants = 1, kOffset = 2, kViewChange = 4 };

struct Vertex {
    float position[3];
    float color[4];
    float uv[2];
};

// Where quad i lands, in pixels: rows across the target, wrapping over it.
void quadPlace(uint32_t i, float& x, float& y) {
    const uint32_t perRow = uint32_t((kWidth - kQuad) / (kQuad / 2));
    const uint32_t rows = uint32_t((kHeight - kQuad) / (kQuad / 2));
    x = float(i % perRow) * kQuad / 2;
    y = float((i / perRow) % rows) * kQuad / 2;
}

// The four corners of quad i: at its place, or at the origin when the constants place it.
void quadVertices(uint32_t i, bool placed, std::vector<Vertex>& out) {
    float x = 0, y = 0;
    if (placed)
        quadPlace(i, x, y);
    const float tint = 0.5f + 0.5f * float(i % 7) / 6.0f;
    for (const auto& [dx, dy] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}})
        out.push_back({{x + dx * kQuad, y + dy * kQuad, 0.5f}, {tint, 1.0f, 1.0f - tint * 0.5f, 0.5f}, {dx, dy}});
}

// Pixels to clip space (x * 2 / width - 1, 1 - y * 2 / height), moved by (x, y) pixels.
void placement(float x, float y, float (&constants)[4]) {
    constants[0] = 2.0f / kWidth;
    constants[1] = -2.0f / kHeight;
    constants[2] = -1.0f + x * 2.0f / kWidth;
    constants[3] = 1.0f - y * 2.0f / kHeight;
}

const float kClearColor[4] = {32.0f / 255, 64.0f / 255, 96.0f / 255, 1.0f};
const uint8_t kClearTexel[4] = {32, 64, 96, 255};

class StateDraws {
public:
    StateDraws(uint32_t changes, uint32_t draws) : m_changes(changes), m_draws(draws) {}
    std::string create();
    bool frame(uint8_t (&pixel)[4]);
    bool lastFrame(std::vector<uint8_t>& picture) { return m_gpu.readTarget(picture); }

private:
    uint32_t m_changes;
    uint32_t m_draws;
    benchgpu::GpuBenchDevice m_gpu;
    platform::gpu::View* m_views[kViews] = {};
    platform::gpu::SamplerState* m_sampler = nullptr;
    benchgpu::TexturedQuadDraw m_draw;
    platform::gpu::Buffer* m_vertices = nullptr;
    platform::gpu::Buffer* m_indices = nullptr;
    platform::gpu::Buffer* m_constants = nullptr;
};

std::string StateDraws::create() {
    using namespace platform::gpu;
    if (std::string why = m_gpu.open(); !why.empty())
        return why;
    std::vector<uint8_t> texels(kTextureSize * kTextureSize * 4);
    for (uint32_t t = 0; t < kTextureSize * kTextureSize; ++t) {
        const bool odd = ((t % kTextureSize / 4) ^ (t / kTextureSize / 4)) & 1;
        const uint8_t texel[4] = {uint8_t(odd ? 60 : 230), uint8_t(odd ? 200 : 40), 90, uint8_t(odd ? 255 : 160)};
        std::memcpy(&texels[t * 4], texel, 4);
    }
    Texture2D* texture = m_gpu.sampledTexture(kTextureSize, texels.data());
    for (View*& view : m_views)
        view = m_gpu.shaderResourceView(texture);
    m_sampler = m_gpu.samplerState(SamplerDesc{});
    m_draw = m_gpu.texturedQuadDraw();

    std::vector<Vertex> vertices;
    for (uint32_t i = 0; i < m_draws; ++i)
        quadVertices(i, (m_changes & kConstants) == 0, vertices);
    m_vertices =
        m_gpu.immutableBuffer(kBindVertexBuffer, vertices.data(), uint32_t(vertices.size() * sizeof(Vertex)));
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    m_indices = m_gpu.immutableBuffer(kBindIndexBuffer, indices, sizeof indices);
    BufferDesc constantDesc;
    constantDesc.ByteWidth = 16;
    constantDesc.Usage = kUsageDynamic;
    constantDesc.BindFlags = kBindConstantBuffer;
    constantDesc.CPUAccessFlags = kCpuAccessWrite;
    float constants[4];
    placement(0, 0, constants);
    const SubresourceData constantBytes{constants, 0, 0};
    m_gpu.device()->CreateBuffer(&constantDesc, &constantBytes, &m_constants);
    m_gpu.keep(m_constants);
    return m_gpu.allMade() ? std::string() : "a GPU object could not be made";
}

bool StateDraws::frame(uint8_t (&pixel)[4]) {
    using namespace platform::gpu;
    const uint32_t stride = sizeof(Vertex);
    DeviceContext* context = m_gpu.context();
    context->ClearRenderTargetView(m_gpu.targetView(), kClearColor);
    m_gpu.bindTexturedQuadDraw(m_draw, m_vertices, stride);
    context->IASetIndexBuffer(m_indices, kFormatR16Uint, 0);
    context->VSSetConstantBuffers(0, 1, &m_constants);
    context->PSSetShader(m_draw.pixelProgram);
    context->PSSetSamplers(0, 1, &m_sampler);
    context->PSSetShaderResources(0, 1, &m_views[0]);
    if ((m_changes & kConstants) == 0) {
        MappedSubresource mapped;
        if (context->Map(m_constants, 0, kMapWriteDiscard, 0, &mapped) != kOk)
            return false;
        placement(0, 0, *static_cast<float(*)[4]>(mapped.pData));
        context->Unmap(m_constants, 0);
    }
    for (uint32_t i = 0; i < m_draws; ++i) {
        if (m_changes & kConstants) {
            MappedSubresource mapped;
            if (context->Map(m_constants, 0, kMapWriteDiscard, 0, &mapped) != kOk)
                return false;
            float x = 0, y = 0;
            quadPlace(i, x, y);
            placement(x, y, *static_cast<float(*)[4]>(mapped.pData));
            context->Unmap(m_constants, 0);
        }
        if (m_changes & kViewChange)
            context->PSSetShaderResources(0, 1, &m_views[i % kViews]);
        if (m_changes & kOffset) {
            const uint32_t offset = i * 4 * stride;
            context->IASetVertexBuffers(0, 1, &m_vertices, &stride, &offset);
            context->DrawIndexed(6, 0, 0);
        } else {
            context->DrawIndexed(6, 0, int32_t(i * 4));
        }
    }
    return m_gpu.readTexel(uint32_t(kQuad / 2), uint32_t(kQuad / 2), pixel);
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first case's last frame at each draw count: every other case must draw the same.
std::map<uint32_t, std::vector<uint8_t>>& pictures() {
    static std::map<uint32_t, std::vector<uint8_t>> frames;
    return frames;
}

std::string comparePicture(uint32_t draws, std::vector<uint8_t> picture) {
    auto [known, first] = pictures().try_emplace(draws, std::move(picture));
    if (first)
        return {};
    if (known->second.size() != picture.size())
        return "the frame has another size than the first case's";
    size_t differing = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        differing += known->second[i] != picture[i] ? 1 : 0;
    return differing == 0 ? std::string() : std::to_string(differing) + " bytes differ from the first case's frame";
}

void BM_DrawStateChanges(benchmark::State& state) {
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    const auto changes = uint32_t(state.range(0));
    const auto draws = uint32_t(state.range(1));
    StateDraws bench(changes, draws);
    if (const std::string error = bench.create(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    uint8_t pixel[4] = {};
    std::vector<double> walls, cpus;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        if (!bench.frame(pixel)) {
            state.SkipWithError("a frame failed");
            return;
        }
        cpus.push_back(threadCpuMs() - cpuStart);
        walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * draws);
    state.counters["wall_ms"] = median(walls);
    state.counters["cpu_ms"] = median(cpus);
    if (std::memcmp(pixel, kClearTexel, 4) == 0)
        state.SkipWithError("the draws left the target as it was cleared");
    std::vector<uint8_t> picture;
    if (!bench.lastFrame(picture))
        state.SkipWithError("the frame could not be read back");
    else if (const std::string differs = comparePicture(draws, std::move(picture)); !differs.empty())
        state.SkipWithError(differs.c_str());
}

void cases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"changes", "draws"});
    for (int64_t draws : {256, 1024})
        for (uint32_t changes : {0u, uint32_t(kViewChange), uint32_t(kOffset), uint32_t(kConstants), kConstants | kOffset,
                                kConstants | kOffset | kViewChange})
            bench->Args({int64_t(changes), draws});
}

} // namespace

BENCHMARK(BM_DrawStateChanges)->Apply(cases)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
