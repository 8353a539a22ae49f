// Triangle-mesh pair queries: the shape copy in the mesh's frame, the two hierarchy walks, the
// per-triangle routines and the merges of penetrations and contacts.
#include "vxgl/collision/MeshPairQueries.h"

#include <type_traits>

#include "vxgl/collision/BoxPairQueries.h"
#include "vxgl/collision/BoxSeparatingAxis.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/ContactBuilders.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/CylinderBoxQueries.h"
#include "vxgl/collision/HullPairQueries.h"
#include "vxgl/collision/MeshContactQuery.h"
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/PortalRefinement.h"
#include "vxgl/collision/SegmentBoxQueries.h"
#include "vxgl/collision/SegmentTriangle.h"
#include "vxgl/collision/SpherePairQueries.h"
#include "vxgl/collision/ThickTriangleSupport.h"
#include "vxgl/collision/TriangleBoxQueries.h"
#include "vxgl/collision/TrianglePairQueries.h"

#include "ShapeTriangleRoutines.h"

namespace vxgl {

namespace {

// --- The shape's per-kind pieces ---

float meshPartnerRadius(const S_COLL_OBB& o) {
    // The largest half size, later doubled into the thickness of the slab in meshTriangleContact:
    // half extents (1, 4, 2) give 4 and a slab of 8.
    return maxFloat(maxFloat(o.halfExtents.x(), o.halfExtents.y()), o.halfExtents.z());
}
float meshPartnerRadius(const S_COLL_SPHERE& s) { return s.radius; }
float meshPartnerRadius(const S_COLL_CYLINDER& c) { return maxFloat(c.halfHeight, c.radius); }
float meshPartnerRadius(const S_COLL_TRIANGLE&) { return 1.0f; }
float meshPartnerRadius(const S_COLL_CONVEX_HULL& h) {
    S_COLL_BOUNDS b;
    h.getBounds(b);
    const CollVector half = scale3(sub3(b.max, b.min), 0.5f);
    return maxFloat(maxFloat(half.x(), half.y()), half.z());
}

// These overloads give the templates one name for each shape's furthest point along d.
// mergePenetrations needs it when penetration steps and face normals disagree.
void meshShapeSupport(const S_COLL_OBB& s, CollVector& out, const CollVector& d) { getObbSupport(s, out, d); }
void meshShapeSupport(const S_COLL_SPHERE& s, CollVector& out, const CollVector& d) { getSphereSupport(s, out, d); }
void meshShapeSupport(const S_COLL_CYLINDER& s, CollVector& out, const CollVector& d) { getCylinderSupport(s, out, d); }
void meshShapeSupport(const S_COLL_CAPSULE& s, CollVector& out, const CollVector& d) { getCapsuleSupport(s, out, d); }
void meshShapeSupport(const S_COLL_TRIANGLE& s, CollVector& out, const CollVector& d) { getTriangleSupport(s, out, d); }
void meshShapeSupport(const S_COLL_CONVEX_HULL& s, CollVector& out, const CollVector& d) { s.getSupport(out, d); }
void meshShapeSupport(const S_COLL_SEGMENT& s, CollVector& out, const CollVector& d) { getSegmentSupport(s, out, d); }

void meshShapeClosestPoint(const S_COLL_OBB& s, CollVector& out, const CollVector& p) { closestPointOnObb(s, out, p); }
void meshShapeClosestPoint(const S_COLL_SPHERE& s, CollVector& out, const CollVector& p) { closestPointOnSphere(s, out, p); }
void meshShapeClosestPoint(const S_COLL_CYLINDER& s, CollVector& out, const CollVector& p) {
    closestPointOnCylinder(s, out, p);
}
void meshShapeClosestPoint(const S_COLL_CAPSULE& s, CollVector& out, const CollVector& p) {
    closestPointOnCapsule(s, out, p);
}
void meshShapeClosestPoint(const S_COLL_TRIANGLE& s, CollVector& out, const CollVector& p) {
    closestPointOnTriangle(s, out, p);
}
void meshShapeClosestPoint(const S_COLL_CONVEX_HULL& s, CollVector& out, const CollVector& p) { s.getClosestPoint(out, p); }
void meshShapeClosestPoint(const S_COLL_SEGMENT& s, CollVector& out, const CollVector& p) { closestPointOnSegment(s, out, p); }

// The shape against one triangle, whichever argument order the library has for the pair.

// The shape against a node's box: 1 overlapping, 0 apart.
template <class S> int meshNodeBoxTest(const S& s, const S_COLL_BOUNDS& box) {
    // The box is turned into an oriented one so that both sides fit testObbOverlap.
    if constexpr (std::is_same_v<S, S_COLL_OBB>) {
        S_COLL_OBB boxObb;
        boundsToObb(box, boxObb);
        return testObbOverlap(s, boxObb) ? 1 : 0;
    } else if constexpr (requires { testOverlap(s, box); }) {
        // The requires test picks, at compile time, the argument order that exists for this shape;
        // the other branch isn't instantiated.
        return testOverlap(s, box) ? 1 : 0;
    } else {
        return testOverlap(box, s) ? 1 : 0;
    }
}

// Squared distance and closest points of the nearest-first walk.
struct S_NEAREST_ENTRY {
    // For an open entry this is the distance to the node's box, for a resolved one the distance to
    // its nearest triangle. Squared is enough, as entries are only compared with each other.
    float distance;
    // Set to null once the node has been resolved to a triangle pair.
    const S_BVH_NODE* node;
    CollVector onShape;
    CollVector onMesh;
};

// The distance to the box is a lower bound for the triangles inside it. An overlap gives 0, which
// sorts the node to the front; the points then keep the zeros set by the caller.
template <class S> void meshNodeBoxDistance(const S& s, const S_COLL_BOUNDS& box, S_NEAREST_ENTRY& entry) {
    CollVector onShape, onBox;
    bool apart;
    if constexpr (requires { getClosestPoints(onShape, onBox, s, box); })
        apart = getClosestPoints(onShape, onBox, s, box);
    else
        apart = getClosestPoints(onBox, onShape, box, s);
    if (!apart) {
        entry.distance = 0.0f;
        return;
    }
    entry.distance = lengthSquared3(sub3(onShape, onBox));
    entry.onShape = onShape;
    entry.onMesh = onBox;
}

CollVector meshFramePointToWorld(const S_COLL_MESH& mesh, const CollVector& p) {
    return withW(transformPoint4(mesh.transform, withW(p, 1.0f)), 1.0f);
}
// Rotated but not translated, then normalised because the mesh's matrix can carry scale.
CollVector meshFrameDirectionToWorld(const S_COLL_MESH& mesh, const CollVector& d) {
    return withW(normalize3(rotateVector(mesh.transform, d)), 0.0f);
}

// Moving the one shape lets boxes and triangles be tested in the mesh's own frame. Each query does
// this once, before its walk.
template <class S> S moveIntoMeshFrame(const S_COLL_MESH& mesh, const S& shape) {
    S local;
    transformShapeToLocal(mesh.transform, local, shape);
    return local;
}

// --- The walks ---

// Depth first: leaf children run their leaf loop without a box test; inner children are descended
// into when the shape overlaps their box. Leaf(node) answers true to stop the walk.
template <class S, class Leaf> struct S_DEPTH_WALKER {
    const S& shape;
    Leaf& leaf;
    bool stop = false;

    // A leaf is handled here and not descended into; the answer of its leaf loop decides whether
    // the whole walk stops.
    MeshWalkAnswer testChild(const S_BVH_NODE& child) {
        if (isMeshLeaf(child))
            return leaf(child) ? MESH_WALK_STOP : MESH_WALK_SKIP;
        return meshNodeBoxTest(shape, getMeshNodeBounds(child)) == 1 ? MESH_WALK_DESCEND : MESH_WALK_SKIP;
    }
};

// mesh.data must not be null; the callers test it. The root is treated apart, since the walker
// judges only children: a leaf root runs its loop directly, and a root whose box misses the shape
// ends the walk at once.
template <class S, class Leaf> void walkDepthFirst(const S_COLL_MESH& mesh, const S& shape, Leaf&& leaf) {
    const S_BVH_NODE& root = getMeshRoot(*mesh.data);
    if (isMeshLeaf(root)) {
        leaf(root);
        return;
    }
    if (meshNodeBoxTest(shape, getMeshNodeBounds(root)) != 1)
        return;
    S_DEPTH_WALKER<S, std::remove_reference_t<Leaf>> walker{shape, leaf};
    walkMeshNodes(walker, root);
}

// The nearest pair of one leaf into the entry; false when a triangle overlaps the shape.
template <class S>
bool leafSeparation(const S_COLL_MESH& mesh, const S& shape, const S_BVH_NODE& leaf, S_NEAREST_ENTRY& entry) {
    float best = COLL_LARGEST_FLOAT;
    CollVector bestShape = entry.onShape, bestMesh = entry.onMesh;
    const bool overlap = visitMeshLeafTriangles(*mesh.data, leaf, mesh.flip, [&](const S_COLL_TRIANGLE& t) {
        CollVector onShape, onTriangle;
        // No closest points means the triangle overlaps the shape. Answering true ends the leaf
        // loop and makes overlap true.
        if (!shapetriangle::closestPoints(onShape, onTriangle, shape, t))
            return true;
        const float d = lengthSquared3(sub3(onShape, onTriangle));
        if (d < best) {
            best = d;
            bestShape = onShape;
            bestMesh = onTriangle;
        }
        return false;
    });
    // entry stays untouched on an overlap, since the callers then give up the whole search.
    if (overlap)
        return false;
    entry.distance = best;
    entry.onShape = bestShape;
    entry.onMesh = bestMesh;
    return true;
}

// An insertion sort suits the eight entries at most that it gets. The strict comparison keeps
// entries of equal distance in their order.
void sortNearestEntries(S_NEAREST_ENTRY* entries, uint32_t count) {
    for (uint32_t i = 1; i < count; ++i) {
        const S_NEAREST_ENTRY moving = entries[i];
        uint32_t j = i;
        while (j > 0 && entries[j - 1].distance > moving.distance) {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = moving;
    }
}

// Opens the children of an inner node nearest box first; a child is opened only while no resolved
// pair is nearer than its box. False when a triangle overlaps the shape.
template <class S>
bool walkNearestFirst(const S_COLL_MESH& mesh, const S& shape, const S_BVH_NODE& node, S_NEAREST_ENTRY& out) {
    // Room for eight children, and the count is cut to that. The node needs at least one child,
    // because entries[0] is read at the end.
    S_NEAREST_ENTRY entries[8];
    uint32_t count = node.childCount < 8 ? node.childCount : 8;
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].node = &getMeshChild(node, i);
        entries[i].onShape = CollVector(0.0f, 0.0f, 0.0f, 0.0f);
        entries[i].onMesh = CollVector(0.0f, 0.0f, 0.0f, 0.0f);
        meshNodeBoxDistance(shape, getMeshNodeBounds(*entries[i].node), entries[i]);
    }
    sortNearestEntries(entries, count);
    // The front entry is the nearest; if it is already resolved, no open box can hold anything
    // nearer and the loop ends. Take boxes at 1, 4 and 9: the first resolves to 5, which drops the
    // 9; the box at 4 resolves to 6, and after sorting the resolved 5 is in front and is the
    // answer.
    while (count > 0 && entries[0].node != nullptr) {
        const S_BVH_NODE& child = *entries[0].node;
        if (isMeshLeaf(child)) {
            if (!leafSeparation(mesh, shape, child, entries[0]))
                return false;
        } else if (!walkNearestFirst(mesh, shape, child, entries[0])) {
            return false;
        }
        entries[0].node = nullptr;
        uint32_t kept = 1;
        // The entries behind the front are still sorted, so the first one further away than the
        // new result ends the part worth keeping.
        while (kept < count && entries[kept].distance <= entries[0].distance)
            ++kept;
        count = kept;
        sortNearestEntries(entries, count);
    }
    out.distance = entries[0].distance;
    out.onShape = entries[0].onShape;
    out.onMesh = entries[0].onMesh;
    return true;
}

// --- Queries ---

template <class S>
bool meshSeparation(CollVector& pointOnShape, CollVector& pointOnMesh, const S& shape, const S_COLL_MESH& mesh) {
    // These starting points matter for a mesh without data: the answer is then true, with both
    // points at the mesh frame's origin.
    S_NEAREST_ENTRY nearest{COLL_LARGEST_FLOAT, nullptr, CollVector(0.0f, 0.0f, 0.0f, 0.0f),
                            CollVector(0.0f, 0.0f, 0.0f, 0.0f)};
    if (mesh.data != nullptr) {
        const S local = moveIntoMeshFrame(mesh, shape);
        const S_BVH_NODE& root = getMeshRoot(*mesh.data);
        const bool apart = isMeshLeaf(root) ? leafSeparation(mesh, local, root, nearest)
                                            : walkNearestFirst(mesh, local, root, nearest);
        if (!apart)
            return false;
    }
    pointOnShape = meshFramePointToWorld(mesh, nearest.onShape);
    pointOnMesh = meshFramePointToWorld(mesh, nearest.onMesh);
    return true;
}

// Stops at the first triangle that overlaps. hit is captured by reference because walkDepthFirst
// returns nothing. A mesh without data overlaps nothing.
template <class S> bool meshOverlap(const S& shape, const S_COLL_MESH& mesh) {
    if (mesh.data == nullptr)
        return false;
    const S local = moveIntoMeshFrame(mesh, shape);
    bool hit = false;
    walkDepthFirst(mesh, local, [&](const S_BVH_NODE& leaf) {
        hit = visitMeshLeafTriangles(*mesh.data, leaf, mesh.flip,
                                     [&](const S_COLL_TRIANGLE& t) { return shapetriangle::overlap(local, t); });
        return hit;
    });
    return hit;
}

// Tests each component instead of a length; it keeps sums that cancel out of normalize3.
inline bool isNearZero3(const CollVector& v) {
    return v.x() > -COLL_EPSILON && v.x() < COLL_EPSILON && v.y() > -COLL_EPSILON && v.y() < COLL_EPSILON &&
           v.z() > -COLL_EPSILON && v.z() < COLL_EPSILON;
}

// One direction and one pair of points for all the penetrated triangles.
template <class S>
bool mergePenetrations(CollVector& onShape, CollVector& onMesh, CollVector& direction, const S& shape,
                       const S_MESH_CONTACT_LIST& list) {
    if (list.count == 0)
        return false;
    // d adds up the steps from the shape's points to the mesh's. n adds the face normals, each
    // weighted by the length of its step, so deep triangles count for more. A floor (0, 1, 0) at
    // depth 0.3 and a wall (1, 0, 0) at 0.1 give n = (0.1, 0.3, 0), about (0.32, 0.95, 0) once
    // normalised.
    CollVector d(0.0f, 0.0f, 0.0f, 0.0f), n(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint64_t i = 0; i < list.count; ++i) {
        const S_MESH_CONTACT& r = list.entries[i];
        const CollVector step = sub3(r.pointOnMesh, r.pointOnShape);
        d = add3(d, step);
        n = add3(n, scale3(planeNormal(r.triangle.plane), length3(step)));
    }
    if (!isNearZero3(n))
        n = normalize3(n);
    if (!isNearZero3(d))
        d = normalize3(d);
    // Steps and normals agree when the angle between them is at most about 72 degrees (cosine
    // 0.3). Then their sum gives the direction; otherwise the normals alone decide.
    constexpr float kAligned = 0.3f;
    const bool aligned = dot3(d, n) >= kAligned;
    CollVector g = aligned ? add3(d, n) : n;
    // Normals that cancel fall back to the steps. If those cancel too, as with equal depths from
    // opposite sides, there is no direction to name and the answer is false.
    if (isNearZero3(g)) {
        g = isNearZero3(n) ? d : n;
        if (isNearZero3(g))
            return false;
    }
    g = withW(normalize3(g), 0.0f);
    // The mesh point furthest along g fixes where the push has to end.
    uint64_t deepest = 0;
    float far = dot3(g, list.entries[0].pointOnMesh);
    for (uint64_t i = 1; i < list.count; ++i) {
        const float k = dot3(g, list.entries[i].pointOnMesh);
        if (k > far) {
            far = k;
            deepest = i;
        }
    }
    onMesh = list.entries[deepest].pointOnMesh;
    // The shape's point is set on the line through onMesh along g, level with the recorded shape
    // point that lies furthest back. With far = 2.0 and nearest = 1.5 it is 0.5 behind onMesh, so
    // moving the shape by 0.5 along g closes the gap.
    if (aligned) {
        float nearest = dot3(g, list.entries[0].pointOnShape);
        for (uint64_t i = 1; i < list.count; ++i)
            nearest = minFloat(nearest, dot3(g, list.entries[i].pointOnShape));
        onShape = add3(onMesh, scale3(g, nearest - far));
    } else {
        // The steps don't fit g here, so the shape's own furthest point against g gives the depth.
        // q is that depth on the line through onMesh; it may lie off the shape, hence the closest
        // point.
        CollVector s;
        meshShapeSupport(shape, s, scale3(g, -1.0f));
        const CollVector q = add3(onMesh, scale3(g, dot3(sub3(s, onMesh), g)));
        meshShapeClosestPoint(shape, onShape, q);
    }
    direction = g;
    return true;
}

// Both lambdas answer false so that nothing stops the walk early and each triangle it reaches is
// tested. normal may be null. The outputs are written only when mergePenetrations finds a common
// direction.
template <class S>
bool meshPenetration(CollVector& pointOnShape, CollVector& pointOnMesh, const S& shape, const S_COLL_MESH& mesh,
                     CollVector* normal) {
    if (mesh.data == nullptr)
        return false;
    const S local = moveIntoMeshFrame(mesh, shape);
    S_MESH_CONTACT_LIST list;
    walkDepthFirst(mesh, local, [&](const S_BVH_NODE& leaf) {
        visitMeshLeafTriangles(*mesh.data, leaf, mesh.flip, [&](const S_COLL_TRIANGLE& t) {
            addMeshTrianglePenetration(list, local, t);
            return false;
        });
        return false;
    });
    CollVector onShape, onMesh, g;
    if (!mergePenetrations(onShape, onMesh, g, local, list))
        return false;
    pointOnShape = meshFramePointToWorld(mesh, onShape);
    pointOnMesh = meshFramePointToWorld(mesh, onMesh);
    // g leads the shape out of the mesh; the normal is its reverse, from the shape into the mesh.
    if (normal != nullptr)
        *normal = meshFrameDirectionToWorld(mesh, scale3(g, -1.0f));
    return true;
}

// --- Contacts ---


template <class S> struct SupportOf;
// Names the support class the portal refinement needs for each shape. The general template has no
// body, so meshContacts doesn't compile for a shape that isn't listed, such as a segment.
template <> struct SupportOf<S_COLL_OBB> { using Type = CCollisionSupportObb; };
template <> struct SupportOf<S_COLL_SPHERE> { using Type = CCollisionSupportSphere; };
template <> struct SupportOf<S_COLL_CYLINDER> { using Type = CCollisionSupportCylinder; };
template <> struct SupportOf<S_COLL_CAPSULE> { using Type = CCollisionSupportCapsule; };
template <> struct SupportOf<S_COLL_TRIANGLE> { using Type = CCollisionSupportTriangle; };
template <> struct SupportOf<S_COLL_CONVEX_HULL> { using Type = CCollisionSupportHull; };

// Codes the shape's feature at p. The hull has no overload here: its code comes from the
// penetration test and travels in partnerFeature.
void meshShapeFeatureCode(uint64_t& id, const S_COLL_OBB& s, const CollVector& p, const CollVector& d) {
    getObbFeature(id, s, p, d);
}
void meshShapeFeatureCode(uint64_t& id, const S_COLL_SPHERE& s, const CollVector& p, const CollVector& d) {
    getSphereFeature(id, s, p, d);
}
void meshShapeFeatureCode(uint64_t& id, const S_COLL_CYLINDER& s, const CollVector& p, const CollVector& d) {
    getCylinderFeature(id, s, p, d);
}
void meshShapeFeatureCode(uint64_t& id, const S_COLL_CAPSULE& s, const CollVector& p, const CollVector& d) {
    getCapsuleFeature(id, s, p, d);
}
void meshShapeFeatureCode(uint64_t& id, const S_COLL_TRIANGLE& s, const CollVector& p, const CollVector& d) {
    getTriangleFeature(id, s, p, d);
}

// The hull feature of the refinement's final simplex: an edge or a face (smallest index first).
uint64_t hullCodeOfSimplex(int32_t i0, int32_t i1, int32_t i2, uint64_t previous) {
    // With i0 equal to i2, or a negative i2, the ids don't span an edge, so the code known before
    // is kept.
    if (i0 == i2 || i2 < 0)
        return previous;
    uint64_t code = 0;
    if (i1 == i0 || i1 == i2 || i1 < 0) {
        setFeatureKind(code, COLL_FEATURE_EDGE);
        setFeatureIndex0(code, uint32_t(i0));
        setFeatureIndex1(code, uint32_t(i2));
        return code;
    }
    // The cycle is i0, i2, i1, and the branches only rotate it, so a face gives one code whichever
    // vertex the refinement had first. Ids i0 = 7, i1 = 3, i2 = 5 run 7, 5, 3 and are stored as 3,
    // 7, 5.
    uint32_t a = uint32_t(i0), b = uint32_t(i2), c = uint32_t(i1);
    if (i2 < i0 && i2 < i1) {
        a = uint32_t(i2);
        b = uint32_t(i1);
        c = uint32_t(i0);
    } else if (i1 < i0 && i1 < i2) {
        a = uint32_t(i1);
        b = uint32_t(i0);
        c = uint32_t(i2);
    }
    code = COLL_FEATURE_TRIANGLE | (uint64_t(a & 0xFFFF) << 8) | (uint64_t(b & 0xFFFF) << 24) |
           (uint64_t(c & 0xFFFF) << 40);
    return code;
}

struct S_MESH_CONTACT_RECORD_LIST {
    S_MESH_CONTACT_RECORD records[kMeshContactListSize];
    uint64_t count = 0;

