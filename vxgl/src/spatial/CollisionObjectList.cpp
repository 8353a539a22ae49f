// The object list of a collision file.
#include "vxgl/spatial/CollisionObjectList.h"

namespace vxgl {

CCollisionObjectList::CCollisionObjectList(uint64_t capacity) : m_capacity(capacity) {
    m_items.reserve(capacity);
}

CCollisionObjectList::~CCollisionObjectList() {
    for (CCollisionObject* object : m_items) {
        if (object != nullptr)
            object->release();
    }
}

bool CCollisionObjectList::append(CCollisionObject* object) {
    if (m_items.size() >= m_capacity)
        return false;
    m_items.push_back(object);
    return true;
}

} // namespace vxgl
