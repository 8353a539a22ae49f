// The cloth object base: block layout, collider entries, state switches, the variant skip mask
// and the double-buffered pose hand-over.
#include "vxgl/cloth/ClothBaseObject.h"

#include <cstring>
#include <new>

#include "ClothMath.h"
#include "vxgl/cloth/ClothCollision.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothSettings.h"
#include "vxgl/cloth/ClothWorkArena.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"

namespace vxgl {

// Keeps a cloth object's collider entries and pose snapshots in the tail of the object's own
// block, and moves them to a separate allocation when the entries run out. Shape groups and bone
// sources become entries with a stored rest matrix, and a step turns the entries into shapes in
// the work arena. Requests such as a reset are flag bits that later calls act on. With double
// buffering, a recursive mutex built inside the kLockBytes region guards entries, flags and the
// snapshot phase, whose two low bits pick the buffers to write and to read.
static_assert(sizeof(std::recursive_mutex) <= CClothBaseObject::kLockBytes);

namespace {

constexpr S_ALLOC_TAG kColliderTag{kClothAllocCategory, 0, nullptr};

// Size of one area: the entries, the lock region, then the snapshot buffers. The lock bytes count
// even when no lock is built. The sum is 64-bit, so a large entry count shows up as a large size
// and does not wrap to a small one.
uint64_t areaBytes(uint64_t n, uint32_t buffers) {
    return n * CClothBaseObject::kColliderBytes + CClothBaseObject::kLockBytes +
           uint64_t(buffers) * clothSnapshotBytes(uint32_t(n));
}

// Membership is a pointer range test on the group's contiguous shape array, so it works only for
// descriptors that point into that array, not for equal copies.
bool shapeInGroup(const S_CLOTH_COLLIDER_DESC* shape, const S_MODEL_COLLISION_GROUP* group) {
    const S_CLOTH_COLLIDER_DESC* first = clothGroupShapes(group);
    return group->primitiveCount != 0 && first != nullptr && shape >= first &&
           shape < first + group->primitiveCount;
}

// Holds an object's lock for a scope (nothing for single-buffered objects).
class ObjectLock {
public:
    // Scopes may nest because the mutex is recursive: addCollider holds it while appendCollider,
    // and through it reserveColliders, takes it again.
    explicit ObjectLock(CClothBaseObject* object) : m_object(object) { m_object->lock(); }
    ~ObjectLock() { m_object->unlock(); }
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;

private:
    CClothBaseObject* m_object;
};

} // namespace

// Finds the largest entry count whose area fits. A result of 0 can mean that not even the lock and
// empty buffers fit, or that they fit with no room for an entry; the constructor tests the first
// case itself.
uint32_t CClothBaseObject::colliderCapacityFor(uint32_t available, uint32_t buffers) {
    if (available < areaBytes(0, buffers))
        return 0;
    // The division ignores the lock and the snapshot heads, so it starts from a high guess, and
    // the loop walks down to the first count that really fits.
    uint64_t n = available / (kColliderBytes + 8u * buffers) + 1;
    while (n > 0 && areaBytes(n, buffers) > available)
        --n;
    return uint32_t(n);
}

// Sums the shapes of the listed groups, whatever their kind, plus extraEntries. A null index table
// leaves just the extra entries, and groups that cannot be found add nothing.
uint32_t CClothBaseObject::colliderAreaSize(uint32_t groupCount, const uint32_t* groupIndices,
                                            const CModelData* modelData, uint32_t extraEntries,
                                            bool doubleBuffered) {
    uint64_t n = extraEntries;
    for (uint32_t i = 0; i < groupCount && groupIndices != nullptr; ++i)
        if (const S_MODEL_COLLISION_GROUP* group = clothColliderGroup(modelData, groupIndices[i]))
            n += group->primitiveCount;
    const uint64_t bytes = areaBytes(n, doubleBuffered ? 2 : 1);
    // Saturates instead of truncating, since a wrapped 32-bit size would look like a small, valid
    // request.
    return bytes > 0xFFFFFFF0ull ? 0xFFFFFFF0u : uint32_t(bytes);
}

// The object must sit at the start of a block of blockSize bytes, with headSize covering the
// complete derived object, because the collider area is laid out directly behind it.
CClothBaseObject::CClothBaseObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set,
                                   CModelData* modelData, IModelAttachment* boneSource, int32_t rootBone,
                                   CModelData* secondModelData, bool doubleBuffered)
    : m_blockSize(blockSize), m_rootBone(rootBone), m_boneSource(boneSource), m_modelData(modelData),
      m_secondModelData(secondModelData), m_set(set) {
    addRef();
    // Gravity pulls against the program's up vector until a class sets its own.
    m_gravity = cloth_math::clothGravity(1.0f);
    const ClothSettings& settings = clothSettings();
    m_teleportLinearSq = settings.defaults.teleportLinearSq;
    m_teleportAngularSq = settings.defaults.teleportAngularSq;
    m_inertiaLinearSq = settings.defaults.inertiaLinearSq;
    m_inertiaAngularSq = settings.defaults.inertiaAngularSq;
    m_maxStepDistance = settings.defaults.stepDistance;
    if (settings.ownTeleportLimitsByDefault)
        m_flags |= kOwnTeleportLimits;
    if (settings.ownInertiaLimitsByDefault)
        m_flags |= kOwnInertiaLimits;
    // Each non-null model data gets one reference here, which the destructor gives back.
    if (m_modelData != nullptr)
        m_modelData->addRef();
    if (m_secondModelData != nullptr)
        m_secondModelData->addRef();

    // A block no larger than the head yields 0 here instead of an unsigned underflow.
    const uint32_t available = blockSize > headSize ? blockSize - headSize : 0;
    uint8_t* area = reinterpret_cast<uint8_t*>(this) + headSize;
    m_colliders = reinterpret_cast<S_CLOTH_COLLIDER_STATE*>(area);
    m_inBlockColliders = m_colliders;
    const uint32_t buffers = doubleBuffered ? 2 : 1;
    if (available < areaBytes(0, buffers))
        return; // no room for the snapshot buffers: single-buffered without snapshots
    m_colliderCapacity = colliderCapacityFor(available, buffers);
    uint8_t* lockArea = area + size_t(m_colliderCapacity) * kColliderBytes;
    auto* buffer0 = reinterpret_cast<ClothPoseSnapshot*>(lockArea + kLockBytes);
    // Clears just the snapshot head. The bone slots behind it are written when colliders or
    // snapshots are published.
    std::memset(buffer0, 0, sizeof(ClothPoseSnapshot));
    ClothPoseSnapshot* buffer1 = buffer0;
    if (doubleBuffered) {
        // Built by placement new inside the block, so the destructor has to end its lifetime by an
        // explicit call.
        m_lock = new (lockArea) std::recursive_mutex();
        buffer1 = reinterpret_cast<ClothPoseSnapshot*>(reinterpret_cast<uint8_t*>(buffer0) +
                                                       clothSnapshotBytes(m_colliderCapacity));
        std::memset(buffer1, 0, sizeof(ClothPoseSnapshot));
    }
    // Without double buffering both slots name the same buffer, so the phase arithmetic finds it
    // whichever index it picks.
    m_snapshotBuffers[0] = m_inBlockSnapshots[0] = buffer0;
    m_snapshotBuffers[1] = m_inBlockSnapshots[1] = buffer1;
}

