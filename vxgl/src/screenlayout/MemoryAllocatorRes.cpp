// Allocator resources and the fallback growth of layout buffers.
#include "screenlayout/MemoryAllocatorRes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vxgl::scl::prvt {

namespace {

// Wraps allocators in counted resources and grows layout buffers, falling back to a global
// allocator when the preferred one is full. An allocator reference pairs a counted preferred
// resource with an uncounted current one, which names the allocator holding the buffer now;
// freeing goes through current. sclReallocate moves a buffer to the global allocator on failure
// and tries to bring it back on later calls. The two static slots hold a counted reference to
// their resource.
CMemoryAllocatorRes* g_globalAllocatorRes = nullptr;
CMemoryAllocatorRes* g_sharedLayoutAllocatorRes = nullptr;

constexpr uint64_t roundUpHeapBytes(uint64_t value) { return (value + 15u) & ~uint64_t(15); }

void replaceCountedAllocatorRes(CMemoryAllocatorRes*& slot, CMemoryAllocatorRes* resource) {
    // Added before the old one is released, so setting the same resource again cannot destroy it.
    if (resource != nullptr)
        resource->addRef();
    CMemoryAllocatorRes* old = slot;
    slot = resource;
    sclReleaseRes(old);
}

// Copies at most size bytes of a block whose usable size the source allocator reports.
void copyFallbackContents(void* to, const void* from, IMemoryAllocator* fromAllocator, uint64_t size) {
    // The smaller size counts: a growing buffer has only its old bytes to copy, a shrinking one
    // only room for the new.
    const uint64_t bytes = std::min(fromAllocator->getBlockSize(from), size);
    if (bytes != 0)
        std::memcpy(to, from, bytes);
}

} // namespace

void CMemoryAllocatorRes::destroySelf() {
    // Copied out first, since the member is gone once the destructor has run.
    IMemoryAllocator* owner = m_owner;
    this->~CMemoryAllocatorRes();
    if (owner != nullptr)
        owner->free(this);
}

