// The game executable. The application object and its frame loop are not built yet, so for now
// the program brings up what the engine stands on and takes it down again in order: the engine
// block and engine system, the seven framework heaps with operator new bound to the User heap,
// a round of work on engine threads that allocate from every heap, and the diagnostics log.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ambrix/Heap.h"
#include "ambrix/Memory.h"
#include "vxgl/Log.h"
#include "vxgl/System.h"
#include "vxgl/ThreadUtil.h"

namespace {

constexpr int kWorkerCount = 4;
constexpr int kAllocationsPerWorker = 10000;

// Each worker allocates and frees tagged blocks of mixed sizes in every heap of kinds 1 to 6.
uint32_t heapWorker(vxgl::CDX11SimpleThread*, void* argument) {
    const int worker = int(reinterpret_cast<intptr_t>(argument));
    const vxgl::S_ALLOC_TAG tag{vxgl::ALLOC_CATEGORY_OBJECT, int16_t(worker)};
    uint32_t failures = 0;
    std::vector<std::pair<vxgl::IMemoryAllocator*, void*>> live;
    for (int i = 0; i < kAllocationsPerWorker; ++i) {
        vxgl::IMemoryAllocator* heap = getHeapByKind(1 + (i + worker) % (ambrix::HEAP_KIND_COUNT - 1));
        void* block = allocateMemory(16 + uint64_t((i * 131 + worker * 7) % 4080), heap, tag);
        if (block == nullptr) {
            ++failures;
            continue;
        }
        live.emplace_back(heap, block);
        if (live.size() > 64) {
            freeMemory(live.front().second, live.front().first);
            live.erase(live.begin());
        }
    }
    for (auto [heap, block] : live)
        freeMemory(block, heap);
    return failures;
}

void reportHeaps(const char* when) {
    debugPrintf("heaps %s:\n", when);
    for (int kind = 0; kind < ambrix::HEAP_KIND_COUNT; ++kind) {
        vxgl::IMemoryAllocator* heap = getHeapByKind(kind);
        debugPrintf("  %d %-13s total %11llu  used %9llu  peak %9lld  blocks %lld\n", kind,
                    ambrix::kHeapInfo[kind].shortName, (unsigned long long)heap->getTotalSize(),
                    (unsigned long long)heap->getUsedSize(), (long long)heap->getPeakUsedSize(),
                    (long long)heap->getUsedBlockCount());
    }
}

// Runs the workers and checks that they left every heap as they found it. Everything it allocates
// through operator new is gone before the heaps are taken down.
bool runHeapWorkers() {
    std::vector<void*> items;
    for (intptr_t worker = 0; worker < kWorkerCount; ++worker)
        items.push_back(reinterpret_cast<void*>(worker));
    const int32_t notRun = runThreadsAndJoin(&heapWorker, items);
    reportHeaps("after the workers");

    int64_t blocksLeft = 0;
    for (int kind = ambrix::HEAP_KIND_VXGL_SYSTEM; kind < ambrix::HEAP_KIND_COUNT; ++kind)
        blocksLeft += kind == ambrix::HEAP_KIND_USER ? 0 : getHeapAllocationCount(kind);
    const bool ok = notRun == 0 && blocksLeft == 0;
    vxgl::logPrint(ok ? vxgl::kLogLevelError1F : vxgl::kLogLevelError2F, false, __FILE__, __LINE__, "Heap",
                   "%d workers ran; %lld blocks left in the heaps: %s\n", kWorkerCount, (long long)blocksLeft,
                   ok ? "ok" : "FAILED");
    return ok;
}

} // namespace

int main() {
    vxgl::setLogFlags(vxgl::kLogFlagsStartup);
    vxgl::setAllocatorFailureCallback(&MemoryAllocatorCallBack::instance(), false);

    void* engineBlock = std::malloc(ambrix::kEngineBlockSize);
    vxgl::CDX11System* system = engineBlock != nullptr
                                    ? vxgl::createSystem(engineBlock, ambrix::kEngineBlockSize, nullptr)
                                    : nullptr;
    if (system == nullptr || !ambrix::createFrameworkHeaps()) {
        std::fputs("nerith: the engine system or the framework heaps could not be created\n", stderr);
        return 1;
    }
    ambrix::allocateHeapMemory();
    setContainerHeap(getHeapByKind(ambrix::HEAP_KIND_SYSTEM));

    const bool ok = runHeapWorkers();
    ambrix::freeHeapMemory();
    ambrix::destroyFrameworkHeaps();
    system->release();
    std::free(engineBlock);
    std::printf("nerith: engine memory and threads %s\n", ok ? "came up and went down cleanly" : "FAILED");
    return ok ? 0 : 1;
}
