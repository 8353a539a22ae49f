// The recording context and its dispatcher against their peers over the same GPU seam:
// - recording one draw with two state changes against a memcpy of the same command words (what
//   the cache comparisons and the room check cost on top of writing the words);
// - a 5,000-draw frame recorded, dispatched on the dispatcher thread and executed at present,
//   against the same frame executed directly on the immediate context on one thread.
#include <benchmark/benchmark.h>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kFrameDraws = 5000;

class DeviceBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// The one device with a 64x64 back buffer, a vertex and a pixel program, a declaration and a
// vertex stream; seam logging off so the run does not grow its call log.
struct DeviceBenchScene {
    DeviceBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CDX11HLVertexShader* vertex = nullptr;
    vxgl::CDX11HLPixelShader* pixel = nullptr;
    vxgl::CDX11VertexDeclaration* declaration = nullptr;
    vxgl::CDX11VertexStream* stream = nullptr;

    bool open() {
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0)))
            return false;
        platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
        const std::vector<uint8_t> vertexProgram =
            platform::gpu::ProgramBuilder(0).input("POSITION", 0, 0).build();
        const std::vector<uint8_t> pixelProgram = platform::gpu::ProgramBuilder(4).build();
        vertex = vxgl::createVertexShader(device, vertexProgram.data(), vertexProgram.size());
        pixel = vxgl::createPixelShader(device, pixelProgram.data(), pixelProgram.size());
        const vxgl::S_VERTEX_ELEMENT elements[1] = {{0, 0, 3, 0, 0, 0}};
        declaration = device->getVertexDeclaration(elements, 1);
        platform::gpu::BufferDesc desc;
        desc.ByteWidth = 16 * 16;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        platform::gpu::Buffer* buffer = nullptr;
        if (!platform::gpu::succeeded(device->getGpuDevice()->CreateBuffer(&desc, nullptr, &buffer)))
            return false;
        stream = new vxgl::CDX11VertexStream(buffer);
        stream->addRef();
        buffer->Release();
        return vertex != nullptr && pixel != nullptr && declaration != nullptr;
    }

    void close() {
        if (stream != nullptr)
            stream->release();
        if (declaration != nullptr)
            declaration->release();
        if (pixel != nullptr)
            pixel->release();
        if (vertex != nullptr)
            vertex->release();
        if (device != nullptr)
            device->release();
        device = nullptr;
    }

    // Clears the seam's draw records; answers how many draws the GPU executed since the last clear.
    size_t clearSeamRecords() {
        platform::gpu::GpuTest test(device->getGpuDevice());
        const size_t draws = test.draws().size();
        test.clearDraws();
        return draws;
    }
};

// One draw with two state changes, recorded; the frame is presented every 4,096 draws so the
// display list starts over.
void BM_RecordDrawWithState(benchmark::State& state) {
    DeviceBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("the device could not be created");
        scene.close();
        return;
    }
    vxgl::CDX11GraphicsDevice& device = *scene.device;
    device.beginFrame();
    device.setVertexShader(scene.vertex);
    device.setPixelShader(scene.pixel);
    device.setVertexDeclaration(scene.declaration);
    device.setVertexStream(0, scene.stream, 16, 0);
    uint32_t n = 0;
    for (auto _ : state) {
        device.setCullMode(2 + (n & 1));
        device.setBlendEnable(0, (n & 2) != 0);
        device.drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
        if ((++n & 4095) == 0) {
            state.PauseTiming();
            device.endFrame();
            device.present();
            scene.clearSeamRecords();
            device.beginFrame();
            device.setVertexShader(scene.vertex);
            device.setPixelShader(scene.pixel);
            device.setVertexDeclaration(scene.declaration);
            device.setVertexStream(0, scene.stream, 16, 0);
            state.ResumeTiming();
        }
    }
    device.endFrame();
    device.present();
    state.SetItemsProcessed(int64_t(state.iterations()));
    scene.close();
}
BENCHMARK(BM_RecordDrawWithState);

