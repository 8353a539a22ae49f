// The object arena of layouts and the object allocator over it.
#include "screenlayout/LayoutObjectMemory.h"

#include <new>

#include "screenlayout/MemoryAllocatorRes.h"

namespace vxgl::scl::prvt {

namespace {

// Hands out object memory from one reference-counted block by moving an offset forward, and turns
// to a general allocator once the block cannot serve a request. Each allocation records who takes
// it back: an arena object holds a reference on the whole arena, while a general one is freed
// singly. The arena object and its data share one block, so neither can be freed without the
// other.
bool isPowerOfTwo(uint64_t value) {
    // A power of two has a single bit set, so clearing its lowest bit leaves zero: 16 & 15 is 0,
    // but 24 & 23 is 16.
    return value != 0 && (value & (value - 1)) == 0;
}

// Header and data units of an arena: the header takes the units that cover 64 bytes, the data
// the units that cover size. False when the block size does not fit 64 bits.
bool arenaUnits(uint64_t size, uint64_t alignment, uint64_t* headerUnits, uint64_t* dataUnits) {
    // Refuses zero too, which the divisions below could not take.
    if (!isPowerOfTwo(alignment))
        return false;
    *headerUnits = (CSharedMemory::kHeaderBytes + alignment - 1) / alignment;
    // Rounding up adds alignment - 1, so a size this close to the top would wrap. With alignment
    // 16, size 100 gives 7 data units (112 bytes) behind 4 header units.
    if (size > UINT64_MAX - (alignment - 1))
        return false;
    *dataUnits = (size + alignment - 1) / alignment;
    const uint64_t units = *headerUnits + *dataUnits;
    // The first test catches a wrapped sum, the second a byte count past 64 bits; create
    // multiplies without a check of its own.
    return units >= *headerUnits && units <= UINT64_MAX / alignment;
}

} // namespace

static_assert(sizeof(CSharedMemory) <= CSharedMemory::kHeaderBytes,
              "the arena object fits in front of its data");

CSharedMemory::CSharedMemory(IMemoryAllocator* allocator, uint8_t* dataArea, uint64_t capacity)
    : m_start(dataArea), m_capacity(capacity), m_allocator(allocator), m_dataArea(dataArea),
      m_dataSize(capacity) {}

CSharedMemory::~CSharedMemory() {
    m_dataArea = nullptr;
    m_dataSize = 0;
}

CSharedMemory* CSharedMemory::create(IMemoryAllocator* allocator, uint64_t size, uint64_t alignment) {
    uint64_t headerUnits = 0;
    uint64_t dataUnits = 0;
    if (allocator == nullptr || size == 0 || !arenaUnits(size, alignment, &headerUnits, &dataUnits))
        return nullptr;
    const uint64_t blockBytes = alignment * (headerUnits + dataUnits);
    auto* block =
        static_cast<uint8_t*>(allocator->allocateAlignedZero(blockBytes, alignment, layoutAllocTag()));
    if (block == nullptr)
        return nullptr;
    // The object sits at the start of the block, so freeing it frees the data as well. The
    // capacity is the rounded size, 112 for the 100 bytes above.
    auto* arena =
        new (block) CSharedMemory(allocator, block + alignment * headerUnits, alignment * dataUnits);
    arena->addRef();
    return arena;
}

void CSharedMemory::destroySelf() {
    // Read first, because the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CSharedMemory();
    if (allocator != nullptr)
        allocator->free(this);
}

void* CSharedMemory::allocate(uint64_t size, uint64_t alignment) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(m_start) + m_used;
    // Alignment is that of the real address, not of the offset: an address ending in 13 with
    // alignment 8 leaves a remainder of 5 and needs a gap of 3.
    const uint64_t gap = alignment > 1 ? (alignment - p % alignment) % alignment : 0;
    if (gap != 0) {
        if (gap > m_capacity - m_used)
            return nullptr;
        m_used += gap;
    }
    // m_used never passes m_capacity, so this subtraction cannot wrap, whereas m_used + size
    // could.
    if (size > m_capacity - m_used)
        return nullptr;
    void* memory = m_start + m_used;
    m_used += size;
    return memory;
}

