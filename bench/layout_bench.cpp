// The screen-layout core against plain peers: updatePanes on a 500-pane, four-level tree with a
// tenth of the panes moving each frame, against a bare loop computing the same world translations;
// the layout array's add and at against std::vector; the layout list's add and remove against
// std::list. Compare each pair as a ratio within one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/Layout.h"
#include "screenlayout/List.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/PaneBase.h"

namespace {

// 64 shifted left by 20 gives 67,108,864 bytes. The constructor below divides this by 8 to count
// uint64_t elements, so the value has to stay a multiple of 8.
constexpr uint64_t kBenchHeapBytes = 64ull << 20;
constexpr uint32_t kTreePanes = 500;
constexpr uint32_t kMovingEvery = 10;  // a tenth of the panes move each frame
constexpr uint32_t kContainerElements = 1000;

class BenchHeap {
public:
    BenchHeap() : m_memory(new uint64_t[kBenchHeapBytes / 8]) { m_heap.init(m_memory.get(), kBenchHeapBytes, 4, 4, 16); }
    vxgl::CMemoryAllocator* get() { return &m_heap; }

private:
    // Declared ahead of the heap on purpose: members are built in this order and destroyed in
    // reverse, so the block exists before init receives its address and is freed only after the
    // heap object is gone.
    std::unique_ptr<uint64_t[]> m_memory;
    vxgl::CMemoryAllocator m_heap;
};

BenchHeap& benchHeap() {
    // Built on the first call and kept until exit, so every benchmark that calls this draws from
    // the same 64 MiB and has to give back what it takes.
    static BenchHeap heap;
    return heap;
}

// Parent of pane i: 1 root, 9 under it, 90 under those, 400 under those.
uint32_t treeParent(uint32_t i) {
    // Pane 0 answers with itself, so callers must treat the root apart. For every other index the
    // parent is smaller than the child, and both the tree building and the flat peer rely on that.
    if (i < 10)
        return 0;
    if (i < 100)
        return 1 + (i - 10) / 10;
    // Pane 100 goes under 10 and pane 499 under 10 + 399 / 5 = 89, so panes 90 to 99 stay without
    // children.
    return 10 + (i - 100) / 5;
}

vxgl::scl::S_FLOAT_VECTOR4 benchVector(float x, float y) {
    vxgl::scl::S_FLOAT_VECTOR4 v;
    v.x = x;
    v.y = y;
    return v;
}

void BM_LayoutUpdatePanes(benchmark::State& state) {
    using vxgl::scl::CPaneBase;
    vxgl::scl::CLayout* layout = vxgl::scl::CLayout::create(benchHeap().get(), nullptr, nullptr, 1u << 20, false);
    vxgl::scl::prvt::CMemoryAllocatorRes* containers =
        vxgl::scl::prvt::sclCreateHeapAllocatorRes(benchHeap().get(), 1u << 20);
    layout->setupMemory(containers, 0, kTreePanes, 0, 0);
    vxgl::scl::prvt::sclReleaseRes(containers);
    std::vector<CPaneBase*> panes;
    for (uint32_t i = 0; i < kTreePanes; ++i) {
        CPaneBase* pane = layout->createPane("Null_bench", CPaneBase::KIND_NULL, 0, 0, 10);
        pane->setPosition(benchVector(float(i % 7), float(i % 5)));
        // The parent is already in the vector because its index is lower. Pane 0 has to be
        // skipped: it would look itself up while the vector is still empty.
        if (i != 0)
            CPaneBase::attachTo(panes[treeParent(i)], pane, false);
        panes.push_back(pane);
    }
    // The first pass over the freshly built tree runs outside the timing, so the loop measures
    // only frames in which some panes moved.
    layout->updatePanes(nullptr);
    uint32_t frame = 0;
    for (auto _ : state) {
        // The start index rotates with the frame: frame 3 moves panes 3, 13, up to 493, fifty in
        // all. Every tenth frame starts at 0 and moves the root, which shifts the world position
        // of the whole tree.
        for (uint32_t i = frame % kMovingEvery; i < kTreePanes; i += kMovingEvery) {
            const vxgl::scl::S_FLOAT_VECTOR4 p = panes[i]->getPosition();
            panes[i]->setPosition(benchVector(p.x + 0.5f, p.y));
        }
        layout->updatePanes(nullptr);
        benchmark::DoNotOptimize(panes.back()->getWorldMatrix()->at(3, 0));
        ++frame;
    }
    layout->release();
}
BENCHMARK(BM_LayoutUpdatePanes);

// The peer: the same moves and world translations over flat arrays, parents before children.
void BM_BareWorldTranslations(benchmark::State& state) {
    struct Flat {
        float lx, ly, wx, wy;
        uint32_t parent;
    };
    std::vector<Flat> flat(kTreePanes);
    for (uint32_t i = 0; i < kTreePanes; ++i)
        flat[i] = Flat{float(i % 7), float(i % 5), 0.0f, 0.0f, treeParent(i)};
    uint32_t frame = 0;
    for (auto _ : state) {
        for (uint32_t i = frame % kMovingEvery; i < kTreePanes; i += kMovingEvery)
            flat[i].lx += 0.5f;
        // The root names itself as parent, so inside the loop below it would add its own world
        // position from the last frame. It is therefore copied directly.
        flat[0].wx = flat[0].lx;
        flat[0].wy = flat[0].ly;
        // One ascending pass is enough, as a parent is finished before its children: pane 499
        // reads 89, which has read 8, which has read 0. All 499 are recomputed, moved or not.
        for (uint32_t i = 1; i < kTreePanes; ++i) {
            flat[i].wx = flat[i].lx + flat[flat[i].parent].wx;
            flat[i].wy = flat[i].ly + flat[flat[i].parent].wy;
        }
        benchmark::DoNotOptimize(flat.back().wx);
        ++frame;
    }
}
BENCHMARK(BM_BareWorldTranslations);

void BM_LayoutArrayAddAt(benchmark::State& state) {
    vxgl::scl::prvt::CMemoryAllocatorRes* resource =
        vxgl::scl::prvt::sclCreateAllocatorRes(benchHeap().get(), benchHeap().get());
    for (auto _ : state) {
        vxgl::scl::prvt::S_SCL_ARRAY_EX<uint32_t> array;
        array.setAllocator(resource);
        // No room for the 1,000 elements is asked for in advance, so any growth that add needs
        // falls inside the timing, as it does for the vector peer.
        array.reserve(0);
        for (uint32_t i = 0; i < kContainerElements; ++i)
            array.add(i);
        // The sum of 0 to 999 is 499,500. Handing it to DoNotOptimize keeps the compiler from
        // dropping the reads.
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kContainerElements; ++i)
            sum += *array.at(i);
        benchmark::DoNotOptimize(sum);
    }
    // Released only after the loop, because each iteration hands the resource to a new array.
    resource->release();
}
BENCHMARK(BM_LayoutArrayAddAt);

