// The kinematic capsule body: contact gathering, sliding, push-out and the conservative sweep.
#include "vxgl/collision/CollisionBody.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

#include "vxgl/collision/BoxSeparatingAxis.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/collision/HeightFieldSweep.h"
#include "vxgl/collision/MeshCapsuleQueries.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/collision/PlaneQueries.h"
#include "vxgl/spatial/CollisionBroadPhase.h"

namespace vxgl {

namespace {

// Two unit normals count as the same plane above this dot product.
constexpr float kBodySameDirection = 1.0f - COLL_EPSILON;
constexpr float kBodyRadiansPerDegree = 0.017453292f;
// A move the contacts did not turn still gives (m / |m|) . dir a hair below 1 by rounding; the
// slope test allows that much, or a body with a slope angle of 0 (cos 1) could move only along an
// axis, every other step being taken for a turn up a slope.
constexpr float kBodyTurnRounding = 1.0e-6f;
// Candidate planes one gathering takes from one object.
constexpr int kBodyCandidateRoom = 16;

CollVector planeNormalOf(const S_COLL_CONTACT_PLANE& contact) {
    return planeNormal(contact.plane);
}

// A contact keeps just a direction here: the plane distance is set to 0, and how far the body is
// in the plane is held in depth.
void setContactNormal(S_COLL_CONTACT_PLANE& contact, const CollVector& n) {
    contact.plane = S_COLL_PLANE{n.x(), n.y(), n.z(), 0.0f};
}

// Projects v onto the contact's plane. False when the projection has no length (v is kept) or when
// it turns against reference.
bool projectOntoContactPlane(CollVector& v, const S_COLL_CONTACT_PLANE& contact, const CollVector& reference,
                             bool& failed) {
    // Takes out the part of v along n and keeps the rest, so n must be a unit normal. The callers
    // in computeSlideVelocity read failed and drop the returned bool, because a vector that lost
    // its length must become a full stop there.
    const CollVector n = planeNormalOf(contact);
    const float s = dot3(n, v);
    CollVector projected(v.x() - n.x() * s, v.y() - n.y() * s, v.z() - n.z() * s, v.w() - s * contact.plane.d);
    if (length3(projected) < COLL_FINE_EPSILON) {
        failed = true;
        return false;
    }
    failed = false;
    v = projected;
    return dot3(projected, reference) >= 0.0f;
}

// Moves the two contacts of smallest scratch to the front, ascending.
void orderTwoSmallest(S_COLL_CONTACT_PLANE* contacts, uint64_t count) {
    // Two rounds of a selection sort are enough, since the callers look at the first two contacts
    // alone. Scratch values 4, 3, 1, 2 become 1, 2, 4, 3: the tail is left unsorted. Contacts
    // really change places, so an index or reference taken before the call may name another
    // contact after it.
    for (uint64_t slot = 0; slot < 2 && slot < count; ++slot) {
        uint64_t best = slot;
        for (uint64_t i = slot + 1; i < count; ++i) {
            if (contacts[i].scratch < contacts[best].scratch)
                best = i;
        }
        if (best != slot) {
            const S_COLL_CONTACT_PLANE held = contacts[slot];
            contacts[slot] = contacts[best];
            contacts[best] = held;
        }
    }
}

// Holds the body's lock for one scope. collectContactsFrom and sweepAgainst leave through many
// early returns, and the destructor releases the lock on each of them. Copying is deleted because
// a copy would unlock a second time.
class BodyLockGuard {
public:
    explicit BodyLockGuard(SpinLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~BodyLockGuard() { m_lock.unlock(); }
    BodyLockGuard(const BodyLockGuard&) = delete;
    BodyLockGuard& operator=(const BodyLockGuard&) = delete;

private:
    SpinLock& m_lock;
};

} // namespace

// The position exists twice, in m_position and in the shared object. Both start from the object's
// own position with w forced to 1, and later moves must write both, because shape copies and
// sweeps read the object while the height field lookup reads m_position.
CCollisionBody::CCollisionBody(CCollisionObject* object, IMemoryAllocator* allocator)
    : m_allocator(allocator), m_object(object) {
    object->getPosition(m_position);
    m_position.w() = 1.0f;
    object->setPosition(m_position);
}

// Frees the contact list, the one allocation the body makes for itself. The collision object is
// not destroyed and the broad phase is not told, so detach is a separate call.
CCollisionBody::~CCollisionBody() {
    if (m_contacts != nullptr && m_allocator != nullptr)
        m_allocator->free(m_contacts);
    m_contacts = nullptr;
    m_contactCount = 0;
    m_contactCapacity = 0;
}

// For a body whose own memory came from the allocator it was given. Without an allocator nothing
// happens, not even the destructor.
void CCollisionBody::destroySelf() {
    // Copied to a local because the member must not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    if (allocator == nullptr)
        return;
    this->~CCollisionBody();
    allocator->free(this);
}

// A null broad phase gives false and leaves the body without one: step then gathers no contacts
// and sweeps report a free move.
bool CCollisionBody::attach(CCollisionBroadPhase* broadPhase) {
    m_broadPhase = broadPhase;
    return broadPhase != nullptr && broadPhase->addObject(m_object);
}

void CCollisionBody::detach(CCollisionBroadPhase* broadPhase) {
    // A broad phase other than the one stored by attach is ignored, so a late call for an old one
    // cannot cut the body off from its current one.
    if (broadPhase == nullptr || broadPhase != m_broadPhase)
        return;
    broadPhase->removeObject(m_object);
    m_broadPhase = nullptr;
}

void CCollisionBody::setPosition(const CollVector& p) {
    m_position = p;
    m_object->setPosition(m_position);
}

// Moves the body with no contact test or sweep; step is the path that respects obstacles.
void CCollisionBody::translate(const CollVector& v) {
    m_position = add4(m_position, v);
    m_object->setPosition(m_position);
}

// Adds a contact, growing the array by a fixed step when it is full. If memory cannot be had, it
// returns false and leaves the old list as it was. The argument must not refer into m_contacts,
// because the old array is freed before the contact is copied in; the callers pass m_staged and
// m_blocking, which live outside it.
bool CCollisionBody::appendContact(const S_COLL_CONTACT_PLANE& contact) {
    if (m_contactCount == m_contactCapacity) {
        if (m_allocator == nullptr)
            return false;
        const uint64_t capacity = m_contactCapacity + kContactGrowStep;
        S_ALLOC_TAG tag;
        tag.category = kAllocCategory;
        auto* grown = static_cast<S_COLL_CONTACT_PLANE*>(
            m_allocator->allocateAligned(capacity * sizeof(S_COLL_CONTACT_PLANE), 16, tag));
        if (grown == nullptr)
            return false;
        if (m_contactCount != 0)
            std::memcpy(grown, m_contacts, m_contactCount * sizeof(S_COLL_CONTACT_PLANE));
        // Freed after the copy and after the null check, so a failed growth never loses the
        // contacts already held.
        if (m_contacts != nullptr)
            m_allocator->free(m_contacts);
        m_contacts = grown;
        m_contactCapacity = capacity;
    }
    m_contacts[m_contactCount++] = contact;
    return true;
}

// Sweeps the body along m_velocity and returns the fraction of that move that is free, with 1 as
// the starting value. Callers therefore store the move to be tested in m_velocity first.
float CCollisionBody::sweepBroadPhase(bool flag) {
    float time = 1.0f;
    if (m_broadPhase != nullptr)
        m_broadPhase->sweepBody(time, *this, flag);
    return time;
}

// Runs one step: find the contacts, turn and shorten the move, then apply it. m_velocity is the
// displacement of a whole step, as no time factor is applied. resolve overwrites it with the move
// that was allowed, so after a blocked step it no longer holds the requested one.
void CCollisionBody::step(bool flag) {
    refreshContacts(flag);
    if (m_contactCount != 0)
        resolve(flag);
    else
        m_onGround = false;
    m_position = add4(m_position, m_velocity);
    m_object->setPosition(m_position);
}

// Rebuilds the contact list from the last one. Old contacts are first marked inactive, gathering
// wakes those that are found again, and the sweep then looks for a plane that lies ahead. At most
// two contacts are new in one refresh: m_staged from the gathering and m_blocking from the sweep.
void CCollisionBody::refreshContacts(bool flag) {
    for (uint64_t i = 0; i < m_contactCount; ++i)
        m_contacts[i].active = 0;
    m_staged.active = 0;
    // The largest float makes the first candidate or hit win the comparison, whatever its depth.
    m_staged.depth = FLT_MAX;
    m_blocking.active = 0;
    m_blocking.depth = FLT_MAX;

    // Gather with the skin-inflated copy of the capsule; the shared object keeps its radius.
    S_COLL_SHAPE_STORAGE storage;
    m_object->copyShape(storage);
    std::memcpy(&m_gatherCapsule, storage.bytes, sizeof(S_COLL_CAPSULE));
    // A radius of 0.5 with a skinDepth of 0.02 gathers at 0.51, so a surface just short of
    // touching already counts as a contact.
    m_gatherCapsule.radius *= 1.0f + skinDepth;
    m_gathering = true;
    if (m_broadPhase != nullptr)
        m_broadPhase->collectBodyContacts(*this, flag);
    m_gathering = false;

    // The returned time is dropped, as the sweep is run here for the contact that storeHit leaves
    // in m_blocking. It must follow the gathering, because storeHit compares hits with the
    // contacts that are active by then.
    sweepBroadPhase(flag);

    // Closes the gaps left by contacts that were not found again. This waits until both searches
    // are over, since they match against the old entries in place.
    uint64_t kept = 0;
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        if (m_contacts[i].active)
            m_contacts[kept++] = m_contacts[i];
    }
    m_contactCount = kept;
    if (m_staged.active)
        appendContact(m_staged);
    if (m_blocking.active)
        appendContact(m_blocking);
}

// Gives the unit direction from a point a to the nearest point of the capsule's core segment,
// which is the way the body has to move to get clear of a. Clamping the parameter to 0..1 makes
// the end points of the core answer for the round caps.
CollVector CCollisionBody::getCoreNormal(const S_COLL_CAPSULE& capsule, const CollVector& a) const {
    S_COLL_SEGMENT core;
    getCoreSegment(capsule, core);
    float t = getSegmentParameter(core, a);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    CollVector c;
    getSegmentPoint(c, core, t);
    const CollVector d = sub3(c, a);
    const float length = length3(d);
    // A witness on the core itself has no direction to it: the body is pushed straight up.
    if (!(length >= COLL_FINE_EPSILON))
        return m_up;
    return scale3(d, 1.0f / length);
}

CCollisionBody::S_BODY_CANDIDATE CCollisionBody::makeCandidate(const S_COLL_CAPSULE& capsule, const CollVector& a,
                                                               const CollVector& b) const {
    const CollVector d = sub3(b, a);
    const float length = length3(d);
    S_BODY_CANDIDATE candidate;
    candidate.depth = -length;
    // Points this close give no reliable direction. The core lies further from a than b does, so
    // the direction is taken from there.
    if (length < COLL_EPSILON)
        candidate.normal = getCoreNormal(capsule, a);
    else
        candidate.normal = scale3(d, 1.0f / length);
    return candidate;
}

// Merges one candidate into the contact state; the caller holds the lock. A listed contact with
// the same normal is updated in place, so a surface touched over many steps keeps one entry.
void CCollisionBody::noteCandidate(const S_BODY_CANDIDATE& candidate) {
    bool matched = false;
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        S_COLL_CONTACT_PLANE& listed = m_contacts[i];
        if (dot3(planeNormalOf(listed), candidate.normal) > kBodySameDirection) {
            // The first match of a gathering replaces the depth left from the last step, even by a
            // shallower one. Later matches replace it if they are deeper.
            if (!(listed.active && candidate.depth >= listed.depth)) {
                listed.depth = candidate.depth;
                setContactNormal(listed, candidate.normal);
            }
            listed.active = 1;
            matched = true;
            break;
        }
    }
    // m_staged follows the deepest candidate, matched or not, and is active if that one is new.
    // After a matched candidate at -0.02, a new one at -0.01 is not staged in this gathering.
    if (candidate.depth < m_staged.depth) {
        setContactNormal(m_staged, candidate.normal);
        m_staged.depth = candidate.depth;
        m_staged.active = matched ? 0 : 1;
    }
}

