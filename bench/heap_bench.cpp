// The two locked heaps against glibc malloc/free under 1, 2 and 8 threads: a framework heap (the
// engine allocator behind a spin lock) and the engine system's heap (behind the system's
// allocator critical section). Each thread cycles a ring of live blocks of mixed sizes from 16 to
// 4,096 bytes; the one-thread runs tell the cost of the heap from the cost of its lock.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "ambrix/memory/Heap.h"
#include "vxgl/system/System.h"

namespace {

constexpr size_t kRing = 64;
constexpr uint64_t kHeapBytes = 256ull << 20;
const vxgl::S_ALLOC_TAG kTag{47};

std::vector<uint32_t> mixedSizes(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> size(16, 4096);
    std::vector<uint32_t> sizes(4096);
    for (auto& s : sizes)
        s = size(random);
    return sizes;
}

template <class Allocate, class Free>
void cycleRing(benchmark::State& state, Allocate allocate, Free release) {
    const auto sizes = mixedSizes(1234 + state.thread_index());
    std::array<void*, kRing> ring{};
    size_t i = 0;
    for (auto _ : state) {
        void*& slot = ring[i % kRing];
        release(slot);
        slot = allocate(sizes[i % sizes.size()]);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* block : ring)
        release(block);
    state.SetItemsProcessed(state.iterations());
}

ambrix::AXHeap* frameworkHeap() {
    static std::unique_ptr<uint8_t[]> memory(new uint8_t[kHeapBytes]);
    static ambrix::AXHeap* heap = [] {
        auto* h = new ambrix::AXHeap;
        h->setMemory(memory.get(), kHeapBytes, 16);
        return h;
    }();
    return heap;
}

// One engine system for the whole run, created over its own block without a file device.
vxgl::IMemoryAllocator* engineSystemHeap() {
    static std::unique_ptr<uint8_t[]> block(new uint8_t[kHeapBytes]);
    static vxgl::CDX11System* system = [] {
        const vxgl::S_SYSTEM_DESC desc(vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr);
        return vxgl::createSystem(block.get(), kHeapBytes, &desc);
    }();
    return system != nullptr ? system->getAllocator() : nullptr;
}

void BM_FrameworkHeap(benchmark::State& state) {
    ambrix::AXHeap* heap = frameworkHeap();
    cycleRing(state, [heap](uint32_t size) { return heap->allocate(size, kTag); },
              [heap](void* block) { heap->free(block); });
}

void BM_EngineSystemHeap(benchmark::State& state) {
    vxgl::IMemoryAllocator* heap = engineSystemHeap();
    if (heap == nullptr) {
        state.SkipWithError("no engine system");
        return;
    }
    cycleRing(state, [heap](uint32_t size) { return heap->allocate(size, kTag); },
              [heap](void* block) { heap->free(block); });
}

void BM_GlibcMalloc(benchmark::State& state) {
    cycleRing(state, [](uint32_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

} // namespace

BENCHMARK(BM_FrameworkHeap)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_EngineSystemHeap)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_GlibcMalloc)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
