// AXHeap and the creation, memory and destruction of the six framework heaps.
#include "ambrix/memory/Heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ambrix/memory/Memory.h"
#include "vxgl/system/System.h"

namespace ambrix {

const HeapInfo kHeapInfo[HEAP_KIND_COUNT] = {
    {"VXGL-Global", "VXGL-GlobalMemory", 16}, {"VXGL-System", "VXGL-SystemMemory", 16},
    {"System", "SystemMemory", 1},           {"User", "UserMemory", 16},
    {"ScreenLayout", "ScreenLayoutMemory", 16}, {"Movie", "MovieMemory", 16},
    {"Sound", "SoundMemory", 16},
};

namespace {

constexpr int kHeapAlignmentExponent = 4;   // 16-byte alignment
constexpr int kHeapGranularityExponent = 4; // 16-byte size classes

} // namespace

// Heap objects of kinds 1 to 6 (index 0 unused: kind 0 is the engine system's allocator).
static AXHeap* g_heaps[HEAP_KIND_COUNT] = {};

static AXHeap* heap(int kind) { return g_heaps[kind]; }

bool usesSystemHeaps() {
#if defined(NERITH_SYSTEM_HEAPS)
    // Read without allocating anything: operator new asks this while it serves a block, so the
    // line for a value that cannot be used is printed here rather than built as a string.
    static const bool system = [] {
        const char* choice = std::getenv("NERITH_REAL_HEAPS");
        if (choice != nullptr && choice[0] != '\0' && std::strcmp(choice, "0") != 0 && std::strcmp(choice, "1") != 0)
            std::fprintf(stderr, "nerith: NERITH_REAL_HEAPS=%s is not 0 or 1; using the system-served heaps\n", choice);
        return choice == nullptr || std::strcmp(choice, "1") != 0;
    }();
    return system;
#else
    return false;
#endif
}

AXHeap::~AXHeap() = default;

vxgl::IMemoryAllocator& AXHeap::allocator() {
#if defined(NERITH_SYSTEM_HEAPS)
    if (usesSystemHeaps())
        return m_systemAllocator;
#endif
    return m_allocator;
}

void AXHeap::setMemory(void* memory, uint64_t size, int classCount) {
    m_caches.resetHeap(!usesSystemHeaps(), [&] {
#if defined(NERITH_SYSTEM_HEAPS)
        // The system-served heap uses the size as its budget; there is no block.
        if (usesSystemHeaps())
            m_systemAllocator.init(memory, size, kHeapAlignmentExponent, kHeapGranularityExponent, classCount);
#endif
        // Without a block the heap stays uninitialised and every allocation from it fails.
        if (!usesSystemHeaps() && memory != nullptr)
            m_allocator.init(memory, size, kHeapAlignmentExponent, kHeapGranularityExponent, classCount);
        m_memorySize = uint32_t(size);
        m_memory = memory;
    });
}

void AXHeap::reset() {
    m_caches.resetHeap(false, [&] {
#if defined(NERITH_SYSTEM_HEAPS)
        m_systemAllocator.makeUninitialised();
#endif
        m_allocator.makeUninitialised();
        m_memorySize = 0;
        m_memory = nullptr;
    });
}

void AXHeap::freeAll() {
    m_caches.resetHeap(!usesSystemHeaps(), [&] {
#if defined(NERITH_SYSTEM_HEAPS)
        if (usesSystemHeaps()) {
            m_systemAllocator.freeAll();
            return;
        }
#endif
        m_allocator.freeAll();
    });
}

uint32_t AXHeap::getMemorySize() { return m_memorySize; }
void* AXHeap::getMemory() { return m_memory; }

#define AXHEAP_LOCKED(call)                                                                                  \
    SpinLockGuard guard(&m_lock);                                                                            \
    return allocator().call

// Calls the thread caches can serve go to them over the engine allocator, and to the locked
// system allocator in system-served heaps.
#if defined(NERITH_SYSTEM_HEAPS)
#define AXHEAP_CACHED(call)                                                                                  \
    if (usesSystemHeaps()) {                                                                                 \
        AXHEAP_LOCKED(call);                                                                                 \
    }                                                                                                        \
    return m_caches.call
#else
#define AXHEAP_CACHED(call) return m_caches.call
#endif

// Statistics of what is in use leave out the blocks resting in the threads' caches.
#define AXHEAP_COUNTED(call, cached)                                                                         \
    vxgl::CHeapThreadCaches::StatisticsScope scope(m_caches);                                                \
    auto value = allocator().call;                                                                           \
    return value - decltype(value)(cached)

// Resting blocks go back first: they are free memory to callers, and merged with their
// neighbours they may make a larger free block.
uint64_t AXHeap::getLargestFreeSize() {
    vxgl::CHeapThreadCaches::DrainedScope scope(m_caches);
    return allocator().getLargestFreeSize();
}
uint64_t AXHeap::getUsedSizeOfCategory(int16_t category) {
    AXHEAP_COUNTED(getUsedSizeOfCategory(category),
                   category == vxgl::ALLOC_CATEGORY_THREAD_CACHE ? scope.cachedBytes() : 0);
}
uint64_t AXHeap::getUsedSize() { AXHEAP_COUNTED(getUsedSize(), scope.cachedBytes()); }
uint64_t AXHeap::getTotalSize() { AXHEAP_LOCKED(getTotalSize()); }
void* AXHeap::allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) { AXHEAP_CACHED(allocate(size, tag)); }
void* AXHeap::allocateZero(uint64_t size, const vxgl::S_ALLOC_TAG& tag) {
    void* pointer = allocate(size, tag);
    if (pointer != nullptr)
        std::memset(pointer, 0, size);
    return pointer;
}
void* AXHeap::allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) {
    AXHEAP_CACHED(allocateAligned(size, alignment, tag));
}
void* AXHeap::allocateAlignedZero(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) {
    void* pointer = allocateAligned(size, alignment, tag);
    if (pointer != nullptr)
        std::memset(pointer, 0, size);
    return pointer;
}
void* AXHeap::reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) {
    AXHEAP_CACHED(reallocate(pointer, size, tag));
}
void* AXHeap::reallocateAligned(void* pointer, uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) {
    AXHEAP_CACHED(reallocateAligned(pointer, size, alignment, tag));
}
void AXHeap::free(void* pointer) { AXHEAP_CACHED(free(pointer)); }
int64_t AXHeap::getUsedBlockCount() {
    vxgl::CHeapThreadCaches::StatisticsScope scope(m_caches);
    const int64_t blocks = allocator().getUsedBlockCount();
    return blocks < 0 ? blocks : blocks - scope.cachedBlocks();
}
int64_t AXHeap::getPeakUsedSize() { AXHEAP_LOCKED(getPeakUsedSize()); }
// With the caches back in the heap, the new peak is what callers hold.
int64_t AXHeap::resetPeakUsedSize() {
    vxgl::CHeapThreadCaches::DrainedScope scope(m_caches);
    return allocator().resetPeakUsedSize();
}
uint64_t AXHeap::getBlockSize(const void* pointer) { AXHEAP_LOCKED(getBlockSize(pointer)); }
const vxgl::S_ALLOC_TAG* AXHeap::getAllocTag(const void* pointer) { AXHEAP_LOCKED(getAllocTag(pointer)); }