// Tests the capsule against one object and records what it finds. The lock is held throughout,
// because noteCandidate changes the contact list and takes no lock itself.
void CCollisionBody::collectContactsFrom(const CCollisionObject& other, bool) {
    BodyLockGuard guard(m_lock);
    if (&other == m_object || m_object->ignores(other))
        return;

    S_COLL_CAPSULE capsule;
    // During refreshContacts the inflated copy is used; a call at other times tests the capsule at
    // its true radius.
    if (m_gathering) {
        capsule = m_gatherCapsule;
    } else {
        S_COLL_SHAPE_STORAGE storage;
        m_object->copyShape(storage);
        std::memcpy(&capsule, storage.bytes, sizeof(S_COLL_CAPSULE));
    }

    S_BODY_CANDIDATE candidates[kBodyCandidateRoom];
    int candidateCount = 0;
    const CollShapeKind kind = other.getKind();
    // A mesh can yield several planes, so it fills the array itself and returns before the bounds
    // test below, which serves kinds that give a single pair of points.
    if (kind == COLL_SHAPE_MESH) {
        S_COLL_SHAPE_STORAGE otherShape;
        other.copyShape(otherShape);
        CollVector pushes[kMeshPushOutMax];
        const uint64_t count =
            getCapsuleMeshPushOut(*reinterpret_cast<const S_COLL_MESH*>(otherShape.bytes), pushes, capsule);
        for (uint64_t i = 0; i < count && candidateCount < kBodyCandidateRoom; ++i) {
            // A scaled mesh gives longer directions: the planes need unit normals.
            const CollVector n = normalize3(pushes[i]);
            // Written as a negation so that a NaN length is skipped along with a zero one.
            if (!(length3(n) > 0.0f))
                continue;
            candidates[candidateCount++] = S_BODY_CANDIDATE{n, pushes[i].w()};
        }
        for (int i = 0; i < candidateCount; ++i)
            noteCandidate(candidates[i]);
        return;
    }
    S_COLL_BOUNDS ownBounds;
    // The bounds are those of the capsule chosen above. Taking the object's own bounds would lose
    // contacts that just the skin reaches.
    getShapeOperationTable().getBounds[COLL_SHAPE_CAPSULE](ownBounds, &capsule);
    S_COLL_BOUNDS otherBounds;
    other.getBounds(otherBounds);
    if (!testBoundsOverlap(ownBounds, otherBounds))
        return;

    S_COLL_SHAPE_STORAGE otherShape;
    other.copyShape(otherShape);
    CollVector a;
    CollVector b;
    if (kind == COLL_SHAPE_HEIGHT_FIELD) {
        const auto& field = *reinterpret_cast<const S_COLL_HEIGHT_FIELD*>(otherShape.bytes);
        if (field.data == nullptr)
            return;
        noteHeightFieldUse(HeightFieldUse::BodyContact);
        S_COLL_TRIANGLE triangle;
        // Just the triangle under the body's x and z is tested, not each one the capsule covers.
        getHeightFieldTriangle(*field.data, triangle, m_position.x(), m_position.z());
        if (!getPenetration(a, b, capsule, triangle, nullptr))
            return;
        // Here b - a points down and would push the body through the ground. The triangle's whole
        // plane is asked instead, which leaves the triangle's edges out of the answer.
        if (a.y() > b.y()) {
            if (!getPenetration(a, b, capsule, triangle.plane, nullptr))
                return;
        }
    } else {
        if (!getShapePenetration(a, b, COLL_SHAPE_CAPSULE, &capsule, kind, otherShape.bytes, nullptr))
            return;
    }
    candidates[candidateCount++] = makeCandidate(capsule, a, b);

    for (int i = 0; i < candidateCount; ++i)
        noteCandidate(candidates[i]);
}