// Runs no destructor; it only returns the memory. Both fields end up null, so a second call does
// nothing.
void S_OBJECT_MEMORY_OWNER::giveBack(void* object) {
    if (shared != nullptr) {
        CSharedMemory* block = shared;
        shared = nullptr;
        block->release();
    } else if (allocator != nullptr && object != nullptr) {
        allocator->free(object);
    }
    allocator = nullptr;
}

void S_PART_RECORD::initOverAllocator(IMemoryAllocator* allocator) {
    owner = allocator;
    words[0] = words[1] = words[2] = 0;
    ownerKind = kOwnerAllocator;
}

void S_SHARED_MEMORY_ALLOCATOR::init(CSharedMemory* sharedMemory, IMemoryAllocator* generalAllocator) {
    allocator = generalAllocator;
    arena = sharedMemory;
    if (arena != nullptr) {
        arena->addRef();
        mode = kModeArena;
    } else {
        mode = kModeGeneral;
    }
}

void S_SHARED_MEMORY_ALLOCATOR::clear() {
    allocator = nullptr;
    arena = nullptr;
    mode = kModeArena;
}

void S_SHARED_MEMORY_ALLOCATOR::release() {
    CSharedMemory* held = arena;
    clear();
    if (held != nullptr)
        held->release();
}

void* S_SHARED_MEMORY_ALLOCATOR::allocateAligned(uint64_t size, uint64_t alignment,
                                                 S_OBJECT_MEMORY_OWNER* owner) {
    *owner = S_OBJECT_MEMORY_OWNER{};
    if (mode == kModeArena && arena != nullptr) {
        if (void* memory = arena->allocate(size, alignment)) {
            // One reference per object keeps the arena alive after this allocator has released its
            // own.
            arena->addRef();
            owner->shared = arena;
            return memory;
        }
        // The switch lasts: after one request that does not fit, smaller ones that still would
        // also go to the general allocator, until init or clear sets the mode again.
        mode = kModeGeneral;
    }
    if (allocator == nullptr)
        return nullptr;
    void* memory = alignment > 1 ? allocator->allocateAlignedZero(size, alignment, layoutAllocTag())
                                 : allocator->allocateZero(size, layoutAllocTag());
    if (memory != nullptr)
        owner->allocator = allocator;
    return memory;
}

void* S_SHARED_MEMORY_ALLOCATOR::allocate(uint64_t size, S_OBJECT_MEMORY_OWNER* owner) {
    return allocateAligned(size, 1, owner);
}

uint64_t S_SHARED_MEMORY_ALLOCATOR::getFreeSize() const {
    if (mode == kModeArena && arena != nullptr)
        return arena->getCapacity() - arena->getUsed();
    if (allocator == nullptr)
        return 0;
    const uint64_t total = allocator->getTotalSize();
    const uint64_t used = allocator->getUsedSize();
    return total > used ? total - used : 0;
}

S_PART_RECORD* S_SHARED_MEMORY_ALLOCATOR::allocatePart() {
    S_OBJECT_MEMORY_OWNER owner;
    // Aligned for its pointer and words: the arena's bump pointer may stand anywhere.
    void* memory = allocateAligned(sizeof(S_PART_RECORD), alignof(S_PART_RECORD), &owner);
    if (memory == nullptr)
        return nullptr;
    auto* part = new (memory) S_PART_RECORD;
    if (owner.isArena()) {
        // The reference the allocation took becomes the record's.
        part->owner = owner.shared;
        // Must match the pointer just stored, since releasePart picks its cast from this alone.
        part->ownerKind = S_PART_RECORD::kOwnerArena;
    } else {
        part->initOverAllocator(owner.allocator);
    }
    return part;
}

void S_SHARED_MEMORY_ALLOCATOR::releasePart(S_PART_RECORD* part) {
    if (part == nullptr)
        return;
    part->words[0] = part->words[1] = part->words[2] = 0;
    void* owner = part->owner;
    part->owner = nullptr;
    if (owner == nullptr)
        return;
    // The record lies in the memory being given back, so nothing may read it after either call.
    if (part->ownerKind == S_PART_RECORD::kOwnerArena)
        static_cast<CSharedMemory*>(owner)->release();
    else
        static_cast<IMemoryAllocator*>(owner)->free(part);
}

} // namespace vxgl::scl::prvt
