// The collision object: the unit through which users of the collision layer place one shape of one
// of the eight kinds in the world and ask questions of it. Every geometric operation goes through
// one table of plain functions indexed by operation and shape kind. Changes are made under the
// object's spin lock and tell the object's broad phase once that it moved: a moved object is queued
// at most once until the broad phase clears its update-pending flag. Getters copy the shape under
// the same lock and answer from the copy, so a reader never sees a half-moved shape.
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CCollisionBroadPhase;
class CCollisionObjectPool;

// Room for the largest shape record.
inline constexpr uint64_t kCollShapeStorageSize = 112;

struct alignas(16) S_COLL_SHAPE_STORAGE {
    uint8_t bytes[kCollShapeStorageSize];
};

// The shape operation table: one row per operation, one column per kind. Row functions work on a
// shape record; the object hands them its own record or a copy of it.
struct S_COLL_SHAPE_OPERATIONS {
    void (*getPosition[kCollShapeKindCount])(CollVector& out, const void* shape);
    void (*setPosition[kCollShapeKindCount])(void* shape, const CollVector& p);
    void (*getScale[kCollShapeKindCount])(CollVector& out, const void* shape);
    void (*setScale[kCollShapeKindCount])(void* shape, const CollVector& v);
    void (*multiplyScale[kCollShapeKindCount])(void* shape, const CollVector& v);
    void (*setRotation[kCollShapeKindCount])(void* shape, const Quaternion& q);
    bool (*containsPoint[kCollShapeKindCount])(const void* shape, const CollVector& p);
    void (*getBounds[kCollShapeKindCount])(S_COLL_BOUNDS& out, const void* shape);
    // options: the mesh reads a cull-back-faces byte, the height field an S_COLL_HF_RAY_OPTIONS.
    bool (*castRay[kCollShapeKindCount])(CollVector& point, CollVector& normal, const void* shape,
                                         const S_COLL_RAY& ray, const void* options);
};

const S_COLL_SHAPE_OPERATIONS& getShapeOperationTable();

class CCollisionObject final : public CResource {
public:
    // Constructs an object of the kind over a copy of record (kShapeRecordSizes[kind] bytes) in block,
    // which comes from pool and goes back there on the last release. The object takes over one
    // reference of the data resource of kinds 5, 6 and 7. Its rotation is derived from the record and
    // applied to it. Reference count 1.
    static CCollisionObject* construct(void* block, CollShapeKind kind, const void* record, CCollisionObjectPool* pool);

    void destroySelf() override;

    // w = 1.
    void getPosition(CollVector& out) const;
    void setPosition(const CollVector& p);
    void getScale(CollVector& out) const;
    void setScale(const CollVector& v);
    void multiplyScale(float s);
    void setRotation(const Quaternion& q);
    Quaternion getRotation() const;
    void getTransform(Matrix4& out) const;
    bool containsPoint(const CollVector& p) const;
    void getBounds(S_COLL_BOUNDS& out) const;
    bool castRay(CollVector& point, CollVector& normal, const S_COLL_RAY& ray, const void* options) const;

    uint64_t getShapeSize() const { return kShapeRecordSizes[m_kind]; }
    // The record itself, for an owner that knows no other thread moves the object.
    const void* getShape() const { return &m_shape; }
    // A consistent copy of the record (getShapeSize() bytes are meaningful).
    void copyShape(S_COLL_SHAPE_STORAGE& out) const;
    CollShapeKind getKind() const { return CollShapeKind(m_kind); }

    // True when the pair is skipped: this object's mask meets the other's groups or its groups meet
    // the other's mask.
    bool ignores(const CCollisionObject& other) const;
    void setGroupBits(uint64_t bits);
    void setMaskBits(uint64_t bits);
    // Bit n mod 32 as a 32-bit signed word widened with its sign: index 31 sets bits 31 to 63.
    void setGroupIndex(uint32_t n);
    void addMaskIndex(uint32_t n);
    // The lowest index whose widened bit meets the group bits, or -1.
    int32_t getGroupIndex() const;
    uint64_t getGroupBits() const { return m_groupBits.load(std::memory_order_relaxed); }
    uint64_t getMaskBits() const { return m_maskBits.load(std::memory_order_relaxed); }

    // Setting the flag on an object that is not pending tells its broad phase of a move first.
    // Taken under the object's lock, so that a broad phase clearing the flag and a mover sending its
    // notice never cross: every move after the clearing is noticed again.
    void setUpdatePending(bool flag);
    // The broad phase's clearing after an update, given the box the update took of the object:
    // under the object's lock, the flag is cleared when the object's bounds are still that box.
    // Otherwise the object moved after the box was taken, while the flag was set, so its move sent
    // no notice; the flag stays and the answer is true (the broad phase keeps it listed).
    bool clearUpdatePendingUnlessMoved(const float max[3], const float min[3]);
    bool isUpdatePending() const { return m_updatePending.load(std::memory_order_acquire) != 0; }
    CCollisionBroadPhase* getBroadPhase() const { return m_broadPhase; }
    int64_t getBroadPhaseIndex() const { return m_broadPhaseIndex; }

    void* getUserPointer() const { return m_userPointer; }
    void setUserPointer(void* p) { m_userPointer = p; }
    // The user data block (data, buffer, user pointer) and the flag word, set together under the
    // object's lock; the getter copies the block under the same lock.
    void setUserBlock(uint16_t flags, void* data, void* buffer, void* pointer);
    void getUserBlock(void** data, void** buffer, void** pointer) const;
    uint16_t getFlagBits() const;
    void setFlagBits(uint16_t bits);
    // The broad phase's pair-callback channels own these four words.
    uint32_t* getChannelWords() { return m_channelWords; }

private:
    friend class CCollisionBroadPhase;

    CCollisionObject(CollShapeKind kind, CCollisionObjectPool* pool);
    ~CCollisionObject() override;

    void lock() const;
    void unlock() const;
    // Under the lock: tells the broad phase once, then marks the object pending.
    void noteMoved();
    void copyShapeUnlocked(S_COLL_SHAPE_STORAGE& out) const { out = m_shape; }

    std::atomic<uint64_t> m_groupBits{0};
    std::atomic<uint64_t> m_maskBits{0};
    uint32_t m_channelWords[4] = {0, 0, 0, 0};
    Quaternion m_rotation{0.0f, 0.0f, 0.0f, 1.0f};
    mutable std::atomic<int32_t> m_lockWord{0};
    void* m_userPointer = nullptr;
    void* m_userData = nullptr;
    void* m_userBuffer = nullptr;
    uint16_t m_flagBits = 1;
    uint8_t m_kind;
    std::atomic<uint8_t> m_updatePending{1};
    CCollisionBroadPhase* m_broadPhase = nullptr;
    int64_t m_broadPhaseIndex = -1;
    CCollisionObjectPool* m_pool;
    S_COLL_SHAPE_STORAGE m_shape;
};

} // namespace vxgl
