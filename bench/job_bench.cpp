// A frame of N small jobs (a few hundred nanoseconds of arithmetic each) on the job manager's
// workers against an OpenMP parallel for of the same work with as many threads, scheduled
// statically and one item at a time (the latter hands out work like the job section's cursor).
// The serial loop gives the cost of the work alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BenchFrameworkSupport.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"

namespace {

// Seven workers as the game's managers have, and three for a machine busy with other work.
constexpr int kWorkerCounts[] = {7, 3};
constexpr int kJobCounts[] = {64, 512, 4096};
constexpr uint32_t kWorkerStackSize = 128 * 1024;
// Rounds of the mixing step per job: a dependent chain of a few hundred nanoseconds.
constexpr int kWorkRounds = 96;
constexpr uint64_t kEngineBlockBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 4 << 20, 1 << 16, 1 << 16, 1 << 16};

// One result per cache line, so the workers do not share lines while they write.
struct alignas(64) Slot {
    uint64_t value = 0;
};

inline void work(Slot* slots, int i) {
    uint64_t x = slots[i].value + static_cast<uint64_t>(i) + 1;
    for (int round = 0; round < kWorkRounds; ++round) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        x *= 0x9E3779B97F4A7C15ull;
    }
    slots[i].value = x;
}

void BM_JobManager(benchmark::State& state) {
    if (!benchsupport::frameworkReady(kEngineBlockBytes, kHeapSizes)) {
        state.SkipWithError("no engine system");
        return;
    }
    const int jobs = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    std::vector<Slot> slots(static_cast<size_t>(jobs));
    ambrix::JobManager* manager = ambrix::createJobManager(2, workers, kWorkerStackSize, "Bench_");
    ambrix::JobSection* section = ambrix::createJobSection("Work", 0);
    if (manager == nullptr || section == nullptr) {
        state.SkipWithError("no manager");
        return;
    }
    for (int i = 0; i < jobs; ++i) {
        ambrix::Job* job = ambrix::createJob([data = slots.data(), i](const ambrix::Job::Arg&) {
            work(data, i);
            return false;
        });
        job->setOwnedBySection(true);
        section->addJob(job);
    }
    manager->addSection(section);
    for (auto _ : state) {
        manager->execute(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    manager->removeSection("Work");
    ambrix::destroyJobManager(manager);
    ambrix::destroyJobSection(section);
    state.SetItemsProcessed(state.iterations() * jobs);
}

#if defined(_OPENMP)
void BM_OpenMPStatic(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    std::vector<Slot> slots(static_cast<size_t>(jobs));
    Slot* data = slots.data();
    for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
        for (int i = 0; i < jobs; ++i)
            work(data, i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * jobs);
}

void BM_OpenMPDynamic(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    std::vector<Slot> slots(static_cast<size_t>(jobs));
    Slot* data = slots.data();
    for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (int i = 0; i < jobs; ++i)
            work(data, i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * jobs);
}
#endif

void BM_Serial(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    std::vector<Slot> slots(static_cast<size_t>(jobs));
    for (auto _ : state) {
        for (int i = 0; i < jobs; ++i)
            work(slots.data(), i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * jobs);
}

} // namespace

void jobsByWorkers(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"jobs", "workers"});
    for (int workers : kWorkerCounts)
        for (int jobs : kJobCounts)
            benchmark->Args({jobs, workers});
}

void jobsOnly(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"jobs"});
    for (int jobs : kJobCounts)
        benchmark->Arg(jobs);
}

BENCHMARK(BM_JobManager)->Apply(jobsByWorkers)->UseRealTime();
#if defined(_OPENMP)
BENCHMARK(BM_OpenMPStatic)->Apply(jobsByWorkers)->UseRealTime();
BENCHMARK(BM_OpenMPDynamic)->Apply(jobsByWorkers)->UseRealTime();
#endif
BENCHMARK(BM_Serial)->Apply(jobsOnly)->UseRealTime();

BENCHMARK_MAIN();