// Peer: copying the five words the three calls write.
void BM_PeerMemcpyDrawWords(benchmark::State& state) {
    std::vector<uint32_t> buffer(4096 * 5 + 5);
    uint32_t words[5] = {vxgl::DLCMD_CULL_MODE | 2u << 16, vxgl::DLCMD_BLEND_ENABLE, vxgl::DLCMD_DRAW, 0, 1};
    uint32_t n = 0;
    for (auto _ : state) {
        words[0] = vxgl::DLCMD_CULL_MODE | (2 + (n & 1)) << 16;
        std::memcpy(&buffer[(n & 4095) * 5], words, sizeof words);
        benchmark::DoNotOptimize(buffer.data());
        ++n;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PeerMemcpyDrawWords);

// A frame of 5,000 draws with state churn, recorded, dispatched and executed at present.
void BM_FrameRecordedAndDispatched(benchmark::State& state) {
    DeviceBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("the device could not be created");
        scene.close();
        return;
    }
    vxgl::CDX11GraphicsDevice& device = *scene.device;
    size_t executed = 0;
    for (auto _ : state) {
        if (!device.beginFrame(vxgl::CLEAR_COLOR, 0)) {
            state.SkipWithError("the frame could not begin");
            break;
        }
        device.setVertexShader(scene.vertex);
        device.setPixelShader(scene.pixel);
        device.setVertexDeclaration(scene.declaration);
        device.setVertexStream(0, scene.stream, 16, 0);
        for (int i = 0; i < kFrameDraws; ++i) {
            device.setCullMode(2 + (i & 1));
            device.setBlendEnable(0, (i & 2) != 0);
            device.drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
        }
        device.endFrame();
        device.present();
        state.PauseTiming();
        executed = scene.clearSeamRecords();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameDraws);
    state.counters["gpu_draws"] = double(executed);
    scene.close();
}
BENCHMARK(BM_FrameRecordedAndDispatched)->Unit(benchmark::kMillisecond);

// Peer: the same frame executed directly on the immediate context, one thread, then presented.
void BM_PeerFrameExecutedDirectly(benchmark::State& state) {
    DeviceBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("the device could not be created");
        scene.close();
        return;
    }
    // An executing context of its own over the immediate context, with the usual state caches.
    platform::gpu::DeviceContext* immediate = nullptr;
    scene.device->getGpuDevice()->GetImmediateContext(&immediate);
    auto* context = new vxgl::CDX11GraphicsContext(immediate);
    context->addRef();
    if (!context->initialize(vxgl::S_CONTEXT_CONFIG{}, &scene.heap, nullptr) ||
        !context->createResources(vxgl::S_CONTEXT_RESOURCE_CONFIG{}, scene.device, 1)) {
        state.SkipWithError("the direct context could not be created");
        context->release();
        scene.close();
        return;
    }
    context->setFrameTargets(scene.device->getBackBuffer(), scene.device->getDepthSurface());
    vxgl::CDX11GraphicsContext& direct = *context;
    size_t executed = 0;
    for (auto _ : state) {
        direct.beginFrame(vxgl::CLEAR_COLOR, 0);
        direct.setVertexShader(scene.vertex);
        direct.setPixelShader(scene.pixel);
        direct.setVertexDeclaration(scene.declaration);
        direct.setVertexBuffer(0, scene.stream, 16, 0, 1);
        for (int i = 0; i < kFrameDraws; ++i) {
            direct.setCullMode(2 + (i & 1));
            direct.setBlendEnable(0, (i & 2) != 0);
            direct.draw(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
        }
        direct.endFrame();
        direct.getGpuContext()->Flush();
        scene.device->getSwapChain()->Present(0, 0);
        state.PauseTiming();
        executed = scene.clearSeamRecords();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameDraws);
    state.counters["gpu_draws"] = double(executed);
    context->release();
    scene.close();
}
BENCHMARK(BM_PeerFrameExecutedDirectly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
