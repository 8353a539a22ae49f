// The broad phase's object array and moved list, as far as the collision objects rely on them: an
// object added to the array gets a reference, the broad phase and its slot; a moved object is
// appended to the moved list once; processing the moved list clears the objects' update-pending
// flags so that their next move is noticed again. Pair finding over a hierarchy belongs here too and
// is not built yet: processing hands each moved object to a visitor instead.
//
// Locks, in the order they are taken: the broad phase's section (add, remove, processing), an
// object's lock, the broad phase's spin lock (the arrays and the moved list). A mover holds its
// object's lock when it appends to the moved list.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "vxgl/system/SpinLock.h"

namespace vxgl {

class CCollisionObject;
class CCollisionBody;

class CCollisionBroadPhase {
public:
    // Slots the object array grows by when full.
    static constexpr uint64_t kGrowStep = 64;

    CCollisionBroadPhase();
    // Drops the reference of every object still in the array.
    ~CCollisionBroadPhase();
    CCollisionBroadPhase(const CCollisionBroadPhase&) = delete;
    CCollisionBroadPhase& operator=(const CCollisionBroadPhase&) = delete;

    // False for null, an object already in a broad phase, or when the array cannot grow.
    bool addObject(CCollisionObject* object);
    // Nothing when the object is not in this broad phase. The last object moves into the freed slot.
    void removeObject(CCollisionObject* object);
    // Appends the object at that slot to the moved list; called under that object's lock.
    void markMoved(int64_t index);
    // Takes the moved list, clears the update-pending flag of each object on it and then hands it to
    // visitor (when given); answers the number of objects.
    uint64_t processMovedObjects(void (*visitor)(CCollisionObject* object, void* context), void* context);
    // Sets every object's update-pending flag; clearing also empties the moved list (a full refit
    // reads every object anyway).
    void setUpdatePendingAll(bool flag);

    // The smallest time of impact of the body against every object in array order, starting at 1;
    // no spatial culling.
    void sweepBody(float& time, CCollisionBody& body, bool flag);
    // Lets the body gather contact planes from every object in array order.
    void collectBodyContacts(CCollisionBody& body, bool flag);

    uint64_t getObjectCount() const;
    CCollisionObject* getObject(uint64_t index) const;
    uint64_t getMovedCount() const;
    // Set by addObject until cleared: the array changed shape.
    bool isChanged() const;
    void clearChanged();

private:
    mutable std::mutex m_section;
    mutable SpinLock m_spinLock{-1, 0};
    std::vector<CCollisionObject*> m_objects;
    // Both lists are kept at the array's capacity, so appending never allocates: an object is on a
    // list at most once until processing clears its flag.
    std::vector<CCollisionObject*> m_moved;
    std::vector<CCollisionObject*> m_taken;
    bool m_changed = false;
};

} // namespace vxgl
