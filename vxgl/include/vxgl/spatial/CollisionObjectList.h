// The objects a collision file yields, in file order. A record whose object could not be created
// leaves a null item. The list holds one reference of each object and drops them when released.
// The list and its item array are blocks of the allocator that made them (the engine root's), and
// go back to it with the list's last reference.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CCollisionObjectList final : public CResource {
public:
    static constexpr int16_t kAllocCategory = 17;

    // A list with room for capacity items, reference count 1; null when allocator is null or a
    // block cannot be had.
    static CCollisionObjectList* create(IMemoryAllocator* allocator, uint64_t capacity);

    void destroySelf() override;

    // False when the list is full (the object is not taken).
    bool append(CCollisionObject* object);
    uint64_t getCount() const { return m_count; }
    uint64_t getCapacity() const { return m_capacity; }
    CCollisionObject* getItem(uint64_t index) const { return index < m_count ? m_items[index] : nullptr; }

private:
    CCollisionObjectList(IMemoryAllocator* allocator, CCollisionObject** items, uint64_t capacity)
        : m_allocator(allocator), m_capacity(capacity), m_items(items) {}
    ~CCollisionObjectList() override;

    IMemoryAllocator* m_allocator;
    uint64_t m_capacity;
    uint64_t m_count = 0;
    CCollisionObject** m_items;
};

} // namespace vxgl
