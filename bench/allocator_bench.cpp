// Throughput of the engine heap (vxgl::CMemoryAllocator) against the host's malloc/free and the
// standard library's pool resources, all replaying one fixed, seeded allocate/free pattern of
// mixed sizes (16 to 4,096 bytes) over a bounded set of live blocks.
#include "vxgl/memory/MemoryAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <new>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kSeed = 0x5EED1234;
constexpr size_t kSlots = 1024;        // upper bound of the live set
constexpr size_t kOperations = 1 << 16;
constexpr uint32_t kMinSize = 16;
constexpr uint32_t kMaxSize = 4096;
// Room for a full live set of the largest blocks plus fragmentation.
constexpr uint64_t kHeapBytes = 64ull * 1024 * 1024;
constexpr int kHeapAlignmentExponent = 4;
constexpr int kHeapGranularityExponent = 4;
constexpr int kHeapClasses = 16;

// One step of the pattern: the slot it touches, and the size to allocate when the slot is empty
// (an occupied slot is freed instead).
struct Step {
    uint32_t slot;
    uint32_t size;
};

const std::vector<Step>& pattern() {
    static const std::vector<Step> steps = [] {
        std::mt19937 random(kSeed);
        std::uniform_int_distribution<uint32_t> slot(0, kSlots - 1);
        std::uniform_int_distribution<uint32_t> size(kMinSize, kMaxSize);
        std::vector<Step> result(kOperations);
        for (Step& step : result) {
            step = {slot(random), size(random)};
        }
        return result;
    }();
    return steps;
}

// Replays the pattern once and releases whatever is still live, so every iteration starts from
// the same empty state. Answers the number of failed allocations.
template <typename Allocate, typename Release>
int64_t replay(Allocate allocate, Release release) {
    struct Live {
        void* pointer = nullptr;
        uint32_t size = 0;
    };
    static std::vector<Live> live(kSlots);
    int64_t failures = 0;
    for (const Step& step : pattern()) {
        Live& entry = live[step.slot];
        if (entry.pointer) {
            release(entry.pointer, entry.size);
            entry.pointer = nullptr;
        } else {
            void* pointer = allocate(step.size);
            if (!pointer) {
                ++failures;
                continue;
            }
            // Touch the block as a real user would.
            static_cast<volatile uint8_t*>(pointer)[0] = static_cast<uint8_t>(step.size);
            entry = {pointer, step.size};
        }
    }
    for (Live& entry : live) {
        if (entry.pointer) {
            release(entry.pointer, entry.size);
            entry.pointer = nullptr;
        }
    }
    return failures;
}

void finish(benchmark::State& state, int64_t failures) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOperations));
    state.counters["failures"] = static_cast<double>(failures);
}

void BM_EngineHeap(benchmark::State& state) {
    auto* memory = static_cast<uint8_t*>(::operator new(kHeapBytes, std::align_val_t{64}));
    vxgl::CMemoryAllocator heap;
    heap.init(memory, kHeapBytes, kHeapAlignmentExponent, kHeapGranularityExponent, kHeapClasses);
    const vxgl::S_ALLOC_TAG tag{46, 0, nullptr};
    int64_t failures = 0;
    for (auto _ : state) {
        failures += replay([&](uint32_t size) { return heap.allocate(size, tag); },
                           [&](void* pointer, uint32_t) { heap.free(pointer); });
    }
    if (heap.validate() != 0 || !heap.lastValidationPassed()) {
        state.SkipWithError("heap inconsistent after the run");
    }
    finish(state, failures);
    ::operator delete(memory, std::align_val_t{64});
}
BENCHMARK(BM_EngineHeap);

void BM_Malloc(benchmark::State& state) {
    int64_t failures = 0;
    for (auto _ : state) {
        failures += replay([](uint32_t size) { return std::malloc(size); },
                           [](void* pointer, uint32_t) { std::free(pointer); });
    }
    finish(state, failures);
}
BENCHMARK(BM_Malloc);

template <typename Resource>
void poolBenchmark(benchmark::State& state) {
    Resource pool;
    int64_t failures = 0;
    for (auto _ : state) {
        failures += replay([&](uint32_t size) { return pool.allocate(size, 16); },
                           [&](void* pointer, uint32_t size) { pool.deallocate(pointer, size, 16); });
    }
    finish(state, failures);
}

void BM_UnsynchronizedPool(benchmark::State& state) { poolBenchmark<std::pmr::unsynchronized_pool_resource>(state); }
BENCHMARK(BM_UnsynchronizedPool);

void BM_SynchronizedPool(benchmark::State& state) { poolBenchmark<std::pmr::synchronized_pool_resource>(state); }
BENCHMARK(BM_SynchronizedPool);

} // namespace

BENCHMARK_MAIN();
