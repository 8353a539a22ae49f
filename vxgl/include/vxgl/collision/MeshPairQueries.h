// Pair queries of a static triangle mesh (kind 6) against the convex kinds: closest points, overlap,
// the merged penetration over every triangle the shape has sunk into, and the single deepest contact
// with the features it touches. Each query carries the other shape into the mesh's frame once and
// walks the hierarchy there: depth first under the boxes the shape overlaps, or nearest box first for
// the closest points. A mesh without hierarchy data is apart from everything.
//
// The shape comes first; the forms with the mesh first exchange the outputs (and turn the normal
// round). Axis-aligned boxes and segments have the closest-point, overlap and penetration forms too.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionContact.h"
#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

#define VXGL_MESH_PAIR_QUERIES(Shape)                                                                               \
    bool getClosestPoints(CollVector& pointOnShape, CollVector& pointOnMesh, const Shape& shape,                    \
                          const S_COLL_MESH& mesh);                                                                 \
    bool getClosestPoints(CollVector& pointOnMesh, CollVector& pointOnShape, const S_COLL_MESH& mesh,               \
                          const Shape& shape);                                                                      \
    bool testOverlap(const Shape& shape, const S_COLL_MESH& mesh);                                                  \
    bool testOverlap(const S_COLL_MESH& mesh, const Shape& shape);                                                  \
    bool getPenetration(CollVector& pointOnShape, CollVector& pointOnMesh, const Shape& shape,                      \
                        const S_COLL_MESH& mesh, CollVector* normal);                                               \
    bool getPenetration(CollVector& pointOnMesh, CollVector& pointOnShape, const S_COLL_MESH& mesh,                 \
                        const Shape& shape, CollVector* normal);

VXGL_MESH_PAIR_QUERIES(S_COLL_OBB)
VXGL_MESH_PAIR_QUERIES(S_COLL_SPHERE)
VXGL_MESH_PAIR_QUERIES(S_COLL_CYLINDER)
VXGL_MESH_PAIR_QUERIES(S_COLL_CAPSULE)
VXGL_MESH_PAIR_QUERIES(S_COLL_TRIANGLE)
VXGL_MESH_PAIR_QUERIES(S_COLL_CONVEX_HULL)
VXGL_MESH_PAIR_QUERIES(S_COLL_BOUNDS)
VXGL_MESH_PAIR_QUERIES(S_COLL_SEGMENT)

#undef VXGL_MESH_PAIR_QUERIES

// The deepest contact of the shape with the mesh: 0 or 1 contacts written to the set (point A and
// feature A on the shape), and the set's count.
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& shape, const S_COLL_MESH& mesh);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& shape, const S_COLL_MESH& mesh);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CYLINDER& shape, const S_COLL_MESH& mesh);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CAPSULE& shape, const S_COLL_MESH& mesh);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_TRIANGLE& shape, const S_COLL_MESH& mesh);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& shape, const S_COLL_MESH& mesh);

// A point of the shape against one accepted mesh triangle, in the mesh's frame.
struct S_MESH_CONTACT_RECORD {
    S_COLL_TRIANGLE triangle;  // as assembled (flip applied)
    CollVector pointA;         // on the shape, w = 0
    CollVector pointB;         // on the triangle, w = 0
    uint64_t vertexIndex[3];   // stored order, not flipped
    uint64_t triangleIndex;
    uint64_t partnerFeature;   // hull shapes only, else 0
};

// Feature kind of a mesh point that lies off its triangle's plane (triangle index in bits 8-36).
inline constexpr uint32_t kMeshFeatureOffPlane = 6;

// The mesh feature of a point: off the plane, a corner (vertex with its stored index, and the next
// stored index as a second index), an edge (smaller index first) or the face.
void classifyMeshPoint(uint64_t& code, const S_MESH_CONTACT_RECORD& record, const CollVector& point);
// Brings the shape's and the mesh's codes of one contact into their canonical pair, then keeps only
// bits 0-21 of each vertex code.
void mergeFeatureCodes(uint64_t& shapeCode, uint64_t& meshCode, const S_MESH_CONTACT_RECORD& record);

} // namespace vxgl
