// The object list of a collision file.
#include "vxgl/spatial/CollisionObjectList.h"

#include <new>

namespace vxgl {

// Makes two allocations, the list and its array, and frees the first if the second fails. A
// capacity of 0 still gets a one-slot array, but append() goes by the stored 0 and refuses.
CCollisionObjectList* CCollisionObjectList::create(IMemoryAllocator* allocator, uint64_t capacity) {
    if (allocator == nullptr)
        return nullptr;
    const S_ALLOC_TAG tag{kAllocCategory};
    void* block = allocator->allocateAligned(sizeof(CCollisionObjectList), 16, tag);
    if (block == nullptr)
        return nullptr;
    auto* items = static_cast<CCollisionObject**>(
        allocator->allocateAligned((capacity == 0 ? 1 : capacity) * sizeof(CCollisionObject*), 16, tag));
    if (items == nullptr) {
        allocator->free(block);
        return nullptr;
    }
    auto* list = new (block) CCollisionObjectList(allocator, items, capacity);
    list->addRef();
    return list;
}

CCollisionObjectList::~CCollisionObjectList() {
    for (uint64_t i = 0; i < m_count; ++i) {
        // Null entries are legal, as a reader may append an object it could not create.
        if (m_items[i] != nullptr)
            m_items[i]->release();
    }
    m_allocator->free(m_items);
}

void CCollisionObjectList::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionObjectList();
    allocator->free(this);
}

// Stores the pointer without adding a reference: the list takes over the caller's. On false
// nothing is stored and the caller still owns the object.
bool CCollisionObjectList::append(CCollisionObject* object) {
    if (m_count >= m_capacity)
        return false;
    m_items[m_count++] = object;
    return true;
}

} // namespace vxgl
