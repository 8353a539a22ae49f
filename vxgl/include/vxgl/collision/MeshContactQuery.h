// Shape against triangle mesh, triangle by triangle: every touching triangle with a point on the
// shape and a point on the mesh, in world space. The shape is carried into mesh space, the hierarchy
// is pruned by node boxes against the shape's box, and the contacts gather in a fixed list of 64 on
// the stack. A contact along a triangle's face normal is measured from the shape's deepest point
// behind the face. The same shape transforms into a matrix's local space serve the model code.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

inline constexpr uint64_t kMeshContactListSize = 64;

struct S_MESH_CONTACT {
    S_COLL_TRIANGLE triangle;
    CollVector pointOnShape; // w 0
    CollVector pointOnMesh;  // w 0
};

// A full list keeps its count at 64 and overwrites its last entry with every further contact.
struct S_MESH_CONTACT_LIST {
    S_MESH_CONTACT entries[kMeshContactListSize];
    uint64_t count = 0;

    void add(const S_COLL_TRIANGLE& triangle, const CollVector& a, const CollVector& b);
};

inline void addMeshContact(S_MESH_CONTACT_LIST& list, const S_COLL_TRIANGLE& triangle, const CollVector& a,
                           const CollVector& b) {
    list.add(triangle, a, b);
}

// One query on the caller's stack: the query shape carried into mesh space, the contacts found,
// the shape's mesh-space box, the mesh and the most contacts the caller takes.
template <class Shape> struct S_MESH_QUERY {
    Shape shape;
    S_MESH_CONTACT_LIST list;
    S_COLL_BOUNDS bounds;
    const S_COLL_MESH* mesh;
    uint64_t capacity;
};

// The first min(count, capacity) entries carried by the mesh matrix into out (planes recomputed
// from the carried vertices); answers how many were written.
uint64_t emitMeshContacts(const S_COLL_MESH& mesh, const S_MESH_CONTACT_LIST& list, S_MESH_CONTACT* out,
                          uint64_t capacity);
template <class Shape> uint64_t emitMeshContacts(const S_MESH_QUERY<Shape>& query, S_MESH_CONTACT* out) {
    return emitMeshContacts(*query.mesh, query.list, out, query.capacity);
}

// Identity matrix, scale 1, bounds with w 0, no data.
void initConvexHullShape(S_COLL_CONVEX_HULL& hull);

// A copy of the shape carried by the inverse of the matrix (a singular matrix leaves the copy as it
// was).
void transformShapeToLocal(const Matrix4& m, S_COLL_BOUNDS& out, const S_COLL_BOUNDS& shape);
void transformShapeToLocal(const Matrix4& m, S_COLL_OBB& out, const S_COLL_OBB& shape);
void transformShapeToLocal(const Matrix4& m, S_COLL_CAPSULE& out, const S_COLL_CAPSULE& shape);
void transformShapeToLocal(const Matrix4& m, S_COLL_CYLINDER& out, const S_COLL_CYLINDER& shape);
void transformShapeToLocal(const Matrix4& m, S_COLL_CONVEX_HULL& out, const S_COLL_CONVEX_HULL& shape);
void transformShapeToLocal(const Matrix4& m, S_COLL_SEGMENT& out, const S_COLL_SEGMENT& shape);
void transformShapeToLocal(const Matrix4& m, S_COLL_SPHERE& out, const S_COLL_SPHERE& shape);
void transformShapeToLocal(const Matrix4& m, S_COLL_TRIANGLE& out, const S_COLL_TRIANGLE& shape);

// Contacts of a shape with the mesh, at most min(64, capacity) of them, into out.
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_BOUNDS& shape, uint64_t capacity);
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_OBB& shape, uint64_t capacity);
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_CAPSULE& shape, uint64_t capacity);
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_CYLINDER& shape,
                             uint64_t capacity);
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_CONVEX_HULL& shape,
                             uint64_t capacity);
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_SEGMENT& shape, uint64_t capacity);
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_SPHERE& shape, uint64_t capacity);
uint64_t collectMeshContacts(const S_COLL_MESH& mesh, S_MESH_CONTACT* out, const S_COLL_TRIANGLE& shape,
                             uint64_t capacity);

// One triangle against a shape already in mesh space: when they penetrate, the pair of points is
// added, or, when its direction is the face normal, the shape's deepest point behind the face and
// that point moved onto the plane.
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_OBB& shape, const S_COLL_TRIANGLE& triangle);
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_SPHERE& shape,
                                const S_COLL_TRIANGLE& triangle);
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_CYLINDER& shape,
                                const S_COLL_TRIANGLE& triangle);
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_CAPSULE& shape,
                                const S_COLL_TRIANGLE& triangle);
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_TRIANGLE& shape,
                                const S_COLL_TRIANGLE& triangle);
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_CONVEX_HULL& shape,
                                const S_COLL_TRIANGLE& triangle);
void addMeshTrianglePenetration(S_MESH_CONTACT_LIST& list, const S_COLL_SEGMENT& shape,
                                const S_COLL_TRIANGLE& triangle);

// The contacts of a shape already in mesh space, gathered into list (the push-out and the sweep of
// the capsule reuse this walk).
void gatherMeshContacts(const S_COLL_MESH& mesh, const S_COLL_CAPSULE& local, S_MESH_CONTACT_LIST& list);

} // namespace vxgl
