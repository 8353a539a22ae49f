// Draws into an image that an earlier draw of the command buffer read as a storage image, through
// the GPU seam on its Vulkan executor (the river's surface draws into the G-buffer after the
// lighting has read its targets so). Every item is one frame: a 64x64 draw reading a 1280x720
// 8-bit image as a storage image into the bench target, then eleven 256x128 flat draws into
// another 1280x720 image, one texel of which is copied back and waited for.
// - BM_DrawsIntoAnImageReadAsStorage/after_reading_it: the eleven draws go into the image the
//   first draw read;
// - .../after_reading_another: the first draw read a third image, so no draw renders into an
//   image a program read: the peer, the same work with nothing for the device to wait on.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 storage_binding_bench
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"

#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr uint32_t kDraws = 11;
// Pixels to clip space, y down (the 2D primitives' vertex constants).
constexpr float kViewportConstants[4] = {2.0f / kWidth, -2.0f / kHeight, -1.0f, 1.0f};

struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

// The reading quad first, then the flat draws' quads, two triangles each.
std::vector<Vertex> quads() {
    std::vector<Vertex> out;
    auto quad = [&](float left, float top, float right, float bottom, float shade) {
        auto at = [&](float x, float y) { out.push_back({x, y, 0.5f, shade, 1.0f - shade, 0.5f, 1.0f, 0, 0}); };
        at(left, top), at(right, top), at(left, bottom);
        at(right, top), at(right, bottom), at(left, bottom);
    };
    quad(0, 0, 64, 64, 1.0f);
    for (uint32_t i = 0; i < kDraws; ++i) {
        const float left = float((i % 4) * 320);
        const float top = float((i / 4) * 240);
        quad(left, top, left + 256, top + 128, float(i) / kDraws);
    }
    return out;
}

struct StorageCase {
    const char* name;
    bool readsTheDrawnImage;
};
const StorageCase kCases[] = {
    {"after_reading_it", true},
    {"after_reading_another", false},
};

class Frame {
public:
    std::string create();
    bool run(const StorageCase& c);
    uint8_t texel[4] = {};

private:
    benchgpu::GpuBenchDevice m_gpu;
    benchgpu::TexturedQuadDraw m_draw;
    Shader* m_storageRead = nullptr;
    Shader* m_flat = nullptr;
    Buffer* m_stream = nullptr;
    Buffer* m_constants = nullptr;
    Texture2D* m_drawn = nullptr;
    View* m_drawnTarget = nullptr;
    View* m_drawnRead = nullptr;
    View* m_otherRead = nullptr;
};

std::string Frame::create() {
    if (std::string why = m_gpu.open(); !why.empty())
        return why;
    m_draw = m_gpu.texturedQuadDraw();
    m_storageRead = m_gpu.program(4, shaderprograms::test::findProgram("executor_storage_read"));
    m_flat = m_gpu.program(4, shaderprograms::findProgram("primitive2d_colour"));
    const std::vector<Vertex> vertices = quads();
    m_stream = m_gpu.immutableBuffer(kBindVertexBuffer, vertices.data(), uint32_t(vertices.size() * sizeof(Vertex)));
    m_constants = m_gpu.immutableBuffer(kBindConstantBuffer, kViewportConstants, sizeof kViewportConstants);
    Texture2DDesc desc = benchgpu::GpuBenchDevice::targetDesc();
    desc.BindFlags = kBindRenderTarget | kBindShaderResource | kBindUnorderedAccess;
    m_drawn = m_gpu.texture(desc);
    m_drawnTarget = m_gpu.renderTargetView(m_drawn);
    m_drawnRead = m_gpu.shaderResourceView(m_drawn);
    m_otherRead = m_gpu.shaderResourceView(m_gpu.texture(desc));
    return m_gpu.allMade() ? std::string() : "a GPU object could not be made";
}

bool Frame::run(const StorageCase& c) {
    DeviceContext* context = m_gpu.context();
    View* none = nullptr;
    m_gpu.bindTexturedQuadDraw(m_draw, m_stream, sizeof(Vertex));
    context->VSSetConstantBuffers(0, 1, &m_constants);
    context->PSSetShader(m_storageRead);
    View* read = c.readsTheDrawnImage ? m_drawnRead : m_otherRead;
    context->PSSetShaderResources(0, 1, &read);
    context->Draw(6, 0);
    context->PSSetShaderResources(0, 1, &none);
    context->OMSetRenderTargets(1, &m_drawnTarget, nullptr);
    context->PSSetShader(m_flat);
    for (uint32_t i = 0; i < kDraws; ++i)
        context->Draw(6, 6 + i * 6);
    return m_gpu.readTexel(m_drawn, 100, 60, texel);
}

void BM_DrawsIntoAnImageReadAsStorage(benchmark::State& state, const StorageCase& c) {
    if (!benchgpu::timeFrames<Frame>(state, [&c](Frame& frame) { return frame.run(c); }))
        return;
    // The first flat draw's colour, (0, 1, 0.5) opaque, where it lies.
    const uint8_t drawn[3] = {0, 255, 128};
    if (!benchgpu::texelNear(benchgpu::sharedFrame<Frame>().texel, drawn, 2))
        state.SkipWithError("the drawn image does not hold the first draw's colour");
}

} // namespace

int main(int argc, char** argv) {
    benchgpu::registerCases("BM_DrawsIntoAnImageReadAsStorage", BM_DrawsIntoAnImageReadAsStorage, kCases);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
