// Shape-against-mesh contact queries and the shape transforms into a matrix's local space.
#include "vxgl/collision/MeshContactQuery.h"

#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/HullPairQueries.h"
#include "vxgl/collision/PlaneQueries.h"
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/SegmentTriangle.h"
#include "vxgl/collision/SpherePairQueries.h"
#include "vxgl/collision/TriangleBoxQueries.h"
#include "vxgl/collision/TrianglePairQueries.h"

namespace vxgl {

namespace {

// Collects the triangles of a mesh that a shape penetrates, with a pair of points for each. The
// shape is moved into the mesh's space by the inverse of the mesh's matrix, its bounds there drive
// walkMeshUnderBox, and each triangle met goes through testMeshTriangleContact, which appends to a
// list of fixed size. collectMeshContacts then hands the list to emitMeshContacts for the caller,
// while gatherMeshContacts takes a shape already in mesh space and leaves its results there. The
// overloads for the shape kinds forward to shared templates.
Matrix4 inverseOfShapeMatrix(const Matrix4& m) {
    // Starting from identity keeps the returned matrix defined even if invertAffine were to write
    // nothing.
    Matrix4 inverse = Matrix4::identity();
    Matrix4::invertAffine(&inverse, m);
    return inverse;
}

// One name for the box of each shape kind, so the templates below can ask for it without knowing
// the shape. Bounds are their own box.
inline void meshQueryBounds(const S_COLL_BOUNDS& s, S_COLL_BOUNDS& out) {
    out = s;
}
inline void meshQueryBounds(const S_COLL_OBB& s, S_COLL_BOUNDS& out) {
    getObbBounds(s, out);
}
inline void meshQueryBounds(const S_COLL_CAPSULE& s, S_COLL_BOUNDS& out) {
    getCapsuleBounds(s, out);
}
inline void meshQueryBounds(const S_COLL_CYLINDER& s, S_COLL_BOUNDS& out) {
    getCylinderBounds(s, out);
}
inline void meshQueryBounds(const S_COLL_CONVEX_HULL& s, S_COLL_BOUNDS& out) {
    s.getBounds(out);
}
inline void meshQueryBounds(const S_COLL_SEGMENT& s, S_COLL_BOUNDS& out) {
    getSegmentBounds(s, out);
}
inline void meshQueryBounds(const S_COLL_SPHERE& s, S_COLL_BOUNDS& out) {
    getSphereBounds(s, out);
}
inline void meshQueryBounds(const S_COLL_TRIANGLE& s, S_COLL_BOUNDS& out) {
    getTriangleBounds(s, out);
}

// One triangle against the mesh-space shape: the penetration points, or, when their direction is
// the face normal, the shape's deepest point behind the face and its projection onto it.
template <class Shape> void testMeshTriangleContact(const Shape& shape, const S_COLL_TRIANGLE& triangle,
                                                    S_MESH_CONTACT_LIST& list) {
    CollVector a, b;
    if (!getPenetration(a, b, shape, triangle, nullptr))
        return;
    const CollVector d = sub3(a, b);
    const float length = length3(d);
    // Coinciding points have no direction, so they are stored as they are and the division is
    // avoided.
    if (length > 0.0f) {
        const CollVector n = scale3(d, 1.0f / length);
        const S_COLL_PLANE& p = triangle.plane;
        // a minus b along the normal means that moving the shape from a to b would take it out
        // through the back of the face. The pair measured against the plane replaces it; if that
        // test finds nothing, the first pair stays.
        if (isWithin(n.x(), p.a, COLL_EPSILON) && isWithin(n.y(), p.b, COLL_EPSILON) &&
            isWithin(n.z(), p.c, COLL_EPSILON)) {
            CollVector deep, onPlane;
            if (getPenetration(deep, onPlane, shape, triangle.plane, nullptr)) {
                a = deep;
                b = onPlane;
            }
        }
    }
    list.add(triangle, a, b);
}

// local must already be in mesh space. Contacts go behind whatever the list already holds.
template <class Shape> void gatherLocalMeshContacts(const S_COLL_MESH& mesh, const Shape& local, S_MESH_CONTACT_LIST& list) {
    S_COLL_BOUNDS box;
    meshQueryBounds(local, box);
    auto test = [&](const S_COLL_TRIANGLE& triangle) { testMeshTriangleContact(local, triangle, list); };
    walkMeshUnderBox(mesh, box, test);
}

// out must have room for capacity entries. A mesh without data or a capacity of 0 gives 0 before
// any transform is made.
template <class Shape>
uint64_t collectShapeMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const Shape& shape, uint64_t capacity) {
    if (mesh.data == nullptr || capacity == 0)
        return 0;
    S_MESH_QUERY<Shape> query;
    transformShapeToLocal(mesh.transform, query.shape, shape);
    // Taken from the transformed shape, not the caller's, since the walk needs the box in mesh
    // space.
    meshQueryBounds(query.shape, query.bounds);
    query.mesh = &mesh;
    query.capacity = capacity;
    auto test = [&query](const S_COLL_TRIANGLE& triangle) { testMeshTriangleContact(query.shape, triangle, query.list); };
    walkMeshUnderBox(mesh, query.bounds, test);
    return emitMeshContacts(query, out);
}

CollVector meshPointToWorld(const Matrix4& m, const CollVector& v) {
    return withW(transformPoint4(m, v), 0.0f);
}

} // namespace