    // A full list overwrites its last slot, as S_MESH_CONTACT_LIST does, so the array isn't
    // overrun.
    void add(const S_MESH_CONTACT_RECORD& r) {
        if (count < kMeshContactListSize)
            ++count;
        records[count - 1] = r;
    }
};

// Turns one triangle into at most one record. a is on the shape and b on the triangle throughout,
// both in the mesh's frame. stored points at the triangle's three vertex indices.
template <class S>
void meshTriangleContact(S_MESH_CONTACT_RECORD_LIST& list, const S& shape, float radius, const S_COLL_TRIANGLE& t,
                         const uint16_t* stored, uint32_t triangleIndex) {
    CollVector a, b;
    uint64_t hullCode = 0;
    if constexpr (std::is_same_v<S, S_COLL_CONVEX_HULL>) {
        // The hull's penetration names its feature too: the vertices of the refinement's final
        // portal on the hull side (0 when the hull touches nothing). The points are the
        // penetration's, on the hull and on the triangle.
        S_COLL_CONTACT_SET set{};
        if (buildContact(set, t, shape) == 0)
            return;
        // buildContact was called with the triangle first, so its B side is the hull.
        a = set.contacts[0].pointB;
        b = set.contacts[0].pointA;
        hullCode = set.contacts[0].featureB;
    } else if (!getPenetration(a, b, shape, t, nullptr)) {
        return;
    }
    const CollVector u = normalize3(sub3(a, b));
    const S_COLL_PLANE& p = t.plane;
    // The points run along the face normal, so moving the shape from a to b would take it out
    // through the back. The pair is then searched again with the triangle thickened into a slab.
    // If the refinement fails, the first points stay.
    if (isWithin(u.x(), p.a, COLL_EPSILON) && isWithin(u.y(), p.b, COLL_EPSILON) && isWithin(u.z(), p.c, COLL_EPSILON)) {
        S_THICK_TRIANGLE thick;
        for (int k = 0; k < 3; ++k)
            thick.corners[k] = withW(t.vertex[k], 0.0f);
        S_COLL_PLANE plane;
        planeFromPoints(plane, thick.corners[0], thick.corners[1], thick.corners[2]);
        thick.normal = CollVector(plane.a, plane.b, plane.c, 0.0f);
        thick.thickness = 2.0f * radius;
        const typename SupportOf<S>::Type shapeSupport(shape);
        const CThickTriangleSupport triangleSupport(thick);
        S_COLL_MPR_STATE state(shapeSupport, triangleSupport);
        if (mprClosestPoints(state)) {
            a = withW(state.pointA, 1.0f);
            b = withW(state.pointB, 1.0f);
            if constexpr (std::is_same_v<S, S_COLL_CONVEX_HULL>) {
                int32_t idsA[3], idsB[3];
                state.getPortalFeatureIds(idsA, idsB);
                hullCode = hullCodeOfSimplex(idsA[0], idsA[1], idsA[2], hullCode);
            }
        }
    }
    // The slab's points can lie off the original face. Only a contact whose mesh point is in the
    // face's plane is recorded.
    const float s = planeDistance(p, b);
    if (s < -COLL_EPSILON || s > COLL_EPSILON)
        return;
    S_MESH_CONTACT_RECORD record;
    record.triangle = t;
    record.pointA = withW(a, 0.0f);
    record.pointB = withW(b, 0.0f);
    for (int k = 0; k < 3; ++k)
        record.vertexIndex[k] = stored[k];
    record.triangleIndex = triangleIndex;
    record.partnerFeature = hullCode;
    list.add(record);
}

bool meshPointsDiffer(const CollVector& a, const CollVector& b) {
    return !isWithin(a.x(), b.x(), COLL_EPSILON) || !isWithin(a.y(), b.y(), COLL_EPSILON) ||
           !isWithin(a.z(), b.z(), COLL_EPSILON);
}

// Reports one contact at most, the deepest of the records that pass the facing test. contactCount
// is cleared first, so each early return leaves an empty set.
template <class S> uint32_t meshContacts(S_COLL_CONTACT_SET& set, const S& shape, const S_COLL_MESH& mesh) {
    set.contactCount = 0;
    if (mesh.data == nullptr)
        return 0;
    const S local = moveIntoMeshFrame(mesh, shape);
    const float radius = meshPartnerRadius(local);
    S_MESH_CONTACT_RECORD_LIST list;
    walkDepthFirst(mesh, local, [&](const S_BVH_NODE& leaf) {
        visitMeshLeafTriangles(*mesh.data, leaf, mesh.flip, [&](const S_COLL_TRIANGLE& t, uint32_t index) {
            // Each triangle has three indices; widening to 64 bits keeps index * 3 from wrapping
            // on large meshes.
            meshTriangleContact(list, local, radius, t, mesh.data->triangles() + uint64_t(index) * 3, index);
            return false;
        });
        return false;
    });
    if (list.count == 0)
        return 0;

    struct S_CANDIDATE {
        CollVector direction;
        uint64_t shapeCode;
        uint64_t meshCode;
        // Points into list, which outlives the candidates and isn't changed after the walk.
        const S_MESH_CONTACT_RECORD* record;
        float distance;
    };
    S_CANDIDATE candidates[kMeshContactListSize];
    uint32_t count = 0;
    for (uint64_t i = 0; i < list.count; ++i) {
        const S_MESH_CONTACT_RECORD& r = list.records[i];
        const CollVector n = withW(planeNormal(r.triangle.plane), 0.0f);
        const CollVector g = meshPointsDiffer(r.pointA, r.pointB) ? withW(normalize3(sub3(r.pointA, r.pointB)), 0.0f) : n;
        // g runs from the mesh point to the shape point, so a shape point behind the face gives a
        // g against the normal. A pair with g along the normal would push through the back and is
        // left out.
        if (dot3(g, n) > 0.0f)
            continue;
        S_CANDIDATE c{g, 0, 0, &r, lengthSquared3(sub3(r.pointA, r.pointB))};
        classifyMeshPoint(c.meshCode, r, r.pointB);
        if constexpr (std::is_same_v<S, S_COLL_CONVEX_HULL>) {
            // The hull's code was settled in meshTriangleContact, so the two codes are only masked
            // here, not fitted to each other by kind.
            c.shapeCode = r.partnerFeature;
            maskVertexFeature(c.shapeCode);
            maskVertexFeature(c.meshCode);
        } else {
            meshShapeFeatureCode(c.shapeCode, local, r.pointA, g);
            mergeFeatureCodes(c.shapeCode, c.meshCode, r);
        }
        // Nearest first; a later candidate goes behind the ones at its own distance.
        uint32_t j = count++;
        while (j > 0 && candidates[j - 1].distance > c.distance) {
            candidates[j] = candidates[j - 1];
            --j;
        }
        candidates[j] = c;
    }
    if (count == 0)
        return 0;
    // The candidates run from shallow to deep, so the last is the deepest. Squared distances 0.01,
    // 0.04, 0.01 end up as 0.01, 0.01, 0.04, and the 0.04 is reported.
    const S_CANDIDATE& deepest = candidates[count - 1];
    S_COLL_CONTACT& contact = set.contacts[0];
    contact.pointA = meshFramePointToWorld(mesh, deepest.record->pointA);
    contact.pointB = meshFramePointToWorld(mesh, deepest.record->pointB);
    contact.normal = meshFrameDirectionToWorld(mesh, deepest.direction);
    contact.featureA = deepest.shapeCode;
    contact.featureB = deepest.meshCode;
    set.contactCount = 1;
    return 1;
}

// An axis-aligned box doesn't stay axis-aligned in the frame of a rotated mesh, so it is handed on
// as an oriented one.
S_COLL_OBB obbOfBounds(const S_COLL_BOUNDS& b) {
    S_COLL_OBB o;
    boundsToObb(b, o);
    return o;
}

} // namespace

