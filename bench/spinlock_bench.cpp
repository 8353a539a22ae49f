// SpinLock in its two settings in use (spin 1000 then yield; spin -1, pure busy-wait) against
// std::mutex, each guarding a tiny critical section under 2 and 8 contending threads.
#include <benchmark/benchmark.h>

#include "vxgl/system/SpinLock.h"

#include <cstdint>
#include <mutex>

namespace {

// The guarded work: a few loads and stores on shared data.
struct Shared {
    uint64_t counter = 0;
    uint64_t sum = 0;
};

void touch(Shared& shared, uint64_t value) {
    ++shared.counter;
    shared.sum += value;
}

template <int32_t SpinCount> void BM_SpinLock(benchmark::State& state) {
    static SpinLock lock(SpinCount, 0);
    static Shared shared;
    uint64_t value = static_cast<uint64_t>(state.thread_index());
    for (auto _ : state) {
        SpinLockGuard guard(&lock);
        touch(shared, ++value);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StdMutex(benchmark::State& state) {
    static std::mutex mutex;
    static Shared shared;
    uint64_t value = static_cast<uint64_t>(state.thread_index());
    for (auto _ : state) {
        std::lock_guard guard(mutex);
        touch(shared, ++value);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SpinLock<1000>)->Name("SpinLock/spin1000_sleep0")->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_SpinLock<-1>)->Name("SpinLock/spin-1")->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_StdMutex)->Name("StdMutex")->Threads(2)->Threads(8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
