// Reading a model file of 50,000 vertices (one 32-byte vertex buffer, a 32-bit index list of
// 150,000 indices) with three mesh groups into its block and device buffers, against copying the
// same bytes (the peer); the load reports its time as a ratio to the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ModelFileWriter.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"

namespace {

// 50,000 vertices of 32 bytes make 1,600,000 bytes of vertex data, and three 4-byte indices per
// vertex add 600,000, so the copy it is measured against moves at least 2.2 million bytes.
constexpr uint32_t kVertices = 50000;
constexpr uint32_t kStride = 32;

// Heap over the C library, used by both the device and the model. It must outlive everything
// allocated from it, and a block from either allocate method has to come back through free.
class ModelBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return allocateAligned(size, 16, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up: 100 bytes at alignment 16 become 112.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// Builds the file image in memory, so the timed loops of both benchmarks do no disk access. The
// content has no random part, which gives the load and its copy peer identical bytes.
std::vector<uint8_t> benchModel() {
    modelfile::ModelFile file;
    modelfile::Skeleton skeleton;
    skeleton.first = {0, 1, 2};
    skeleton.bones.resize(3);
    modelfile::addSkeleton(file, skeleton);
    modelfile::Geometry geometry;
    std::vector<uint8_t> vertices(size_t(kVertices) * kStride);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = uint8_t(i * 7);
    geometry.vertexBuffers = {{kStride, 0, vertices}};
    geometry.layouts = {{{0}, {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 0, 3, 0}, {0, 24, 1, 0, 5, 0}}}};
    modelfile::IndexBuffer indices;
    indices.bits = 32;
    // 7919 shares no factor with 50,000, so the indices visit the vertices in scattered order and
    // use each one exactly three times; i = 7 gives 55,433 % 50,000 = 5,433. The largest product,
    // 149,999 * 7919, still fits in 32 bits.
    for (uint32_t i = 0; i < kVertices * 3; ++i)
        indices.indices.push_back((i * 7919u) % kVertices);
    geometry.indexBuffers = {indices};
    geometry.palettes = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
    geometry.submeshes.resize(3);
    // Group g holds one mesh entry that names submesh g, so the three submeshes are spread one to
    // a group; the last group differs from the others in its kind.
    for (int g = 0; g < 3; ++g) {
        modelfile::MeshGroup group;
        modelfile::MeshEntry entry;
        entry.name = "part" + std::to_string(g);
        entry.submeshes = {uint32_t(g)};
        group.lists[0] = {entry};
        group.kind = g == 2 ? 1 : 0;
        geometry.meshGroups.push_back(group);
    }
    modelfile::addGeometry(file, geometry);
    return modelfile::writeModelFile(file);
}

// Returns a created device that the caller must release, or null. A device object whose
// createDevice fails is released here, so the caller has nothing to clean up on null.
vxgl::CDX11GraphicsDevice* benchDevice(ModelBenchHeap& heap) {
    platform::gpu::displayControls().noPacing = true;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
    if (device != nullptr &&
        device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0))) {
        platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
        return device;
    }
    if (device != nullptr)
        device->release();
    return nullptr;
}

// Nanoseconds per copy of bytes into a buffer of their size, over enough rounds to be steady.
double copyNanoseconds(const std::vector<uint8_t>& bytes) {
    // The vector is zero-filled before the clock starts, so its memory has already been written
    // once and the first copy does not pay for touching new pages.
    std::vector<uint8_t> target(bytes.size());
    constexpr int kRounds = 64;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        // These two calls make the compiler treat the copied bytes as used; without them it could
        // drop the repeated copies.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           kRounds;
}

void BM_ModelLoad(benchmark::State& state) {
    const std::vector<uint8_t> file = benchModel();
    // Declared before the device is made, so the heap is destroyed only after the release at the
    // end of the function.
    ModelBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = benchDevice(heap);
    if (device == nullptr) {
        state.SkipWithError("no graphics device");
        return;
    }
    // A separate clock is kept because the ratio is computed inside the function, where the
    // library's own timing is not at hand.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A new stream for each pass starts reading at the beginning of the file again.
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, file.size());
        vxgl::CModelData* model = vxgl::CModelData::CreateModelData(stream, device, &heap, nullptr);
        if (model == nullptr) {
            state.SkipWithError("the model was refused");
            break;
        }
        // Released within the timed loop, so models do not pile up over the iterations; the cost
        // of freeing one counts as part of the load.
        model->release();
    }
    // The average is per iteration, with 1 as the divisor if none were counted, which avoids
    // dividing by zero.
    const double loadNanoseconds =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations() > 0 ? state.iterations() : 1);
    // The copy is measured after the loop, outside the benchmark's own time. A load of 600
    // microseconds against a copy of 200 reports 3.0.
    state.counters["vs_copy"] = loadNanoseconds / copyNanoseconds(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    device->release();
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMicrosecond);

void BM_ModelLoadCopyPeer(benchmark::State& state) {
    const std::vector<uint8_t> file = benchModel();
    std::vector<uint8_t> target(file.size());
    for (auto _ : state) {
        std::memcpy(target.data(), file.data(), file.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_ModelLoadCopyPeer)->Unit(benchmark::kMicrosecond);

} // namespace

// The macro defines main, so this file has to be linked as a program of its own.
BENCHMARK_MAIN();