// --- Feature codes ---

void classifyMeshPoint(uint64_t& code, const S_MESH_CONTACT_RECORD& record, const CollVector& point) {
    // The off-plane code with the face index is the answer for a point away from the triangle's
    // plane. The later assignments replace the whole code, this index included.
    code = kMeshFeatureOffPlane;
    setFeatureFaceIndex(code, uint32_t(record.triangleIndex));
    const S_COLL_TRIANGLE& t = record.triangle;
    const float s = planeDistance(t.plane, point);
    if (s < -COLL_EPSILON || s > COLL_EPSILON)
        return;
    code = COLL_FEATURE_VERTEX;
    for (int i = 0; i < 3; ++i) {
        // Corners go before edges, because a corner lies on two edges as well. The next corner
        // goes in as second index so that mergeFeatureCodes can turn the vertex into an edge.
        if (!meshPointsDiffer(point, t.vertex[i])) {
            setFeatureIndex0(code, uint32_t(record.vertexIndex[i]));
            setFeatureIndex1(code, uint32_t(record.vertexIndex[(i + 1) % 3]));
            return;
        }
    }
    const CollVector n = withW(planeNormal(t.plane), 0.0f);
    for (int i = 0; i < 3; ++i) {
        const CollVector& from = t.vertex[i];
        const CollVector m = normalize3(cross(n, sub3(t.vertex[(i + 1) % 3], from)));
        // k is the signed distance from the edge's line within the plane. For the edge (0, 0, 0)
        // to (1, 0, 0) and normal (0, 0, 1), m is (0, 1, 0), and the point (0.5, 0, 0) has k = 0.
        // Only the line is tested, so the point is taken to lie on the triangle already.
        const float k = dot3(m, point) - dot3(m, from);
        if (k >= -COLL_EPSILON && k <= COLL_EPSILON) {
            code = COLL_FEATURE_EDGE;
            setFeatureIndex0(code, uint32_t(record.vertexIndex[i]));
            setFeatureIndex1(code, uint32_t(record.vertexIndex[(i + 1) % 3]));
            normalizeEdgeFeatureId(code);
            return;
        }
    }
    code = COLL_FEATURE_FACE;
    setFeatureFaceIndex(code, uint32_t(record.triangleIndex));
}