CClothBaseObject::~CClothBaseObject() {
    {
        // This scope must close before the mutex is destroyed below, as destroying a held mutex is
        // undefined behaviour.
        ObjectLock guard(this);
        if (isSeparate(m_colliders) && getAllocator() != nullptr)
            getAllocator()->free(m_colliders);
        m_colliders = m_inBlockColliders;
        m_snapshotBuffers[0] = m_inBlockSnapshots[0];
        m_snapshotBuffers[1] = m_inBlockSnapshots[1];
        m_colliderCount = 0;
        m_colliderCapacity = 0;
    }
    if (m_modelData != nullptr)
        m_modelData->release();
    if (m_secondModelData != nullptr)
        m_secondModelData->release();
    if (m_lock != nullptr)
        m_lock->~recursive_mutex();
    m_lock = nullptr;
}

IMemoryAllocator* CClothBaseObject::getAllocator() const {
    // An object without a set has no allocator, and then reserveColliders cannot grow the area
    // beyond its present capacity.
    return m_set != nullptr ? m_set->getAllocator() : nullptr;
}

S_CLOTH_ARENA_HANDLE* CClothBaseObject::getArenaHandle() const {
    return m_set != nullptr ? m_set->getArenaHandle() : nullptr;
}

S_CLOTH_WORK_ARENA* CClothBaseObject::getArena() const {
    S_CLOTH_ARENA_HANDLE* handle = getArenaHandle();
    return handle != nullptr ? handle->arena : nullptr;
}

// Counts the steps needed to cover the time, rounded up: time 1.1 with step 0.25 gives 5. A
// negative m_prerollScale leaves the time unscaled, and a time or step of zero or less gives 0.
uint32_t CClothBaseObject::prerollStepCount(float time, float step, bool scaled) const {
    if (scaled && m_prerollScale >= 0.0f)
        time *= m_prerollScale;
    uint32_t count = 0;
    // The steps' times add up as the steps run, so the count is found the same way.
    if (step > 0.0f)
        for (float elapsed = 0.0f; elapsed < time; elapsed += step)
            ++count;
    return count;
}