// Records a sweep hit, where travel is the distance covered before it; the caller holds the lock.
// m_blocking keeps the nearest hit, and its active flag tells whether that plane is still absent
// from the list.
void CCollisionBody::storeHit(const CollVector& n, float travel) {
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        S_COLL_CONTACT_PLANE& listed = m_contacts[i];
        if (listed.active && dot3(planeNormalOf(listed), n) > kBodySameDirection) {
            setContactNormal(listed, n);
            if (travel < m_blocking.depth) {
                setContactNormal(m_blocking, n);
                m_blocking.depth = travel;
                // The plane is already listed, so it must not be appended again. It still counts
                // as the nearest: a new wall at 0.3 followed by the listed floor at 0.1 leaves
                // m_blocking at 0.1 and inactive, and the wall is not added.
                m_blocking.active = 0;
            }
            return;
        }
    }
    // m_staged joins the list after the sweep, so a hit on its plane is treated as a listed one.
    if (m_staged.active && dot3(planeNormalOf(m_staged), n) > kBodySameDirection) {
        setContactNormal(m_staged, n);
        if (travel < m_blocking.depth) {
            setContactNormal(m_blocking, n);
            m_blocking.depth = travel;
            m_blocking.active = 0;
        }
        return;
    }
    // A plane not seen before. Its depth is a positive distance, so resolve slides along it but
    // does not push out of it.
    if (travel < m_blocking.depth) {
        setContactNormal(m_blocking, n);
        m_blocking.depth = travel;
        m_blocking.active = 1;
    }
}