#undef AXHEAP_COUNTED
#undef AXHEAP_CACHED
#undef AXHEAP_LOCKED

vxgl::IMemoryAllocator* AXHeap::getBaseAllocator() { return &allocator(); }

bool createFrameworkHeaps() {
    vxgl::IMemoryAllocator* global = getHeapByKind(HEAP_KIND_VXGL_GLOBAL);
    if (global == nullptr)
        return false;
    const vxgl::S_ALLOC_TAG tag{vxgl::ALLOC_CATEGORY_HEAP};
    for (int kind = HEAP_KIND_VXGL_SYSTEM; kind < HEAP_KIND_COUNT; ++kind) {
        g_heaps[kind] = createObject<AXHeap>(global, tag);
        if (g_heaps[kind] == nullptr) {
            destroyFrameworkHeaps();
            return false;
        }
    }
    return true;
}

namespace {

// When the heaps are served from the system allocator, the large blocks are not taken: the heaps
// only need their sizes as budgets.
void* takeBlock(uint64_t size) { return usesSystemHeaps() ? nullptr : std::malloc(size); }
void giveBlock(void* block) { std::free(block); }

} // namespace

void allocateHeapMemory(const FrameworkHeapSizes& sizes) {
    heap(HEAP_KIND_VXGL_SYSTEM)->setMemory(takeBlock(sizes.vxglSystem), sizes.vxglSystem,
                                           kHeapInfo[HEAP_KIND_VXGL_SYSTEM].sizeClasses);

    // User and System share one block, User first.
    auto* shared = static_cast<uint8_t*>(takeBlock(sizes.user + sizes.system));
    heap(HEAP_KIND_USER)->setMemory(shared, sizes.user, kHeapInfo[HEAP_KIND_USER].sizeClasses);
    // With system-served heaps, operator new keeps using the system allocator directly.
    if (!usesSystemHeaps())
        setDefaultHeap(heap(HEAP_KIND_USER), shared, shared != nullptr ? sizes.user : 0);
    heap(HEAP_KIND_SYSTEM)->setMemory(shared != nullptr ? shared + sizes.user : nullptr, sizes.system,
                                      kHeapInfo[HEAP_KIND_SYSTEM].sizeClasses);

    heap(HEAP_KIND_SCREEN_LAYOUT)->setMemory(takeBlock(sizes.screenLayout), sizes.screenLayout,
                                             kHeapInfo[HEAP_KIND_SCREEN_LAYOUT].sizeClasses);
    heap(HEAP_KIND_MOVIE)->setMemory(takeBlock(sizes.movie), sizes.movie, kHeapInfo[HEAP_KIND_MOVIE].sizeClasses);
    heap(HEAP_KIND_SOUND)->setMemory(takeBlock(sizes.sound), sizes.sound, kHeapInfo[HEAP_KIND_SOUND].sizeClasses);
}

