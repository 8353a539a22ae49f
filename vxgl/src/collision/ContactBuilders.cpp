// Contact builders of the simple pairs and of shapes against triangles and convex hulls.
#include "vxgl/collision/ContactBuilders.h"

#include <type_traits>

#include "vxgl/collision/BoxPairQueries.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/CylinderBoxQueries.h"
#include "vxgl/collision/HullPairQueries.h"
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/PortalRefinement.h"
#include "vxgl/collision/SpherePairQueries.h"
#include "vxgl/collision/SupportCallback.h"
#include "vxgl/collision/TriangleBoxQueries.h"
#include "vxgl/collision/TrianglePairQueries.h"

namespace vxgl {

namespace {

// Turns penetration queries between two shapes into contacts that hold a point on each shape, a
// normal and a feature id per side. Simple pairs and shapes against triangles run one
// getPenetration query, after which finishContact writes the points and ids. Pairs with a convex
// hull run portal refinement in the hull's frame and carry the result back out through the hull's
// transform. A hull given first is solved as the swapped pair and the set is then flipped. The
// return value is the number of contacts built, 0 or 1.
inline void classifyContactFeature(uint64_t& id, const S_COLL_OBB& s, const CollVector& p, const CollVector& d) {
    getObbFeature(id, s, p, d);
}
inline void classifyContactFeature(uint64_t& id, const S_COLL_SPHERE& s, const CollVector& p, const CollVector& d) {
    getSphereFeature(id, s, p, d);
}
inline void classifyContactFeature(uint64_t& id, const S_COLL_CAPSULE& s, const CollVector& p, const CollVector& d) {
    getCapsuleFeature(id, s, p, d);
}
inline void classifyContactFeature(uint64_t& id, const S_COLL_CYLINDER& s, const CollVector& p, const CollVector& d) {
    getCylinderFeature(id, s, p, d);
}
inline void classifyContactFeature(uint64_t& id, const S_COLL_TRIANGLE& s, const CollVector& p, const CollVector& d) {
    getTriangleFeature(id, s, p, d);
}

// After a penetration query wrote the contact's normal: the points (w = 1) and both features, the
// second classified against the negated normal.
template <class A, class B>
uint32_t finishContact(S_COLL_CONTACT& contact, const A& a, const B& b, const CollVector& onA, const CollVector& onB) {
    // Needs contact.normal already filled in by the query, since both classifications below read
    // it.
    contact.pointA = withW(onA, 1.0f);
    contact.pointB = withW(onB, 1.0f);
    classifyContactFeature(contact.featureA, a, withW(onA, 0.0f), contact.normal);
    // Seen from the second shape the contact faces the other way, so a normal of (0, 1, 0)
    // classifies b against (0, -1, 0). The stored normal keeps its sign, and its w is left out of
    // the direction.
    const CollVector reversed(-contact.normal.x(), -contact.normal.y(), -contact.normal.z(), 0.0f);
    classifyContactFeature(contact.featureB, b, withW(onB, 0.0f), reversed);
    // Masking comes last because it works on the finished ids.
    maskVertexFeature(contact.featureA);
    maskVertexFeature(contact.featureB);
    return 1;
}

// The query writes straight into contact.normal. On a miss it returns before finishContact, so the
// points and feature ids keep whatever the caller had there.
template <class A, class B> uint32_t buildPenetrationContact(S_COLL_CONTACT& contact, const A& a, const B& b) {
    CollVector onA, onB;
    if (!getPenetration(onA, onB, a, b, &contact.normal))
        return 0;
    return finishContact(contact, a, b, onA, onB);
}

// Sphere first: the (shape, sphere) query with its normal turned to point from the sphere.
template <class B> uint32_t buildSphereFirstContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const B& b) {
    CollVector onA, onB;
    // Both the shapes and the output points are swapped here: the query's first point lies on b
    // and its second on the sphere a. Swapping one without the other would put the points on the
    // wrong shapes.
    const bool touching = getPenetration(onB, onA, b, a, &contact.normal);
    // The turn must come before finishContact, which classifies both features from the normal. It
    // also runs on a miss, so contact.normal has no meaning when 0 is returned.
    negate3(contact.normal);
    if (!touching)
        return 0;
    return finishContact(contact, a, b, onA, onB);
}

// Maps a shape type to the support class that buildHullContact builds for it. The primary template
// has no definition, so a shape without a row here fails to compile instead of picking a wrong
// support.
template <class Shape> struct HullContactSupport;
template <> struct HullContactSupport<S_COLL_OBB> { using Type = CCollisionSupportObb; };
template <> struct HullContactSupport<S_COLL_CAPSULE> { using Type = CCollisionSupportCapsule; };
template <> struct HullContactSupport<S_COLL_CYLINDER> { using Type = CCollisionSupportCylinder; };
template <> struct HullContactSupport<S_COLL_SPHERE> { using Type = CCollisionSupportSphere; };
template <> struct HullContactSupport<S_COLL_TRIANGLE> { using Type = CCollisionSupportTriangle; };
template <> struct HullContactSupport<S_COLL_CONVEX_HULL> { using Type = CCollisionSupportHull; };

// The refinement in the hull's frame; the hull's feature from the final portal's vertices.
template <class A> uint32_t buildHullContact(S_COLL_CONTACT_SET& set, const A& a, const S_COLL_CONVEX_HULL& hull) {
    // A hull without data counts as no contact, and the set is left untouched.
    if (hull.data == nullptr)
        return 0;
    A local;
    // Moving the shape into the hull's frame lets the refinement read the hull's vertices as they
    // are stored, with no transform on the hull's side.
    copyShapeToHullFrame(local, a, hull);
    const typename HullContactSupport<A>::Type support(local);
    // This support takes the bare resource and not the placed hull, so it agrees only with a shape
    // already copied to the hull frame.
    const CCollisionSupportLocalHull hullSupport(*hull.data);
    S_COLL_MPR_STATE state(support, hullSupport);
    S_COLL_CONTACT& contact = set.contacts[0];
    // On a miss neither contactCount nor the points are written, though the normal was handed to
    // the refinement as its output.
    if (!mprPenetration(state, &contact.normal))
        return 0;
    // The refinement's points are in the hull's frame; the hull's transform takes them out of it.
    contact.pointA = withW(transformPoint4(hull.transform, state.pointA), 1.0f);
    contact.pointB = withW(transformPoint4(hull.transform, state.pointB), 1.0f);
    // A direction is only rotated, never translated, and is brought back to unit length in case
    // the transform scales. The w that the refinement left in the normal is carried over
    // unchanged.
    contact.normal = withW(normalize3(rotateVector(hull.transform, contact.normal)), contact.normal.w());
    int32_t idsA[3], idsB[3];
    // Three vertex ids per side, taken from the portal the refinement ended with. Ids may repeat
    // or be unusable; makeHullFeatureId reduces them to a triangle, an edge, a vertex or no
    // feature.
    state.getPortalFeatureIds(idsA, idsB);
    if constexpr (std::is_same_v<A, S_COLL_CONVEX_HULL>) {
        // Against a second hull the portal already names a's vertices, so no direction test is
        // needed.
        if (a.data != nullptr)
            makeHullFeatureId(contact.featureA, *a.data, idsA[0], idsA[1], idsA[2]);
    } else {
        // Uses the original a together with the transformed point and normal, so it must follow
        // the lines that carry them out of the hull's frame. Passing local here would mix two
        // frames.
        classifyContactFeature(contact.featureA, a, withW(contact.pointA, 0.0f), contact.normal);
        maskVertexFeature(contact.featureA);
    }
    makeHullFeatureId(contact.featureB, *hull.data, idsB[0], idsB[1], idsB[2]);
    // Written only on a hit. flipContactSet relies on this count when the pair was given in
    // reverse.
    set.contactCount = 1;
    return 1;
}

template <class A> uint32_t buildReversedHullContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const A& a) {
    // Solves the pair with the hull second, the one order buildHullContact handles, then swaps the
    // sides so that the contact reads hull first again.
    const uint32_t count = buildContact(set, a, hull);
    flipContactSet(set);
    return count;
}

} // namespace

uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_SPHERE& b) {
    return buildPenetrationContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const S_COLL_SPHERE& b) {
    return buildPenetrationContact(contact, a, b);
}
// The query for this pair takes the sphere second, hence the sphere-first builder; the cylinder
// pair below does the same.
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const S_COLL_CAPSULE& b) {
    return buildSphereFirstContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const S_COLL_CYLINDER& b) {
    return buildSphereFirstContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_CAPSULE& b) {
    return buildPenetrationContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_CYLINDER& b) {
    return buildPenetrationContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b) {
    return buildPenetrationContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b) {
    return buildPenetrationContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CYLINDER& a, const S_COLL_CAPSULE& b) {
    return buildPenetrationContact(contact, a, b);
}

uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_TRIANGLE& b) {
    return buildPenetrationContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CAPSULE& a, const S_COLL_TRIANGLE& b) {
    return buildPenetrationContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CYLINDER& a, const S_COLL_TRIANGLE& b) {
    return buildPenetrationContact(contact, a, b);
}
// Unlike the capsule and cylinder pairs, sphere against triangle has a query that takes the sphere
// first, so nothing is turned.
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const S_COLL_TRIANGLE& b) {
    return buildPenetrationContact(contact, a, b);
}
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_TRIANGLE& a, const S_COLL_TRIANGLE& b) {
    return buildPenetrationContact(contact, a, b);
}