// Moves the particles out of the colliders as they stand now. The shapes are built with time 1 and
// a single sub-step.
void CClothBaseObject::pushOutOfCollidersAtReset(uint32_t first, uint32_t end, Vector4* positions,
                                                 const Vector4* directions, const ClothPoseSnapshot* snapshot) {
    if (m_collisionSwitch == 0 || m_colliderCount == 0)
        return;
    S_CLOTH_WORK_ARENA* arena = getArena();
    // The lock covers just the reading of the entries. pushParticlesOut then works on the arena's
    // own shapes, so others can use the entries meanwhile.
    lock();
    const uint32_t count = m_colliderCount;
    auto* shapes = static_cast<S_CLOTH_COLLIDER*>(clothArenaPush(arena, count * uint32_t(sizeof(S_CLOTH_COLLIDER))));
    if (shapes != nullptr)
        buildColliderShapes(count, shapes, 1.0f, 1, snapshot);
    unlock();
    // A failed push left nothing on the arena, so this path must not pop.
    if (shapes == nullptr)
        return;
    pushParticlesOut(first, end, positions, directions, count, shapes);
    clothArenaPop(arena);
}

// Uses the capacity, not the current count, so entries added within the capacity need no new
// reservation.
uint32_t CClothBaseObject::arenaNeed() const {
    return m_arenaClassBytes + clothArenaPushBytes(m_colliderCapacity * uint32_t(sizeof(S_CLOTH_COLLIDER)));
}

bool CClothBaseObject::reserveArenaNeed(uint32_t classBytes) {
    // Kept even if the reservation fails, and used again by arenaNeed when the collider capacity
    // grows.
    m_arenaClassBytes = classBytes;
    S_CLOTH_ARENA_HANDLE* handle = getArenaHandle();
    m_arenaReserved = handle != nullptr && reserveArena(handle, arenaNeed());
    return m_arenaReserved;
}

// Ends an object that lives at the start of its own allocation. The allocator and arena handle are
// reached through m_set, so both are used or fetched before the destructor runs. No member may be
// touched afterwards.
void CClothBaseObject::destroyInBlock() {
    IMemoryAllocator* allocator = getAllocator();
    if (m_arenaReserved && getArenaHandle() != nullptr)
        releaseArenaUse(getArenaHandle());
    void* block = this;
    this->~CClothBaseObject();
    if (allocator != nullptr)
        allocator->free(block);
}

// A frame with zero or negative time leaves the tracked root as it is.
void CClothBaseObject::stepFrame(float dt, const ClothPoseSnapshot* snapshot) {
    if (dt > 0.0f)
        trackRootOnly(dt, snapshot);
}

void CClothBaseObject::restartRoot() {
    captureRoot(nullptr);
}

// Changing one bit rewrites the whole flag word, so the lock keeps two threads from losing each
// other's bits.
void CClothBaseObject::setFlag(uint32_t bit, bool on) {
    ObjectLock guard(this);
    m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
}

// Tells by address whether storage lies outside the object's block and so has its own allocation
// to free. In a 4096-byte block, offset 512 counts as inside and offset 4096 as separate.
bool CClothBaseObject::isSeparate(const void* storage) const {
    const auto* p = static_cast<const uint8_t*>(storage);
    const auto* self = reinterpret_cast<const uint8_t*>(this);
    return p < self || p >= self + m_blockSize;
}

// lock and unlock test the same condition, so an object must not change between single and double
// buffering while the lock is held.
void CClothBaseObject::lock() {
    if (isDoubleBuffered() && m_lock != nullptr)
        m_lock->lock();
}

void CClothBaseObject::unlock() {
    if (isDoubleBuffered() && m_lock != nullptr)
        m_lock->unlock();
}

// ---- collider entries ----

void CClothBaseObject::attachColliderGroups(uint32_t count, const uint32_t* groupIndices) {
    // The index table is kept by pointer and read again by the per-kind methods, so it must stay
    // valid as long as those may be called.
    m_groupCount = groupIndices != nullptr ? count : 0;
    m_groupIndices = groupIndices;
    // Counts the shapes of every listed group, although just the groups of value 1 become entries
    // below. This leaves room for groups of other kinds added later.
    uint64_t shapes = 0;
    for (uint32_t i = 0; i < m_groupCount; ++i)
        if (const S_MODEL_COLLISION_GROUP* group = clothColliderGroup(m_modelData, m_groupIndices[i]))
            shapes += group->primitiveCount;
    if (shapes > 0 && shapes < 0x100000)
        reserveColliders(uint32_t(shapes));
    // The group table stays attached without a bone source, so addColliderGroupsOfKind can still
    // fill entries from it.
    if (m_boneSource == nullptr)
        return;
    for (uint32_t i = 0; i < m_groupCount; ++i) {
        const S_MODEL_COLLISION_GROUP* group = clothColliderGroup(m_modelData, m_groupIndices[i]);
        if (group == nullptr || group->value != 1 || clothGroupShapes(group) == nullptr)
            continue;
        for (uint32_t s = 0; s < group->primitiveCount; ++s)
            appendCollider(&clothGroupShapes(group)[s], m_boneSource);
    }
}

