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

// Handles a capsule against a triangle mesh in two ways: contacts that push it out, and the first
// time of impact along a displacement. Both bring the capsule into the mesh's space, gather
// triangles into a bounded list, work there and turn only the resulting directions back to world
// space. The sweep steps toward each gathered triangle separately and keeps the earliest hit; this
// constant caps those steps.
constexpr uint64_t kMeshSweepIterations = 5;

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
    // Written as a negated comparison so that a NaN length also takes the fallback instead of
    // being divided by.
    if (!(length >= COLL_FINE_EPSILON))
        return fallback;
    return scale3(d, 1.0f / length);
}

} // namespace

// out needs room for kMeshPushOutMax entries; further contacts are dropped. Each entry holds a
// world direction toward the capsule's core in xyz and, in w, the negated penetration depth as
// measured in mesh space.
uint64_t getCapsuleMeshPushOut(const S_COLL_MESH& mesh, CollVector* out, const S_COLL_CAPSULE& capsule) {
    const S_COLL_CAPSULE local = capsuleToMeshSpace(mesh, capsule);
    S_MESH_CONTACT_LIST list;
    gatherMeshContacts(mesh, local, list);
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
    // Widens the start box to cover the end box too, so that a triangle passed on the way is
    // gathered.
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
    // 2 lies beyond any accepted time, so a first hit is taken even at t = 1.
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
            // Already overlapping: t stays where it is, which is 0 on the first step.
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
            // The gap closes by s over the whole displacement, so contact can't come before dist /
            // s. A gap of 2 with s = 10 adds 0.2, and the next step measures again from there.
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
        // Only motion against the direction toward the core counts, so a capsule that starts in
        // contact but moves away isn't stopped.
        if (t < best && dot3(n, d) < -COLL_EPSILON) {
            best = t;
            chosen = n;
            hit = true;
        }
    }
    if (best > 1.0f)
        best = 1.0f;
    time = best;
    // normal is written only on a hit; without one, time is 1.
    if (hit)
        normal = normalize3(meshDirectionToWorld(mesh, chosen));
    return hit;
}

} // namespace vxgl