// Fits the two kinds to each other. A vertex on one side and an edge on the other become edge
// against edge; a shape face on a mesh edge leaves a mesh vertex; two vertices become a shape
// vertex on the mesh face; a shape edge on a mesh face leaves a shape vertex.
void mergeFeatureCodes(uint64_t& shapeCode, uint64_t& meshCode, const S_MESH_CONTACT_RECORD& record) {
    const uint32_t a = getFeatureKind(shapeCode);
    const uint32_t b = getFeatureKind(meshCode);
    if (b == COLL_FEATURE_EDGE && a == COLL_FEATURE_VERTEX) {
        setFeatureKind(shapeCode, COLL_FEATURE_EDGE);
        normalizeEdgeFeatureId(shapeCode);
    } else if (b == COLL_FEATURE_EDGE && a == COLL_FEATURE_FACE) {
        setFeatureKind(meshCode, COLL_FEATURE_VERTEX);
    } else if (b == COLL_FEATURE_VERTEX && a == COLL_FEATURE_EDGE) {
        setFeatureKind(meshCode, COLL_FEATURE_EDGE);
        normalizeEdgeFeatureId(meshCode);
    } else if (b == COLL_FEATURE_VERTEX && a == COLL_FEATURE_VERTEX) {
        meshCode = COLL_FEATURE_FACE;
        setFeatureFaceIndex(meshCode, uint32_t(record.triangleIndex));
    } else if (a == COLL_FEATURE_EDGE) {
        setFeatureKind(shapeCode, COLL_FEATURE_VERTEX);
    }
    // Masking comes last, because the branches above work on the full codes, second index
    // included.
    maskVertexFeature(shapeCode);
    maskVertexFeature(meshCode);
}