// Makes room for at least n entries and returns false, with nothing changed, when it can't.
// Success may move the entries, so pointers from addCollider or findCollider must not be kept
// across a growth.
bool CClothBaseObject::reserveColliders(uint32_t n) {
    ObjectLock guard(this);
    if (n <= m_colliderCapacity)
        return true;
    IMemoryAllocator* allocator = getAllocator();
    if (allocator == nullptr)
        return false;
    const uint32_t buffers = isDoubleBuffered() ? 2 : 1;
    const uint64_t doubled = uint64_t(m_colliderCapacity) * 2;
    // Growing at least twofold keeps repeated single adds cheap: from capacity 10, a request for
    // 12 gives 20 and a request for 50 gives 50.
    const uint64_t m = n > doubled ? n : doubled;
    if (m > 0x100000)
        return false;
    auto* block = static_cast<uint8_t*>(allocator->allocate(areaBytes(m, buffers), kColliderTag));
    if (block == nullptr)
        return false;
    auto* entries = reinterpret_cast<S_CLOTH_COLLIDER_STATE*>(block);
    if (m_colliderCount != 0)
        std::memcpy(static_cast<void*>(entries), m_colliders, size_t(m_colliderCount) * kColliderBytes);
    if (isDoubleBuffered()) {
        // The buffers follow the entries directly. The mutex is not moved: it stays in the
        // object's own block, where other threads may be waiting on it.
        auto* buffer0 = reinterpret_cast<ClothPoseSnapshot*>(block + m * kColliderBytes);
        auto* buffer1 = reinterpret_cast<ClothPoseSnapshot*>(reinterpret_cast<uint8_t*>(buffer0) +
                                                             clothSnapshotBytes(uint32_t(m)));
        // Copies the snapshot heads only. The slots for collider bones stay unfilled in the new
        // buffers until a publish writes them.
        std::memcpy(buffer0, m_snapshotBuffers[0], sizeof(ClothPoseSnapshot));
        std::memcpy(buffer1, m_snapshotBuffers[1], sizeof(ClothPoseSnapshot));
        m_snapshotBuffers[0] = buffer0;
        m_snapshotBuffers[1] = buffer1;
    } else if (m_snapshotBuffers[0] != nullptr) {
        auto* buffer = reinterpret_cast<ClothPoseSnapshot*>(block + m * kColliderBytes);
        std::memcpy(buffer, m_snapshotBuffers[0], sizeof(ClothPoseSnapshot));
        m_snapshotBuffers[0] = m_snapshotBuffers[1] = buffer;
    }
    S_CLOTH_COLLIDER_STATE* previous = m_colliders;
    m_colliders = entries;
    m_colliderCapacity = uint32_t(m);
    // Freed only after entries and heads are copied and the members point to the new block. Old
    // separate snapshots go with it, as they share its allocation. The in-block area is left
    // alone.
    if (isSeparate(previous))
        allocator->free(previous);
    // More colliders need more swept shapes per step.
    if (m_arenaReserved && getArenaHandle() != nullptr)
        renewArenaReservation(getArenaHandle(), arenaNeed());
    return true;
}

// Adds an entry with an identity stored matrix. Each pair of shape and bone source can exist once;
// a duplicate gives false, as does a failure to grow. The same shape may appear again with another
// bone source.
bool CClothBaseObject::appendCollider(const S_CLOTH_COLLIDER_DESC* shape, IModelAttachment* boneSource) {
    ObjectLock guard(this);
    for (uint32_t i = 0; i < m_colliderCount; ++i)
        if (m_colliders[i].shape == shape && m_colliders[i].boneSource == boneSource)
            return false;
    if (m_colliderCount == m_colliderCapacity) {
        // Starts small objects at kMinimumColliderBlock entries, which also covers a capacity of
        // 0, where doubling would get nowhere.
        const uint32_t want =
            m_colliderCapacity * 2 <= kMinimumColliderBlock ? kMinimumColliderBlock : m_colliderCapacity * 2;
        if (!reserveColliders(want))
            return false;
    }
    S_CLOTH_COLLIDER_STATE& entry = m_colliders[m_colliderCount];
    std::memset(static_cast<void*>(&entry), 0, sizeof entry);
    entry.shape = shape;
    entry.boneSource = boneSource;
    entry.enabled = 1;
    entry.stored = Matrix4::identity();
    ++m_colliderCount;
    publishColliderBones();
    return true;
}

