// The framework heaps: seven fixed heaps carved out of a few large blocks obtained once at
// start-up. Kind 0 is the engine system's own allocator over the engine block; kinds 1 to 6 are
// AXHeap objects, each a CMemoryAllocator behind a spin lock.
#pragma once

#include <cstdint>

#include "ambrix/memory/SystemMemoryAllocator.h"
#include "vxgl/memory/HeapThreadCaches.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/SpinLock.h"

namespace ambrix {

enum HeapKind : int {
    HEAP_KIND_VXGL_GLOBAL = 0,
    HEAP_KIND_VXGL_SYSTEM = 1,
    HEAP_KIND_SYSTEM = 2,
    HEAP_KIND_USER = 3,
    HEAP_KIND_SCREEN_LAYOUT = 4,
    HEAP_KIND_MOVIE = 5,
    HEAP_KIND_SOUND = 6,
    HEAP_KIND_COUNT = 7,
};

struct HeapInfo {
    const char* shortName;
    const char* name;
    int sizeClasses;
};
// Diagnostic names and size-class counts by kind.
extern const HeapInfo kHeapInfo[HEAP_KIND_COUNT];

// Sizes in bytes of the heaps that own memory blocks (kinds 1 to 6). Kinds 3 and 2 share one
// block, User first. Tests pass small sizes; the game uses kFrameworkHeapSizes.
struct FrameworkHeapSizes {
    uint64_t vxglSystem;
    uint64_t system;
    uint64_t user;
    uint64_t screenLayout;
    uint64_t movie;
    uint64_t sound;
};
inline constexpr FrameworkHeapSizes kFrameworkHeapSizes = {
    0x46600000, // VXGL-System: 1,126 MiB
    0x8000000,  // System: 128 MiB
    0x4000000,  // User: 64 MiB
    0x4000000,  // ScreenLayout: 64 MiB
    0x4000000,  // Movie: 64 MiB
    0x5A00000,  // Sound: 90 MiB
};
// The engine block, which holds heap kind 0 and the engine system object at its end.
inline constexpr uint64_t kEngineBlockSize = 512ull << 20;

// A framework heap. Every call of the allocator interface is serialised by the heap's spin lock,
// except allocations and frees the calling thread's cache of freed blocks serves
// (vxgl::CHeapThreadCaches: the statistics of what is in use leave resting blocks out, and a
// thread's cache goes back into the heap when the thread ends or the heap's memory is reset).
class AXHeap final : public vxgl::IMemoryAllocator {
public:
    AXHeap() = default;
    ~AXHeap() override;
    AXHeap(const AXHeap&) = delete;
    AXHeap& operator=(const AXHeap&) = delete;

    // Hands the heap its memory: alignment 16, size-class granularity 16, classCount classes. A
    // null block leaves the heap without memory; its allocations then fail.
    void setMemory(void* memory, uint64_t size, int classCount);
    // Forgets the memory; the caller frees the block.
    void reset();
    // Returns every block to the free state.
    void freeAll();

    virtual uint32_t getMemorySize();
    virtual void* getMemory();

    uint64_t getLargestFreeSize() override;
    uint64_t getUsedSizeOfCategory(int16_t category) override;
    uint64_t getUsedSize() override;
    uint64_t getTotalSize() override;
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override;
    void* allocateZero(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override;
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override;
    void* allocateAlignedZero(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override;
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override;
    void* reallocateAligned(void* pointer, uint64_t size, uint64_t alignment,
                            const vxgl::S_ALLOC_TAG& tag) override;
    void free(void* pointer) override;
    int64_t getUsedBlockCount() override;
    int64_t getPeakUsedSize() override;
    int64_t resetPeakUsedSize() override;
    uint64_t getBlockSize(const void* pointer) override;
    bool isThreadSafe() override { return true; }
    const vxgl::S_ALLOC_TAG* getAllocTag(const void* pointer) override;
    vxgl::IMemoryAllocator* getBaseAllocator() override;

private:
    // The allocator this heap runs on: the engine allocator over its block, or in builds with
    // system-served heaps (unless the run asks for the real ones) the system allocator.
    vxgl::IMemoryAllocator& allocator();

    class Lock final : public vxgl::IHeapLock {
    public:
        explicit Lock(SpinLock* spin) : m_spin(spin) {}
        void lockHeap() override { m_spin->lock(); }
        void unlockHeap() override { m_spin->unlock(); }

    private:
        SpinLock* m_spin;
    };

    SpinLock m_lock{1000, 0};
    vxgl::CMemoryAllocator m_allocator;
    Lock m_heapLock{&m_lock};
    // Only over the engine allocator: system-served heaps keep every block visible to the tools.
    vxgl::CHeapThreadCaches m_caches{m_allocator, m_heapLock};
#if defined(NERITH_SYSTEM_HEAPS)
    // Sanitizer and valgrind builds: every block is its own system allocation.
    SystemMemoryAllocator m_systemAllocator;
#endif
    uint32_t m_memorySize = 0;
    void* m_memory = nullptr;
    uint8_t m_flag = 1;
};

// True when the heaps serve every block from the system allocator: in builds made with
// NERITH_SYSTEM_HEAPS, unless the environment variable NERITH_REAL_HEAPS is 1 (read once), which
// lets sanitizer builds run the program over the real heaps. False in every other build.
bool usesSystemHeaps();

// Creates the six AXHeap objects in heap kind 0 (the engine system must exist); they have no
// memory yet. Answers false when heap kind 0 cannot hold them.
bool createFrameworkHeaps();
// Gives heaps 1 to 6 their blocks and makes heap kind 3 the default heap of operator new.
void allocateHeapMemory(const FrameworkHeapSizes& sizes = kFrameworkHeapSizes);
// Takes the blocks back (kinds 6, 4, 5, then the shared User/System block, then 1). The default
// heap record is left as it is.
void freeHeapMemory();
// Destroys the heap objects into heap kind 0 (kinds 4, 5, 6, 3, 2, then 1).
void destroyFrameworkHeaps();

} // namespace ambrix
