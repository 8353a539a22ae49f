// Scrolling a list view of 10,000 items one item per frame (scroll, drain the slots to refill,
// update the slot trees) against the bare slot arithmetic of the same scroll (top index, a ring
// of slot numbers rotated by the items passed, each slot's offset), compared as a ratio in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "screenlayout/BasicPanes.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/MemoryAllocatorRes.h"

namespace {

// Times one frame of a scrolling list view and, as a peer, the index arithmetic that such a scroll
// comes down to. The scene builds a frame layout and an item layout on a C-heap allocator, binds
// both to a view and gives it the item count. Each timed pass then moves the scroll position by
// one item, empties the view's queue of slots to refill and updates the view. The peer uses the
// same sizes and the same walk of the index, but touches only local arrays.
constexpr uint32_t kListItems = 10000;
constexpr int16_t kItemHeight = 64;
constexpr int16_t kWindowHeight = 300;

class ListBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up. One more alignment unit keeps a request of 0 bytes from becoming an empty block: 20
        // bytes at 16 become 32 + 16 = 48. Only the requested bytes are zeroed.
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        if (block != nullptr)
            std::memset(block, 0, size);
        return block;
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        void* grown = allocate(size, tag);
        if (grown != nullptr && pointer != nullptr) {
            std::memcpy(grown, pointer, size);
            std::free(pointer);
        }
        return grown;
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 40; }
};

// A layout whose root is a null pane of the size, origin top-left, with children pictures under it.
vxgl::scl::CLayout* makeListBenchLayout(vxgl::IMemoryAllocator* heap, int16_t width, int16_t height,
                                        uint32_t children) {
    using namespace vxgl::scl;
    CLayout* layout = CLayout::create(heap, nullptr, nullptr, 1u << 16, false);
    prvt::CMemoryAllocatorRes* containers = prvt::sclCreateHeapAllocatorRes(heap, 1u << 16);
    // The count children + 1 covers the root and its pictures, which are the panes created below.
    layout->setupMemory(containers, 2, children + 1, 2, 2);
    prvt::sclReleaseRes(containers);
    CPaneBase* root = layout->createPane("Root", CPaneBase::KIND_NULL, width, height, children);
    root->setOrigin(0);
    for (uint32_t i = 0; i < children; ++i) {
        char name[16] = "Child0";
        // Overwrites the digit at index 5, giving Child0, Child1 and so on. One character holds
        // the number, so names stay numeric for at most ten children.
        name[5] = char('0' + i);
        CPaneBase::attachTo(root, layout->createPane(name, CPaneBase::KIND_PICTURE, 32, 32, 0), false);
    }
    return layout;
}

// The heap is a member, so it is still alive while the destructor body gives back the objects
// allocated from it.
struct ListBenchScene {
    ListBenchHeap heap;
    vxgl::scl::CLayoutSystem* system = nullptr;
    vxgl::scl::CLayout* frame = nullptr;
    vxgl::scl::CLayout* item = nullptr;
    vxgl::scl::ctrl::CListView* view = nullptr;

    // May stop halfway and return false. Pointers not yet reached stay null, and the destructor
    // skips those, so a failed open needs no cleanup by the caller.
    bool open() {
        system = vxgl::scl::CLayoutSystem::createWithoutShader(nullptr, &heap, vxgl::scl::S_LAYOUT_SYSTEM_CREATE_PARAM{});
        if (system == nullptr)
            return false;
        frame = makeListBenchLayout(&heap, 200, kWindowHeight, 0);
        item = makeListBenchLayout(&heap, 200, kItemHeight, 3);
        view = system->createListView();
        if (view == nullptr || !view->bind(frame, item))
            return false;
        view->setItemCount(kListItems);
        return true;
    }
    // Releases in reverse order of creation: the view goes before the two layouts bound to it, and
    // the system that created it goes last.
    ~ListBenchScene() {
        if (view != nullptr)
            view->release();
        if (item != nullptr)
            item->release();
        if (frame != nullptr)
            frame->release();
        if (system != nullptr)
            system->release();
    }
};

void BM_ListViewScrollOneItemPerFrame(benchmark::State& state) {
    ListBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("list view scene");
        return;
    }
    vxgl::scl::ctrl::CListView* view = scene.view;
    const uint32_t last = view->getMaxScroll() / uint32_t(kItemHeight);
    uint32_t index = 0;
    int64_t refreshed = 0;
    for (auto _ : state) {
        // Goes back to the top after the last full item step, so one pass in each cycle is a long
        // jump instead of a single step.
        index = index >= last ? 0 : index + 1;
        view->setScrollPosition(float(index) * kItemHeight);
        // Takes slots until -1 reports that none is left. Summing the item indices gives the loop
        // a result that is used after the timing.
        for (int32_t slot = view->popRefreshSlot(); slot != -1; slot = view->popRefreshSlot())
            refreshed += view->getItemIndexOfSlot(uint32_t(slot));
        view->update();
    }
    benchmark::DoNotOptimize(refreshed);
}
BENCHMARK(BM_ListViewScrollOneItemPerFrame);

// The peer: the same scroll as bare arithmetic over a ring of slot numbers.
void BM_BareSlotArithmetic(benchmark::State& state) {
    // Rows needed to cover the window, rounded up, plus one for a partly scrolled row: (300 + 63)
    // / 64 + 1 = 6, which fits the arrays of 16.
    const uint32_t slots = uint32_t((kWindowHeight + kItemHeight - 1) / kItemHeight + 1);
    // 10000 * 64 - 300 = 639700, so the last index is 639700 / 64 = 9995.
    const uint32_t maxScroll = kListItems * uint32_t(kItemHeight) - uint32_t(kWindowHeight);
    const uint32_t last = maxScroll / uint32_t(kItemHeight);
    uint32_t ring[16] = {};
    for (uint32_t i = 0; i < slots; ++i)
        ring[i] = i;
    float offsets[16] = {};
    uint32_t first = 0, top = 0, index = 0;
    int64_t refreshed = 0;
    for (auto _ : state) {
        index = index >= last ? 0 : index + 1;
        float position = float(index) * kItemHeight;
        position = position > float(maxScroll) ? float(maxScroll) : position;
        const uint32_t newTop = uint32_t(position) / uint32_t(kItemHeight);
        const uint32_t moved = newTop > top ? newTop - top : top - newTop;
        const uint32_t r = moved < slots ? moved : slots;
        // Rotates the ring's start instead of moving its entries. Adding slots before subtracting
        // keeps the unsigned value from wrapping below zero. A forward step from first = 5 gives
        // (5 + 1) % 6 = 0; the jump from 9995 to 0 is capped at r = 6 and leaves first unchanged.
        first = newTop >= top ? (first + r) % slots : (first + slots - r % slots) % slots;
        for (uint32_t i = 0; i < r; ++i)
            refreshed += newTop + (newTop >= top ? slots - 1 - i : i);
        top = newTop;
        const int32_t within = int32_t(position) % kItemHeight;
        // Row h from the top lies h item heights below it, with down as negative: at a whole-item
        // position the offsets are 0, -64, -128 and on to -320.
        for (uint32_t h = 0; h < slots; ++h)
            offsets[ring[(first + h) % slots]] = float(within - kItemHeight * int32_t(h));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(refreshed);
    benchmark::DoNotOptimize(offsets);
}
BENCHMARK(BM_BareSlotArithmetic);

} // namespace

BENCHMARK_MAIN();