// Returns null for a duplicate as well as for lack of room. The returned pointer holds only until
// entries move or are removed.
S_CLOTH_COLLIDER_STATE* CClothBaseObject::addCollider(const S_CLOTH_COLLIDER_DESC* shape,
                                                      IModelAttachment* boneSource) {
    ObjectLock guard(this);
    if (!appendCollider(shape, boneSource))
        return nullptr;
    S_CLOTH_COLLIDER_STATE* entry = &m_colliders[m_colliderCount - 1];
    // With a reset pending the matrix can wait, because startLockedReset recomputes all of them
    // before it clears the flag.
    if ((m_flags & kResetPending) == 0) {
        Matrix4 inverse;
        rootRestInverse(&inverse);
        computeStoredMatrix(entry, inverse);
    }
    return entry;
}

void CClothBaseObject::addColliderGroup(IModelAttachment* boneSource, const S_MODEL_COLLISION_GROUP* group) {
    if (group == nullptr || clothGroupShapes(group) == nullptr)
        return;
    ObjectLock guard(this);
    // Grows once for the whole group. The result can be ignored, since appendCollider tries again
    // for each entry and reports its own failure.
    reserveColliders(m_colliderCount + group->primitiveCount);
    const bool compute = (m_flags & kResetPending) == 0;
    Matrix4 inverse = cloth_math::zeroMatrix();
    if (compute)
        rootRestInverse(&inverse);
    // Duplicates are skipped and keep their stored matrix. The root inverse is the same for all
    // entries, so it was computed once before the loop.
    for (uint32_t s = 0; s < group->primitiveCount; ++s)
        if (appendCollider(&clothGroupShapes(group)[s], boneSource) && compute)
            computeStoredMatrix(&m_colliders[m_colliderCount - 1], inverse);
    publishColliderBones();
}

// Searches the groups given to attachColliderGroups, not all groups of the model data.
void CClothBaseObject::addColliderGroupsOfKind(IModelAttachment* boneSource, uint32_t kind) {
    ObjectLock guard(this);
    for (uint32_t i = 0; i < m_groupCount; ++i) {
        const S_MODEL_COLLISION_GROUP* group = clothColliderGroup(m_modelData, m_groupIndices[i]);
        if (group != nullptr && group->value == kind)
            addColliderGroup(boneSource, group);
    }
}

void CClothBaseObject::setColliderGroupKindEnabled(uint32_t kind, bool enabled) {
    ObjectLock guard(this);
    for (uint32_t g = 0; g < m_groupCount; ++g) {
        const S_MODEL_COLLISION_GROUP* group = clothColliderGroup(m_modelData, m_groupIndices[g]);
        if (group == nullptr || group->value != kind)
            continue;
        // Entries match by shape alone, so the switch reaches the group's entries from every bone
        // source. Disabled entries keep their place and their matrix.
        for (uint32_t i = 0; i < m_colliderCount; ++i)
            if (shapeInGroup(m_colliders[i].shape, group))
                m_colliders[i].enabled = enabled ? 1 : 0;
    }
}

// Removes the half-open range from first to end and keeps the order of the rest. With 10 entries,
// removing 2 to 5 moves five entries down and leaves 2 + (10 - 5) = 7. An end past the count cuts
// the tail; an empty range changes nothing.
void CClothBaseObject::removeColliderRange(uint32_t first, uint32_t end) {
    ObjectLock guard(this);
    if (first >= m_colliderCount || end <= first)
        return;
    if (end >= m_colliderCount) {
        m_colliderCount = first;
    } else {
        std::memmove(static_cast<void*>(&m_colliders[first]), &m_colliders[end],
                     size_t(m_colliderCount - end) * kColliderBytes);
        m_colliderCount = first + (m_colliderCount - end);
    }
    // Slot i must name the bone of entry i, so the slots are rewritten after the entries shift.
    publishColliderBones();
}

namespace {

// Removes every maximal run of matching entries with one range removal.
template <typename Match> void removeMatching(CClothBaseObject* object, Match match) {
    uint32_t i = 0;
    while (i < object->getColliderCount()) {
        if (!match(*object->getCollider(i))) {
            ++i;
            continue;
        }
        uint32_t end = i + 1;
        while (end < object->getColliderCount() && match(*object->getCollider(end)))
            ++end;
        // The index stays put, because the entry that followed the run has moved into this
        // position.
        object->removeColliderRange(i, end);
    }
}

} // namespace

void CClothBaseObject::removeCollidersOfSource(const IModelAttachment* boneSource) {
    ObjectLock guard(this);
    removeMatching(this,
                   [boneSource](const S_CLOTH_COLLIDER_STATE& e) { return e.boneSource == boneSource; });
}

void CClothBaseObject::removeCollidersOfShape(const S_CLOTH_COLLIDER_DESC* shape) {
    ObjectLock guard(this);
    removeMatching(this, [shape](const S_CLOTH_COLLIDER_STATE& e) { return e.shape == shape; });
}

