// The tables of pair routines and their forwarders. A forwarder is built per pair of record types and
// calls the overload whose signature takes exactly those types, so that a capsule never reaches a
// routine written for its cylinder base. A pair whose routine is not present answers as a pair that
// is apart (false, 0).
#include "vxgl/collision/ObjectPairQueries.h"

#include <utility>

#include "vxgl/collision/BoxContact.h"
#include "vxgl/collision/BoxPairQueries.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/BoxSeparatingAxis.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/ContactBuilders.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/CylinderBoxQueries.h"
#include "vxgl/collision/HeightFieldPairQueries.h"
#include "vxgl/collision/HullPairQueries.h"
#include "vxgl/collision/MeshPairQueries.h"
#include "vxgl/collision/PlaneQueries.h"
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/SpherePairQueries.h"
#include "vxgl/collision/TriangleBoxQueries.h"
#include "vxgl/collision/TrianglePairQueries.h"

namespace vxgl {

namespace {

// Maps a kind value to its record type. The primary template has no definition, so a kind without
// a specialization stops the build as soon as a table asks for its Type.
template <int Kind> struct PairShapeOfKind;
template <> struct PairShapeOfKind<COLL_SHAPE_OBB> { using Type = S_COLL_OBB; };
template <> struct PairShapeOfKind<COLL_SHAPE_SPHERE> { using Type = S_COLL_SPHERE; };
template <> struct PairShapeOfKind<COLL_SHAPE_CYLINDER> { using Type = S_COLL_CYLINDER; };
template <> struct PairShapeOfKind<COLL_SHAPE_CAPSULE> { using Type = S_COLL_CAPSULE; };
template <> struct PairShapeOfKind<COLL_SHAPE_TRIANGLE> { using Type = S_COLL_TRIANGLE; };
template <> struct PairShapeOfKind<COLL_SHAPE_CONVEX_HULL> { using Type = S_COLL_CONVEX_HULL; };
template <> struct PairShapeOfKind<COLL_SHAPE_MESH> { using Type = S_COLL_MESH; };
template <> struct PairShapeOfKind<COLL_SHAPE_HEIGHT_FIELD> { using Type = S_COLL_HEIGHT_FIELD; };

using PairClosestFn = bool (*)(CollVector&, CollVector&, const void*, const void*);
using PairOverlapFn = bool (*)(const void*, const void*);
using PairPenetrationFn = bool (*)(CollVector&, CollVector&, const void*, const void*, CollVector*);
using PairContactFn = uint32_t (*)(S_COLL_CONTACT_SET&, const void*, const void*);

// Function pointer types with both record types spelled out. Casting an overload set to one of
// them succeeds only for a function with exactly that signature, whereas a plain call would also
// accept a conversion to a base record.
template <class A, class B> using ExactClosest = bool (*)(CollVector&, CollVector&, const A&, const B&);
template <class A, class B> using ExactOverlap = bool (*)(const A&, const B&);
template <class A, class B>
using ExactPenetration = bool (*)(CollVector&, CollVector&, const A&, const B&, CollVector*);

// The void pointers carry no type, so a must point to an A and b to a B; the table row chosen from
// the kinds decides that. The name after & is looked up only where this template is written, so a
// getClosestPoints overload must be declared by an include above. One that is not declared there
// gives no build error, only the false branch.
template <class A, class B> bool forwardPairClosest(CollVector& pa, CollVector& pb, const void* a, const void* b) {
    if constexpr (requires { static_cast<ExactClosest<A, B>>(&getClosestPoints); })
        return static_cast<ExactClosest<A, B>>(&getClosestPoints)(pa, pb, *static_cast<const A*>(a),
                                                                   *static_cast<const B*>(b));
    else
        return false;
}

// Works as forwardPairClosest does, with testOverlap as the overload set.
template <class A, class B> bool forwardPairOverlap(const void* a, const void* b) {
    if constexpr (requires { static_cast<ExactOverlap<A, B>>(&testOverlap); })
        return static_cast<ExactOverlap<A, B>>(&testOverlap)(*static_cast<const A*>(a), *static_cast<const B*>(b));
    else
        return false;
}

// Two boxes are tested by their separating axes.
template <> bool forwardPairOverlap<S_COLL_OBB, S_COLL_OBB>(const void* a, const void* b) {
    // This specialization has to stand before kPairRoutines, which takes the address of the same
    // instance; the language does not allow specializing it after that use.
    return testObbOverlap(*static_cast<const S_COLL_OBB*>(a), *static_cast<const S_COLL_OBB*>(b));
}

// The normal pointer is passed on as it came, null included. Without a matching routine neither
// the points nor the normal are written.
template <class A, class B>
bool forwardPairPenetration(CollVector& pa, CollVector& pb, const void* a, const void* b, CollVector* normal) {
    if constexpr (requires { static_cast<ExactPenetration<A, B>>(&getPenetration); })
        return static_cast<ExactPenetration<A, B>>(&getPenetration)(pa, pb, *static_cast<const A*>(a),
                                                                     *static_cast<const B*>(b), normal);
    else
        return false;
}

// Contact builders are found by argument-dependent lookup where they are declared; a pair without
// one makes no contact.
template <class A, class B> uint32_t forwardPairContact(S_COLL_CONTACT_SET& set, const void* a, const void* b) {
    // This is an ordinary call, so normal overload resolution picks the builder here, not the
    // exact signature cast used by the other three forwarders.
    if constexpr (requires(const A& sa, const B& sb) { buildContact(set, sa, sb); })
        return buildContact(set, *static_cast<const A*>(a), *static_cast<const B*>(b));
    else
        return 0;
}

// Packs both kinds into one number, higher kind in the upper 16 bits. Kinds 6 and 7 give
// 0x00070006. The arguments must already be ordered, since (6, 7) and (7, 6) make different keys.
constexpr uint32_t pairKey(int higher, int lower) {
    return (uint32_t(higher) << 16) | uint32_t(lower);
}

// Rows by the lower kind; mesh-mesh and height field-height field are missing.
constexpr std::pair<int, int> kPairKinds[kCollPairCount] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {1, 1}, {1, 2}, {1, 3}, {1, 4},
    {1, 5}, {1, 6}, {1, 7}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 3}, {3, 4}, {3, 5},
    {3, 6}, {3, 7}, {4, 4}, {4, 5}, {4, 6}, {4, 7}, {5, 5}, {5, 6}, {5, 7}, {6, 7},
};

