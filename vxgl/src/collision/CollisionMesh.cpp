// Mesh shape operations.
#include "vxgl/collision/CollisionMesh.h"

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionTransform.h"

namespace vxgl {

namespace {

// The point walk: inner children whose widened box holds the point are descended; a leaf that has
// the point behind all its planes ends the walk.
struct PointWalker {
    const CBvhResource& data;
    // In the mesh's own space, like the node boxes and planes it is compared with.
    CollVector point;
    uint8_t flip;
    bool stop = false;
    bool found = false;

    MeshWalkAnswer testChild(const S_BVH_NODE& child) {
        if (isMeshLeaf(child)) {
            if (isOutsideMeshLeaf(data, point, child, flip))
                return MESH_WALK_SKIP;
            // Reached only through a leaf, so a walk that runs out of nodes leaves this false and
            // the point counts as outside.
            found = true;
            return MESH_WALK_STOP;
        }
        return isInsideBounds(getMeshNodeBounds(child), point) ? MESH_WALK_DESCEND : MESH_WALK_SKIP;
    }
};

} // namespace

// Three indices per triangle and four floats per vertex: triangle 2 starts at index 6, and vertex
// 5 at float 20. A flip of 1 swaps the last two corners, which turns the winding and with it the
// normal. The plane is computed last, from the corners in their final order.
S_COLL_TRIANGLE buildMeshTriangle(const CBvhResource& data, uint32_t triangle, uint8_t flip) {
    const uint16_t* index = data.triangles() + uint64_t(triangle) * 3;
    const float* vertices = data.vertices();
    const uint16_t order[3] = {index[0], flip == 1 ? index[2] : index[1], flip == 1 ? index[1] : index[2]};
    S_COLL_TRIANGLE t;
    for (int k = 0; k < 3; ++k) {
        const float* v = vertices + uint64_t(order[k]) * 4;
        t.vertex[k] = CollVector(v[0], v[1], v[2], 0.0f);
    }
    computeTrianglePlane(t);
    return t;
}

// Takes the root node's box through the transform as an oriented box and then encloses that. No
// vertex is visited, so the result can be looser than the mesh itself, above all when it is
// rotated.
S_COLL_BOUNDS getMeshBounds(const S_COLL_MESH& mesh) {
    S_COLL_OBB box;
    boundsToObb(getMeshNodeBounds(getMeshRoot(*mesh.data)), box);
    transformObb(box, mesh.transform);
    S_COLL_BOUNDS out;
    out.max.w() = 0.0f;
    out.min.w() = 0.0f;
    getObbBounds(box, out);
    return out;
}

// Half the size of the world bounds, not the stored scale factor, so turning the mesh can change
// it.
CollVector getMeshScale(const S_COLL_MESH& mesh) {
    const S_COLL_BOUNDS b = getMeshBounds(mesh);
    return scale3(sub3(b.max, b.min), 0.5f);
}

void multiplyMeshScale(S_COLL_MESH& mesh, const CollVector& v) {
    // The single stored factor follows x alone, while the matrix rows take x, y and z separately.
    // The two agree only for equal components, which is what CCollisionObject::multiplyScale
    // passes. The translation row is left alone.
    mesh.scale *= v.x();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            mesh.transform.at(row, col) *= getComponent(v, row);
}

// Rebuilds the matrix from the stored factor, the normalized rotation and the old translation, so
// unequal row scales do not survive it.
void setMeshRotation(S_COLL_MESH& mesh, const Quaternion& q) {
    Matrix4::composeScaleRotationTranslation(&mesh.transform, Vector3(mesh.scale), normalizedQuaternion(q),
                                             mesh.transform.translation());
}

Quaternion getMeshRotation(const S_COLL_MESH& mesh) {
    // The scale has to come out before the rotation is read from the matrix. It is divided out, so
    // it must not be zero.
    Matrix4 unscaled;
    Matrix4::scale(&unscaled, mesh.transform, Vector3(1.0f / mesh.scale));
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, unscaled);
    return q;
}

CollVector meshDirectionToLocal(const S_COLL_MESH& mesh, const CollVector& d) {
    CollVector out;
    directionToLocal(mesh.transform, out, d);
    return out;
}

// True as soon as one triangle of the leaf has the point in front of it. Stored planes belong to
// the unflipped winding, so a flip negates all four values, which matches the swapped corners of
// buildMeshTriangle. Without stored planes each one is built from its triangle.
bool isOutsideMeshLeaf(const CBvhResource& data, const CollVector& point, const S_BVH_NODE& leaf,
                       uint8_t flip) {
    const S_COLL_PLANE* planes = getMeshPlaneArray(data);
    const uint32_t end = leaf.firstTriangle + leaf.triangleCount;
    for (uint32_t i = leaf.firstTriangle; i < end; ++i) {
        S_COLL_PLANE plane;
        if (planes != nullptr) {
            const float sign = flip == 1 ? -1.0f : 1.0f;
            plane =
                S_COLL_PLANE{planes[i].a * sign, planes[i].b * sign, planes[i].c * sign, planes[i].d * sign};
        } else {
            plane = buildMeshTriangle(data, i, flip).plane;
        }
        if (isInFrontOfMeshPlane(plane, point))
            return true;
    }
    return false;
}

bool meshContainsPoint(const S_COLL_MESH& mesh, const CollVector& point) {
    CollVector p;
    // The point is given w = 1 so that the translation takes part in the transform.
    pointToLocalKeepW(mesh.transform, p, withW(point, 1.0f));
    // A root that is itself a leaf has no children to walk, so its planes are tested directly and
    // without a box test.
    const S_BVH_NODE& root = getMeshRoot(*mesh.data);
    if (isMeshLeaf(root))
        return !isOutsideMeshLeaf(*mesh.data, p, root, mesh.flip);
    if (!isInsideBounds(getMeshNodeBounds(root), p))
        return false;
    PointWalker walker{*mesh.data, p, mesh.flip};
    walkMeshNodes(walker, root);
    return walker.found;
}

} // namespace vxgl