void CClothBaseObject::removeColliderGroupsOfKind(uint32_t kind) {
    ObjectLock guard(this);
    for (uint32_t g = 0; g < m_groupCount; ++g) {
        const S_MODEL_COLLISION_GROUP* group = clothColliderGroup(m_modelData, m_groupIndices[g]);
        if (group != nullptr && group->value == kind)
            removeMatching(this,
                           [group](const S_CLOTH_COLLIDER_STATE& e) { return shapeInGroup(e.shape, group); });
    }
}

// The lock ends with this call, so a caller that shares the object with another thread must hold
// it while using the pointer.
S_CLOTH_COLLIDER_STATE* CClothBaseObject::findCollider(const S_CLOTH_COLLIDER_DESC* shape,
                                                       const IModelAttachment* boneSource) {
    ObjectLock guard(this);
    for (uint32_t i = 0; i < m_colliderCount; ++i)
        if (m_colliders[i].shape == shape && m_colliders[i].boneSource == boneSource)
            return &m_colliders[i];
    return nullptr;
}

// Takes no lock itself; takeStepColliders calls it with the lock held.
bool CClothBaseObject::hasEnabledColliders() const {
    if (m_colliderCount == 0 || m_collisionSwitch == 0)
        return false;
    for (uint32_t i = 0; i < m_colliderCount; ++i)
        if (m_colliders[i].enabled != 0)
            return true;
    return false;
}

// Inverse of the root bone's bind pose in world space. Without a bone source the root counts as
// identity.
bool CClothBaseObject::rootRestInverse(Matrix4* out) {
    Matrix4 rest = Matrix4::identity();
    if (m_boneSource != nullptr)
        m_boneSource->getBindPoseWorldMatrix(m_rootBone, &rest);
    *out = cloth_math::zeroMatrix();
    Matrix4::invertAffine(out, rest);
    return true;
}

void CClothBaseObject::computeStoredMatrix(S_CLOTH_COLLIDER_STATE* entry, const Matrix4& rootRestInverse) {
    Matrix4 bone = Matrix4::identity();
    if (entry->boneSource != nullptr)
        entry->boneSource->getBindPoseWorldMatrix(int32_t(entry->shape->bone), &bone);
    // Brings the shape from its bone's bind pose into the space of the root's bind pose. Without
    // rotation, a shape at local (0,1,0) on a bone at (3,0,0), with the root at (1,0,0), is stored
    // at (2,1,0).
    entry->stored = cloth_math::multiply(entry->shape->local, cloth_math::multiply(bone, rootRestInverse));
    if (entry->shape->type == kClothShapePlane)
        cloth_math::basisFromAxes(&entry->stored);
}

void CClothBaseObject::refreshColliderMatrices() {
    ObjectLock guard(this);
    if (m_colliderCount == 0)
        return;
    Matrix4 inverse;
    rootRestInverse(&inverse);
    for (uint32_t i = 0; i < m_colliderCount; ++i)
        computeStoredMatrix(&m_colliders[i], inverse);
}

void CClothBaseObject::rebindCollidersOfShape(const S_CLOTH_COLLIDER_DESC* oldShape,
                                              const S_CLOTH_COLLIDER_DESC* newShape) {
    ObjectLock guard(this);
    for (uint32_t i = 0; i < m_colliderCount; ++i)
        if (m_colliders[i].shape == oldShape)
            rebindCollider(&m_colliders[i], newShape);
    // The new shape may name another bone, so the published slots have to be looked up again.
    publishColliderBones();
}

void CClothBaseObject::releaseColliders() {
    ObjectLock guard(this);
    if (isSeparate(m_colliders) && getAllocator() != nullptr)
        getAllocator()->free(m_colliders);
    m_colliders = m_inBlockColliders;
    m_snapshotBuffers[0] = m_inBlockSnapshots[0];
    m_snapshotBuffers[1] = m_inBlockSnapshots[1];
    m_colliderCount = 0;
    // The capacity becomes 0 even though the pointers return to the in-block area. The next added
    // collider therefore goes through reserveColliders and needs an allocator.
    m_colliderCapacity = 0;
    publishColliderBones();
}