// Returns the fraction of m_velocity the body can travel before it meets the other object, 1 for a
// free move, and stores the normal of a hit. Meshes and height fields have sweeps of their own;
// other kinds are approached in steps no longer than the remaining gap. The lock also covers the
// shared object, which is moved during those steps.
float CCollisionBody::sweepAgainst(const CCollisionObject& other, bool) {
    BodyLockGuard guard(m_lock);
    if (&other == m_object || m_object->ignores(other))
        return 1.0f;

    // Each exit after the object has been moved puts this position back.
    CollVector start;
    m_object->getPosition(start);
    float time = 0.0f;
    const CollShapeKind kind = other.getKind();
    CollVector hitNormal(0.0f, 0.0f, 0.0f, 0.0f);
    const float speed = length3(m_velocity);

    if (kind == COLL_SHAPE_MESH) {
        S_COLL_SHAPE_STORAGE own;
        m_object->copyShape(own);
        S_COLL_CAPSULE capsule;
        std::memcpy(&capsule, own.bytes, sizeof(S_COLL_CAPSULE));
        S_COLL_SHAPE_STORAGE otherShape;
        other.copyShape(otherShape);
        if (!sweepCapsuleAgainstMesh(*reinterpret_cast<const S_COLL_MESH*>(otherShape.bytes), time, hitNormal,
                                     capsule, m_velocity))
            return time;
    } else if (kind == COLL_SHAPE_HEIGHT_FIELD) {
        S_COLL_SHAPE_STORAGE own;
        m_object->copyShape(own);
        S_COLL_CAPSULE capsule;
        std::memcpy(&capsule, own.bytes, sizeof(S_COLL_CAPSULE));
        S_COLL_SHAPE_STORAGE otherShape;
        other.copyShape(otherShape);
        const auto& field = *reinterpret_cast<const S_COLL_HEIGHT_FIELD*>(otherShape.bytes);
        if (field.data == nullptr)
            return 1.0f;
        noteHeightFieldUse(HeightFieldUse::BodySweep);
        if (!sweepCapsuleHeightFieldShape(field, time, hitNormal, capsule, m_velocity))
            return time;
    } else {
        S_COLL_SHAPE_STORAGE otherShape;
        other.copyShape(otherShape);
        CollVector a;
        CollVector b;
        S_COLL_CAPSULE capsule;
        for (uint64_t pass = 0;; ++pass) {
            S_COLL_SHAPE_STORAGE own;
            m_object->copyShape(own);
            std::memcpy(&capsule, own.bytes, sizeof(S_COLL_CAPSULE));
            // Checked after the shape is copied, so the capsule used for the normal matches the
            // last position even when the passes run out.
            if (pass >= iterationLimit)
                break;
            // No closest points means overlap. A penetration point then serves as the witness, and
            // failing that the other object's position, so a normal can still be formed.
            if (!getShapeClosestPoints(a, b, COLL_SHAPE_CAPSULE, &capsule, kind, otherShape.bytes)) {
                if (!getShapePenetration(a, b, COLL_SHAPE_CAPSULE, &capsule, kind, otherShape.bytes, nullptr)) {
                    other.getPosition(a);
                    a.w() = 0.0f;
                }
                break;
            }
            const float dist = length3(sub3(b, a));
            if (dist < COLL_EPSILON)
                break;
            const CollVector n = scale3(sub3(b, a), 1.0f / dist);
            const float approach = dot3(n, m_velocity);
            // The body leaves the surface or passes almost parallel to it, below 4% of its speed,
            // about 2.3 degrees. This counts as a miss, and it also keeps the divisor below
            // positive.
            if (approach < speed * 0.04f + COLL_EPSILON) {
                m_object->setPosition(start);
                return 1.0f;
            }
            // The gap divided by the approach per step is a fraction of the step. Head on, a gap
            // of 0.3 at 0.5 per step gives 0.6, and the next pass finds the gap closed.
            time += dist / approach;
            if (time > 1.0f) {
                m_object->setPosition(start);
                return 1.0f;
            }
            // Placed from start with the total time, not from the last position, so rounding does
            // not build up over the passes.
            m_object->setPosition(addScaled4(start, m_velocity, time));
        }
        hitNormal = getCoreNormal(capsule, a);
        m_object->setPosition(start);
        // A body that touches or overlaps but does not move inwards is free to go; otherwise it
        // could never leave an obstacle.
        if (dot3(hitNormal, m_velocity) > -COLL_FINE_EPSILON)
            return 1.0f;
    }
    storeHit(hitNormal, speed * time);
    return time;
}

