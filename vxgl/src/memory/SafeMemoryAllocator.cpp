// Locking wrappers around the engine heap.
#include "vxgl/memory/SafeMemoryAllocator.h"

#include <cstring>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/system/CriticalSection.h"

namespace vxgl {

// Puts the engine heap behind thread caches and a lock. Allocation, reallocation and freeing go to
// m_caches, while simple queries take the lock through Scope and ask m_allocator directly. Figures
// that resting cache blocks would distort are read under a StatisticsScope, which supplies the
// amounts to subtract, or a DrainedScope, which returns the blocks to the heap first. Calls that
// set up, empty or drop the heap run through the caches' resetHeap(). The exclusive variant also
// holds a reference on the critical section it locks with.
class CSafeMemoryAllocator::Scope {
public:
    explicit Scope(platform::CRITICAL_SECTION* lock) : m_lock(lock) {
        if (m_lock != nullptr)
            platform::EnterCriticalSection(m_lock);
    }
    ~Scope() {
        if (m_lock != nullptr)
            platform::LeaveCriticalSection(m_lock);
    }
    // A copy would leave the section a second time for a single enter.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    platform::CRITICAL_SECTION* m_lock;
};

// Does nothing without a section, and neither does unlockHeap(), so the pair stays balanced either
// way.
void CSafeMemoryAllocator::Lock::lockHeap() {
    if (m_section != nullptr)
        platform::EnterCriticalSection(m_section);
}

void CSafeMemoryAllocator::Lock::unlockHeap() {
    if (m_section != nullptr)
        platform::LeaveCriticalSection(m_section);
}

CSafeMemoryAllocator::CSafeMemoryAllocator(platform::CRITICAL_SECTION* lock) : m_lock(lock) {}

// Resting blocks go back first: they are free memory to callers, and merged with their
// neighbours they may make a larger free block.
uint64_t CSafeMemoryAllocator::getLargestFreeSize() {
    CHeapThreadCaches::DrainedScope scope(m_caches);
    return m_allocator.getLargestFreeSize();
}

// The heap counts blocks resting in the caches as used under the thread cache category, so their
// bytes come off that category alone.
uint64_t CSafeMemoryAllocator::getUsedSizeOfCategory(int16_t category) {
    CHeapThreadCaches::StatisticsScope scope(m_caches);
    const uint64_t used = m_allocator.getUsedSizeOfCategory(category);
    return category == ALLOC_CATEGORY_THREAD_CACHE ? used - uint64_t(scope.cachedBytes()) : used;
}

// The heap's figure includes resting blocks: 1000 bytes used with 200 of them in the caches gives
// 800.
uint64_t CSafeMemoryAllocator::getUsedSize() {
    CHeapThreadCaches::StatisticsScope scope(m_caches);
    return m_allocator.getUsedSize() - uint64_t(scope.cachedBytes());
}

uint64_t CSafeMemoryAllocator::getTotalSize() {
    Scope scope(m_lock);
    return m_allocator.getTotalSize();
}

void* CSafeMemoryAllocator::allocate(uint64_t size, const S_ALLOC_TAG& tag) { return m_caches.allocate(size, tag); }

void* CSafeMemoryAllocator::allocateZero(uint64_t size, const S_ALLOC_TAG& tag) {
    void* pointer = m_caches.allocate(size, tag);
    // Only the requested size is cleared, and a failed allocation is passed on as null.
    if (pointer != nullptr)
        std::memset(pointer, 0, size);
    return pointer;
}

void* CSafeMemoryAllocator::allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    return m_caches.allocateAligned(size, alignment, tag);
}

void* CSafeMemoryAllocator::allocateAlignedZero(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    void* pointer = m_caches.allocateAligned(size, alignment, tag);
    if (pointer != nullptr)
        std::memset(pointer, 0, size);
    return pointer;
}

void* CSafeMemoryAllocator::reallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) {
    return m_caches.reallocate(pointer, size, tag);
}

void* CSafeMemoryAllocator::reallocateAligned(void* pointer, uint64_t size, uint64_t alignment,
                                              const S_ALLOC_TAG& tag) {
    return m_caches.reallocateAligned(pointer, size, alignment, tag);
}

void CSafeMemoryAllocator::free(void* pointer) { m_caches.free(pointer); }

int64_t CSafeMemoryAllocator::getUsedBlockCount() {
    CHeapThreadCaches::StatisticsScope scope(m_caches);
    const int64_t blocks = m_allocator.getUsedBlockCount();
    // A negative count is passed on as it is, since subtracting the cached blocks would change its
    // value.
    return blocks < 0 ? blocks : blocks - scope.cachedBlocks();
}

int64_t CSafeMemoryAllocator::getPeakUsedSize() {
    Scope scope(m_lock);
    return m_allocator.getPeakUsedSize();
}

// With the caches back in the heap, the new peak is what callers hold.
int64_t CSafeMemoryAllocator::resetPeakUsedSize() {
    CHeapThreadCaches::DrainedScope scope(m_caches);
    return m_allocator.resetPeakUsedSize();
}

uint64_t CSafeMemoryAllocator::getBlockSize(const void* pointer) {
    Scope scope(m_lock);
    return m_allocator.getBlockSize(pointer);
}

const S_ALLOC_TAG* CSafeMemoryAllocator::getAllocTag(const void* pointer) {
    Scope scope(m_lock);
    return m_allocator.getAllocTag(pointer);
}

void CSafeMemoryAllocator::init(void* memory, uint64_t size, int alignmentExponent, int granularityExponent,
                                int classCount) {
    // The heap is set up inside resetHeap() rather than directly, because blocks resting in the
    // caches belong to the old layout.
    m_caches.resetHeap(true, [&] {
        m_allocator.init(memory, size, alignmentExponent, granularityExponent, classCount);
    });
}

void CSafeMemoryAllocator::freeAll() {
    m_caches.resetHeap(true, [&] { m_allocator.freeAll(); });
}

void CSafeMemoryAllocator::makeUninitialised() {
    // The flag is false here, while init() and freeAll() pass true.
    m_caches.resetHeap(false, [&] { m_allocator.makeUninitialised(); });
}

// The reference keeps the section alive while the base class locks through its native section. A
// null section gives the base class a null lock.
CExclusiveSafeMemoryAllocator::CExclusiveSafeMemoryAllocator(CDX11CriticalSection* section)
    : CSafeMemoryAllocator(section != nullptr ? section->getNativeSection() : nullptr), m_section(section) {
    if (m_section != nullptr)
        m_section->addRef();
}

CExclusiveSafeMemoryAllocator::~CExclusiveSafeMemoryAllocator() {
    if (m_section != nullptr)
        m_section->release();
}

} // namespace vxgl
