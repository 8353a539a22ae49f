// Queries of the triangle-mesh shape (kind 6): the triangle accessor every mesh query uses, world
// bounds, scale and rotation, point containment, and the hierarchy walks the mesh queries share. The
// mesh data stay in mesh space: inputs are carried in with the inverse of the shape's matrix and
// results back out with the matrix. The resource must have passed checkBvhImage (or come from the
// hierarchy builder): the walks trust its child ranges and depth.
#pragma once

#include <type_traits>

#include "vxgl/collision/BoxSeparatingAxis.h"
#include "vxgl/spatial/BvhResource.h"
#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

inline bool isMeshLeaf(const S_BVH_NODE& node) {
    return node.childCount == 0;
}
inline const S_BVH_NODE& getMeshRoot(const CBvhResource& data) {
    return data.nodes()[0];
}
inline const S_BVH_NODE& getMeshChild(const S_BVH_NODE& node, uint32_t i) {
    return (&node)[node.childDistance + i];
}
inline const S_BVH_NODE* getMeshNodeArray(const CBvhResource& data) {
    return data.nodes();
}
// Null when the resource has no plane table.
inline const S_COLL_PLANE* getMeshPlaneArray(const CBvhResource& data) {
    return reinterpret_cast<const S_COLL_PLANE*>(data.planes());
}
inline S_COLL_BOUNDS getMeshNodeBounds(const S_BVH_NODE& node) {
    return S_COLL_BOUNDS{CollVector(node.max[0], node.max[1], node.max[2], node.max[3]),
                         CollVector(node.min[0], node.min[1], node.min[2], node.min[3])};
}
// The point lies strictly in front of the plane.
inline bool isInFrontOfMeshPlane(const S_COLL_PLANE& plane, const CollVector& p) {
    return plane.a * p.x() + plane.b * p.y() + plane.c * p.z() + plane.d > 0.0f;
}

// Triangle i: vertex 0 = vertex[i0], then i1, i2 (i2, i1 when flip is 1), w = 0; the plane always
// computed from the points, never taken from the plane table.
S_COLL_TRIANGLE buildMeshTriangle(const CBvhResource& data, uint32_t triangle, uint8_t flip);
// The world box of the root's box under the matrix.
S_COLL_BOUNDS getMeshBounds(const S_COLL_MESH& mesh);
// Half the size of the world box (not a scale factor), w = 0.
CollVector getMeshScale(const S_COLL_MESH& mesh);
// scale *= v.x; matrix = diag(v.x, v.y, v.z, 1) x matrix.
void multiplyMeshScale(S_COLL_MESH& mesh, const CollVector& v);
// Rebuilds the matrix from (scale, scale, scale), q over its length and the current translation.
void setMeshRotation(S_COLL_MESH& mesh, const Quaternion& q);
Quaternion getMeshRotation(const S_COLL_MESH& mesh);
// Inside when some leaf whose ancestors' widened boxes all hold the point has it on or behind every
// one of its triangles' planes.
bool meshContainsPoint(const S_COLL_MESH& mesh, const CollVector& point);
// x, y, z through the inverse's 3x3, w copied; not normalised.
CollVector meshDirectionToLocal(const S_COLL_MESH& mesh, const CollVector& d);
// True when the point is strictly in front of some triangle plane of the leaf.
bool isOutsideMeshLeaf(const CBvhResource& data, const CollVector& point, const S_BVH_NODE& leaf,
                       uint8_t flip);

// Triangle i as the mesh queries see it: vertex 0 = vertex[i0], then i1, i2 (i2, i1 when flip is 1),
// w = 0. With a plane table the plane is the stored one (negated when flip is 1); without, it is
// computed from the assembled corners.
inline S_COLL_TRIANGLE assembleMeshTriangle(const CBvhResource& data, uint32_t i, uint8_t flip) {
    const S_COLL_PLANE* planes = getMeshPlaneArray(data);
    if (planes == nullptr)
        return buildMeshTriangle(data, i, flip);
    const uint16_t* index = data.triangles() + uint64_t(i) * 3;
    const float* vertices = data.vertices();
    const uint16_t order[3] = {index[0], flip == 1 ? index[2] : index[1], flip == 1 ? index[1] : index[2]};
    S_COLL_TRIANGLE t;
    for (int k = 0; k < 3; ++k) {
        const float* v = vertices + uint64_t(order[k]) * 4;
        t.vertex[k] = CollVector(v[0], v[1], v[2], 0.0f);
    }
    const float sign = flip == 1 ? -1.0f : 1.0f;
    t.plane = S_COLL_PLANE{planes[i].a * sign, planes[i].b * sign, planes[i].c * sign, planes[i].d * sign};
    return t;
}

