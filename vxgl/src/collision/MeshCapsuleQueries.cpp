// Capsule push-out and capsule sweep against triangle meshes.
#include "vxgl/collision/MeshCapsuleQueries.h"

#include "vxgl/collision/BoxPairQueries.h"
#include "vxgl/collision/BoxSeparatingAxis.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/PlaneQueries.h"
#include "vxgl/collision/TriangleBoxQueries.h"

namespace vxgl {

namespace {

constexpr uint64_t kMeshSweepIterations = 5;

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

S_COLL_CAPSULE capsuleToMeshSpace(const S_COLL_MESH& mesh, const S_COLL_CAPSULE& capsule) {
    S_COLL_CAPSULE local = capsule;
    transformCylinder(local, invertShapeTransform(mesh.transform));
    return local;
}

CollVector meshDirectionToWorld(const S_COLL_MESH& mesh, const CollVector& d) {
    const Vector4 in = toVector4(withW(d, 0.0f));
    Vector4 out;
    Matrix4::transformVector4(&out, mesh.transform, in);
    return withW(fromVector4(out), 0.0f);
}

// The unit direction from a point of the capsule toward its core; the fallback when the point is on
// the core.
CollVector towardCapsuleCore(const S_COLL_CAPSULE& capsule, const CollVector& a, const CollVector& fallback) {
    S_COLL_SEGMENT core;
    getCoreSegment(capsule, core);
    CollVector s;
    getSegmentPoint(s, core, getSegmentParameter(core, a));
    const CollVector d = sub3(s, a);
    const float length = length3(d);
    if (!(length >= COLL_FINE_EPSILON))
        return fallback;
    return scale3(d, 1.0f / length);
}

} // namespace

void S_MESH_CONTACT_LIST::add(const S_COLL_TRIANGLE& triangle, const CollVector& a, const CollVector& b) {
    if (count < kMeshContactListSize)
        ++count;
    S_MESH_CONTACT& entry = entries[count - 1];
    entry.triangle = triangle;
    entry.pointOnShape = withW(a, 0.0f);
    entry.pointOnMesh = withW(b, 0.0f);
}

uint64_t getCapsuleMeshPushOut(const S_COLL_MESH& mesh, CollVector* out, const S_COLL_CAPSULE& capsule) {
    const S_COLL_CAPSULE local = capsuleToMeshSpace(mesh, capsule);
    S_COLL_BOUNDS box;
    getCapsuleBounds(local, box);
    S_MESH_CONTACT_LIST list;
    auto test = [&](const S_COLL_TRIANGLE& triangle) {
        CollVector a, b;
        if (!getPenetration(a, b, local, triangle, nullptr))
            return;
        // A contact along the face normal is measured from the capsule's deepest point behind the
        // face, so that a capsule resting on a face gets the face's own depth.
        const CollVector d = sub3(a, b);
        const float length = length3(d);
        if (length > 0.0f) {
            const CollVector n = scale3(d, 1.0f / length);
            const S_COLL_PLANE& p = triangle.plane;
            if (isWithin(n.x(), p.a, COLL_EPSILON) && isWithin(n.y(), p.b, COLL_EPSILON) &&
                isWithin(n.z(), p.c, COLL_EPSILON)) {
                CollVector deep, onPlane;
                if (getPenetration(deep, onPlane, local, triangle.plane, nullptr)) {
                    a = deep;
                    b = onPlane;
                }
            }
        }
        list.add(triangle, a, b);
    };
    walkMeshUnderBox(mesh, box, test);
    const uint64_t n = list.count < kMeshPushOutMax ? list.count : kMeshPushOutMax;
    for (uint64_t i = 0; i < n; ++i) {
        const S_MESH_CONTACT& contact = list.entries[i];
        const CollVector faceNormal = planeNormal(contact.triangle.plane);
        const CollVector d = towardCapsuleCore(local, contact.pointOnShape, faceNormal);
        out[i] = meshDirectionToWorld(mesh, d);
        out[i].w() = -length3(sub3(contact.pointOnShape, contact.pointOnMesh));
    }
    return n;
}

bool sweepCapsuleAgainstMesh(const S_COLL_MESH& mesh, float& time, CollVector& normal, const S_COLL_CAPSULE& capsule,
                             const CollVector& displacement) {
    time = 1.0f;
    const S_COLL_CAPSULE start = capsuleToMeshSpace(mesh, capsule);
    const CollVector d = meshDirectionToLocal(mesh, displacement);
    S_COLL_CAPSULE moved = start;
    moved.centre = add4(start.centre, d);
    S_COLL_BOUNDS swept, end;
    getCapsuleBounds(start, swept);
    getCapsuleBounds(moved, end);
    for (int k = 0; k < 3; ++k) {
        getComponent(swept.max, k) = maxFloat(getComponent(swept.max, k), getComponent(end.max, k));
        getComponent(swept.min, k) = minFloat(getComponent(swept.min, k), getComponent(end.min, k));
    }
    S_MESH_CONTACT_LIST list;
    auto gather = [&](const S_COLL_TRIANGLE& triangle) {
        CollVector a, b;
        if (getPenetration(a, b, swept, triangle, nullptr))
            list.add(triangle, a, b);
    };
    walkMeshUnderBox(mesh, swept, gather);

    const float speed = length3(d);
    float best = 2.0f;
    CollVector chosen = d;
    bool hit = false;
    for (uint64_t i = 0; i < list.count; ++i) {
        const S_COLL_TRIANGLE& triangle = list.entries[i].triangle;
        // Conservative advancement of the capsule toward this triangle.
        S_COLL_CAPSULE current = start;
        float t = 0.0f;
        CollVector a, b;
        bool reached = true;
        for (uint64_t step = 0; step < kMeshSweepIterations; ++step) {
            if (!getClosestPoints(a, b, current, triangle)) {
                getPenetration(a, b, current, triangle, nullptr);
                break;
            }
            const float dist = length3(sub3(b, a));
            if (dist < start.radius * COLL_EPSILON)
                break;
            const CollVector n = scale3(sub3(b, a), 1.0f / dist);
            const float s = dot3(d, n);
            if (s < speed * 0.04f + COLL_EPSILON) {
                t = 1.0f;
                break;
            }
            t += dist / s;
            if (t > 1.0f) {
                reached = false;
                break;
            }
            current.centre = addScaled4(start.centre, d, t);
        }
        if (!reached)
            continue;
        const CollVector n = towardCapsuleCore(current, a, planeNormal(triangle.plane));
        if (t < best && dot3(n, d) < -COLL_EPSILON) {
            best = t;
            chosen = n;
            hit = true;
        }
    }
    if (best > 1.0f)
        best = 1.0f;
    time = best;
    if (hit)
        normal = normalize3(meshDirectionToWorld(mesh, chosen));
    return hit;
}

} // namespace vxgl
