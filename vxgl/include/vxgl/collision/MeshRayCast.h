// Ray queries of the two shapes over shared triangle data: the triangle mesh (nearest hit through its
// hierarchy, or any hit for the boolean form) and the convex hull (the first face that faces the ray
// the right way and is hit: from outside a front face, from inside a back face). Both work in the
// shape's own frame and hand the point (w = 1) and unit normal (w = 0) back in world space.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/ConvexHull.h"

namespace vxgl {

struct S_COLL_MESH_RAY_QUERY {
    CollVector hitPoint;
    CollVector hitNormal;
    const S_COLL_RAY* ray; // mesh space
    uint8_t hit;
    float bestDistanceSq;
    uint8_t cullBackFaces;

    void init(const S_COLL_RAY* localRay, uint8_t cull);
    // Node tests: 0 skip, 1 descend, 2 stop. A leaf's triangles are tested at once.
    int visitNearest(const S_COLL_MESH& mesh, const S_BVH_NODE& node);
    int visitAny(const S_COLL_MESH& mesh, const S_BVH_NODE& node);
};

struct S_COLL_HULL_RAY_QUERY {
    CollVector hitPoint;
    CollVector hitNormal;
    S_COLL_RAY ray; // hull space
    const S_COLL_CONVEX_HULL* hull;
    uint8_t startsInside;

    void init(const S_COLL_CONVEX_HULL* shape, const S_COLL_RAY& worldRay);
    bool findHit();
    bool touches();
};

// cullBackFaces may be null (no culling); when it points to a non-zero byte, triangles whose normal
// points along the ray are passed through.
bool rayCastMesh(CollVector& point, CollVector& normal, const S_COLL_MESH& mesh, const S_COLL_RAY& ray,
                 const uint8_t* cullBackFaces = nullptr);
bool rayTestMesh(const S_COLL_MESH& mesh, const S_COLL_RAY& ray, const uint8_t* cullBackFaces = nullptr);
bool rayCastHull(CollVector& point, CollVector& normal, const S_COLL_CONVEX_HULL& hull, const S_COLL_RAY& ray);
// True at once when the origin is inside.
bool rayTestHull(const S_COLL_CONVEX_HULL& hull, const S_COLL_RAY& ray);

} // namespace vxgl