CMemoryAllocatorRes* sclCreateAllocatorRes(IMemoryAllocator* owner, IMemoryAllocator* handed) {
    if (owner == nullptr)
        return nullptr;
    void* memory = owner->allocateZero(sizeof(CMemoryAllocatorRes), layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* resource = new (memory) CMemoryAllocatorRes(owner, handed);
    // The creator's reference, which the caller gives back with sclReleaseRes.
    resource->addRef();
    return resource;
}

CMemoryAllocatorRes* sclCreateHeapAllocatorRes(IMemoryAllocator* owner, uint32_t heapSize) {
    if (owner == nullptr)
        return nullptr;
    // Resource, heap object and heap memory share one block, each part rounded up to 16 bytes, so
    // a heap of 100 takes 112. The resource must come first, because destroySelf frees its own
    // address and with it the whole block.
    const uint64_t resourceBytes = roundUpHeapBytes(sizeof(CMemoryAllocatorRes));
    const uint64_t heapObjectBytes = roundUpHeapBytes(sizeof(CMemoryAllocator));
    const uint64_t heapBytes = roundUpHeapBytes(heapSize);
    auto* block = static_cast<uint8_t*>(
        owner->allocateAlignedZero(resourceBytes + heapObjectBytes + heapBytes, 16, layoutAllocTag()));
    if (block == nullptr)
        return nullptr;
    auto* heap = new (block + resourceBytes) CMemoryAllocator();
    // A heap too small to hold anything stays uninitialised and answers null to every request.
    if (heapBytes != 0)
        heap->init(block + resourceBytes + heapObjectBytes, heapBytes, 4, 4, 1);
    auto* resource = new (block) CMemoryAllocatorRes(owner, heap);
    resource->addRef();
    return resource;
}

void sclReleaseRes(CResource* resource) {
    if (resource != nullptr)
        resource->release();
}

S_SCL_ALLOCATOR_REF* sclInitAllocatorRef(S_SCL_ALLOCATOR_REF* ref) {
    ref->preferred = nullptr;
    ref->current = nullptr;
    return ref;
}

// Overwrites dst without releasing what it held, so dst must be empty or new. Only preferred is
// counted.
S_SCL_ALLOCATOR_REF* sclCopyAllocatorRef(S_SCL_ALLOCATOR_REF* dst, const S_SCL_ALLOCATOR_REF* src) {
    if (src->preferred != nullptr)
        src->preferred->addRef();
    dst->preferred = src->preferred;
    dst->current = src->current;
    return dst;
}

// Leaves current as it was. Free the buffer first, because dropping the last reference can destroy
// the resource current names.
void sclReleaseAllocatorRef(S_SCL_ALLOCATOR_REF* ref) {
    if (ref->preferred == nullptr)
        return;
    CMemoryAllocatorRes* old = ref->preferred;
    ref->preferred = nullptr;
    old->release();
}

void sclSetAllocatorRef(S_SCL_ALLOCATOR_REF* ref, CMemoryAllocatorRes* resource) {
    replaceCountedAllocatorRes(ref->preferred, resource);
    // Any buffer from the previous allocator must be freed before this, or sclFree would hand it
    // to the wrong one.
    ref->current = resource;
}

void sclSetGlobalAllocatorRes(CMemoryAllocatorRes* resource) { replaceCountedAllocatorRes(g_globalAllocatorRes, resource); }

CMemoryAllocatorRes* sclGetGlobalAllocatorRes() { return g_globalAllocatorRes; }

void sclSetSharedLayoutAllocatorRes(CMemoryAllocatorRes* resource) {
    replaceCountedAllocatorRes(g_sharedLayoutAllocatorRes, resource);
}

CMemoryAllocatorRes* sclGetSharedLayoutAllocatorRes() { return g_sharedLayoutAllocatorRes; }

void sclFree(S_SCL_ALLOCATOR_REF* ref, void* buffer) {
    if (buffer == nullptr || ref->current == nullptr)
        return;
    ref->current->getAllocator()->free(buffer);
}

// Returns the new block, or null when no allocator can serve it; no null path here frees old.
void* sclReallocate(S_SCL_ALLOCATOR_REF* ref, void* old, uint64_t size) {
    if (ref->preferred == nullptr || ref->current == nullptr)
        return nullptr;
    const S_ALLOC_TAG tag = layoutAllocTag();
    IMemoryAllocator* preferred = ref->preferred->getAllocator();
    void* block = nullptr;
    if (ref->current == ref->preferred) {
        block = old != nullptr ? preferred->reallocate(old, size, tag) : preferred->allocate(size, tag);
        if (block == nullptr) {
            CMemoryAllocatorRes* global = g_globalAllocatorRes;
            if (global == nullptr)
                return nullptr;
            block = global->getAllocator()->allocate(size, tag);
            if (block == nullptr)
                return nullptr;
            if (old != nullptr) {
                copyFallbackContents(block, old, preferred, size);
                // The old block goes back to the allocator that made it, only after its contents
                // are copied.
                preferred->free(old);
            }
            // Changes together with the block, so the next free or growth finds its owner.
            ref->current = global;
        }
    } else {
        IMemoryAllocator* holder = ref->current->getAllocator();
        // The buffer lives with the fallback, so each call first tries to move it home.
        block = preferred->allocate(size, tag);
        if (block != nullptr) {
            if (old != nullptr) {
                copyFallbackContents(block, old, holder, size);
                holder->free(old);
            }
            ref->current = ref->preferred;
        } else {
            // The preferred allocator is still full, so the buffer grows where it is.
            block = old != nullptr ? holder->reallocate(old, size, tag) : holder->allocate(size, tag);
            if (block == nullptr)
                return nullptr;
        }
    }
    // Only a first allocation is cleared; the added tail of a grown buffer is not.
    if (old == nullptr)
        std::memset(block, 0, size);
    return block;
}

} // namespace vxgl::scl::prvt