// Hands every triangle of a leaf, in index order, to visitor(const S_COLL_TRIANGLE&) or, when it
// takes one, visitor(triangle, index); the visitor answers true to stop. Answers true when stopped.
template <class Visitor>
bool visitMeshLeafTriangles(const CBvhResource& data, const S_BVH_NODE& leaf, uint8_t flip,
                            Visitor&& visitor) {
    const uint32_t end = leaf.firstTriangle + leaf.triangleCount;
    for (uint32_t i = leaf.firstTriangle; i < end; ++i) {
        const S_COLL_TRIANGLE t = assembleMeshTriangle(data, i, flip);
        bool stop;
        if constexpr (std::is_invocable_v<Visitor, const S_COLL_TRIANGLE&, uint32_t>)
            stop = visitor(t, i);
        else
            stop = visitor(t);
        if (stop)
            return true;
    }
    return false;
}

// Answers of a walk's child test.
enum MeshWalkAnswer : int { MESH_WALK_SKIP = 0, MESH_WALK_DESCEND = 1, MESH_WALK_STOP = 2 };

// The recursive walk below an inner node. The walker offers `stop` (a bool, cleared when a query
// starts) and `MeshWalkAnswer testChild(const S_BVH_NODE&)`, which for a leaf child does the leaf's
// work itself. Children answering DESCEND are walked after all children were tested, in order.
template <class Walker> void walkMeshNodes(Walker& walker, const S_BVH_NODE& node) {
    const S_BVH_NODE* slots[8] = {};
    uint32_t remembered = 0;
    const uint32_t count = node.childCount < 8 ? node.childCount : 8;
    for (uint32_t i = 0; i < count; ++i) {
        const S_BVH_NODE& child = getMeshChild(node, i);
        const int answer = walker.testChild(child);
        if (answer == MESH_WALK_STOP) {
            walker.stop = true;
            return;
        }
        if (answer == MESH_WALK_DESCEND)
            slots[remembered++] = &child;
    }
    for (uint32_t i = 0; i < remembered; ++i) {
        if (!isMeshLeaf(*slots[i]))
            walkMeshNodes(walker, *slots[i]);
        if (walker.stop)
            return;
    }
}

// Walks the mesh's hierarchy under a query box and hands each triangle of every reached leaf to
// test(triangle). The root leaf is visited without a box test.
template <class Test> struct MeshBoxWalker {
    const CBvhResource& data;
    uint8_t flip;
    const S_COLL_BOUNDS& box;
    Test& test;
    bool stop = false;

    MeshWalkAnswer testChild(const S_BVH_NODE& child) {
        if (!testBoundsOverlap(getMeshNodeBounds(child), box))
            return MESH_WALK_SKIP;
        if (isMeshLeaf(child)) {
            visitLeaf(child);
            return MESH_WALK_SKIP;
        }
        return MESH_WALK_DESCEND;
    }
    void visitLeaf(const S_BVH_NODE& leaf) {
        visitMeshLeafTriangles(data, leaf, flip, [this](const S_COLL_TRIANGLE& t) {
            test(t);
            return false;
        });
    }
};

template <class Test> void walkMeshUnderBox(const S_COLL_MESH& mesh, const S_COLL_BOUNDS& box, Test& test) {
    if (mesh.data == nullptr)
        return;
    MeshBoxWalker<Test> walker{*mesh.data, mesh.flip, box, test};
    const S_BVH_NODE& root = getMeshRoot(*mesh.data);
    if (isMeshLeaf(root)) {
        walker.visitLeaf(root);
        return;
    }
    if (testBoundsOverlap(getMeshNodeBounds(root), box))
        walkMeshNodes(walker, root);
}

} // namespace vxgl