// --- Entry points ---

#define VXGL_MESH_PAIR_QUERIES(Shape, Local)                                                                        \
    bool getClosestPoints(CollVector& pointOnShape, CollVector& pointOnMesh, const Shape& shape,                    \
                          const S_COLL_MESH& mesh) {                                                                \
        return meshSeparation(pointOnShape, pointOnMesh, Local(shape), mesh);                                       \
    }                                                                                                               \
    bool getClosestPoints(CollVector& pointOnMesh, CollVector& pointOnShape, const S_COLL_MESH& mesh,               \
                          const Shape& shape) {                                                                     \
        return meshSeparation(pointOnShape, pointOnMesh, Local(shape), mesh);                                       \
    }                                                                                                               \
    bool testOverlap(const Shape& shape, const S_COLL_MESH& mesh) { return meshOverlap(Local(shape), mesh); }       \
    bool testOverlap(const S_COLL_MESH& mesh, const Shape& shape) { return meshOverlap(Local(shape), mesh); }       \
    bool getPenetration(CollVector& pointOnShape, CollVector& pointOnMesh, const Shape& shape,                      \
                        const S_COLL_MESH& mesh, CollVector* normal) {                                              \
        return meshPenetration(pointOnShape, pointOnMesh, Local(shape), mesh, normal);                              \
    }                                                                                                               \
    bool getPenetration(CollVector& pointOnMesh, CollVector& pointOnShape, const S_COLL_MESH& mesh,                 \
                        const Shape& shape, CollVector* normal) {                                                   \
        const bool hit = meshPenetration(pointOnShape, pointOnMesh, Local(shape), mesh, normal);                    \
        if (hit && normal != nullptr)                                                                               \
            negate3(*normal);                                                                                       \
        return hit;                                                                                                 \
    }

