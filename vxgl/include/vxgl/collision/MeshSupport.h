// Support mapping of the triangle-mesh shape: the mesh vertex that ranks first for a world direction,
// found by a best-first walk over the hierarchy that ranks child boxes by their support value and
// scans only the leaves that can still win. Vertices are ranked by the cosine of their angle with
// the direction (dot product over the vertex's length), not by the plain dot product.
#pragma once

#include "vxgl/collision/CollisionMesh.h"

namespace vxgl {

// Working record of one support query.
struct S_MESH_SUPPORT_QUERY {
    CollVector direction; // unit x, y, z in mesh space; w from the caller
    S_COLL_TRIANGLE triangle;
    const S_COLL_MESH* mesh;
};

// One child of a walk level. The triangle is the one holding the candidate's point, so the winner's
// triangle is the one reported.
struct S_MESH_SUPPORT_CANDIDATE {
    float key;
    const S_BVH_NODE* node; // null once finished
    CollVector point;
    S_COLL_TRIANGLE triangle;
};

struct S_MESH_SUPPORT_CONTEXT {
    const S_COLL_MESH* mesh;
};

// The support point in world space, w = 0.
CollVector getMeshSupportPoint(const S_COLL_MESH& mesh, const CollVector& direction);
// The same point, and the triangle (mesh space, three vertices and plane) that holds it.
void getMeshSupportTriangle(const S_COLL_MESH& mesh, const CollVector& direction, CollVector& point,
                            S_COLL_TRIANGLE& triangle);

// The walk below an inner node; the winning candidate is copied to result. Answers true when it
// finished.
bool walkMeshSupport(const S_MESH_SUPPORT_CONTEXT& context, S_MESH_SUPPORT_CANDIDATE& result,
                     const S_BVH_NODE& node, S_MESH_SUPPORT_QUERY& query);
// Scans a leaf: its best value goes to slot.key, its best point (w = 1) to slot.point, the triangle
// holding it to slot.triangle. A leaf without triangles gives the key -FLT_MAX.
void scanMeshLeafSupport(const S_MESH_SUPPORT_QUERY& query, S_MESH_SUPPORT_CANDIDATE& slot,
                         const S_COLL_MESH& mesh, const S_BVH_NODE& leaf);
// Insertion sort by key, descending; equal keys keep their order.
void sortSupportCandidates(S_MESH_SUPPORT_CANDIDATE* candidates, uint32_t count);
inline bool isSupportCandidateGreater(const S_MESH_SUPPORT_CANDIDATE& a, const S_MESH_SUPPORT_CANDIDATE& b) {
    return a.key > b.key;
}

} // namespace vxgl
