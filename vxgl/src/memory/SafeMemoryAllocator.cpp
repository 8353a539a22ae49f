// Locking wrappers around the engine heap.
#include "vxgl/memory/SafeMemoryAllocator.h"

#include "vxgl/system/CriticalSection.h"

namespace vxgl {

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
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    platform::CRITICAL_SECTION* m_lock;
};

CSafeMemoryAllocator::CSafeMemoryAllocator(platform::CRITICAL_SECTION* lock) : m_lock(lock) {}

uint64_t CSafeMemoryAllocator::getLargestFreeSize() {
    Scope scope(m_lock);
    return m_allocator.getLargestFreeSize();
}

uint64_t CSafeMemoryAllocator::getUsedSizeOfCategory(int16_t category) {
    Scope scope(m_lock);
    return m_allocator.getUsedSizeOfCategory(category);
}

uint64_t CSafeMemoryAllocator::getUsedSize() {
    Scope scope(m_lock);
    return m_allocator.getUsedSize();
}

uint64_t CSafeMemoryAllocator::getTotalSize() {
    Scope scope(m_lock);
    return m_allocator.getTotalSize();
}

void* CSafeMemoryAllocator::allocate(uint64_t size, const S_ALLOC_TAG& tag) {
    Scope scope(m_lock);
    return m_allocator.allocate(size, tag);
}

void* CSafeMemoryAllocator::allocateZero(uint64_t size, const S_ALLOC_TAG& tag) {
    Scope scope(m_lock);
    return m_allocator.allocateZero(size, tag);
}

void* CSafeMemoryAllocator::allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    Scope scope(m_lock);
    return m_allocator.allocateAligned(size, alignment, tag);
}

void* CSafeMemoryAllocator::allocateAlignedZero(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    Scope scope(m_lock);
    return m_allocator.allocateAlignedZero(size, alignment, tag);
}

void* CSafeMemoryAllocator::reallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) {
    Scope scope(m_lock);
    return m_allocator.reallocate(pointer, size, tag);
}

void* CSafeMemoryAllocator::reallocateAligned(void* pointer, uint64_t size, uint64_t alignment,
                                              const S_ALLOC_TAG& tag) {
    Scope scope(m_lock);
    return m_allocator.reallocateAligned(pointer, size, alignment, tag);
}

void CSafeMemoryAllocator::free(void* pointer) {
    Scope scope(m_lock);
    m_allocator.free(pointer);
}

int64_t CSafeMemoryAllocator::getUsedBlockCount() {
    Scope scope(m_lock);
    return m_allocator.getUsedBlockCount();
}

int64_t CSafeMemoryAllocator::getPeakUsedSize() {
    Scope scope(m_lock);
    return m_allocator.getPeakUsedSize();
}

int64_t CSafeMemoryAllocator::resetPeakUsedSize() {
    Scope scope(m_lock);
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
    Scope scope(m_lock);
    m_allocator.init(memory, size, alignmentExponent, granularityExponent, classCount);
}

void CSafeMemoryAllocator::freeAll() {
    Scope scope(m_lock);
    m_allocator.freeAll();
}

void CSafeMemoryAllocator::makeUninitialised() {
    Scope scope(m_lock);
    m_allocator.makeUninitialised();
}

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