// The types of table row I. For row 10, which is {1, 3}, PairLower is the record of kind 1 and
// PairHigher that of kind 3.
template <int I> using PairLower = typename PairShapeOfKind<kPairKinds[I].first>::Type;
template <int I> using PairHigher = typename PairShapeOfKind<kPairKinds[I].second>::Type;

// Four parallel arrays sharing one index, the row in kPairKinds. The lower kind is the first shape
// argument in each of them, so callers with the kinds the other way round must exchange their
// arguments.
struct S_PAIR_ROUTINES {
    PairClosestFn closest[kCollPairCount];
    PairOverlapFn overlap[kCollPairCount];
    PairPenetrationFn penetration[kCollPairCount];
    PairContactFn contact[kCollPairCount];
};

template <std::size_t... I> constexpr S_PAIR_ROUTINES makePairRoutines(std::index_sequence<I...>) {
    return S_PAIR_ROUTINES{
        {&forwardPairClosest<PairLower<I>, PairHigher<I>>...},
        {&forwardPairOverlap<PairLower<I>, PairHigher<I>>...},
        {&forwardPairPenetration<PairLower<I>, PairHigher<I>>...},
        {&forwardPairContact<PairLower<I>, PairHigher<I>>...},
    };
}

// Evaluated at compile time, so the table is ready before any dynamic initialization runs and
// cannot be read half filled.
constexpr S_PAIR_ROUTINES kPairRoutines = makePairRoutines(std::make_index_sequence<kCollPairCount>{});

using PlaneOverlapFn = bool (*)(const void*, const S_COLL_PLANE&);
using PlaneContactFn = bool (*)(CollVector&, CollVector&, const void*, const S_COLL_PLANE&, CollVector*);
using PlaneClosestFn = bool (*)(CollVector&, CollVector&, const void*, const S_COLL_PLANE&);

// The shape comes first and the plane second, and only an overload in that order is matched. The
// plane keeps its type, as it has no kind of its own in these tables.
template <class A> bool forwardPlaneOverlap(const void* a, const S_COLL_PLANE& plane) {
    if constexpr (requires { static_cast<ExactOverlap<A, S_COLL_PLANE>>(&testOverlap); })
        return static_cast<ExactOverlap<A, S_COLL_PLANE>>(&testOverlap)(*static_cast<const A*>(a), plane);
    else
        return false;
}

