// The objects a collision file yields, in file order. A record whose object could not be created
// leaves a null item. The list holds one reference of each object and drops them when released.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CCollisionObjectList final : public CResource {
public:
    // Room for capacity items; reference count 0.
    explicit CCollisionObjectList(uint64_t capacity);
    ~CCollisionObjectList() override;

    void destroySelf() override { delete this; }

    // False when the list is full (the object is not taken).
    bool append(CCollisionObject* object);
    uint64_t getCount() const { return m_items.size(); }
    uint64_t getCapacity() const { return m_capacity; }
    CCollisionObject* getItem(uint64_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }

private:
    uint64_t m_capacity;
    std::vector<CCollisionObject*> m_items;
};

} // namespace vxgl
