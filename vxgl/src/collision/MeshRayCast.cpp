// Ray casts against triangle meshes and convex hulls. The mesh casts walk the resource's ray index
// (MeshRayIndex) when it has one, and the image's own tree with MeshRayWalk's ordered walk when it
// has not; both give the per-node walk's answers. The per-node walk below answers the node tests and
// the hierarchies too deep for the ordered walk's stack.
#include "vxgl/collision/MeshRayCast.h"

#include <cstring>

#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/RayRoutines.h"

#include "MeshRayWalk.h"

namespace vxgl {

namespace {

constexpr float kMeshNoHitDistanceSq = 3.4028235e38f;

// Adapts a query's node test to the hierarchy walk.
template <bool kAny> struct MeshRayWalker {
    S_COLL_MESH_RAY_QUERY& query;
    const S_COLL_MESH& mesh;
    bool stop = false;

    int testChild(const S_BVH_NODE& node) {
        return kAny ? query.visitAny(mesh, node) : query.visitNearest(mesh, node);
    }
};

template <bool kAny> void walkMesh(S_COLL_MESH_RAY_QUERY& query, const S_COLL_MESH& mesh) {
    const S_BVH_NODE& root = getMeshRoot(*mesh.data);
    const int answer = kAny ? query.visitAny(mesh, root) : query.visitNearest(mesh, root);
    if (answer != MESH_WALK_DESCEND)
        return;
    MeshRayWalker<kAny> walker{query, mesh};
    walkMeshNodes(walker, root);
}

int visitMeshNode(S_COLL_MESH_RAY_QUERY& query, const S_COLL_MESH& mesh, const S_BVH_NODE& node, bool any) {
    if (!crossesBoundsSlabs(getMeshNodeBounds(node), *query.ray))
        return MESH_WALK_SKIP;
    if (!isMeshLeaf(node))
        return MESH_WALK_DESCEND;
    const bool stopped = visitMeshLeafTriangles(*mesh.data, node, mesh.flip, [&](const S_COLL_TRIANGLE& t) {
        if (query.cullBackFaces != 0 && dot3(planeNormal(t.plane), query.ray->direction) > 0.0f)
            return false;
        CollVector p;
        if (!hitTriangle(p, t, *query.ray))
            return false;
        if (any) {
            query.hit = 1;
            return true;
        }
        const float d = lengthSquared3(sub3(p, query.ray->origin));
        if (d < query.bestDistanceSq) {
            query.hitPoint = withW(p, 1.0f);
            query.hitNormal = planeNormal(t.plane);
            query.bestDistanceSq = d;
            query.hit = 1;
        }
        return false;
    });
    return stopped ? MESH_WALK_STOP : MESH_WALK_SKIP;
}

// transformPoint4 and rotateVector, all four columns at once: lane c takes the products and sums
// of column c in the same order (x * m0c + y * m1c + z * m2c, then + 1 * m3c for a point), so every
// component has the same bits.
using MatrixRow = float __attribute__((vector_size(16)));
static_assert(sizeof(Matrix4) == 16 * sizeof(float), "a matrix is its four rows, one after another");

MatrixRow matrixRow(const Matrix4& m, int r) {
    MatrixRow row;
    std::memcpy(&row, m.raw() + 4 * r, sizeof row);
    return row;
}
MatrixRow splatRow(float f) {
    return MatrixRow{f, f, f, f};
}
CollVector pointThrough(const Matrix4& m, const CollVector& p) {
    const MatrixRow r = splatRow(p.x()) * matrixRow(m, 0) + splatRow(p.y()) * matrixRow(m, 1) +
                        splatRow(p.z()) * matrixRow(m, 2) + splatRow(1.0f) * matrixRow(m, 3);
    return CollVector(r[0], r[1], r[2], r[3]);
}
CollVector directionThrough(const Matrix4& m, const CollVector& v) {
    const MatrixRow r =
        splatRow(v.x()) * matrixRow(m, 0) + splatRow(v.y()) * matrixRow(m, 1) + splatRow(v.z()) * matrixRow(m, 2);
    return CollVector(r[0], r[1], r[2], 0.0f);
}

// The inverse of the mesh transform this thread last carried a ray in with, kept so that rays cast
// one after another against the same mesh do not work it out again. It is invertShapeTransform's
// answer for the same matrix bits, so the rays come out the same.
struct MeshInverseCache {
    Matrix4 transform;
    Matrix4 inverse;
    bool valid = false;
};

// rayToLocal, with the inverse kept between calls.
void meshRayToLocal(const Matrix4& transform, S_COLL_RAY& out, const S_COLL_RAY& ray) {
    thread_local MeshInverseCache cache;
    if (!cache.valid || std::memcmp(&cache.transform, &transform, sizeof transform) != 0) {
        cache.inverse = invertShapeTransform(transform);
        cache.transform = transform;
        cache.valid = true;
    }
    out.origin = withW(pointThrough(cache.inverse, ray.origin), 0.0f);
    out.direction = normalize3(directionThrough(cache.inverse, ray.direction));
}

void toWorld(const Matrix4& transform, CollVector& point, CollVector& normal) {
    point = transformPoint4(transform, point);
    normal = normalize3(rotateVector(transform, normal));
}

// toWorld for the mesh casts.
void meshHitToWorld(const Matrix4& transform, CollVector& point, CollVector& normal) {
    point = pointThrough(transform, point);
    normal = normalize3(directionThrough(transform, normal));
}

} // namespace

void S_COLL_MESH_RAY_QUERY::init(const S_COLL_RAY* localRay, uint8_t cull) {
    ray = localRay;
    hit = 0;
    bestDistanceSq = kMeshNoHitDistanceSq;
    cullBackFaces = cull;
}

int S_COLL_MESH_RAY_QUERY::visitNearest(const S_COLL_MESH& mesh, const S_BVH_NODE& node) {
    return visitMeshNode(*this, mesh, node, false);
}

int S_COLL_MESH_RAY_QUERY::visitAny(const S_COLL_MESH& mesh, const S_BVH_NODE& node) {
    return visitMeshNode(*this, mesh, node, true);
}

bool rayCastMesh(CollVector& point, CollVector& normal, const S_COLL_MESH& mesh, const S_COLL_RAY& ray,
                 const uint8_t* cullBackFaces) {
    S_COLL_RAY local;
    meshRayToLocal(mesh.transform, local, ray);
    const uint8_t cull = cullBackFaces != nullptr ? *cullBackFaces : 0;
    const meshraywalk::MeshRayWalkResult walked = meshraywalk::walkMeshRayNearest(mesh, local, cull, point, normal);
    if (walked == meshraywalk::MeshRayWalkResult::Miss)
        return false;
    if (walked == meshraywalk::MeshRayWalkResult::TooDeep) {
        S_COLL_MESH_RAY_QUERY query;
        query.init(&local, cull);
        walkMesh<false>(query, mesh);
        if (query.hit == 0)
            return false;
        point = query.hitPoint;
        normal = query.hitNormal;
    }
    meshHitToWorld(mesh.transform, point, normal);
    point.w() = 1.0f;
    return true;
}

bool rayTestMesh(const S_COLL_MESH& mesh, const S_COLL_RAY& ray, const uint8_t* cullBackFaces) {
    S_COLL_RAY local;
    meshRayToLocal(mesh.transform, local, ray);
    const uint8_t cull = cullBackFaces != nullptr ? *cullBackFaces : 0;
    const meshraywalk::MeshRayWalkResult walked = meshraywalk::walkMeshRayAny(mesh, local, cull);
    if (walked != meshraywalk::MeshRayWalkResult::TooDeep)
        return walked == meshraywalk::MeshRayWalkResult::Hit;
    S_COLL_MESH_RAY_QUERY query;
    query.init(&local, cull);
    walkMesh<true>(query, mesh);
    return query.hit != 0;
}

void S_COLL_HULL_RAY_QUERY::init(const S_COLL_CONVEX_HULL* shape, const S_COLL_RAY& worldRay) {
    hull = shape;
    startsInside = shape->containsPoint(worldRay.origin) ? 1 : 0;
    rayToLocal(shape->transform, ray, worldRay);
}

bool S_COLL_HULL_RAY_QUERY::findHit() {
    const CPolytopeResource& data = *hull->data;
    for (uint32_t f = 0; f < data.faceCount(); ++f) {
        uint16_t index[3];
        data.face(f, index);
        S_COLL_TRIANGLE t;
        for (int k = 0; k < 3; ++k)
            t.vertex[k] = withW(data.vertex(index[k]), 0.0f);
        computeTrianglePlane(t);
        if ((dot3(planeNormal(t.plane), ray.direction) > 0.0f) != (startsInside != 0))
            continue;
        CollVector p;
        if (!hitTriangle(p, t, ray))
            continue;
        hitPoint = withW(p, 1.0f);
        hitNormal = planeNormal(t.plane);
        return true;
    }
    return false;
}

bool S_COLL_HULL_RAY_QUERY::touches() {
    return startsInside != 0 || findHit();
}

bool rayCastHull(CollVector& point, CollVector& normal, const S_COLL_CONVEX_HULL& hull, const S_COLL_RAY& ray) {
    S_COLL_HULL_RAY_QUERY query;
    query.init(&hull, ray);
    if (!query.findHit())
        return false;
    point = query.hitPoint;
    normal = query.hitNormal;
    toWorld(hull.transform, point, normal);
    point.w() = 1.0f;
    return true;
}

bool rayTestHull(const S_COLL_CONVEX_HULL& hull, const S_COLL_RAY& ray) {
    S_COLL_HULL_RAY_QUERY query;
    query.init(&hull, ray);
    return query.touches();
}

} // namespace vxgl
