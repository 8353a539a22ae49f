// The kinematic capsule that moves field characters and the field camera through the world. Each
// step gathers contact planes from every object of its broad phase, slides the wanted displacement
// along the planes it touches, pushes itself out of what it has sunk into, sweeps the rest of the
// motion against every object for the first time of impact and moves. There is no mass, gravity or
// rotation: the owner sets a displacement per step and calls step. One thread steps a body at a
// time; the broad phase may call sweepAgainst and collectContactsFrom from others, under the body's
// lock.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl {

class CCollisionBroadPhase;

struct S_COLL_CONTACT_PLANE {
    // Unit normal from the obstacle toward the body.
    S_COLL_PLANE plane;
    // Minus the penetration distance; for the blocking contact, the distance travelled to the hit.
    float depth;
    // The approach speed while a slide is computed, the depth during push-out.
    float scratch;
    // Confirmed during the current step.
    uint8_t active;
};

class alignas(128) CCollisionBody final : public CResource {
public:
    static constexpr int16_t kAllocCategory = 17;
    // Contact storage grows by this many entries.
    static constexpr uint64_t kContactGrowStep = 64;

    // Over a capsule object; the body takes over the caller's reference of it. allocator frees the
    // body's block on the last release (null: the caller owns the block) and holds the contacts.
    CCollisionBody(CCollisionObject* object, IMemoryAllocator* allocator);
    ~CCollisionBody() override;

    void destroySelf() override;

    bool attach(CCollisionBroadPhase* broadPhase);
    void detach(CCollisionBroadPhase* broadPhase);

    void setPosition(const CollVector& p);
    void translate(const CollVector& v);
    const CollVector& getPosition() const { return m_position; }
    void setVelocity(const CollVector& v) { m_velocity = v; }
    const CollVector& getVelocity() const { return m_velocity; }
    bool isOnGround() const { return m_onGround; }
    void setScale(const CollVector& v) { m_object->setScale(v); }
    void getScale(CollVector& out) const { m_object->getScale(out); }

    void setGroupBits(uint64_t bits) { m_object->setGroupBits(bits); }
    void setMaskBits(uint64_t bits) { m_object->setMaskBits(bits); }
    void setGroupIndex(uint32_t n) { m_object->setGroupIndex(n); }
    void addMaskIndex(uint32_t n) { m_object->addMaskIndex(n); }
    uint64_t getGroupBits() const { return m_object->getGroupBits(); }
    uint64_t getMaskBits() const { return m_object->getMaskBits(); }
    int32_t getGroupIndex() const { return m_object->getGroupIndex(); }

    CCollisionObject* getObject() const { return m_object; }
    CCollisionBroadPhase* getBroadPhase() const { return m_broadPhase; }

    // One move; flag is handed to the broad-phase queries and changes no result.
    void step(bool flag);
    // Time of impact in [0, 1] of the current velocity against other.
    float sweepAgainst(const CCollisionObject& other, bool flag);
    void collectContactsFrom(const CCollisionObject& other, bool flag);

    // The push along one listed contact that leaves the other listed contacts alone where it can.
    CollVector computePushOut(float scale, uint64_t index);

    uint64_t getContactCount() const { return m_contactCount; }
    const S_COLL_CONTACT_PLANE* getContacts() const { return m_contacts; }
    // Appends a contact to the list; false when the storage cannot grow (the list stays as it was).
    bool appendContact(const S_COLL_CONTACT_PLANE& contact);
    void clearContacts() { m_contactCount = 0; }

    float contactTolerance = COLL_EPSILON;
    float skinDepth = 0.005f;
    float slopeAngle = 90.0f;
    float groundAngle = 90.0f;
    uint64_t iterationLimit = 5;

private:
    struct S_BODY_CANDIDATE {
        CollVector normal;
        float depth;
    };

    void refreshContacts(bool flag);
    void resolve(bool flag);
    // The motion the listed contacts allow for the velocity.
    CollVector computeSlideVelocity();
    // The capsule's witnesses a and b into a candidate plane.
    S_BODY_CANDIDATE makeCandidate(const S_COLL_CAPSULE& capsule, const CollVector& a, const CollVector& b) const;
    CollVector getCoreNormal(const S_COLL_CAPSULE& capsule, const CollVector& a) const;
    void noteCandidate(const S_BODY_CANDIDATE& candidate);
    void storeHit(const CollVector& normal, float travel);
    float sweepBroadPhase(bool flag);

    CollVector m_velocity{0.0f, 0.0f, 0.0f, 0.0f};
    IMemoryAllocator* m_allocator;
    CollVector m_position{0.0f, 0.0f, 0.0f, 1.0f};
    CollVector m_up{0.0f, 1.0f, 0.0f, 0.0f};
    bool m_onGround = false;
    CCollisionObject* m_object;
    CCollisionBroadPhase* m_broadPhase = nullptr;
    // Pauses a few times, then gives up the time slice between tries.
    SpinLock m_lock{64, 0};
    uint64_t m_contactCount = 0;
    uint64_t m_contactCapacity = 0;
    S_COLL_CONTACT_PLANE* m_contacts = nullptr;
    S_COLL_CONTACT_PLANE m_staged{};
    S_COLL_CONTACT_PLANE m_blocking{};
    // The skin-inflated capsule the gathering uses: a private copy, so that the shared object's
    // radius never changes under another thread's query.
    S_COLL_CAPSULE m_gatherCapsule{};
    bool m_gathering = false;
};

} // namespace vxgl