// Contact against a plane is served by the getPenetration overload set, with the shape as the
// first argument.
template <class A>
bool forwardPlaneContact(CollVector& pa, CollVector& pp, const void* a, const S_COLL_PLANE& plane, CollVector* normal) {
    if constexpr (requires { static_cast<ExactPenetration<A, S_COLL_PLANE>>(&getPenetration); }) {
        return static_cast<ExactPenetration<A, S_COLL_PLANE>>(&getPenetration)(pa, pp, *static_cast<const A*>(a),
                                                                                plane, normal);
    } else {
        // A kind without a plane routine (the height field) reports nothing; its normal is turned
        // as a shape-first contact would turn it, the outputs carry no meaning.
        negateIf(normal, true);
        return false;
    }
}

template <class A> bool forwardPlaneClosest(CollVector& pa, CollVector& pp, const void* a, const S_COLL_PLANE& plane) {
    if constexpr (requires { static_cast<ExactClosest<A, S_COLL_PLANE>>(&getClosestPoints); })
        return static_cast<ExactClosest<A, S_COLL_PLANE>>(&getClosestPoints)(pa, pp, *static_cast<const A*>(a), plane);
    else
        return false;
}

// Indexed straight by shape kind, without the key search that pairs need, because the second
// partner is fixed.
struct S_PLANE_ROUTINES {
    PlaneOverlapFn overlap[kCollShapeKindCount];
    PlaneContactFn contact[kCollShapeKindCount];
    PlaneClosestFn closest[kCollShapeKindCount];
};

// K runs from 0 to kCollShapeKindCount - 1 and is used as the kind value itself, so the kinds must
// be numbered without gaps from 0.
template <std::size_t... K> constexpr S_PLANE_ROUTINES makePlaneRoutines(std::index_sequence<K...>) {
    return S_PLANE_ROUTINES{
        {&forwardPlaneOverlap<typename PairShapeOfKind<K>::Type>...},
        {&forwardPlaneContact<typename PairShapeOfKind<K>::Type>...},
        {&forwardPlaneClosest<typename PairShapeOfKind<K>::Type>...},
    };
}

constexpr S_PLANE_ROUTINES kPlaneRoutines = makePlaneRoutines(std::make_index_sequence<kCollShapeKindCount>{});

using FeaturePointsFn = uint32_t (*)(CollVector*, uint16_t*, CollVector&, float&, const void*, uint64_t);

// Gives the typed routines one common signature. The routine is a template argument, so its
// parameter type is checked against Shape at compile time; only the cast from void depends on the
// caller passing the right record.
template <class Shape, uint32_t (*Points)(CollVector*, uint16_t*, CollVector&, float&, const Shape&, uint64_t)>
uint32_t forwardFeaturePoints(CollVector* points, uint16_t* indices, CollVector& normal, float& radius,
                              const void* shape, uint64_t id) {
    return Points(points, indices, normal, radius, *static_cast<const Shape*>(shape), id);
}

// The position in this list is the kind value, in the same order as the PairShapeOfKind
// specializations. After the types are erased all entries look alike, so two exchanged rows would
// still compile and read a record as the wrong type.
constexpr FeaturePointsFn kFeaturePointsRoutines[kCollShapeKindCount] = {
    &forwardFeaturePoints<S_COLL_OBB, &getObbFeaturePoints>,
    &forwardFeaturePoints<S_COLL_SPHERE, &getSphereFeaturePoints>,
    &forwardFeaturePoints<S_COLL_CYLINDER, &getCylinderFeaturePoints>,
    &forwardFeaturePoints<S_COLL_CAPSULE, &getCapsuleFeaturePoints>,
    &forwardFeaturePoints<S_COLL_TRIANGLE, &getTriangleFeaturePoints>,
    &forwardFeaturePoints<S_COLL_CONVEX_HULL, &getHullFeaturePoints>,
    &forwardFeaturePoints<S_COLL_MESH, &getMeshFeaturePoints>,
    &forwardFeaturePoints<S_COLL_HEIGHT_FIELD, &getHeightFieldFeaturePoints>,
};