// count never passes kMeshContactListSize. Once the list is full, each further contact overwrites
// the last slot: with a size of N, the first N - 1 stay and the last slot holds the newest.
// Nothing tells the caller that this happened.
void S_MESH_CONTACT_LIST::add(const S_COLL_TRIANGLE& triangle, const CollVector& a, const CollVector& b) {
    if (count < kMeshContactListSize)
        ++count;
    S_MESH_CONTACT& entry = entries[count - 1];
    entry.triangle = triangle;
    entry.pointOnShape = withW(a, 0.0f);
    entry.pointOnMesh = withW(b, 0.0f);
}

// Writes the smaller of list.count and capacity: 10 contacts with room for 4 give the first 4 in
// list order, not the 4 deepest.
uint64_t emitMeshContacts(const S_COLL_MESH& mesh, const S_MESH_CONTACT_LIST& list, S_MESH_CONTACT* out,
                          uint64_t capacity) {
    const uint64_t n = list.count < capacity ? list.count : capacity;
    for (uint64_t i = 0; i < n; ++i) {
        const S_MESH_CONTACT& in = list.entries[i];
        S_MESH_CONTACT& to = out[i];
        for (int k = 0; k < 3; ++k)
            to.triangle.vertex[k] = meshPointToWorld(mesh.transform, in.triangle.vertex[k]);
        // The plane is rebuilt from the world vertices rather than transformed, so it agrees with
        // them even when the matrix carries scale.
        planeFromPoints(to.triangle.plane, to.triangle.vertex[0], to.triangle.vertex[1], to.triangle.vertex[2]);
        to.pointOnShape = meshPointToWorld(mesh.transform, in.pointOnShape);
        to.pointOnMesh = meshPointToWorld(mesh.transform, in.pointOnMesh);
    }
    return n;
}

// These overloads open the per-triangle test to callers with their own walk, as meshPenetration
// has. shape and triangle must be in the same space.
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_OBB& shape, const S_COLL_TRIANGLE& triangle) {
    testMeshTriangleContact(shape, triangle, list);
}
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_SPHERE& shape,
                                const S_COLL_TRIANGLE& triangle) {
    testMeshTriangleContact(shape, triangle, list);
}
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_CYLINDER& shape,
                                const S_COLL_TRIANGLE& triangle) {
    testMeshTriangleContact(shape, triangle, list);
}
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_CAPSULE& shape,
                                const S_COLL_TRIANGLE& triangle) {
    testMeshTriangleContact(shape, triangle, list);
}
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_TRIANGLE& shape,
                                const S_COLL_TRIANGLE& triangle) {
    testMeshTriangleContact(shape, triangle, list);
}
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_CONVEX_HULL& shape,
                                const S_COLL_TRIANGLE& triangle) {
    testMeshTriangleContact(shape, triangle, list);
}
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_SEGMENT& shape,
                                const S_COLL_TRIANGLE& triangle) {
    testMeshTriangleContact(shape, triangle, list);
}