// Passes the shape through without a copy; only bounds need a real conversion, which makes a
// temporary box for the call.
#define VXGL_SAME(shape) (shape)
// Each use defines six functions: both argument orders of closest points, overlap and penetration.
// The mesh-first order only swaps the points, but on a hit it also negates the penetration normal,
// so that the normal still points from the first argument to the second.
VXGL_MESH_PAIR_QUERIES(S_COLL_OBB, VXGL_SAME)
VXGL_MESH_PAIR_QUERIES(S_COLL_SPHERE, VXGL_SAME)
VXGL_MESH_PAIR_QUERIES(S_COLL_CYLINDER, VXGL_SAME)
VXGL_MESH_PAIR_QUERIES(S_COLL_CAPSULE, VXGL_SAME)
VXGL_MESH_PAIR_QUERIES(S_COLL_TRIANGLE, VXGL_SAME)
VXGL_MESH_PAIR_QUERIES(S_COLL_CONVEX_HULL, VXGL_SAME)
VXGL_MESH_PAIR_QUERIES(S_COLL_SEGMENT, VXGL_SAME)
VXGL_MESH_PAIR_QUERIES(S_COLL_BOUNDS, obbOfBounds)
#undef VXGL_SAME
#undef VXGL_MESH_PAIR_QUERIES

uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& shape, const S_COLL_MESH& mesh) {
    // Contacts are built for the six shapes that have a support class; bounds and segments have
    // only the queries above.
    return meshContacts(set, shape, mesh);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& shape, const S_COLL_MESH& mesh) {
    return meshContacts(set, shape, mesh);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CYLINDER& shape, const S_COLL_MESH& mesh) {
    return meshContacts(set, shape, mesh);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CAPSULE& shape, const S_COLL_MESH& mesh) {
    return meshContacts(set, shape, mesh);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_TRIANGLE& shape, const S_COLL_MESH& mesh) {
    return meshContacts(set, shape, mesh);
}
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& shape, const S_COLL_MESH& mesh) {
    return meshContacts(set, shape, mesh);
}

} // namespace vxgl