// Works out the part of m_velocity the contacts allow and sets m_onGround on the way. A negative
// scratch is motion into that plane, and the two most negative decide the result. It reorders
// m_contacts.
CollVector CCollisionBody::computeSlideVelocity() {
    const float groundCos = std::cos(groundAngle * kBodyRadiansPerDegree);
    m_onGround = false;
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        // Ground is a contact whose normal lies within groundAngle of up; one such contact is
        // enough.
        if (dot3(planeNormalOf(m_contacts[i]), m_up) > groundCos)
            m_onGround = true;
    }
    for (uint64_t i = 0; i < m_contactCount; ++i)
        m_contacts[i].scratch = dot3(planeNormalOf(m_contacts[i]), m_velocity);

    const CollVector zero(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_contactCount == 1 || m_contactCount == 0) {
        if (m_contactCount == 0 || m_contacts[0].scratch > -COLL_EPSILON)
            return m_velocity;
        CollVector v = m_velocity;
        bool failed = false;
        projectOntoContactPlane(v, m_contacts[0], m_velocity, failed);
        return failed ? zero : v;
    }

    orderTwoSmallest(m_contacts, m_contactCount);
    const S_COLL_CONTACT_PLANE& e0 = m_contacts[0];
    const S_COLL_CONTACT_PLANE& e1 = m_contacts[1];
    if (e0.scratch >= -contactTolerance)
        return m_velocity;
    CollVector v = m_velocity;
    bool failed = false;
    projectOntoContactPlane(v, e0, m_velocity, failed);
    if (failed)
        return zero;
    // The second plane matters if the move already slid along the first still runs into it. With
    // normals (-1,0,0) and (0,0,1), a move of (1,-0.5,-1) slides to (0,-0.5,-1), which enters the
    // second plane, and the crease leaves (0,-0.5,0).
    if (e1.scratch < -contactTolerance && dot3(v, planeNormalOf(e1)) < 0.0f) {
        // Into the crease of the two planes: only the line they share is free. Parallel planes
        // share no line and leave no free motion.
        const CollVector line = cross(planeNormalOf(e0), planeNormalOf(e1));
        const float lineLength = length3(line);
        if (!(lineLength >= COLL_FINE_EPSILON))
            return zero;
        const CollVector e = scale3(line, 1.0f / lineLength);
        // e appears twice in the product, so the order of the cross product does not affect the
        // result.
        const CollVector along = scale3(e, dot3(e, v));
        return dot3(along, m_velocity) >= 0.0f ? along : zero;
    }
    return v;
}

