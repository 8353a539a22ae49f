// The scene coordinator, the frame stack and the render worker pool against their peers:
// - collecting and sorting 8,192 primitives (one per model, 64 keys, random depths) into 512
//   buckets against std::stable_sort of the same items on (key, depth);
// - 8,192 entry-sized pushes and one release on the frame stack against a
//   std::pmr::monotonic_buffer_resource over the same buffer, released the same way;
// - fourteen trivial jobs with the render manager's dependencies through the pool (six threads,
//   bounded spin then yield, and pure spinning) against running them in order on one thread.
// Read the ratios within one run; the context line shows the core count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <random>
#include <thread>
#include <vector>

#include "BenchFrameworkSupport.h"
#include "ambrix/render/FrameStack.h"
#include "ambrix/render/RenderWorkerPool.h"
#include "vxgl/model/SceneCoordinatorTemplate.h"

namespace {

// This count sizes the scene, the coordinator's limits, the frame stack's buffers and the items
// reported per iteration, so a change here scales them all together.
constexpr uint32_t kPrimitives = 8192;
constexpr uint32_t kBuckets = 512;
// Only the worker pool benchmark asks for the framework heaps. The sizes below add up to 6 MiB and
// 192 KiB against this 16 MiB block.
constexpr uint64_t kEngineBlockBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 4 << 20, 1 << 16, 1 << 16, 1 << 16};

struct Primitive {
    int16_t key;
};
struct Model {
    const Primitive* primitive;
};
struct DrawState {
    int32_t pass = 0;
};
// The coordinator reaches models and primitives only through these static hooks. They do as little
// as possible, and drawing is empty, so the time measured is that of collecting and sorting.
struct Traits {
    using Model = ::Model;
    using Primitive = ::Primitive;
    using DrawState = ::DrawState;
    static vxgl::S_SC_GROUP_LIST<Primitive> groupList(const Model& model, uint32_t, uint32_t) {
        // The list is the model's own pointer field taken as an array of one, so it points into
        // the model, which must stay in place while the list is in use.
        return {&model.primitive, 1, 0};
    }
    static uint8_t groupColumn(const Model&) { return 0; }
    static uint32_t groupWord(const Model&) { return 0; }
    static void attributeBytes(const Model&, uint8_t (&bytes)[4]) { bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0; }
    static void references(const Model& model, const void* (&refs)[4]) {
        // All four references are the model's own address, so no two models share one.
        for (const void*& ref : refs)
            ref = &model;
    }
    static vxgl::CModelInstanceContext* instanceSource(const Model&) { return nullptr; }
    static const Matrix4* worldMatrix(const Model&) { return nullptr; }
    static int32_t materialKey(const Primitive& primitive) { return primitive.key; }
    static void setPass(DrawState& state, int32_t pass) { state.pass = pass; }
    template <typename Item>
    static void drawItems(vxgl::CScene*, uint32_t, const Item*, DrawState&, bool) {}
};
using Coordinator = vxgl::CSceneCoordinatorTemplate<Traits>;

// The models point into the primitives vector. The vectors get their full size up front and must
// not grow afterwards, and a copied scene would still point at the primitives of its source.
struct Scene {
    std::vector<Primitive> primitives;
    std::vector<Model> models;
    std::vector<float> depths;
    Scene() : primitives(kPrimitives), models(kPrimitives), depths(kPrimitives) {
        // The fixed seed gives the coordinator and the stable sort the same keys, 0 to 63, and the
        // same depths, 0 to about 999.99. Key and depth are drawn in turn, so swapping the two
        // draws changes the data.
        std::mt19937 random(5);
        for (uint32_t i = 0; i < kPrimitives; ++i) {
            primitives[i].key = int16_t(random() % 64);
            models[i].primitive = &primitives[i];
            depths[i] = float(random() % 100000) * 0.01f;
        }
    }
};

class HeapAllocator final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override { return ::operator new(size_t(size)); }
    void free(void* pointer) override { ::operator delete(pointer); }
};

void BM_CoordinatorCollectAndSort(benchmark::State& state) {
    Scene scene;
    // Declared before the coordinator, so it is destroyed after it and is still there for anything
    // the coordinator frees on its way out.
    HeapAllocator heap;
    Coordinator coordinator;
    coordinator.initialize(&heap, kBuckets, kPrimitives, kPrimitives);
    // 128 bytes for each primitive and 256 more: 8192 * 32 + 64 words, or 1,048,832 bytes.
    std::vector<uint32_t> buffer(kPrimitives * 32 + 64);
    ambrix::FrameStack stack;
    stack.init(buffer.data(), buffer.size() * sizeof(uint32_t));
    for (auto _ : state) {
        // The mark is taken before the coordinator begins and released only after the sorted items
        // have been read, so each iteration starts from the same stack top and the buffer does not
        // fill up over the run.
        void* mark = stack.mark();
        coordinator.begin(&stack);
        for (uint32_t i = 0; i < kPrimitives; ++i)
            coordinator.addByDepth(&scene.models[i], scene.depths[i], Coordinator::MODE_FRONT, 0, 0, 0, nullptr);
        coordinator.sort(nullptr, false, false, false);
        benchmark::DoNotOptimize(coordinator.frontItems());
        stack.release(mark);
    }
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}

