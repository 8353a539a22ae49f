// Collision groups of one broad phase: up to 32 groups, each with two side masks over the objects'
// group bits, a member list and a handler, plus persistent contact-pair records. The broad phase
// offers every overlapping pair of an update; the table decides which groups share it, counts how
// many updates the contact has lasted, calls the handler on the updates the group's threshold rule
// selects, and at the end of the pass drops the records of pairs not offered again, with an
// end-of-contact call (count -1) when the group asks for one.
//
// A contact record holds a reference on both objects until it is dropped.
//
// Membership lives in the objects' four channel words: membership bits, side-B bits, same-side bits
// and the exclusive flag.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/spatial/EngineContainers.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl {

class CCollisionObject;
struct S_COLLISION_GROUP;

class ICollisionGroupHandler {
public:
    virtual ~ICollisionGroupHandler() = default;
    // count is the number of earlier updates of this contact, or -1 when it ended (user null).
    virtual void onContact(const S_COLLISION_GROUP& group, CCollisionObject* a, CCollisionObject* b, int64_t count,
                           void* user) = 0;
};

struct S_COLLISION_GROUP {
    // Flag bits.
    static constexpr uint64_t kCallUpToThreshold = 1;
    static constexpr uint64_t kInvertThreshold = 2;
    static constexpr uint64_t kNotConsumed = 4;
    static constexpr uint64_t kAlwaysEndCall = 8;
    // Types.
    static constexpr uint32_t kTypeSameSide = 1;
    static constexpr uint32_t kTypeExclusive = 2;

    ICollisionGroupHandler* handler = nullptr;
    uint64_t pairList = 0;
    uint32_t type = 0;
    int64_t threshold = -1;
    uint64_t flags = kNotConsumed;
    uint64_t userData[2] = {0, 0};
};

class CCollisionBpGroupTable {
public:
    static constexpr uint32_t kGroupCount = 32;
    enum Side : uint32_t { kSideA = 0, kSideB = 1 };

    // Member lists and pair records take their storage from allocator (null: the collision root's).
    explicit CCollisionBpGroupTable(IMemoryAllocator* allocator = nullptr);
    ~CCollisionBpGroupTable();
    void setAllocator(IMemoryAllocator* allocator);
    CCollisionBpGroupTable(const CCollisionBpGroupTable&) = delete;
    CCollisionBpGroupTable& operator=(const CCollisionBpGroupTable&) = delete;

    // The slot, or -1 when all are in use. handler replaces the descriptor's.
    int32_t addGroup(const S_COLLISION_GROUP& group, ICollisionGroupHandler* handler);
    bool removeGroup(uint32_t slot);
    void removeAllGroups();
    bool isGroupActive(uint32_t slot);
    uint32_t groupType(uint32_t slot) const { return slot < kGroupCount ? m_slots[slot].group.type : 0; }
    uint64_t activeCount() const { return m_activeCount; }

    bool addSideBit(uint32_t slot, uint32_t bit, uint32_t side);
    bool removeSideBit(uint32_t slot, uint32_t bit);

    bool registerObject(CCollisionObject* object);
    bool registerObjectInGroup(uint32_t slot, CCollisionObject* object, uint32_t side, bool sameSide, bool exclusive);
    bool unregisterObject(CCollisionObject* object);
    bool unregisterObjectFromGroup(uint32_t slot, CCollisionObject* object);
    uint64_t memberCount(uint32_t slot) const { return slot < kGroupCount ? m_slots[slot].members.size() : 0; }

    // The pass holds the table's lock from begin to end; handlers run inside it.
    void beginPairPass();
    bool dispatchPair(CCollisionObject* a, CCollisionObject* b, void* user);
    void endPairPass();
    uint64_t pairRecordCount(uint32_t list) const { return list < kGroupCount ? m_pairs[list].size() : 0; }

private:
    struct Slot {
        S_COLLISION_GROUP group;
        CEngineVector<CCollisionObject*> members;
        uint64_t sideMasks[2] = {0, 0};
    };
    struct PairRecord {
        CCollisionObject* a;
        CCollisionObject* b;
        const S_COLLISION_GROUP* group;
        int64_t count;
        uint8_t touched;
    };

    bool joinUnlocked(uint32_t slot, CCollisionObject* object, uint32_t side, bool sameSide, bool exclusive);
    bool removeMemberUnlocked(uint32_t slot, CCollisionObject* object);
    void removeGroupUnlocked(uint32_t slot);
    bool offer(uint32_t slot, CCollisionObject* a, CCollisionObject* b, void* user);

    SpinLock m_lock{-1, 0};
    uint32_t m_activeMask = 0;
    uint64_t m_activeCount = 0;
    bool m_inPass = false;
    Slot m_slots[kGroupCount];
    CEngineVector<PairRecord> m_pairs[kGroupCount];
};

} // namespace vxgl
