// Allocator resources of the screen-layout library: a counted handle on an engine allocator, the
// allocator reference every array-like container embeds, and the process-wide global and shared
// layout allocator resources. A buffer whose preferred allocator is full falls back to the global
// resource and moves home again at the next growth that fits.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl::scl::prvt {

// Every allocation of the layout library carries this tag.
inline constexpr int16_t kLayoutAllocCategory = 40;
inline S_ALLOC_TAG layoutAllocTag() {
    S_ALLOC_TAG tag;
    tag.category = kLayoutAllocCategory;
    return tag;
}

class CMemoryAllocatorRes : public CResource {
public:
    CMemoryAllocatorRes(IMemoryAllocator* owner, IMemoryAllocator* handed) : m_owner(owner), m_handed(handed) {}
    ~CMemoryAllocatorRes() override { m_handed = nullptr; }

    // Runs the destructor, then gives the object's memory back to the owner allocator (when set).
    void destroySelf() override;

    IMemoryAllocator* getOwner() const { return m_owner; }
    IMemoryAllocator* getAllocator() const { return m_handed; }

private:
    IMemoryAllocator* m_owner;
    IMemoryAllocator* m_handed;
};

// preferred is counted; current (the resource holding the present buffer) is not.
struct S_SCL_ALLOCATOR_REF {
    CMemoryAllocatorRes* preferred = nullptr;
    CMemoryAllocatorRes* current = nullptr;
};

// A resource over handed, its object allocated zeroed from owner; count 1, or null.
CMemoryAllocatorRes* sclCreateAllocatorRes(IMemoryAllocator* owner, IMemoryAllocator* handed);
// One block from owner holding the resource, a private heap object and heapSize bytes (rounded
// up to 16) of heap memory; destroying the resource frees all of it in one free. Count 1, or null.
CMemoryAllocatorRes* sclCreateHeapAllocatorRes(IMemoryAllocator* owner, uint32_t heapSize);

// Drops one reference; destroySelf at 0. Null is ignored.
void sclReleaseRes(CResource* resource);

S_SCL_ALLOCATOR_REF* sclInitAllocatorRef(S_SCL_ALLOCATOR_REF* ref);
// Counts the source's preferred resource; the destination's old contents are not released.
S_SCL_ALLOCATOR_REF* sclCopyAllocatorRef(S_SCL_ALLOCATOR_REF* dst, const S_SCL_ALLOCATOR_REF* src);
void sclReleaseAllocatorRef(S_SCL_ALLOCATOR_REF* ref);
// Counts the new resource, releases the old preferred one and leaves the reference at home.
void sclSetAllocatorRef(S_SCL_ALLOCATOR_REF* ref, CMemoryAllocatorRes* resource);

void sclSetGlobalAllocatorRes(CMemoryAllocatorRes* resource);
CMemoryAllocatorRes* sclGetGlobalAllocatorRes();
// The shared layout allocator resource: where layouts, panes and groups take a block of their
// own when their own resources have no room. Counted like the global.
void sclSetSharedLayoutAllocatorRes(CMemoryAllocatorRes* resource);
CMemoryAllocatorRes* sclGetSharedLayoutAllocatorRes();

// Frees through the allocator of the reference's current resource; null buffers are ignored.
void sclFree(S_SCL_ALLOCATOR_REF* ref, void* buffer);
// Grows (or makes) a buffer: preferred first, the global as fallback, home again when the
// preferred has room. A fresh buffer is zeroed. Null on failure, the old buffer then stays.
void* sclReallocate(S_SCL_ALLOCATOR_REF* ref, void* old, uint64_t size);

} // namespace vxgl::scl::prvt