void freeHeapMemory() {
    auto release = [](int kind) {
        if (AXHeap* h = heap(kind)) {
            void* block = h->getMemory();
            h->reset();
            giveBlock(block);
        }
    };
    release(HEAP_KIND_SOUND);
    release(HEAP_KIND_SCREEN_LAYOUT);
    release(HEAP_KIND_MOVIE);
    if (heap(HEAP_KIND_USER) != nullptr && heap(HEAP_KIND_SYSTEM) != nullptr) {
        void* shared = heap(HEAP_KIND_USER)->getMemory();
        heap(HEAP_KIND_USER)->reset();
        heap(HEAP_KIND_SYSTEM)->reset();
        giveBlock(shared);
    }
    release(HEAP_KIND_VXGL_SYSTEM);
}

void destroyFrameworkHeaps() {
    vxgl::IMemoryAllocator* global = getHeapByKind(HEAP_KIND_VXGL_GLOBAL);
    for (const int kind : {HEAP_KIND_SCREEN_LAYOUT, HEAP_KIND_MOVIE, HEAP_KIND_SOUND, HEAP_KIND_USER, HEAP_KIND_SYSTEM,
                           HEAP_KIND_VXGL_SYSTEM}) {
        // Blocks operator new took from the User heap may still be deleted later (static objects
        // at process exit): they must not reach a heap object that no longer exists.
        if (g_heaps[kind] != nullptr && getDefaultHeap() == g_heaps[kind])
            retireDefaultHeap();
        destroyObject(g_heaps[kind], global);
        g_heaps[kind] = nullptr;
    }
}

} // namespace ambrix

vxgl::IMemoryAllocator* getHeapByKind(int kind) {
    if (kind == ambrix::HEAP_KIND_VXGL_GLOBAL) {
        vxgl::CDX11System* system = vxgl::getSystem();
        return system != nullptr ? system->getAllocator() : nullptr;
    }
    return kind > ambrix::HEAP_KIND_VXGL_GLOBAL && kind < ambrix::HEAP_KIND_COUNT ? ambrix::g_heaps[kind] : nullptr;
}