// Turns the first count entries into shapes for a step. Time must not be zero, as the rate divides
// by it, and the callers here hold the lock so entries can't move during the loop.
void CClothBaseObject::buildColliderShapes(uint32_t count, S_CLOTH_COLLIDER* out, float time,
                                           uint32_t subSteps, const ClothPoseSnapshot* snapshot) {
    if (count > m_colliderCount)
        count = m_colliderCount;
    if (subSteps == 0)
        subSteps = 1;
    // With 4 sub-steps over 0.02 seconds, the fraction is 0.25 and the rate is 200 per second.
    const float fraction = 1.0f / float(subSteps);
    const float rate = float(subSteps) / time;
    for (uint32_t i = 0; i < count; ++i) {
        S_CLOTH_COLLIDER_STATE& entry = m_colliders[i];
        Matrix4 placement = entry.shape->local;
        // A bone published in the snapshot wins over the live one. If the slot is null or there is
        // no snapshot, the bone source is read directly, and without a source the shape's local
        // matrix is the placement.
        const Matrix4* bone = snapshot != nullptr ? snapshot->colliderBones()[i] : nullptr;
        if (bone != nullptr)
            placement = cloth_math::multiply(entry.shape->local, *bone);
        else if (entry.boneSource != nullptr)
            entry.boneSource->multiplyWorldMatrix(int32_t(entry.shape->bone), &placement, entry.shape->local);
        buildSkinnedCollider(&entry, subSteps, fraction, rate, m_rootInverse, placement, &out[i],
                             int32_t(entry.shape->type));
    }
}

// ---- variant skip mask ----

void CClothBaseObject::markVariantsLackingBone(uint32_t bone) {
    const CModelData* model = (bone & kClothSecondSkeletonBit) != 0 ? m_secondModelData : m_modelData;
    if (model == nullptr)
        return;
    const uint32_t variants = clothVariantCount(model);
    // Variants 32 apart share a bit: variant 33 marks bit 1, just like variant 1.
    for (uint32_t i = 0; i < variants; ++i)
        if (clothLocalBone(clothVariantBoneMap(model, i), bone) < 0)
            m_variantSkipMask |= 1u << (i & 31u);
}

// Checks the root bone and the bones of the groups of value 1, the same groups
// attachColliderGroups turns into entries. Bits are added to the mask here, not cleared.
void CClothBaseObject::updateVariantSkipMask() {
    markVariantsLackingBone(uint32_t(m_rootBone));
    for (uint32_t g = 0; g < m_groupCount; ++g) {
        const S_MODEL_COLLISION_GROUP* group = clothColliderGroup(m_modelData, m_groupIndices[g]);
        if (group == nullptr || group->value != 1 || clothGroupShapes(group) == nullptr)
            continue;
        for (uint32_t s = 0; s < group->primitiveCount; ++s)
            markVariantsLackingBone(clothGroupShapes(group)[s].bone);
    }
}

// ---- state switches ----

void CClothBaseObject::setActive(bool active) {
    ObjectLock guard(this);
    if (!active) {
        m_flags |= kSuspended;
        return;
    }
    const bool wasSuspended = (m_flags & kSuspended) != 0;
    // Resuming recomputes the stored matrices unless a pending reset will do it anyway.
    if (wasSuspended && (m_flags & kResetPending) == 0)
        refreshColliderMatrices();
    m_flags &= ~kSuspended;
}

// Sets the flag only; the matrices are recomputed when startLockedReset runs.
void CClothBaseObject::requestReset() {
    setFlag(kResetPending, true);
}

void CClothBaseObject::requestRootRebase(float scale) {
    ObjectLock guard(this);
    m_flags |= kRebaseRoot;
    // This field is shared with requestResetWithPreroll, so the later of the two requests decides
    // the scale.
    m_prerollScale = scale;
}

void CClothBaseObject::requestResetWithPreroll(float scale) {
    ObjectLock guard(this);
    m_flags |= kResetWithPreroll;
    m_prerollScale = scale;
}

void CClothBaseObject::beginReset() {
    setFlag(kResetting, true);
}
void CClothBaseObject::endReset() {
    setFlag(kResetting, false);
}

// Returns false when a reset is already running, so a nested call does no work. After true,
// kResetting stays set until endReset is called.
bool CClothBaseObject::startLockedReset(const ClothPoseSnapshot* snapshot) {
    if ((m_flags & kResetting) != 0)
        return false;
    beginReset();
    captureRoot(snapshot);
    if ((m_flags & kResetPending) != 0) {
        // Refresh and flag change share one lock scope. An entry added before it is refreshed
        // here, and one added after it finds the flag clear and computes its own matrix.
        lock();
        refreshColliderMatrices();
        setFlag(kResetPending, false);
        unlock();
    }
    return true;
}

// Takes arena room for the shapes and for one contact per point, and counts the pushes that
// succeeded. The shapes are built only if both pushes worked, so contacts must be tested before
// shapes are read. The result has to go back through giveBackStepColliders. arenaNeed adds only
// the shapes, so the contacts are covered only if classBytes includes them.
CClothBaseObject::StepColliders CClothBaseObject::takeStepColliders(uint32_t points, float h,
                                                                    const ClothPoseSnapshot* snapshot) {
    StepColliders scratch;
    S_CLOTH_WORK_ARENA* arena = getArena();
    lock();
    scratch.count = m_colliderCount;
    if (hasEnabledColliders()) {
        scratch.shapes = static_cast<S_CLOTH_COLLIDER*>(
            clothArenaPush(arena, scratch.count * uint32_t(sizeof(S_CLOTH_COLLIDER))));
        scratch.pushes += scratch.shapes != nullptr;
        if (scratch.shapes != nullptr)
            scratch.contacts = static_cast<S_CLOTH_CONTACT*>(
                clothArenaPush(arena, points * uint32_t(sizeof(S_CLOTH_CONTACT))));
        scratch.pushes += scratch.contacts != nullptr;
        if (scratch.contacts != nullptr)
            buildColliderShapes(scratch.count, scratch.shapes, h, 1, snapshot);
    }
    unlock();
    return scratch;
}

