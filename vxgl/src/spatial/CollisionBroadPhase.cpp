// The broad phase's object array and moved list.
#include "vxgl/spatial/CollisionBroadPhase.h"

#include <algorithm>
#include <new>

#include "vxgl/collision/CollisionBody.h"
#include "vxgl/collision/CollisionObject.h"

namespace vxgl {

CCollisionBroadPhase::CCollisionBroadPhase() = default;

CCollisionBroadPhase::~CCollisionBroadPhase() {
    while (!m_objects.empty())
        removeObject(m_objects.back());
}

bool CCollisionBroadPhase::addObject(CCollisionObject* object) {
    if (object == nullptr)
        return false;
    std::lock_guard<std::mutex> section(m_section);
    object->lock();
    if (object->m_broadPhase != nullptr) {
        object->unlock();
        return false;
    }
    {
        SpinLockGuard guard(&m_spinLock);
        if (m_objects.size() == m_objects.capacity()) {
            try {
                const uint64_t capacity = m_objects.capacity() + kGrowStep;
                m_objects.reserve(capacity);
                m_moved.reserve(capacity);
                m_taken.reserve(capacity);
            } catch (const std::bad_alloc&) {
                object->unlock();
                return false;
            }
        }
        object->m_broadPhase = this;
        object->m_broadPhaseIndex = int64_t(m_objects.size());
        m_objects.push_back(object);
    }
    object->addRef();
    object->m_updatePending.store(1, std::memory_order_release);
    object->unlock();
    m_changed = true;
    return true;
}

void CCollisionBroadPhase::removeObject(CCollisionObject* object) {
    if (object == nullptr)
        return;
    std::lock_guard<std::mutex> section(m_section);
    object->lock();
    if (object->m_broadPhase != this) {
        object->unlock();
        return;
    }
    const int64_t index = object->m_broadPhaseIndex;
    CCollisionObject* last = m_objects.back();
    // The last object's index changes under its own lock, which a mover holds when it reads it.
    if (last != object)
        last->lock();
    {
        SpinLockGuard guard(&m_spinLock);
        m_objects[uint64_t(index)] = last;
        last->m_broadPhaseIndex = index;
        m_objects.pop_back();
        m_moved.erase(std::remove(m_moved.begin(), m_moved.end(), object), m_moved.end());
    }
    if (last != object)
        last->unlock();
    // Pair-callback channels are not built yet; the words stay as they are.
    object->m_broadPhase = nullptr;
    object->m_broadPhaseIndex = -1;
    object->unlock();
    object->release();
}

void CCollisionBroadPhase::markMoved(int64_t index) {
    SpinLockGuard guard(&m_spinLock);
    m_moved.push_back(m_objects[uint64_t(index)]);
}

uint64_t CCollisionBroadPhase::processMovedObjects(void (*visitor)(CCollisionObject*, void*), void* context) {
    std::lock_guard<std::mutex> section(m_section);
    {
        SpinLockGuard guard(&m_spinLock);
        m_taken.swap(m_moved);
    }
    // Cleared before the visit: a move made while the visitor reads the object is queued anew.
    for (CCollisionObject* object : m_taken) {
        object->setUpdatePending(false);
        if (visitor != nullptr)
            visitor(object, context);
    }
    const uint64_t count = m_taken.size();
    m_taken.clear();
    return count;
}

void CCollisionBroadPhase::setUpdatePendingAll(bool flag) {
    std::lock_guard<std::mutex> section(m_section);
    if (!flag) {
        SpinLockGuard guard(&m_spinLock);
        m_moved.clear();
    }
    for (CCollisionObject* object : m_objects)
        object->setUpdatePending(flag);
}

void CCollisionBroadPhase::sweepBody(float& time, CCollisionBody& body, bool flag) {
    time = 1.0f;
    // Index by index: the body's own object never leaves the array during its step, and other
    // objects are read by slot so a concurrent add only lengthens the walk.
    for (uint64_t i = 0; i < getObjectCount(); ++i) {
        CCollisionObject* object = getObject(i);
        if (object == nullptr)
            continue;
        const float t = body.sweepAgainst(*object, flag);
        if (!(t >= time))
            time = t;
    }
}

void CCollisionBroadPhase::collectBodyContacts(CCollisionBody& body, bool flag) {
    for (uint64_t i = 0; i < getObjectCount(); ++i) {
        CCollisionObject* object = getObject(i);
        if (object != nullptr)
            body.collectContactsFrom(*object, flag);
    }
}

uint64_t CCollisionBroadPhase::getObjectCount() const {
    SpinLockGuard guard(&m_spinLock);
    return m_objects.size();
}

CCollisionObject* CCollisionBroadPhase::getObject(uint64_t index) const {
    SpinLockGuard guard(&m_spinLock);
    return index < m_objects.size() ? m_objects[index] : nullptr;
}

uint64_t CCollisionBroadPhase::getMovedCount() const {
    SpinLockGuard guard(&m_spinLock);
    return m_moved.size();
}

bool CCollisionBroadPhase::isChanged() const {
    std::lock_guard<std::mutex> section(m_section);
    return m_changed;
}

void CCollisionBroadPhase::clearChanged() {
    std::lock_guard<std::mutex> section(m_section);
    m_changed = false;
}

} // namespace vxgl