// Turns the wished move into one the contacts permit: slide, push out of overlaps, sweep, and
// slide once more if the sweep stopped early. The result is left in m_velocity for step to add,
// while the push-out goes straight into the position.
void CCollisionBody::resolve(bool flag) {
    const CollVector zero(0.0f, 0.0f, 0.0f, 0.0f);
    const float speed = length3(m_velocity);
    const CollVector dir = speed > 0.0f ? scale3(m_velocity, 1.0f / speed) : zero;
    const float slopeCos = std::cos(slopeAngle * kBodyRadiansPerDegree);

    CollVector m = computeSlideVelocity();
    float mLength = length3(m);
    // On the ground, a move turned by more than slopeAngle is dropped. With 45 degrees, a slide 60
    // degrees off the wish has a cosine of 0.5, below 0.707, and the body stands still.
    if (mLength > COLL_FINE_EPSILON && dot3(scale3(m, 1.0f / mLength), dir) < slopeCos - kBodyTurnRounding &&
        m_onGround)
        m = zero;

    CollVector correction = zero;
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        S_COLL_CONTACT_PLANE& contact = m_contacts[i];
        contact.scratch = contact.depth;
        if (contact.depth < -contactTolerance) {
            // Both formulas leave a little overlap and meet at 0.8 of skinDepth. With a skinDepth
            // of 0.1, a depth of -0.05 is pushed by 0.04 and one of -0.3 by 0.28. The pushes of
            // separate contacts add up.
            const float push = contact.depth >= -skinDepth ? -contact.depth * 0.8f
                                                           : -(contact.depth + 0.2f * skinDepth);
            correction = add3(correction, scale3(planeNormalOf(contact), push));
        }
    }
    m_position = add4(m_position, correction);
    // Written before the sweep, which starts from the object's position.
    m_object->setPosition(m_position);

    m_velocity = m;
    // The hit left by refreshContacts belongs to the old velocity and position, so it is cleared
    // before the slid move is swept.
    m_blocking.active = 0;
    m_blocking.depth = FLT_MAX;
    float time = sweepBroadPhase(flag);
    // At least a fifth of the move is free, so it is cut to that length and done. A shorter one is
    // worth a second slide along the new obstacle.
    if (time >= 0.2f) {
        m_velocity = scale4(m, time);
        return;
    }
    if (m_blocking.active)
        appendContact(m_blocking);
    const CollVector w = computeSlideVelocity();
    // The free part of the old move is joined to the rest of the step along the new slide: at time
    // 0.1, a tenth of m and nine tenths of w. A slide that would turn the body back is not used.
    if (dot3(w, dir) > 0.0f)
        m = add4(scale4(m, time), scale4(w, 1.0f - time));
    mLength = length3(m);
    if (mLength > COLL_FINE_EPSILON) {
        const CollVector u = scale3(m, 1.0f / mLength);
        // After the second slide a sharp turn alone does not stop the body. It must also climb
        // more steeply than slopeAngle, so turning along a wall on level ground stays possible.
        if (dot3(u, dir) < slopeCos - kBodyTurnRounding &&
            dot3(u, m_up) > std::cos((90.0f - slopeAngle) * kBodyRadiansPerDegree) &&
            m_onGround)
            m = zero;
    }
    m_velocity = m;
    // The blended move has not been tested yet, so it is swept and cut as well.
    time = sweepBroadPhase(flag);
    m_velocity = scale4(m, time);
}