// Pops as many pushes as were counted, so anything pushed later must be popped first. The count
// ends at 0, and a second call does nothing.
void CClothBaseObject::giveBackStepColliders(StepColliders* scratch) {
    S_CLOTH_WORK_ARENA* arena = getArena();
    for (; scratch->pushes > 0; --scratch->pushes)
        clothArenaPop(arena);
}

void CClothBaseObject::setSecondModelData(CModelData* modelData) {
    ObjectLock guard(this);
    if (modelData == m_secondModelData)
        return;
    // The new reference is taken before the old one is released, and setting the same model data
    // again returns early without a reset.
    if (modelData != nullptr)
        modelData->addRef();
    if (m_secondModelData != nullptr)
        m_secondModelData->release();
    m_secondModelData = modelData;
    requestReset();
    updateVariantSkipMask();
}

// ---- double-buffered hand-over ----

void CClothBaseObject::publishColliderBones() {
    if (!isDoubleBuffered())
        return;
    // Picks the buffer that publishSnapshot filled last, since that call flips the low bit after
    // choosing. After a publish at phase 0 wrote buffer 0, the phase's low bit is 1 and buffer 0
    // is chosen here.
    ClothPoseSnapshot* target = m_snapshotBuffers[(m_snapshotPhase & 1u) != 0 ? 0 : 1];
    const Matrix4** slots = target->colliderBones();
    for (uint32_t i = 0; i < m_colliderCount; ++i) {
        const S_CLOTH_COLLIDER_STATE& entry = m_colliders[i];
        slots[i] = entry.boneSource != nullptr
                       ? entry.boneSource->getWorldMatrixPointer(int32_t(entry.shape->bone))
                       : nullptr;
    }
}

// Records pointers to the current bones for a later step. The collider and root matrices are
// referenced, not copied, so they must stay valid until the step has read them. A null instance
// leaves the views at their defaults.
void CClothBaseObject::publishSnapshot(IClothModelInstance* instance) {
    ClothPoseSnapshot* buffer = nullptr;
    {
        ObjectLock guard(this);
        buffer = m_snapshotBuffers[m_snapshotPhase & 1u];
        m_snapshotPhase ^= 1u;
    }
    if (buffer == nullptr)
        return;
    ClothInstanceView primary, secondary;
    if (instance != nullptr) {
        primary = instance->getClothInstance(false);
        secondary = instance->getClothInstance(true);
    }
    const ClothBoneMap primaryMap = clothVariantBoneMap(primary.modelData, primary.variant);
    const ClothBoneMap secondaryMap = clothVariantBoneMap(secondary.modelData, secondary.variant);
    buffer->primaryBones = primary.boneMatrices;
    buffer->secondaryBones = secondary.modelData != nullptr ? secondary.boneMatrices : nullptr;
    buffer->primaryField = primaryMap.field;
    buffer->secondaryField = secondaryMap.field;
    buffer->primaryMap = primaryMap.entries;
    buffer->secondaryMap = secondaryMap.entries;
    buffer->primaryLength = primaryMap.length;
    buffer->secondaryLength = secondaryMap.length;
    buffer->root = m_boneSource != nullptr ? m_boneSource->getWorldMatrixPointer(m_rootBone) : nullptr;
    const Matrix4** slots = buffer->colliderBones();
    for (uint32_t i = 0; i < m_colliderCount; ++i) {
        const S_CLOTH_COLLIDER_STATE& entry = m_colliders[i];
        slots[i] = entry.boneSource != nullptr
                       ? entry.boneSource->getWorldMatrixPointer(int32_t(entry.shape->bone))
                       : nullptr;
    }
}

// Reads by bit 1 of the phase while publishing uses bit 0. From phase 0, a publish fills buffer 0
// (phase 1), a take returns it (phase 3), the next publish fills buffer 1 (phase 2) and the next
// take returns that (phase 0). This pairing holds only if publishes and takes alternate. The
// result is null when the block had no room for snapshots.
const ClothPoseSnapshot* CClothBaseObject::takeSnapshotForStep() {
    ObjectLock guard(this);
    const uint32_t selected = (m_snapshotPhase >> 1) & 1u;
    m_snapshotPhase ^= 2u;
    return m_snapshotBuffers[selected];
}

} // namespace vxgl
