// Registering and chaining 8,192 drawables into an effect display list of 4,096 depth buckets,
// against std::sort of the same keys (the peer). The ratio of the two is the figure to watch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/display/GpuDisplay.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectDisplayList.h"

namespace {

constexpr uint32_t kDrawables = 8192;
constexpr uint32_t kBuckets = 4096;

class MallocHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    // Alignments below 16 are raised to 16. The size is then rounded up to the alignment and one
    // unit added, so 100 bytes at 4 become 112 + 16 = 128.
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        alignment = alignment < 16 ? 16 : alignment;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    bool isThreadSafe() override { return true; }
    void free(void* p) override { std::free(p); }
};

// The fixed seed makes the list and the sort work on identical keys. They stay within 0.002 and
// 0.999, clear of both ends of the 0 to 1 range.
std::vector<float> depthKeys() {
    std::mt19937 random(157);
    std::uniform_real_distribution<float> keys(0.002f, 0.999f);
    std::vector<float> out(kDrawables);
    for (float& key : out)
        key = keys(random);
    return out;
}

// The device is made on the first call and kept for the process, since the benchmark function may
// be entered several times while the library settles the iteration count. Later calls ignore their
// heap argument. A failure aborts, as there is no null result for callers to check.
vxgl::CDX11GraphicsDevice* benchDevice(MallocHeap* heap) {
    static vxgl::CDX11GraphicsDevice* device = [heap] {
        platform::gpu::displayControls().noPacing = true;
        vxgl::CDX11GraphicsDevice* made = vxgl::createGraphicsDevice(nullptr, heap);
        if (made == nullptr || !made->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)))
            std::abort();
        return made;
    }();
    return device;
}

void BM_EffectListRegisterAndChain(benchmark::State& state) {
    // Static because the shared device keeps using it after this function returns.
    static MallocHeap heap;
    // The list has room for exactly the drawables registered per iteration. With 8,192 of them in
    // 4,096 buckets, a bucket holds two on average.
    vxgl::CDX11EffectDisplayList* list = vxgl::CDX11EffectDisplayList::CreateEffectDisplayList(
        benchDevice(&heap), kBuckets, kDrawables, 4 * kDrawables, 2, &heap);
    if (list == nullptr) {
        state.SkipWithError("no display list");
        return;
    }
    const std::vector<float> keys = depthKeys();
    vxgl::S_CAMERA view{};
    view.view = Matrix4::identity();
    view.nearPlane = 1.0f;
    view.farPlane = 1000.0f;
    for (auto _ : state) {
        // Each iteration is a complete cycle: begin opens the list with the camera, the drawables
        // are registered, and end comes before the chain is read.
        list->begin(1, &view, nullptr, nullptr);
        for (uint32_t i = 0; i < kDrawables; ++i)
            list->registerDrawable(&keys[i], keys[i]);
        list->end(nullptr);
        benchmark::DoNotOptimize(list->getChain());
    }
    state.SetItemsProcessed(state.iterations() * kDrawables);
    // Only the list is released; the device stays for the next entry.
    list->release();
}
BENCHMARK(BM_EffectListRegisterAndChain);

// The peer: the same keys with their drawables sorted far to near.
void BM_StdSortFarToNear(benchmark::State& state) {
    const std::vector<float> keys = depthKeys();
    struct Item {
        const void* drawable;
        float key;
    };
    std::vector<Item> items(kDrawables);
    for (auto _ : state) {
        // The items are written anew in each iteration, because the sort leaves them ordered and a
        // second pass would otherwise time already sorted input. The address of the key stands in
        // for a drawable, as in the list benchmark.
        for (uint32_t i = 0; i < kDrawables; ++i)
            items[i] = Item{&keys[i], keys[i]};
        // The larger key comes first. The comparison is strict, as std::sort requires, and the
        // order of equal keys is left open.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key > b.key; });
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kDrawables);
}
BENCHMARK(BM_StdSortFarToNear);

} // namespace

BENCHMARK_MAIN();