void BM_StableSortOnKeyAndDepth(benchmark::State& state) {
    Scene scene;
    struct Item {
        int32_t key;
        float depth;
        const Primitive* primitive;
    };
    std::vector<Item> items(kPrimitives);
    for (auto _ : state) {
        // The refill belongs inside the timed loop: it stands for the collecting step, and without
        // it every iteration after the first would sort items already in order.
        for (uint32_t i = 0; i < kPrimitives; ++i)
            items[i] = {scene.primitives[i].key, scene.depths[i], &scene.primitives[i]};
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            // Depth counts only between equal keys: key 3 at depth 900 comes before key 4 at depth
            // 1. Items equal in both keep their fill order.
            return a.key != b.key ? a.key < b.key : a.depth < b.depth;
        });
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}

constexpr size_t kEntryBytes = sizeof(Coordinator::S_SC_ENTRY);

void BM_FrameStackPushes(benchmark::State& state) {
    // Two spare words per entry also cover the remainder lost in the division by 4. With a 32-byte
    // entry this would be 10 words each, 327,744 bytes in all.
    std::vector<uint32_t> buffer(kPrimitives * (kEntryBytes / 4 + 2) + 16);
    ambrix::FrameStack stack;
    stack.init(buffer.data(), buffer.size() * sizeof(uint32_t));
    for (auto _ : state) {
        void* mark = stack.mark();
        for (uint32_t i = 0; i < kPrimitives; ++i)
            benchmark::DoNotOptimize(stack.allocate(kEntryBytes));
        stack.release(mark);
    }
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}

void BM_MonotonicBufferPushes(benchmark::State& state) {
    std::vector<uint32_t> buffer(kPrimitives * (kEntryBytes / 4 + 2) + 16);
    // The null upstream resource makes an overrun throw std::bad_alloc instead of quietly timing
    // heap allocations.
    std::pmr::monotonic_buffer_resource resource(buffer.data(), buffer.size() * sizeof(uint32_t),
                                                 std::pmr::null_memory_resource());
    for (auto _ : state) {
        for (uint32_t i = 0; i < kPrimitives; ++i)
            benchmark::DoNotOptimize(resource.allocate(kEntryBytes, 4));
        resource.release();
    }
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}

// The render manager's job table.
struct JobSpec {
    int32_t id;
    bool render;
    std::vector<int32_t> dependencies;
};
// Ids run from 0 to 13 in table order and index the counters. Each dependency has a lower id than
// its job, so walking the table from the top respects them all. The longest chain is six jobs: 4,
// 5, 6, 7, 9, 10.
const std::vector<JobSpec> kJobs = {
    {0, false, {}},    {1, false, {}},    {2, false, {}},      {3, false, {}},    {4, true, {}},
    {5, true, {4, 0}}, {6, true, {5, 2}}, {7, true, {6}},      {8, true, {}},     {9, true, {7, 8}},
    {10, true, {9}},   {11, false, {}},   {12, true, {6, 11}}, {13, true, {1, 11, 6}},
};

// The alignment pads each counter to 64 bytes, so jobs on different threads do not contend for one
// cache line.
struct alignas(64) Counter {
    uint64_t value = 0;
};
Counter g_counters[14];

// Each job writes only the slot of its own id, so a plain add is enough: job 13 adds 14 to the
// last one.
void trivialJob(void*, int32_t id) { g_counters[id].value += uint64_t(id) + 1; }

void BM_RenderWorkerPool(benchmark::State& state) {
    if (!benchsupport::frameworkReady(kEngineBlockBytes, kHeapSizes)) {
        state.SkipWithError("framework heaps");
        return;
    }
    ambrix::RenderWorkerPool pool;
    // The dependency pointers lead into the constant table, which outlives the pool.
    for (const JobSpec& job : kJobs)
        pool.addJob(job.id, &trivialJob, job.dependencies.data(), int32_t(job.dependencies.size()), job.render);
    pool.setSpinLimit(state.range(0) != 0 ? -1 : ambrix::RenderWorkerPool::kDefaultSpinLimit);
    // The workers start once, outside the timed loop, so thread creation is not part of the
    // result.
    if (!pool.startWorkers(nullptr)) {
        state.SkipWithError("workers");
        return;
    }
    for (auto _ : state)
        pool.runWorkers();
    state.SetLabel(state.range(0) != 0 ? "pure spin" : "spin then yield");
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

void BM_JobsInOrderOnOneThread(benchmark::State& state) {
    for (auto _ : state) {
        for (const JobSpec& job : kJobs)
            trivialJob(nullptr, job.id);
        // Makes the counter writes count as observed in each iteration, so the compiler cannot
        // fold the additions of many iterations into one.
        benchmark::ClobberMemory();
    }
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

} // namespace

BENCHMARK(BM_CoordinatorCollectAndSort);
BENCHMARK(BM_StableSortOnKeyAndDepth);
BENCHMARK(BM_FrameStackPushes);
BENCHMARK(BM_MonotonicBufferPushes);
// Argument 0 keeps the default spin limit and 1 passes -1 for pure spinning. Wall time is used
// because the jobs run on worker threads, whose work the calling thread's CPU time would miss.
BENCHMARK(BM_RenderWorkerPool)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_JobsInOrderOnOneThread);

BENCHMARK_MAIN();