// Finds a move out of contact index that does not drive the body into its neighbours. It tries the
// crease of the two most opposed planes, then a slide along the most opposed one, then the plain
// push along the normal. k divides the depth and must not be 0; index must be below
// m_contactCount. The contacts are reordered.
CollVector CCollisionBody::computePushOut(float k, uint64_t index) {
    const S_COLL_CONTACT_PLANE& chosen = m_contacts[index];
    const float s = -chosen.depth / k;
    const CollVector chosenNormal = planeNormalOf(chosen);
    const CollVector plain(chosenNormal.x() * s, chosenNormal.y() * s, chosenNormal.z() * s, chosen.plane.d * s);
    if (m_contactCount <= 1)
        return plain;
    // A copy, because the sort below may put another contact where chosen refers to.
    const S_COLL_CONTACT_PLANE chosenCopy = chosen;
    for (uint64_t i = 0; i < m_contactCount; ++i)
        m_contacts[i].scratch = dot3(planeNormalOf(m_contacts[i]), plain) * k;
    orderTwoSmallest(m_contacts, m_contactCount);
    const S_COLL_CONTACT_PLANE e0 = m_contacts[0];
    const S_COLL_CONTACT_PLANE e1 = m_contacts[1];
    const CollVector n = planeNormalOf(chosenCopy);

    // Stretches direction c until its part along the chosen normal equals s, then accepts it if no
    // contact from index from onwards is entered by more than s. The contacts before from shaped c
    // and are not checked.
    auto tryDirection = [&](const CollVector& c, uint64_t from, CollVector& out) {
        const float cLength = length3(c);
        if (cLength < COLL_FINE_EPSILON)
            return false;
        const CollVector u = scale3(c, 1.0f / cLength, c.w() / cLength);
        const float along = dot3(u, n);
        if (!(std::fabs(along) > 0.0f))
            return false;
        const float factor = s / along;
        const CollVector p = scale4(u, factor);
        for (uint64_t i = from; i < m_contactCount; ++i) {
            if (dot3(p, planeNormalOf(m_contacts[i])) < -s)
                return false;
        }
        out = p;
        return true;
    };

    CollVector answer;
    if (e0.scratch < -contactTolerance && e1.scratch < -contactTolerance) {
        if (tryDirection(cross(planeNormalOf(e0), planeNormalOf(e1)), 2, answer))
            return answer;
    }
    if (e0.scratch < -contactTolerance) {
        const CollVector e0n = planeNormalOf(e0);
        const float along = dot3(n, e0n);
        // The chosen normal without its part along e0. For n (0,1,0), e0 (0.6,-0.8,0) and s 0.1,
        // this is (0.48,0.36,0), stretched to about (0.133,0.1,0): the full 0.1 along n and no
        // motion into e0.
        const CollVector c(n.x() - e0n.x() * along, n.y() - e0n.y() * along, n.z() - e0n.z() * along,
                           chosenCopy.plane.d - e0.plane.d * along);
        if (tryDirection(c, 1, answer))
            return answer;
    }
    return plain;
}

} // namespace vxgl