// Looking at the higher kind is enough: mesh and height field are the two largest kinds, so a pair
// holding either has it in second. Row 14, {1, 7}, answers true and row 12, {1, 5}, false. The
// index must be a valid row, not -1.
bool pairInvolvesMeshOrField(int32_t index) {
    return kPairKinds[index].second >= COLL_SHAPE_MESH;
}

} // namespace

// Key i is made from row i of kPairKinds, so an index found here also addresses kPairRoutines. A
// new pair needs its entry in this list too: an omitted one would hold 0, the key of {0, 0}, and
// the search would answer -1 for the new pair.
const uint32_t kCollPairKeys[kCollPairCount] = {
#define VXGL_PAIR_KEY(i) pairKey(kPairKinds[i].second, kPairKinds[i].first)
    VXGL_PAIR_KEY(0),  VXGL_PAIR_KEY(1),  VXGL_PAIR_KEY(2),  VXGL_PAIR_KEY(3),  VXGL_PAIR_KEY(4),
    VXGL_PAIR_KEY(5),  VXGL_PAIR_KEY(6),  VXGL_PAIR_KEY(7),  VXGL_PAIR_KEY(8),  VXGL_PAIR_KEY(9),
    VXGL_PAIR_KEY(10), VXGL_PAIR_KEY(11), VXGL_PAIR_KEY(12), VXGL_PAIR_KEY(13), VXGL_PAIR_KEY(14),
    VXGL_PAIR_KEY(15), VXGL_PAIR_KEY(16), VXGL_PAIR_KEY(17), VXGL_PAIR_KEY(18), VXGL_PAIR_KEY(19),
    VXGL_PAIR_KEY(20), VXGL_PAIR_KEY(21), VXGL_PAIR_KEY(22), VXGL_PAIR_KEY(23), VXGL_PAIR_KEY(24),
    VXGL_PAIR_KEY(25), VXGL_PAIR_KEY(26), VXGL_PAIR_KEY(27), VXGL_PAIR_KEY(28), VXGL_PAIR_KEY(29),
    VXGL_PAIR_KEY(30), VXGL_PAIR_KEY(31), VXGL_PAIR_KEY(32), VXGL_PAIR_KEY(33),
#undef VXGL_PAIR_KEY
};

// Accepts null, so callers can pass on an optional normal without testing it first.
void negateIf(CollVector* v, bool flag) {
    if (v != nullptr && flag)
        negate3(*v);
}

// The order of the arguments does not matter. Kinds 3 and 1 become lower 1 and higher 3, key
// 0x00030001, which is found at row 10. A pair without a row, such as two meshes, gives -1, and
// callers must test for that before indexing a table.
int32_t getKindPairIndex(CollShapeKind a, CollShapeKind b) {
    const uint32_t lower = a < b ? a : b;
    const uint32_t higher = a < b ? b : a;
    const uint32_t key = pairKey(int(higher), int(lower));
    for (int32_t i = 0; i < kCollPairCount; ++i) {
        if (kCollPairKeys[i] == key)
            return i;
    }
    return -1;
}

int32_t getShapePairIndex(bool& exchanged, const CCollisionObject& a, const CCollisionObject& b) {
    // Strictly greater, so two objects of the same kind keep their order. The flag is set even
    // when the returned index is -1.
    exchanged = a.getKind() > b.getKind();
    return getKindPairIndex(a.getKind(), b.getKind());
}

// Returns false without writing the points when the pair has no row.
bool getShapeClosestPoints(CollVector& pointOnA, CollVector& pointOnB, CollShapeKind kindA, const void* a,
                           CollShapeKind kindB, const void* b) {
    const int32_t index = getKindPairIndex(kindA, kindB);
    if (index < 0)
        return false;
    // The routine expects the lower kind first. Shapes and output points are exchanged together,
    // so each point still lands with its own shape: for a mesh as A and a sphere as B, the
    // sphere's point is written to pointOnB.
    if (kindA > kindB)
        return kPairRoutines.closest[index](pointOnB, pointOnA, b, a);
    return kPairRoutines.closest[index](pointOnA, pointOnB, a, b);
}