// Wraps a single-contact builder so that it fills slot 0 of a set. The hit is reported by the
// return value alone; set.contactCount is not written here.
#define VXGL_CONTACT_SET_FORM(A, B)                                                                 \
    uint32_t buildContact(S_COLL_CONTACT_SET& set, const A& a, const B& b) {                      \
        return buildContact(set.contacts[0], a, b);                                                 \
    }
VXGL_CONTACT_SET_FORM(S_COLL_OBB, S_COLL_SPHERE)
VXGL_CONTACT_SET_FORM(S_COLL_SPHERE, S_COLL_SPHERE)
VXGL_CONTACT_SET_FORM(S_COLL_SPHERE, S_COLL_CAPSULE)
VXGL_CONTACT_SET_FORM(S_COLL_SPHERE, S_COLL_CYLINDER)
VXGL_CONTACT_SET_FORM(S_COLL_OBB, S_COLL_CAPSULE)
VXGL_CONTACT_SET_FORM(S_COLL_OBB, S_COLL_CYLINDER)
VXGL_CONTACT_SET_FORM(S_COLL_CAPSULE, S_COLL_CAPSULE)
VXGL_CONTACT_SET_FORM(S_COLL_CYLINDER, S_COLL_CYLINDER)
VXGL_CONTACT_SET_FORM(S_COLL_CYLINDER, S_COLL_CAPSULE)
VXGL_CONTACT_SET_FORM(S_COLL_OBB, S_COLL_TRIANGLE)
VXGL_CONTACT_SET_FORM(S_COLL_CAPSULE, S_COLL_TRIANGLE)
VXGL_CONTACT_SET_FORM(S_COLL_CYLINDER, S_COLL_TRIANGLE)
VXGL_CONTACT_SET_FORM(S_COLL_SPHERE, S_COLL_TRIANGLE)
VXGL_CONTACT_SET_FORM(S_COLL_TRIANGLE, S_COLL_TRIANGLE)
#undef VXGL_CONTACT_SET_FORM

uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& a, const S_COLL_CONVEX_HULL& hull) {
    return buildHullContact(set, a, hull);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CAPSULE& a, const S_COLL_CONVEX_HULL& hull) {
    return buildHullContact(set, a, hull);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CYLINDER& a, const S_COLL_CONVEX_HULL& hull) {
    return buildHullContact(set, a, hull);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& a, const S_COLL_CONVEX_HULL& hull) {
    return buildHullContact(set, a, hull);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_TRIANGLE& a, const S_COLL_CONVEX_HULL& hull) {
    return buildHullContact(set, a, hull);
}
// With two hulls the second one supplies the frame, and both features come from the portal's
// vertex ids.
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& a, const S_COLL_CONVEX_HULL& hull) {
    return buildHullContact(set, a, hull);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_OBB& a) {
    return buildReversedHullContact(set, hull, a);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_CAPSULE& a) {
    return buildReversedHullContact(set, hull, a);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_CYLINDER& a) {
    return buildReversedHullContact(set, hull, a);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_SPHERE& a) {
    return buildReversedHullContact(set, hull, a);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_TRIANGLE& a) {
    return buildReversedHullContact(set, hull, a);
}

void flipContactSet(S_COLL_CONTACT_SET& set) {
    // Bounded by the array's capacity as well as by the count, so a count above kCollMaxContacts
    // cannot run past the array.
    for (uint32_t i = 0; i < set.contactCount && i < uint32_t(kCollMaxContacts); ++i)
        set.contacts[i].flip();
}

} // namespace vxgl
