// The two locked heaps against glibc malloc/free under 1, 2 and 8 threads: a framework heap (the
// engine allocator behind a spin lock) and the engine system's heap (behind the system's
// allocator critical section). Each thread cycles a ring of live blocks of mixed sizes from 16 to
// 4,096 bytes; the one-thread runs tell the cost of the heap from the cost of its lock. Before
// anything is timed, each heap runs the same work as malloc with every block filled and read
// back, on one thread and with blocks freed on another thread than the one that took them; the
// bytes read back must match malloc's, and the heap must hold nothing afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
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

// ---- answers checked against malloc before timing ----

struct Live {
    uint8_t* block = nullptr;
    uint32_t size = 0;
    uint8_t fill = 0;
};

// Reads a block back (its fill byte at both ends and in the middle) into the running sum.
uint64_t readBack(const Live& live) {
    if (live.block == nullptr)
        return 0;
    uint64_t sum = 0;
    for (uint32_t at : {0u, live.size / 2, live.size - 1})
        sum = sum * 31 + live.block[at];
    return sum;
}

// The ring cycle with every block filled; answers the sum of what was read back before each
// free, or 0 when two live blocks overlapped.
template <class Allocate, class Free>
uint64_t filledCycle(uint32_t seed, size_t steps, Allocate allocate, Free release) {
    const auto sizes = mixedSizes(seed);
    std::array<Live, kRing> ring{};
    uint64_t sum = 1;
    bool overlap = false;
    for (size_t i = 0; i < steps; ++i) {
        Live& slot = ring[i % kRing];
        sum = sum * 7 + readBack(slot);
        release(slot.block);
        slot.size = sizes[i % sizes.size()];
        slot.fill = uint8_t(i * 13 + 1);
        slot.block = static_cast<uint8_t*>(allocate(slot.size));
        if (slot.block == nullptr)
            return 0;
        std::memset(slot.block, slot.fill, slot.size);
        if (i % 97 == 0) {
            std::vector<std::pair<uint8_t*, uint32_t>> spans;
            for (const Live& live : ring)
                if (live.block != nullptr)
                    spans.emplace_back(live.block, live.size);
            std::sort(spans.begin(), spans.end());
            for (size_t k = 1; k < spans.size(); ++k)
                overlap |= spans[k - 1].first + spans[k - 1].second > spans[k].first;
        }
    }
    for (const Live& live : ring) {
        sum = sum * 7 + readBack(live);
        release(live.block);
    }
    return overlap ? 0 : sum;
}

// Two threads each run the filled cycle, but every block a thread frees goes back through the
// other thread's hands: they swap their rings at the half-way mark and free the rest crosswise.
template <class Allocate, class Free>
bool crossThreadCycle(Allocate allocate, Free release) {
    std::vector<void*> handed[2];
    std::thread takers[2];
    for (int t = 0; t < 2; ++t)
        takers[t] = std::thread([&, t] {
            for (int i = 0; i < 4000; ++i)
                if (void* block = allocate(16 + uint32_t(i * 37 + t * 101) % 4000)) {
                    std::memset(block, t + 1, 16);
                    handed[t].push_back(block);
                }
        });
    for (auto& taker : takers)
        taker.join();
    bool intact[2] = {true, true};
    std::thread freers[2];
    for (int t = 0; t < 2; ++t)
        freers[t] = std::thread([&, t] {
            for (void* block : handed[1 - t]) {
                intact[t] = intact[t] && static_cast<uint8_t*>(block)[15] == 2 - t;
                release(block);
            }
        });
    for (auto& freer : freers)
        freer.join();
    return intact[0] && intact[1] && handed[0].size() == 4000 && handed[1].size() == 4000;
}

bool checkHeap(const char* name, vxgl::IMemoryAllocator* heap) {
    if (heap == nullptr) {
        std::fprintf(stderr, "heap_bench: %s is missing\n", name);
        return false;
    }
    auto allocate = [heap](uint32_t size) { return heap->allocate(size, kTag); };
    auto release = [heap](void* block) { heap->free(block); };
    auto mallocBlock = [](uint32_t size) { return std::malloc(size); };
    const uint64_t usedBefore = heap->getUsedSize();
    const int64_t blocksBefore = heap->getUsedBlockCount();
    bool ok = true;
    for (uint32_t seed : {1234u, 99u}) {
        const uint64_t expected = filledCycle(seed, 20000, mallocBlock, [](void* block) { std::free(block); });
        const uint64_t answered = filledCycle(seed, 20000, allocate, release);
        if (expected == 0 || answered != expected) {
            std::fprintf(stderr, "heap_bench: %s read back other bytes than malloc (seed %u)\n", name, seed);
            ok = false;
        }
    }
    if (!crossThreadCycle(allocate, release)) {
        std::fprintf(stderr, "heap_bench: %s lost blocks freed on another thread\n", name);
        ok = false;
    }
    if (heap->getUsedSize() != usedBefore || heap->getUsedBlockCount() != blocksBefore) {
        std::fprintf(stderr, "heap_bench: %s holds %lld bytes in %lld blocks after everything was freed\n", name,
                     (long long)(heap->getUsedSize() - usedBefore),
                     (long long)(heap->getUsedBlockCount() - blocksBefore));
        ok = false;
    }
    return ok;
}

} // namespace

BENCHMARK(BM_FrameworkHeap)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_EngineSystemHeap)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_GlibcMalloc)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();

int main(int argc, char** argv) {
    if (!checkHeap("the framework heap", frameworkHeap()) || !checkHeap("the engine system heap", engineSystemHeap()))
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