void BM_StdVectorPushBackIndex(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint32_t> vector;
        for (uint32_t i = 0; i < kContainerElements; ++i)
            vector.push_back(i);
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kContainerElements; ++i)
            sum += vector[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StdVectorPushBackIndex);

void BM_LayoutListAddRemove(benchmark::State& state) {
    vxgl::scl::prvt::CMemoryAllocatorRes* resource =
        vxgl::scl::prvt::sclCreateAllocatorRes(benchHeap().get(), benchHeap().get());
    vxgl::scl::prvt::S_SCL_LIST<uint32_t> list;
    list.setAllocator(resource);
    list.reserve(0);
    // Released before the loop, since setAllocator is called just once here. From this point the
    // list itself has to keep the resource alive until its own release.
    resource->release();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kContainerElements; ++i)
            list.add(i);
        // The argument is a position, not a value: the list holds 0 to 999 once each, so removing
        // by value would succeed once and the loop would never end.
        while (!list.isEmpty())
            list.remove(0);
    }
    list.release();
}
BENCHMARK(BM_LayoutListAddRemove);

void BM_StdListPushBackPopFront(benchmark::State& state) {
    std::list<uint32_t> list;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kContainerElements; ++i)
            list.push_back(i);
        while (!list.empty())
            list.pop_front();
    }
}
BENCHMARK(BM_StdListPushBackPopFront);

} // namespace

BENCHMARK_MAIN();
