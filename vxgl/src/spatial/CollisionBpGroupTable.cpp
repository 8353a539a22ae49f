// Group membership, the choice of the groups that share a pair, contact counting and the end of
// contacts.
#include "vxgl/spatial/CollisionBpGroupTable.h"

#include <algorithm>
#include <new>

#include "vxgl/collision/CollisionObject.h"

namespace vxgl {

namespace {

// Turns touching pairs into handler calls for up to kGroupCount collision groups. Joining a group
// takes a reference on the object and sets the slot's bit in channel words kept on the object
// itself, so dispatchPair picks a pair's groups by bit operations instead of searching member
// lists. A pass runs beginPairPass, then dispatchPair for the pairs, then endPairPass; the first
// call takes m_lock and the last gives it back, so handlers run with it held. Pair records outlive
// a pass, count the passes that touched them, and are dropped by the first pass that does not.
enum BpGroupChannel : uint32_t { kGroupMembershipWord = 0, kGroupSideBWord = 1, kGroupSameSideWord = 2, kGroupExclusiveWord = 3 };

uint32_t* groupChannels(CCollisionObject* object) { return object->getChannelWords(); }

} // namespace

CCollisionBpGroupTable::CCollisionBpGroupTable(IMemoryAllocator* allocator) { setAllocator(allocator); }

void CCollisionBpGroupTable::setAllocator(IMemoryAllocator* allocator) {
    for (Slot& slot : m_slots)
        slot.members.setAllocator(allocator);
    for (auto& list : m_pairs)
        list.setAllocator(allocator);
}

// Groups give back their member references first, then the leftover pair records give back the two
// references each took in offer. No end-of-contact call is made here.
CCollisionBpGroupTable::~CCollisionBpGroupTable() {
    removeAllGroups();
    for (auto& list : m_pairs) {
        for (PairRecord& record : list) {
            record.a->release();
            record.b->release();
        }
        list.clear();
    }
}

// Takes the lowest free slot, so an active mask of 0b1011 yields slot 2. Returns -1 when every
// slot is in use.
int32_t CCollisionBpGroupTable::addGroup(const S_COLLISION_GROUP& group, ICollisionGroupHandler* handler) {
    SpinLockGuard guard(&m_lock);
    for (uint32_t i = 0; i < kGroupCount; ++i) {
        if ((m_activeMask >> i) & 1u)
            continue;
        m_activeMask |= 1u << i;
        Slot& slot = m_slots[i];
        slot.sideMasks[0] = slot.sideMasks[1] = 0;
        slot.group = group;
        slot.group.handler = handler;
        // offer uses this value to index m_pairs, so it is held within the array.
        slot.group.pairList = std::min<uint64_t>(group.pairList, kGroupCount - 1);
        ++m_activeCount;
        return int32_t(i);
    }
    return -1;
}

// The caller holds m_lock and has checked that the slot is active, since the count drops
// unconditionally.
void CCollisionBpGroupTable::removeGroupUnlocked(uint32_t i) {
    --m_activeCount;
    m_activeMask &= ~(1u << i);
    Slot& slot = m_slots[i];
    // The members are let go from a list of their own, so the slot is empty while they go; the
    // storage goes with that list.
    CEngineVector<CCollisionObject*> members;
    members.swap(slot.members);
    slot.members.setAllocator(members.getAllocator());
    for (CCollisionObject* member : members) {
        uint32_t* words = groupChannels(member);
        words[kGroupMembershipWord] &= ~(1u << i);
        words[kGroupSameSideWord] &= ~(1u << i);
        // An exclusive member belongs to this one group alone, so the whole word can go; for other
        // members it is already 0.
        words[kGroupExclusiveWord] = 0;
        member->release();
    }
}

bool CCollisionBpGroupTable::removeGroup(uint32_t slot) {
    SpinLockGuard guard(&m_lock);
    if (slot >= kGroupCount || ((m_activeMask >> slot) & 1u) == 0)
        return false;
    removeGroupUnlocked(slot);
    return true;
}

void CCollisionBpGroupTable::removeAllGroups() {
    if (m_activeCount == 0)
        return;
    for (uint32_t i = 0; i < kGroupCount; ++i) {
        SpinLockGuard guard(&m_lock);
        if ((m_activeMask >> i) & 1u)
            removeGroupUnlocked(i);
    }
}

bool CCollisionBpGroupTable::isGroupActive(uint32_t slot) {
    SpinLockGuard guard(&m_lock);
    return slot < kGroupCount && ((m_activeMask >> slot) & 1u) != 0;
}

// A bit belongs to one side at most: if bit 5 (value 0x20) is on side B, adding it to side A fails
// and changes nothing. Adding it again to its own side succeeds.
bool CCollisionBpGroupTable::addSideBit(uint32_t slot, uint32_t bit, uint32_t side) {
    if (slot >= kGroupCount || bit >= 32 || side > 1)
        return false;
    SpinLockGuard guard(&m_lock);
    uint64_t* masks = m_slots[slot].sideMasks;
    const uint64_t value = uint64_t(1) << bit;
    if ((masks[1 - side] & value) != 0)
        return false;
    masks[side] |= value;
    return true;
}

bool CCollisionBpGroupTable::removeSideBit(uint32_t slot, uint32_t bit) {
    if (slot >= kGroupCount || bit >= 32)
        return false;
    SpinLockGuard guard(&m_lock);
    uint64_t* masks = m_slots[slot].sideMasks;
    const uint64_t value = uint64_t(1) << bit;
    const bool inA = (masks[0] & value) != 0;
    const bool inB = (masks[1] & value) != 0;
    masks[0] &= ~value;
    masks[1] &= ~value;
    return inA != inB;
}

// The caller holds m_lock. An object in an exclusive group can join no other, and an object with
// any membership cannot join an exclusive one. Success takes one reference, which leaving the
// group gives back.
bool CCollisionBpGroupTable::joinUnlocked(uint32_t slot, CCollisionObject* object, uint32_t side, bool sameSide,
                                          bool exclusive) {
    uint32_t* words = groupChannels(object);
    if (words[kGroupExclusiveWord] != 0)
        return false;
    if (exclusive) {
        if (words[kGroupMembershipWord] != 0)
            return false;
        words[kGroupExclusiveWord] = 1;
    }
    Slot& s = m_slots[slot];
    // A full member list grows by 64 entries.
    if (s.members.full() && !s.members.reserve(s.members.capacity() + 64)) {
        if (exclusive)
            words[kGroupExclusiveWord] = 0;
        return false;
    }
    s.members.append(object);
    words[kGroupMembershipWord] |= 1u << slot;
    // The bit is written both ways because leaving a group does not clear it; a value left from an
    // earlier membership would otherwise decide the side.
    if (side == kSideB)
        words[kGroupSideBWord] |= 1u << slot;
    else
        words[kGroupSideBWord] &= ~(1u << slot);
    if (sameSide)
        words[kGroupSameSideWord] |= 1u << slot;
    object->addRef();
    return true;
}

// Matches the object's group bits against each active slot, side A before side B. A refused join
// ends the walk with false, while groups joined before it stay joined; matching no group still
// returns true.
bool CCollisionBpGroupTable::registerObject(CCollisionObject* object) {
    if (object == nullptr || object->getGroupBits() == 0)
        return false;
    SpinLockGuard guard(&m_lock);
    const uint64_t bits = object->getGroupBits();
    for (uint32_t i = 0; i < kGroupCount; ++i) {
        if (((m_activeMask >> i) & 1u) == 0)
            continue;
        const Slot& slot = m_slots[i];
        uint32_t side;
        if ((bits & slot.sideMasks[0]) != 0)
            side = kSideA;
        else if ((bits & slot.sideMasks[1]) != 0)
            side = kSideB;
        else
            continue;
        const uint32_t type = slot.group.type;
        if (!joinUnlocked(i, object, side, type == S_COLLISION_GROUP::kTypeSameSide,
                          type == S_COLLISION_GROUP::kTypeExclusive))
            return false;
    }
    return true;
}

bool CCollisionBpGroupTable::registerObjectInGroup(uint32_t slot, CCollisionObject* object, uint32_t side,
                                                   bool sameSide, bool exclusive) {
    if (object == nullptr || slot >= kGroupCount)
        return false;
    SpinLockGuard guard(&m_lock);
    return joinUnlocked(slot, object, side, sameSide, exclusive);
}

bool CCollisionBpGroupTable::removeMemberUnlocked(uint32_t slot, CCollisionObject* object) {
    CEngineVector<CCollisionObject*>& members = m_slots[slot].members;
    const auto found = std::find(members.begin(), members.end(), object);
    if (found == members.end())
        return false;
    uint32_t* words = groupChannels(object);
    words[kGroupExclusiveWord] = 0;
    words[kGroupMembershipWord] &= ~(1u << slot);
    words[kGroupSameSideWord] &= ~(1u << slot);
    members.erase(uint64_t(found - members.begin()));
    // This comes last because the words changed above live in the object, and this may be its last
    // reference.
    object->release();
    return true;
}

// Goes by the side masks, not by the membership word: a group joined by slot without a matching
// bit is left through unregisterObjectFromGroup.
bool CCollisionBpGroupTable::unregisterObject(CCollisionObject* object) {
    if (object == nullptr || object->getGroupBits() == 0)
        return false;
    SpinLockGuard guard(&m_lock);
    const uint64_t bits = object->getGroupBits();
    for (uint32_t i = 0; i < kGroupCount; ++i) {
        if (((m_activeMask >> i) & 1u) == 0)
            continue;
        const Slot& slot = m_slots[i];
        if ((bits & (slot.sideMasks[0] | slot.sideMasks[1])) == 0)
            continue;
        if (!removeMemberUnlocked(i, object))
            return false;
    }
    return true;
}

bool CCollisionBpGroupTable::unregisterObjectFromGroup(uint32_t slot, CCollisionObject* object) {
    if (object == nullptr || slot >= kGroupCount)
        return false;
    SpinLockGuard guard(&m_lock);
    return removeMemberUnlocked(slot, object);
}

void CCollisionBpGroupTable::beginPairPass() {
    m_lock.lock();
    for (auto& list : m_pairs)
        for (PairRecord& record : list)
            record.touched = 0;
    m_inPass = true;
}

// Returns whether the group consumes the pair, which depends on its flags and not on whether the
// handler was called. A missing handler or no room for a record gives false.
bool CCollisionBpGroupTable::offer(uint32_t i, CCollisionObject* a, CCollisionObject* b, void* user) {
    if (i >= kGroupCount || m_slots[i].group.handler == nullptr)
        return false;
    const S_COLLISION_GROUP& group = m_slots[i].group;
    // Ordering by address lets (x, y) and (y, x) find the same record; the handler receives the
    // objects in this order too.
    CCollisionObject* low = a < b ? a : b;
    CCollisionObject* high = a < b ? b : a;
    CEngineVector<PairRecord>& list = m_pairs[group.pairList];
    // Groups with the same pairList share one record per pair. The first group offered in a pass
    // touches it, and the others then make no call.
    PairRecord* record =
        std::find_if(list.begin(), list.end(), [&](const PairRecord& r) { return r.a == low && r.b == high; });
    if (record == list.end()) {
        // A full list grows by 64 records; without room there is no dispatch.
        if (list.full() && !list.reserve(list.capacity() + 64))
            return false;
        list.append(PairRecord{low, high, &group, 0, 0});
        // A record outlives the pass in which its objects may be removed and released: it keeps
        // them alive until its end-of-contact call.
        low->addRef();
        high->addRef();
        record = list.end() - 1;
    }
    if (record->touched == 0) {
        bool call;
        // The count equal to the threshold calls in either mode. With threshold 3,
        // kCallUpToThreshold calls on counts 0 to 3; adding kInvertThreshold calls on 3 and
        // everything above.
        if (record->count == group.threshold)
            call = true;
        else if ((group.flags & S_COLLISION_GROUP::kCallUpToThreshold) != 0)
            call = (record->count <= group.threshold) != ((group.flags & S_COLLISION_GROUP::kInvertThreshold) != 0);
        else
            call = false;
        record->touched = 1;
        const int64_t count = record->count++;
        if (call)
            group.handler->onContact(group, record->a, record->b, count, user);
    }
    return (group.flags & S_COLLISION_GROUP::kNotConsumed) == 0;
}

// If either object is exclusive, only the exclusive one's group is offered the pair, whether or
// not the other object is a member; two members of the same exclusive group are not reported.
bool CCollisionBpGroupTable::dispatchPair(CCollisionObject* x, CCollisionObject* y, void* user) {
    const uint32_t* wx = groupChannels(x);
    const uint32_t* wy = groupChannels(y);
    uint32_t offered;
    if (wx[kGroupExclusiveWord] != 0) {
        if (wy[kGroupExclusiveWord] != 0 && wx[kGroupMembershipWord] == wy[kGroupMembershipWord])
            return false;
        offered = wx[kGroupMembershipWord];
    } else if (wy[kGroupExclusiveWord] != 0) {
        offered = wy[kGroupMembershipWord];
    } else {
        const uint32_t shared = wx[kGroupMembershipWord] & wy[kGroupMembershipWord];
        if (shared == 0)
            return false;
        const bool sameSideGroup = (shared & wx[kGroupSameSideWord]) != 0;
        // Sides are compared in shared slots only. With shared 0b0110 and side words 0b0010 and
        // 0b0000, the masked XOR is 0b0010: the sides differ in slot 1, and both shared slots are
        // offered the pair.
        const bool sameSides = ((wx[kGroupSideBWord] ^ wy[kGroupSideBWord]) & shared) == 0;
        if (!sameSideGroup && sameSides)
            return false;
        offered = shared;
    }
    bool consumed = false;
    for (uint32_t i = 0; i < kGroupCount; ++i)
        if ((offered >> i) & 1u)
            consumed = offer(i, x, y, user) || consumed;
    return consumed;
}

// Compacts each list in place: of records touched, untouched, touched, the third moves into the
// second place and the size becomes 2. The dropped record's objects are released only after its
// end call, which passes count -1 and a null user pointer.
void CCollisionBpGroupTable::endPairPass() {
    for (auto& list : m_pairs) {
        auto kept = list.begin();
        for (auto record = list.begin(); record != list.end(); ++record) {
            if (record->touched != 0) {
                *kept++ = *record;
                continue;
            }
            const S_COLLISION_GROUP& group = *record->group;
            if ((group.threshold == -1 || (group.flags & S_COLLISION_GROUP::kAlwaysEndCall) != 0) &&
                group.handler != nullptr)
                group.handler->onContact(group, record->a, record->b, -1, nullptr);
            record->a->release();
            record->b->release();
        }
        list.resize(uint64_t(kept - list.begin()));
    }
    m_inPass = false;
    m_lock.unlock();
}

} // namespace vxgl
