// The cloud puffs against their peer: one frame of 500 puffs (the simulation step, then the
// recording of their quads into the display list's mapped buffer: the dome, culling, fades and
// lighting frame per quad) against writing four vertices per puff in a bare loop into a plain
// array (the cost of the vertex bytes alone). The ratio is what the per-quad work costs on top of
// the writes.
#include <benchmark/benchmark.h>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/sky/CloudDisplayList.h"
#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleQuads.h"
#include "vxgl/sky/CloudParticleTexture.h"

#include "platform/gpu/Gpu.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kPuffs = 500;
// The sky's field: exist 60000, extinct 84852.6, view 60000, a fade of 30 s.
constexpr vxgl::S_CLOUD_PARTICLE_FIELD kBenchField = {0.0f,     0.0f, 60000.0f, 84852.6015625f,
                                                      60000.0f, 1.0f, 1.0f,     0.0f};

class CloudBenchHeap final : public vxgl::IMemoryAllocator {
public:
    // Plain requests get 16-byte alignment.
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return allocateAligned(size, 16, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up. One more unit is added, which also keeps a zero request from becoming a zero-byte
        // one: 100 bytes at alignment 16 become 112 + 16 = 128, and 0 becomes 16. The alignment
        // must not be zero, since it is the divisor.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

void BM_CloudUpdateAndRecord(benchmark::State& state) {
    CloudBenchHeap heap;
    platform::gpu::displayControls().noPacing = true;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
    // The second test runs only when the device exists, so the failure branch has to tell the two
    // cases apart before releasing.
    if (device == nullptr ||
        !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0))) {
        state.SkipWithError("no graphics device");
        if (device != nullptr)
            device->release();
        return;
    }
    platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
    vxgl::CCloudParticleTexture* atlas =
        vxgl::CCloudParticleTexture::createWithNewTexContext(device, 4, &heap);
    vxgl::CCloudParticleObject* puffs = vxgl::CCloudParticleObject::create(&heap, kPuffs, atlas);
    vxgl::CCloudDisplayList* list = vxgl::CCloudDisplayList::create(kPuffs, 2, 1, device, &heap);
    // A failure here does not return: it skips the run and falls through to the shared releases
    // below, which test each pointer.
    if (atlas == nullptr || puffs == nullptr || list == nullptr) {
        state.SkipWithError("no cloud objects");
    } else {
        puffs->reset(40000.0f, kBenchField);
        // All puffs are made active, so every frame simulates the full 500.
        puffs->setActiveCountAndRegenerate(kPuffs, &kBenchField);
        puffs->setWind(300.0f, 100.0f);
        vxgl::S_CAMERA camera{};
        camera.eye = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        camera.viewProjection = Matrix4::identity();
        // Scales the view so the whole field fits: a puff 60000 units out along x or y lands at
        // 0.6, and one at the 84852.6 limit at about 0.85, both inside the -1 to 1 clip range. The
        // last diagonal element stays 1, so w is not scaled.
        for (int i = 0; i < 3; ++i)
            camera.viewProjection.at(i, i) = 1e-5f;
        uint64_t quads = 0;
        for (auto _ : state) {
            puffs->update(1.0f / 60.0f);
            if (!list->begin(&camera)) {
                // After SkipWithError inside the timed loop, the loop must be left at once, hence
                // the break.
                state.SkipWithError("no buffer to record into");
                break;
            }
            list->record(*puffs, false);
            list->end();
            quads += list->getQuadCount();
        }
        // Shows how many quads were really recorded, since culling can drop some. The item rate
        // below counts all 500 puffs whether drawn or not. The test avoids dividing by zero when
        // no iteration ran.
        state.counters["quads per frame"] =
            state.iterations() != 0 ? double(quads) / double(state.iterations()) : 0.0;
        state.SetItemsProcessed(int64_t(state.iterations()) * kPuffs);
    }
    // Objects go in reverse order of creation and the device last, because the atlas and the list
    // were made with it. The heap is declared first, so it outlives them all.
    if (list != nullptr)
        list->release();
    if (puffs != nullptr)
        puffs->release();
    if (atlas != nullptr)
        atlas->release();
    device->release();
}
BENCHMARK(BM_CloudUpdateAndRecord);

void BM_BareQuadWrite(benchmark::State& state) {
    std::vector<vxgl::S_CLOUD_PARTICLE_VERTEX> vertices(size_t(kPuffs) * 4);
    // Centres are prepared before timing, so the loop measures only reading them and writing
    // vertices.
    std::vector<float> positions(size_t(kPuffs) * 2);
    for (uint32_t i = 0; i < kPuffs; ++i) {
        positions[i * 2] = float(i) * 37.0f;
        positions[i * 2 + 1] = float(i) * -11.0f;
    }
    for (auto _ : state) {
        for (uint32_t i = 0; i < kPuffs; ++i)
            for (uint32_t k = 0; k < 4; ++k) {
                vxgl::S_CLOUD_PARTICLE_VERTEX& vertex = vertices[i * 4 + k];
                vertex.position[0] = positions[i * 2] + float(k);
                vertex.position[1] = 1000.0f;
                vertex.position[2] = positions[i * 2 + 1] - float(k);
                vertex.normal[0] = 0.0f;
                vertex.normal[1] = -1.0f;
                vertex.normal[2] = 0.0f;
                vertex.tangent[0] = 1.0f;
                vertex.tangent[1] = 0.0f;
                vertex.tangent[2] = 0.0f;
                vertex.packed = 0xFF00DADAu;
                // The two bits of k pick the corner: 0 to 3 give (0,0), (1,0), (0,1), (1,1).
                vertex.texCoord[0] = float(k & 1);
                vertex.texCoord[1] = float(k >> 1);
            }
        benchmark::DoNotOptimize(vertices.data());
        // Each pass writes the same values, so without this barrier the compiler could drop the
        // repeated stores and the loop would measure nothing.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPuffs);
}
BENCHMARK(BM_BareQuadWrite);

} // namespace

BENCHMARK_MAIN();