bool getShapePenetration(CollVector& pointOnA, CollVector& pointOnB, CollShapeKind kindA, const void* a,
                         CollShapeKind kindB, const void* b, CollVector* normal) {
    const int32_t index = getKindPairIndex(kindA, kindB);
    if (index < 0)
        return false;
    if (kindA <= kindB)
        return kPairRoutines.penetration[index](pointOnA, pointOnB, a, b, normal);
    // With the shapes exchanged, the routine's normal is oriented for (b, a), so it is turned to
    // fit the caller's order. The turn does not depend on touching, so a normal passed in can
    // change sign even when the answer is false.
    const bool touching = kPairRoutines.penetration[index](pointOnB, pointOnA, b, a, normal);
    negateIf(normal, true);
    return touching;
}

bool getObjectClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const CCollisionObject& a,
                            const CCollisionObject& b) {
    return getShapeClosestPoints(pointOnA, pointOnB, a.getKind(), a.getShape(), b.getKind(), b.getShape());
}

bool testObjectOverlap(const CCollisionObject& a, const CCollisionObject& b) {
    bool exchanged = false;
    const int32_t index = getShapePairIndex(exchanged, a, b);
    if (index < 0)
        return false;
    // Only the inputs need exchanging, since the answer is a single flag without points or a
    // normal.
    if (exchanged)
        return kPairRoutines.overlap[index](b.getShape(), a.getShape());
    return kPairRoutines.overlap[index](a.getShape(), b.getShape());
}

bool getObjectPenetration(CollVector& pointOnA, CollVector& pointOnB, const CCollisionObject& a,
                          const CCollisionObject& b, CollVector* normal) {
    return getShapePenetration(pointOnA, pointOnB, a.getKind(), a.getShape(), b.getKind(), b.getShape(), normal);
}

// Runs the pair's builder and completes the set around it. For a pair without a row it returns 0
// before writing anything, so the set keeps what it held.
uint32_t buildObjectContacts(S_COLL_CONTACT_SET& set, const CCollisionObject& a, const CCollisionObject& b) {
    bool exchanged = false;
    const int32_t index = getShapePairIndex(exchanged, a, b);
    if (index < 0)
        return 0;
    // Written before the builder runs, so the builder already finds it in the set.
    set.meshContact = pairInvolvesMeshOrField(index) ? 1 : 0;
    const uint32_t count = exchanged ? kPairRoutines.contact[index](set, b.getShape(), a.getShape())
                                     : kPairRoutines.contact[index](set, a.getShape(), b.getShape());
    set.contactCount = count;
    set.touching = count != 0 ? 1 : 0;
    if (exchanged) {
        // The builder saw the lower kind as its first shape, so each contact is flipped back to
        // the caller's order. The second bound keeps the loop within kCollMaxContacts even if a
        // larger count is reported; contactCount and the return value hold the count as reported.
        for (uint32_t i = 0; i < count && i < uint32_t(kCollMaxContacts); ++i)
            set.contacts[i].flip();
    }
    return count;
}

void getObjectFeaturePoints(S_COLL_FEATURE_POINTS_QUERY& query) {
    // Cleared first, so a routine that does not write the radius leaves 0 and not the value of an
    // earlier query.
    query.radius = 0.0f;
    // query.object is read without a test and must be set, as must featureId, which is handed to
    // the routine unchanged.
    const CCollisionObject& object = *query.object;
    query.count = kFeaturePointsRoutines[object.getKind()](query.points, query.indices, query.normal, query.radius,
                                                           object.getShape(), query.featureId);
}

// The kind indexes the table with no range check, so it must be below kCollShapeKindCount. The
// same holds for the two plane queries below.
bool testObjectPlane(const CCollisionObject& a, const S_COLL_PLANE& plane) {
    return kPlaneRoutines.overlap[a.getKind()](a.getShape(), plane);
}

// The normal is optional. The points and the normal have a meaning only when the result is true.
bool getObjectPlaneContact(CollVector& pointOnShape, CollVector& pointOnPlane, const CCollisionObject& a,
                           const S_COLL_PLANE& plane, CollVector* normal) {
    return kPlaneRoutines.contact[a.getKind()](pointOnShape, pointOnPlane, a.getShape(), plane, normal);
}

bool getObjectPlaneClosestPoints(CollVector& pointOnShape, CollVector& pointOnPlane, const CCollisionObject& a,
                                 const S_COLL_PLANE& plane) {
    return kPlaneRoutines.closest[a.getKind()](pointOnShape, pointOnPlane, a.getShape(), plane);
}

} // namespace vxgl