// Null data marks the hull as empty; findHullPointFeature tests for it before walking faces.
void initConvexHullShape(S_COLL_CONVEX_HULL& hull) {
    hull.transform = Matrix4::identity();
    hull.localBounds.max = CollVector(0.0f, 0.0f, 0.0f, 0.0f);
    hull.localBounds.min = CollVector(0.0f, 0.0f, 0.0f, 0.0f);
    hull.scale = 1.0f;
    hull.unused = 0;
    hull.data = nullptr;
}

void transformShapeToLocal(const Matrix4& m, S_COLL_BOUNDS& out, const S_COLL_BOUNDS& shape) {
    CollVector corners[2] = {shape.max, shape.min};
    transformVectorPair(corners, inverseOfShapeMatrix(m));
    out.max = corners[0];
    out.min = corners[1];
}
// Copies first and then transforms the copy in place, so the caller's shape is unchanged. The
// overloads that follow, apart from the hull's, work the same way.
void transformShapeToLocal(const Matrix4& m, S_COLL_OBB& out, const S_COLL_OBB& shape) {
    out = shape;
    transformObb(out, inverseOfShapeMatrix(m));
}
void transformShapeToLocal(const Matrix4& m, S_COLL_CAPSULE& out, const S_COLL_CAPSULE& shape) {
    out = shape;
    transformCylinder(out, inverseOfShapeMatrix(m));
}
void transformShapeToLocal(const Matrix4& m, S_COLL_CYLINDER& out, const S_COLL_CYLINDER& shape) {
    out = shape;
    transformCylinder(out, inverseOfShapeMatrix(m));
}
// The hull's points aren't touched: only its matrix is joined with the inverse of m, and data and
// local bounds are copied as they stand. out must be a different object from shape, because the
// reset comes before the copy.
void transformShapeToLocal(const Matrix4& m, S_COLL_CONVEX_HULL& out, const S_COLL_CONVEX_HULL& shape) {
    initConvexHullShape(out);
    out = shape;
    Matrix4::multiply(&out.transform, shape.transform, inverseOfShapeMatrix(m));
}
void transformShapeToLocal(const Matrix4& m, S_COLL_SEGMENT& out, const S_COLL_SEGMENT& shape) {
    out = shape;
    transformSegment(out, inverseOfShapeMatrix(m));
}
void transformShapeToLocal(const Matrix4& m, S_COLL_SPHERE& out, const S_COLL_SPHERE& shape) {
    out = shape;
    transformSphere(out, inverseOfShapeMatrix(m));
}
void transformShapeToLocal(const Matrix4& m, S_COLL_TRIANGLE& out, const S_COLL_TRIANGLE& shape) {
    out = shape;
    transformTriangle(out, inverseOfShapeMatrix(m));
}

uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_BOUNDS& shape, uint64_t capacity) {
    return collectShapeMeshContacts(mesh, out, shape, capacity);
}
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_OBB& shape, uint64_t capacity) {
    return collectShapeMeshContacts(mesh, out, shape, capacity);
}
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_CAPSULE& shape, uint64_t capacity) {
    return collectShapeMeshContacts(mesh, out, shape, capacity);
}
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_CYLINDER& shape,
                             uint64_t capacity) {
    return collectShapeMeshContacts(mesh, out, shape, capacity);
}
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_CONVEX_HULL& shape,
                             uint64_t capacity) {
    return collectShapeMeshContacts(mesh, out, shape, capacity);
}
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_SEGMENT& shape, uint64_t capacity) {
    return collectShapeMeshContacts(mesh, out, shape, capacity);
}
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_SPHERE& shape, uint64_t capacity) {
    return collectShapeMeshContacts(mesh, out, shape, capacity);
}
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_TRIANGLE& shape,
                             uint64_t capacity) {
    return collectShapeMeshContacts(mesh, out, shape, capacity);
}

// For callers that have moved the capsule themselves and want contacts in mesh space, such as the
// push-out, which turns only its directions back.
void gatherMeshContacts(const S_COLL_MESH& mesh, const S_COLL_CAPSULE& local, S_MESH_CONTACT_LIST& list) {
    gatherLocalMeshContacts(mesh, local, list);
}

} // namespace vxgl
