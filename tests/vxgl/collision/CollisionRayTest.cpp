// Tests of the ray casts: every shape kind against a brute-force reference over random rays (a fine
// march through the point test for the solid primitives, every triangle for meshes, hulls and height
// fields), then the edge cases of the ray routines, the height-field clipping and length limit, and
// the closest points of rays and segments.
#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/collision/HeightFieldRayCast.h"
#include "vxgl/collision/MeshRayCast.h"
#include "vxgl/collision/MeshRayIndex.h"
#include "vxgl/collision/RayClosestPoint.h"
#include "vxgl/collision/RayRoutines.h"
#include "vxgl/collision/SegmentTriangle.h"
#include "vxgl/collision/ShapeRayCast.h"

#include "CollisionTestSupport.h"
#include "HeightFieldImageWriter.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;
using nerithcollision::HullPoint;

S_COLL_RAY makeRay(const CollVector& origin, const CollVector& direction) {
    return S_COLL_RAY{withW(origin, 0.0f), normalize3(direction)};
}

class RandomRays {
public:
    explicit RandomRays(uint32_t seed) : m_random(seed) {}
    // An origin on a sphere of the given radius about centre, aimed at a point near the centre.
    S_COLL_RAY next(const CollVector& centre, float radius, float spread) {
        const CollVector from = add3(centre, scale3(unit(), radius));
        const CollVector to = add3(centre, scale3(unit(), spread * m_uniform(m_random)));
        return makeRay(from, sub3(to, from));
    }
    CollVector unit() {
        for (;;) {
            const CollVector v(m_signed(m_random), m_signed(m_random), m_signed(m_random), 0.0f);
            const float l = length3(v);
            if (l > 0.1f && l <= 1.0f)
                return scale3(v, 1.0f / l);
        }
    }
    float uniform() { return m_uniform(m_random); }

private:
    std::mt19937 m_random;
    std::uniform_real_distribution<float> m_signed{-1.0f, 1.0f};
    std::uniform_real_distribution<float> m_uniform{0.0f, 1.0f};
};

// The first point along the ray where the point test changes its answer from the origin's, found by
// marching in fine steps; false when it never changes within the distance.
bool marchReference(const S_COLL_RAY& ray, const std::function<bool(const CollVector&)>& inside, float distance,
                    CollVector& hit) {
    const float step = 2e-4f;
    const bool start = inside(ray.origin);
    for (float t = step; t < distance; t += step) {
        CollVector p;
        getRayPoint(p, ray, t);
        if (inside(p) != start) {
            hit = p;
            return true;
        }
    }
    return false;
}

template <class Cast>
void checkAgainstMarch(const char* what, Cast cast, const std::function<bool(const CollVector&)>& inside,
                       const CollVector& centre, uint32_t seed) {
    RandomRays rays(seed);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        const S_COLL_RAY ray = rays.next(centre, i % 10 == 0 ? 0.3f : 6.0f, 3.0f);
        CollVector reference, point, normal;
        const bool expected = marchReference(ray, inside, 14.0f, reference);
        const bool got = cast(point, normal, ray);
        // A graze within the march step may go either way.
        if (expected != got) {
            EXPECT_TRUE(got) << what << " ray " << i << " missed a surface the march found";
            continue;
        }
        if (!got)
            continue;
        ++hits;
        // Near a tangent the hit point moves fast with the last bits of the arithmetic.
        const float tolerance = std::fabs(dot3(normal, ray.direction)) < 0.1f ? 2e-2f : 2e-3f;
        EXPECT_LT(length3(sub3(point, reference)), tolerance) << what << " ray " << i;
        EXPECT_EQ(point.w(), 1.0f) << what;
        EXPECT_NEAR(length3(normal), 1.0f, 1e-4f) << what;
        // The normal points out of the solid: against the ray on entry, along it on exit.
        const float facing = dot3(normal, ray.direction);
        if (inside(ray.origin))
            EXPECT_GE(facing, -1e-3f) << what << " ray " << i;
        else
            EXPECT_LE(facing, 1e-3f) << what << " ray " << i;
    }
    EXPECT_GT(hits, 100) << what;
}

TEST(CollisionRay, PrimitivesMatchAMarchThroughTheirPointTests) {
    const CollVector centre(0.5f, -0.25f, 1.0f, 0.0f);
    Quaternion q;
    Quaternion::setEulerAngles(&q, Vector3(0.3f, -0.7f, 1.1f));

    S_COLL_SPHERE sphere{centre, 1.25f};
    checkAgainstMarch(
        "sphere", [&](CollVector& p, CollVector& n, const S_COLL_RAY& r) { return rayCastSphere(p, n, sphere, r); },
        [&](const CollVector& p) { return isInsideSphere(sphere, p); }, centre, 1);

    S_COLL_OBB box;
    initObbFromQuaternion(box, centre, q, CollVector(1.5f, 0.5f, 1.0f, 0.0f));
    checkAgainstMarch(
        "box", [&](CollVector& p, CollVector& n, const S_COLL_RAY& r) { return rayCastObb(p, n, box, r); },
        [&](const CollVector& p) {
            // Exact, without the point test's band outside the faces.
            CollVector local;
            obbPointToLocal(box, local, p);
            return std::fabs(local.x()) <= 1.5f && std::fabs(local.y()) <= 0.5f && std::fabs(local.z()) <= 1.0f;
        },
        centre, 2);

    S_COLL_CAPSULE capsule;
    initCylinder(capsule, centre, CollVector(0, 1, 0, 0), 1.0f, 0.6f);
    setCylinderRotation(capsule, q);
    checkAgainstMarch(
        "capsule", [&](CollVector& p, CollVector& n, const S_COLL_RAY& r) { return rayCastCapsule(p, n, capsule, r); },
        [&](const CollVector& p) { return isInsideCapsule(capsule, p); }, centre, 3);

    S_COLL_CYLINDER cylinder;
    initCylinder(cylinder, centre, CollVector(0, 1, 0, 0), 1.0f, 0.6f);
    setCylinderRotation(cylinder, q);
    checkAgainstMarch(
        "cylinder",
        [&](CollVector& p, CollVector& n, const S_COLL_RAY& r) { return rayCastCylinder(p, n, cylinder, r); },
        [&](const CollVector& p) { return isInsideCylinder(cylinder, p); }, centre, 4);

    // The boolean twins agree with the casts for rays from outside.
    RandomRays rays(5);
    for (int i = 0; i < 200; ++i) {
        const S_COLL_RAY r = rays.next(centre, 6.0f, 3.0f);
        CollVector p, n;
        EXPECT_EQ(rayTestSphere(sphere, r), rayCastSphere(p, n, sphere, r));
        EXPECT_EQ(rayTestObb(box, r), rayCastObb(p, n, box, r));
        EXPECT_EQ(rayTestCapsule(capsule, r), rayCastCapsule(p, n, capsule, r));
        EXPECT_EQ(rayTestCylinder(cylinder, r), rayCastCylinder(p, n, cylinder, r));
    }
}

// The nearest hit of any of the triangles (world space), the brute-force reference of the meshes,
// hulls and height fields.
struct BruteHit {
    bool hit = false;
    float distanceSq = FLT_MAX;
    CollVector point;
    CollVector normal;
};

BruteHit bruteForce(const std::vector<S_COLL_TRIANGLE>& triangles, const S_COLL_RAY& ray,
                    const std::function<bool(const S_COLL_TRIANGLE&)>& accept = nullptr) {
    BruteHit best;
    for (const S_COLL_TRIANGLE& t : triangles) {
        if (accept && !accept(t))
            continue;
        CollVector p;
        if (!hitTriangle(p, t, ray))
            continue;
        const float d = lengthSquared3(sub3(p, ray.origin));
        if (d < best.distanceSq) {
            best = BruteHit{true, d, withW(p, 1.0f), planeNormal(t.plane)};
        }
    }
    return best;
}

class CollisionRayMesh : public ::testing::Test {
protected:
    void TearDown() override {
        for (CResource* r : m_resources)
            r->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    // A soup of n random triangles in a two-leaf hierarchy split along x.
    S_COLL_MESH randomMesh(int n, uint32_t seed, bool planes) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> u(-2.0f, 2.0f), small(-0.6f, 0.6f);
        struct Tri {
            HullPoint p[3];
            float cx;
        };
        std::vector<Tri> tris;
        for (int i = 0; i < n; ++i) {
            const HullPoint c{u(random), u(random), u(random)};
            Tri t;
            for (HullPoint& p : t.p)
                p = {c.x + small(random), c.y + small(random), c.z + small(random)};
            t.cx = c.x;
            tris.push_back(t);
        }
        std::sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.cx < b.cx; });
        std::vector<HullPoint> vertices;
        std::vector<uint16_t> indices;
        for (const Tri& t : tris)
            for (const HullPoint& p : t.p) {
                indices.push_back(uint16_t(vertices.size()));
                vertices.push_back(p);
            }
        auto boxOf = [&](int first, int count, std::array<float, 3>& mx, std::array<float, 3>& mn) {
            mx = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            mn = {FLT_MAX, FLT_MAX, FLT_MAX};
            for (int i = first * 3; i < (first + count) * 3; ++i) {
                const HullPoint& p = vertices[indices[i]];
                const float c[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    mx[k] = std::max(mx[k], c[k]);
                    mn[k] = std::min(mn[k], c[k]);
                }
            }
        };
        std::array<float, 3> rmx, rmn, amx, amn, bmx, bmn;
        boxOf(0, n, rmx, rmn);
        boxOf(0, n / 2, amx, amn);
        boxOf(n / 2, n - n / 2, bmx, bmn);
        const std::vector<S_BVH_NODE> nodes = {
            nerithcollision::makeBvhNode(rmx, rmn, 2, 1, 0, 0),
            nerithcollision::makeBvhNode(amx, amn, 0, 0, uint32_t(n / 2), 0),
            nerithcollision::makeBvhNode(bmx, bmn, 0, 0, uint32_t(n - n / 2), uint32_t(n / 2)),
        };
        const std::vector<uint8_t> image = nerithcollision::buildBvhImage(nodes, indices, vertices);
        return collisiontest::meshFromImage(image, &m_heap, planes, m_resources);
    }

    static std::vector<S_COLL_TRIANGLE> worldTriangles(const S_COLL_MESH& mesh) {
        std::vector<S_COLL_TRIANGLE> out;
        for (uint32_t i = 0; i < mesh.data->header().triangleCount; ++i) {
            S_COLL_TRIANGLE t = buildMeshTriangle(*mesh.data, i, mesh.flip);
            transformTriangle(t, mesh.transform);
            out.push_back(t);
        }
        return out;
    }

    CountingHeap m_heap;
    std::vector<CResource*> m_resources;
};

TEST_F(CollisionRayMesh, NearestHitMatchesEveryTriangleTested) {
    for (bool planes : {false, true})
        for (bool flip : {false, true}) {
            S_COLL_MESH mesh = randomMesh(60, 11, planes);
            mesh.flip = flip ? 1 : 0;
            Quaternion q;
            Quaternion::setEulerAngles(&q, Vector3(0.4f, 0.2f, -0.9f));
            Matrix4::composeScaleRotationTranslation(&mesh.transform, Vector3(1.5f, 1.5f, 1.5f), q,
                                                     Vector3(3.0f, -1.0f, 2.0f));
            mesh.scale = 1.5f;
            const std::vector<S_COLL_TRIANGLE> triangles = worldTriangles(mesh);
            RandomRays rays(12);
            int hits = 0;
            for (int i = 0; i < 400; ++i) {
                const S_COLL_RAY ray = rays.next(CollVector(3, -1, 2, 0), 8.0f, 4.0f);
                for (uint8_t cull : {uint8_t(0), uint8_t(1)}) {
                    const BruteHit expected = bruteForce(triangles, ray, [&](const S_COLL_TRIANGLE& t) {
                        return cull == 0 || !(dot3(planeNormal(t.plane), ray.direction) > 0.0f);
                    });
                    CollVector point, normal;
                    const bool got = rayCastMesh(point, normal, mesh, ray, &cull);
                    ASSERT_EQ(got, expected.hit) << i << " planes " << planes << " flip " << flip;
                    EXPECT_EQ(rayTestMesh(mesh, ray, &cull), expected.hit);
                    if (!got)
                        continue;
                    ++hits;
                    EXPECT_LT(length3(sub3(point, expected.point)), 1e-3f) << i;
                    expectNear(normal, expected.normal, 1e-3f);
                    EXPECT_EQ(point.w(), 1.0f);
                    if (cull != 0) {
                        EXPECT_LE(dot3(normal, ray.direction), 0.0f);
                    }
                }
            }
            EXPECT_GT(hits, 100);
        }
}

TEST_F(CollisionRayMesh, HullsFromOutsideAndInside) {
    std::vector<uint8_t> image;
    ASSERT_TRUE(nerithcollision::buildHullImage(collisiontest::cubeCorners(1.0f), collisiontest::cubeFaces(), false,
                                                image));
    std::string error;
    CPolytopeResource* data = createPolytopeFromImage(image.data(), image.size(), &m_heap, &error);
    ASSERT_NE(data, nullptr) << error;
    m_resources.push_back(data);
    S_COLL_CONVEX_HULL hull{};
    hull.scale = 2.0f;
    hull.data = data;
    Quaternion q;
    Quaternion::setEulerAngles(&q, Vector3(0.5f, 0.1f, 0.3f));
    Matrix4::composeScaleRotationTranslation(&hull.transform, Vector3(2, 2, 2), q, Vector3(1, 2, 3));
    computeHullVertexBounds(*data, hull.localBounds);

    std::vector<S_COLL_TRIANGLE> triangles;
    const std::vector<uint16_t> faces = collisiontest::cubeFaces();
    const std::vector<HullPoint> corners = collisiontest::cubeCorners(1.0f);
    for (size_t i = 0; i < faces.size(); i += 3) {
        S_COLL_TRIANGLE t;
        for (int k = 0; k < 3; ++k) {
            const HullPoint& p = corners[faces[i + k]];
            t.vertex[k] = CollVector(p.x, p.y, p.z, 0);
        }
        computeTrianglePlane(t);
        transformTriangle(t, hull.transform);
        triangles.push_back(t);
    }
    RandomRays rays(21);
    for (int i = 0; i < 300; ++i) {
        const bool fromInside = i % 3 == 0;
        const S_COLL_RAY ray = rays.next(CollVector(1, 2, 3, 0), fromInside ? 1.0f : 9.0f, 3.0f);
        // From outside the nearest front face; from inside the face the ray leaves through.
        const BruteHit expected = bruteForce(triangles, ray, [&](const S_COLL_TRIANGLE& t) {
            return (dot3(planeNormal(t.plane), ray.direction) > 0.0f) == fromInside;
        });
        CollVector point, normal;
        const bool got = rayCastHull(point, normal, hull, ray);
        ASSERT_EQ(got, expected.hit) << i;
        EXPECT_EQ(rayTestHull(hull, ray), expected.hit || fromInside);
        if (got) {
            EXPECT_LT(length3(sub3(point, expected.point)), 1e-3f) << i;
            expectNear(normal, expected.normal, 1e-3f);
        }
    }
}

// The mesh casts walk the hierarchy nearest box first and stop opening boxes beyond the best hit;
// their answers must be those of the per-node walk (every crossed child tested, the marked ones then
// descended in child order), to the bit, ties between leaves included.
class CollisionRayMeshWalk : public ::testing::Test {
protected:
    void TearDown() override {
        allowMeshRayEightLanes(true);
        for (CResource* r : m_resources)
            r->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    struct Soup {
        std::vector<HullPoint> vertices;
        std::vector<uint16_t> indices;
    };

    // A 16 x 16 grid over x, z in [0, 16]: the half x < 8 rolling, the other half flat at y = 0 with
    // every other triangle wound the other way, so that rays through its shared edges and corners
    // meet triangles at exactly one distance whose normals point opposite ways.
    static Soup terrain() {
        constexpr int kCells = 16;
        Soup soup;
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x) {
                const float y = x < 8 ? 1.5f * std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.45f) : 0.0f;
                soup.vertices.push_back({float(x), y, float(z)});
            }
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const auto a = uint16_t(z * (kCells + 1) + x);
                const auto b = uint16_t(a + 1), c = uint16_t(a + kCells + 1), d = uint16_t(c + 1);
                const bool turned = x >= 8 && (x + z) % 2 == 1;
                soup.indices.insert(soup.indices.end(), {a, c, b});
                if (turned)
                    soup.indices.insert(soup.indices.end(), {b, d, c});
                else
                    soup.indices.insert(soup.indices.end(), {b, c, d});
            }
        return soup;
    }

    // A hierarchy over the soup: ranges split by centroid along their longest axis into 2 to 8
    // uneven parts, so that leaves and inner nodes sit side by side under one parent. Boxes are
    // tight. With laterSubtreesFirst the subtrees of a node's later children are stored before those
    // of its earlier ones, so node order is not the per-node walk's order. edit, when given, may
    // change the nodes before the image is made.
    S_COLL_MESH buildMesh(Soup soup, uint32_t seed, bool planes, bool laterSubtreesFirst,
                          const std::function<void(std::vector<S_BVH_NODE>&)>& edit = {}) {
        std::mt19937 random(seed);
        std::vector<S_BVH_NODE> nodes(1);
        const uint32_t triangleCount = uint32_t(soup.indices.size() / 3);
        std::vector<uint32_t> order(triangleCount);
        for (uint32_t i = 0; i < triangleCount; ++i)
            order[i] = i;
        auto corner = [&](uint32_t t, int k) { return soup.vertices[soup.indices[t * 3 + k]]; };
        auto coordinate = [](const HullPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
        std::function<void(uint32_t, uint32_t, uint32_t)> build = [&](uint32_t node, uint32_t first, uint32_t count) {
            std::array<float, 3> mx{-FLT_MAX, -FLT_MAX, -FLT_MAX}, mn{FLT_MAX, FLT_MAX, FLT_MAX};
            for (uint32_t i = first; i < first + count; ++i)
                for (int k = 0; k < 3; ++k)
                    for (int axis = 0; axis < 3; ++axis) {
                        mx[axis] = std::max(mx[axis], coordinate(corner(order[i], k), axis));
                        mn[axis] = std::min(mn[axis], coordinate(corner(order[i], k), axis));
                    }
            if (count <= 3) {
                nodes[node] = nerithcollision::makeBvhNode(mx, mn, 0, S_BVH_NODE::kLeafDistance, count, first);
                return;
            }
            int axis = 0;
            for (int k = 1; k < 3; ++k)
                if (mx[k] - mn[k] > mx[axis] - mn[axis])
                    axis = k;
            auto centre = [&](uint32_t t) {
                return coordinate(corner(t, 0), axis) + coordinate(corner(t, 1), axis) + coordinate(corner(t, 2), axis);
            };
            std::stable_sort(order.begin() + first, order.begin() + first + count,
                             [&](uint32_t a, uint32_t b) { return centre(a) < centre(b); });
            const uint32_t parts = std::min<uint32_t>(count, 2 + random() % 7);
            std::vector<uint32_t> cuts{first};
            for (uint32_t p = 1; p < parts; ++p) {
                const uint32_t rest = first + count - cuts.back();
                const uint32_t take = 1 + random() % std::max<uint32_t>(1, 2 * rest / (parts - p + 1));
                cuts.push_back(std::min(cuts.back() + take, first + count - (parts - p)));
            }
            cuts.push_back(first + count);
            const auto firstChild = uint32_t(nodes.size());
            nodes.resize(nodes.size() + parts);
            nodes[node] = nerithcollision::makeBvhNode(mx, mn, parts, firstChild - node, count, first);
            for (uint32_t p = 0; p < parts; ++p) {
                const uint32_t c = laterSubtreesFirst ? parts - 1 - p : p;
                build(firstChild + c, cuts[c], cuts[c + 1] - cuts[c]);
            }
        };
        build(0, 0, triangleCount);
        if (edit)
            edit(nodes);
        std::vector<uint16_t> indices;
        for (uint32_t t : order)
            indices.insert(indices.end(), {soup.indices[t * 3], soup.indices[t * 3 + 1], soup.indices[t * 3 + 2]});
        return wrap(nodes, indices, soup.vertices, planes);
    }

    S_COLL_MESH wrap(const std::vector<S_BVH_NODE>& nodes, const std::vector<uint16_t>& indices,
                     const std::vector<HullPoint>& vertices, bool planes) {
        const std::vector<uint8_t> image = nerithcollision::buildBvhImage(nodes, indices, vertices);
        return collisiontest::meshFromImage(image, &m_heap, planes, m_resources);
    }

    // The per-node walk through the query record's node tests, carried out as rayCastMesh carries
    // its answer out.
    struct NodeWalker {
        S_COLL_MESH_RAY_QUERY& query;
        const S_COLL_MESH& mesh;
        bool any;
        bool stop = false;
        int testChild(const S_BVH_NODE& node) { return any ? query.visitAny(mesh, node) : query.visitNearest(mesh, node); }
    };
    static bool perNodeWalk(CollVector& point, CollVector& normal, const S_COLL_MESH& mesh, const S_COLL_RAY& ray,
                            uint8_t cull, bool any) {
        S_COLL_RAY local;
        rayToLocal(mesh.transform, local, ray);
        S_COLL_MESH_RAY_QUERY query;
        query.init(&local, cull);
        NodeWalker walker{query, mesh, any};
        const S_BVH_NODE& root = getMeshRoot(*mesh.data);
        if ((any ? query.visitAny(mesh, root) : query.visitNearest(mesh, root)) == MESH_WALK_DESCEND)
            walkMeshNodes(walker, root);
        if (query.hit == 0)
            return false;
        point = transformPoint4(mesh.transform, query.hitPoint);
        point.w() = 1.0f;
        normal = normalize3(rotateVector(mesh.transform, query.hitNormal));
        return true;
    }

    static bool sameBits(const CollVector& a, const CollVector& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    // Every ray, with and without back-face culling, against the per-node walk; answers the number
    // of nearest hits.
    static int expectPerNodeAnswers(const S_COLL_MESH& mesh, const std::vector<S_COLL_RAY>& rays) {
        int hits = 0;
        for (size_t i = 0; i < rays.size(); ++i)
            for (uint8_t cull : {uint8_t(0), uint8_t(1)}) {
                CollVector point, normal, expectedPoint, expectedNormal;
                const bool expected = perNodeWalk(expectedPoint, expectedNormal, mesh, rays[i], cull, false);
                const bool got = rayCastMesh(point, normal, mesh, rays[i], &cull);
                EXPECT_EQ(got, expected) << "ray " << i << " cull " << int(cull);
                EXPECT_EQ(rayTestMesh(mesh, rays[i], &cull), perNodeWalk(point, normal, mesh, rays[i], cull, true))
                    << "ray " << i << " cull " << int(cull);
                if (!got || !expected)
                    continue;
                ++hits;
                rayCastMesh(point, normal, mesh, rays[i], &cull);
                EXPECT_TRUE(sameBits(point, expectedPoint) && sameBits(normal, expectedNormal))
                    << "ray " << i << " cull " << int(cull) << ": (" << point.x() << ", " << point.y() << ", "
                    << point.z() << ") normal y " << normal.y() << " against (" << expectedPoint.x() << ", "
                    << expectedPoint.y() << ", " << expectedPoint.z() << ") normal y " << expectedNormal.y();
            }
        return hits;
    }

    CountingHeap m_heap;
    std::vector<CResource*> m_resources;
};

TEST_F(CollisionRayMeshWalk, AnswersAsThePerNodeWalk) {
    RandomRays random(5);
    std::vector<S_COLL_RAY> rays;
    for (int i = 0; i < 300; ++i)
        rays.push_back(random.next(CollVector(8, 0, 8, 0), 14.0f, 9.0f));
    // Straight down through the flat half's corners, edge midpoints and cell centres: exact ties
    // between triangles of different leaves, settled by the per-node walk's order.
    for (float x = 8.0f; x <= 16.0f; x += 0.5f)
        for (float z = 0.0f; z <= 16.0f; z += 0.5f)
            rays.push_back(makeRay(CollVector(x, 5, z, 0), CollVector(0, -1, 0, 0)));
    // Nearly level rays, whose tiny rise is below the slab test's parallel limit: boxes the origin
    // lies above or below on that axis are refused outright.
    for (float rise : {0.0f, 3e-4f, -3e-4f, 1.1e-3f, -1.1e-3f, 2e-3f}) {
        for (float y : {-0.01f, 0.0f, 0.2f, 1.0f, 1.49f})
            rays.push_back(S_COLL_RAY{CollVector(-2, y, 3.3f, 0), normalize3(CollVector(1, rise, 0.31f, 0))});
    }
    // From points on the surface (t = 0) and from below it.
    for (float x : {2.0f, 9.0f, 12.5f})
        rays.push_back(makeRay(CollVector(x, 0, 4, 0), CollVector(0.3f, -1, 0.2f, 0)));
    rays.push_back(makeRay(CollVector(5.2f, -4, 5.7f, 0), CollVector(0.1f, 1, 0, 0)));

    // Both builds of the walk (the one for 256-bit vectors runs only where the processor has them).
    for (bool eightLanes : {false, true})
    for (bool planes : {false, true})
        for (bool laterSubtreesFirst : {false, true})
            for (uint8_t flip : {uint8_t(0), uint8_t(1)}) {
                SCOPED_TRACE(testing::Message() << "eight lanes " << eightLanes << " planes " << planes
                                                << " later subtrees first " << laterSubtreesFirst << " flip "
                                                << int(flip));
                allowMeshRayEightLanes(eightLanes);
                S_COLL_MESH mesh = buildMesh(terrain(), 3, planes, laterSubtreesFirst);
                ASSERT_NE(getMeshRayIndex(*mesh.data), nullptr);
                mesh.flip = flip;
                EXPECT_GT(expectPerNodeAnswers(mesh, rays), 600);
                Quaternion q;
                Quaternion::setEulerAngles(&q, Vector3(0.3f, -0.5f, 0.2f));
                Matrix4::composeScaleRotationTranslation(&mesh.transform, Vector3(0.5f, 0.5f, 0.5f), q,
                                                         Vector3(1.0f, 2.0f, -3.0f));
                mesh.scale = 0.5f;
                std::vector<S_COLL_RAY> moved;
                for (const S_COLL_RAY& r : rays) {
                    S_COLL_RAY m = r;
                    transformRay(m, mesh.transform);
                    m.direction = normalize3(m.direction);
                    moved.push_back(m);
                }
                EXPECT_GT(expectPerNodeAnswers(mesh, moved), 600);
            }
}

// The index walk enters the wide tree below the root, at the nodes above the point where a steep
// ray reaches the middle of the root box's thinnest axis; flatter rays walk from the root. Steep
// rays that come in through the sides of the grid, from below it, or from above its edges reach
// that middle outside the grid or far from where they meet the surface, so the walk is entered at
// nodes they never cross; flat rays across the grid take the walk from the root. Both give the
// per-node walk's answers.
TEST_F(CollisionRayMeshWalk, RaysEnteredAtNodesTheyMissAnswerAsThePerNodeWalk) {
    std::vector<S_COLL_RAY> rays;
    for (float height : {-1.0f, 0.3f, 1.2f, 3.0f})
        for (float rise : {-2.0f, -0.6f, -0.04f, 0.0f, 0.05f, 0.7f, 2.5f})
            for (float across : {1.5f, 7.9f, 12.25f}) {
                rays.push_back(S_COLL_RAY{CollVector(-1, height, across, 0), normalize3(CollVector(1, rise, 0.1f, 0))});
                rays.push_back(S_COLL_RAY{CollVector(17, height, across, 0), normalize3(CollVector(-1, rise, -0.2f, 0))});
                rays.push_back(S_COLL_RAY{CollVector(across, height, -1, 0), normalize3(CollVector(0.15f, rise, 1, 0))});
                rays.push_back(S_COLL_RAY{CollVector(across, height, 17, 0), normalize3(CollVector(0, rise, -1, 0))});
            }
    for (float x : {-3.0f, 0.5f, 15.5f, 19.0f})
        for (float z : {-2.0f, 4.0f, 18.0f}) {
            rays.push_back(makeRay(CollVector(x, 9, z, 0), CollVector(8.0f - x, -6, 8.0f - z, 0)));
            rays.push_back(makeRay(CollVector(x, 4, z, 0), CollVector(x < 8.0f ? -0.8f : 0.8f, -2, 0.3f, 0)));
            rays.push_back(makeRay(CollVector(8.0f - 0.3f * x, -4, 8.0f - 0.3f * z, 0), CollVector(x - 8.0f, 7, z - 8.0f, 0)));
        }
    for (bool eightLanes : {false, true}) {
        SCOPED_TRACE(testing::Message() << "eight lanes " << eightLanes);
        allowMeshRayEightLanes(eightLanes);
        const S_COLL_MESH mesh = buildMesh(terrain(), 7, false, false);
        ASSERT_NE(getMeshRayIndex(*mesh.data), nullptr);
        ASSERT_NE(getMeshRayIndex(*mesh.data)->gridSide, 0u);
        EXPECT_GT(expectPerNodeAnswers(mesh, rays), 100);
    }
}

TEST_F(CollisionRayMeshWalk, LeafBoxesThatMissTheirTrianglesKeepThemFromRays) {
    // Every third leaf's box shrunk to the quarter at its low corner: rays through the rest of its
    // triangles do not reach them in the per-node walk, though they cross the boxes next to it.
    const auto shrinkLeaves = [](std::vector<S_BVH_NODE>& nodes) {
        int leaf = 0;
        for (S_BVH_NODE& node : nodes)
            if (node.childCount == 0 && leaf++ % 3 == 0)
                for (int k : {0, 2})
                    node.max[k] = node.min[k] + 0.25f * (node.max[k] - node.min[k]);
    };
    RandomRays random(11);
    std::vector<S_COLL_RAY> rays;
    for (int i = 0; i < 400; ++i)
        rays.push_back(random.next(CollVector(8, 0, 8, 0), 14.0f, 9.0f));
    for (bool eightLanes : {false, true}) {
        SCOPED_TRACE(testing::Message() << "eight lanes " << eightLanes);
        allowMeshRayEightLanes(eightLanes);
        const S_COLL_MESH mesh = buildMesh(terrain(), 3, true, false, shrinkLeaves);
        const S_COLL_MESH whole = buildMesh(terrain(), 3, true, false);
        ASSERT_NE(getMeshRayIndex(*mesh.data), nullptr);
        int hits = 0, refused = 0;
        for (size_t i = 0; i < rays.size(); ++i) {
            CollVector point, normal;
            const bool expected = perNodeWalk(point, normal, mesh, rays[i], 0, true);
            EXPECT_EQ(rayTestMesh(mesh, rays[i]), expected) << "ray " << i;
            hits += expected ? 1 : 0;
            // Rays that hit some triangle of the soup but none the per-node walk reaches.
            refused += !expected && rayTestMesh(whole, rays[i]) ? 1 : 0;
        }
        EXPECT_GT(hits, 100);
        EXPECT_GT(refused, 5);
    }
}

TEST_F(CollisionRayMeshWalk, HierarchiesTheIndexCannotHoldWalkTheImage) {
    // A leaf box with its minimum above its maximum on one axis, and one with an infinite side:
    // no index is made, and the casts walk the image with the per-node walk's answers.
    const std::array<std::function<void(S_BVH_NODE&)>, 2> edits{
        [](S_BVH_NODE& leaf) { std::swap(leaf.min[1], leaf.max[1]); },
        [](S_BVH_NODE& leaf) { leaf.max[0] = std::numeric_limits<float>::infinity(); }};
    RandomRays random(13);
    std::vector<S_COLL_RAY> rays;
    for (int i = 0; i < 200; ++i)
        rays.push_back(random.next(CollVector(8, 0, 8, 0), 14.0f, 9.0f));
    for (size_t e = 0; e < edits.size(); ++e) {
        SCOPED_TRACE(testing::Message() << "edit " << e);
        const S_COLL_MESH mesh = buildMesh(terrain(), 3, false, false, [&](std::vector<S_BVH_NODE>& nodes) {
            for (S_BVH_NODE& node : nodes)
                if (node.childCount == 0) {
                    edits[e](node);
                    break;
                }
        });
        EXPECT_EQ(getMeshRayIndex(*mesh.data), nullptr);
        EXPECT_GT(expectPerNodeAnswers(mesh, rays), 100);
    }
}

TEST_F(CollisionRayMeshWalk, HierarchiesDeeperThanTheOrderedStack) {
    // A chain 90 levels deep: each inner node holds a one-triangle leaf and the next inner node, so
    // rays reaching the lower levels are answered by the per-node walk and the others by the ordered
    // walk.
    constexpr uint32_t kLevels = 90;
    Soup soup;
    for (uint32_t i = 0; i <= kLevels + 1; ++i) {
        const float x = float(i) * 0.25f;
        soup.vertices.push_back({x, 0.0f, 0.0f});
        soup.vertices.push_back({x, 0.0f, 1.0f});
    }
    for (uint32_t i = 0; i <= kLevels; ++i) {
        const auto a = uint16_t(2 * i);
        soup.indices.insert(soup.indices.end(), {a, uint16_t(a + 1), uint16_t(a + 2)});
    }
    std::vector<S_BVH_NODE> nodes;
    const float top = 0.1f, bottom = -0.1f;
    // Node 0 is the root; the children of level k sit at 1 + 2k (leaf) and 2 + 2k (inner, or a
    // second leaf at the bottom), one node after their parent.
    nodes.push_back(nerithcollision::makeBvhNode({float(kLevels + 1) * 0.25f, top, 1}, {0, bottom, 0}, 2, 1,
                                                 kLevels + 1, 0));
    for (uint32_t k = 0; k < kLevels; ++k) {
        const float x0 = float(k) * 0.25f;
        nodes.push_back(nerithcollision::makeBvhNode({x0 + 0.25f, top, 1}, {x0, bottom, 0}, 0,
                                                     S_BVH_NODE::kLeafDistance, 1, k));
        const float x1 = x0 + 0.25f;
        if (k + 1 < kLevels)
            nodes.push_back(nerithcollision::makeBvhNode({float(kLevels + 1) * 0.25f, top, 1}, {x1, bottom, 0}, 2, 1,
                                                         kLevels - k, k + 1));
        else
            nodes.push_back(nerithcollision::makeBvhNode({x1 + 0.25f, top, 1}, {x1, bottom, 0}, 0,
                                                         S_BVH_NODE::kLeafDistance, 1, k + 1));
    }
    std::string error;
    const std::vector<uint8_t> image = nerithcollision::buildBvhImage(nodes, soup.indices, soup.vertices);
    ASSERT_TRUE(checkBvhImage(image.data(), image.size(), &error)) << error;
    const S_COLL_MESH mesh = wrap(nodes, soup.indices, soup.vertices, false);
    std::vector<S_COLL_RAY> rays;
    for (float x = 0.1f; x < float(kLevels) * 0.25f; x += 0.37f)
        rays.push_back(makeRay(CollVector(x, 2, -0.15f, 0), CollVector(0.2f, -1, 0.1f, 0)));
    EXPECT_GT(expectPerNodeAnswers(mesh, rays), 80);
}

class CollisionRayHeightField : public ::testing::Test {
protected:
    void SetUp() override {
        nerithcollision::HeightFieldGrid grid;
        grid.cellsX = 12;
        grid.cellsZ = 9;
        grid.cellSize = 1.0f;
        for (int z = 0; z <= 9; ++z)
            for (int x = 0; x <= 12; ++x)
                grid.heights.push_back(0.6f * std::sin(x * 0.7f) + 0.4f * std::cos(z * 0.9f));
        for (int i = 0; i < 12 * 9; ++i)
            grid.flags.push_back(uint8_t(i % 3 == 0));
        const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(grid);
        m_field = CHeightField::createFromImage(image.data(), image.size(), &m_heap);
        ASSERT_NE(m_field, nullptr);
        initHeightFieldShape(m_shape, m_field);
        setHeightFieldPosition(m_shape, CollVector(-4, 2, 7, 1));
    }
    void TearDown() override {
        m_field->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    std::vector<S_COLL_TRIANGLE> worldTriangles() const {
        std::vector<S_COLL_TRIANGLE> out;
        for (uint32_t r = 0; r < 9; ++r)
            for (uint32_t c = 0; c < 12; ++c) {
                S_COLL_TRIANGLE t[2];
                getHeightFieldCellTriangles(*m_field, t, c, r);
                for (S_COLL_TRIANGLE& tri : t) {
                    for (CollVector& v : tri.vertex)
                        m_field->localToWorld(v);
                    computeTrianglePlane(tri);
                    out.push_back(tri);
                }
            }
        return out;
    }

    CountingHeap m_heap;
    CHeightField* m_field = nullptr;
    S_COLL_HEIGHT_FIELD m_shape{};
};

TEST_F(CollisionRayHeightField, NearestHitMatchesEveryTriangleTested) {
    const std::vector<S_COLL_TRIANGLE> triangles = worldTriangles();
    RandomRays rays(31);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        // Rays from above, falling more steeply than the terrain ever rises (0.8 per unit), so that
        // none dips in and out of the ground between two march points: the march reports the
        // first crossing it sees at a march point, which for such rays is the nearest.
        const CollVector target(-4 + 6.5f * (rays.uniform() * 2 - 1), 2, 7 + 5 * (rays.uniform() * 2 - 1), 0);
        const CollVector from = add3(target, CollVector(3 * (rays.uniform() * 2 - 1), 4 + 6 * rays.uniform(),
                                                        3 * (rays.uniform() * 2 - 1), 0));
        const S_COLL_RAY ray = makeRay(from, sub3(target, from));
        const BruteHit expected = bruteForce(triangles, ray);
        CollVector point, normal;
        const bool got = rayCastHeightField(point, normal, m_shape, ray);
        ASSERT_EQ(got, expected.hit) << i;
        EXPECT_EQ(rayTestHeightField(m_shape, ray), expected.hit) << i;
        if (!got)
            continue;
        ++hits;
        EXPECT_LT(length3(sub3(point, expected.point)), 1e-3f) << i;
        expectNear(normal, expected.normal, 1e-3f);
        EXPECT_EQ(point.w(), 1.0f);
    }
    EXPECT_GT(hits, 200);
}

TEST_F(CollisionRayHeightField, ClippingAndLengthLimits) {
    CollVector point, normal;
    // Above the grid box and aimed past it: no hit.
    EXPECT_FALSE(rayCastHeightField(point, normal, m_shape, makeRay(CollVector(-4, 20, 7, 0), CollVector(1, 0.01f, 0, 0))));
    // Straight down from high above: the box (surface top below y = 3.1, box top at 4.1) is 15.9 away.
    const S_COLL_RAY down = makeRay(CollVector(-3.3f, 20, 6.2f, 0), CollVector(0, -1, 0, 0));
    ASSERT_TRUE(rayCastHeightField(point, normal, m_shape, down));
    const float surface = point.y();
    for (float limit : {0.0f, -1.0f, 100.0f}) {
        const S_COLL_HF_RAY_OPTIONS options{0, limit};
        EXPECT_TRUE(rayCastHeightField(point, normal, m_shape, down, &options)) << limit;
    }
    const float toBox = 20.0f - (m_field->getMaxHeight() + 1.0f - m_field->getOffsetY());
    const S_COLL_HF_RAY_OPTIONS shortOfBox{0, toBox - 0.5f};
    EXPECT_FALSE(rayCastHeightField(point, normal, m_shape, down, &shortOfBox));
    // A limit that ends exactly at the box leaves no length inside it, not an unlimited one.
    const S_COLL_HF_RAY_OPTIONS exactlyToBox{0, toBox};
    EXPECT_FALSE(rayCastHeightField(point, normal, m_shape, down, &exactlyToBox));
    const S_COLL_HF_RAY_OPTIONS shortOfSurface{0, 20.0f - surface - 0.01f};
    EXPECT_FALSE(rayCastHeightField(point, normal, m_shape, down, &shortOfSurface));
    EXPECT_FALSE(rayTestHeightField(m_shape, down, &shortOfSurface));
    const S_COLL_HF_RAY_OPTIONS reachingSurface{0, 20.0f - surface + 0.01f};
    EXPECT_TRUE(rayCastHeightField(point, normal, m_shape, down, &reachingSurface));
    EXPECT_TRUE(rayTestHeightField(m_shape, down, &reachingSurface));

    // From inside the box below the terrain, upwards: the first march point above it stops the march.
    const S_COLL_RAY up = makeRay(CollVector(-3.3f, surface - 0.5f, 6.2f, 0), CollVector(0.05f, 1, 0, 0));
    ASSERT_TRUE(rayCastHeightField(point, normal, m_shape, up));
    EXPECT_NEAR(point.y(), surface, 0.05f);

    // Entering through the grid's far face: the side at the entry point is judged with the far
    // edge's own heights (a row further back the ground stands higher than the ray there).
    const S_COLL_RAY farFace = makeRay(CollVector(-6.3939142f, 4.4536333f, 16.168106f, 0),
                                       sub3(CollVector(-7.4726496f, 2, 10.255608f, 0), CollVector(-6.3939142f, 4.4536333f, 16.168106f, 0)));
    const BruteHit reference = bruteForce(worldTriangles(), farFace);
    ASSERT_TRUE(reference.hit);
    ASSERT_TRUE(rayCastHeightField(point, normal, m_shape, farFace));
    EXPECT_LT(length3(sub3(point, reference.point)), 1e-3f);
    EXPECT_TRUE(rayTestHeightField(m_shape, farFace));

    // A direction without finite components is a miss, not an endless march.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const S_COLL_RAY broken{CollVector(-3.3f, 2.5f, 6.2f, 0), CollVector(nan, -1, 0, 0)};
    EXPECT_FALSE(rayCastHeightField(point, normal, m_shape, broken));
}

TEST(CollisionRayHeightFieldRange, TallBoxesMarchOnlyTheCellsCrossed) {
    // A height range of 1e30 makes the box so tall that one step per cell size along a vertical
    // ray would never end; the march is bounded by the cells crossed.
    nerithcollision::HeightFieldGrid grid;
    grid.cellsX = 2;
    grid.cellsZ = 2;
    grid.cellSize = 1.0f;
    grid.heights = {0, 0, 0, 0, 0, 0, 0, 0, 1e30f};
    CountingHeap heap;
    const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(grid);
    CHeightField* field = CHeightField::createFromImage(image.data(), image.size(), &heap);
    ASSERT_NE(field, nullptr);
    S_COLL_HEIGHT_FIELD shape;
    initHeightFieldShape(shape, field);
    CollVector point, normal;
    ASSERT_TRUE(rayCastHeightField(point, normal, shape, makeRay(CollVector(0.25f, 1e18f, 0.25f, 0), CollVector(0, -1, 0, 0))));
    EXPECT_NEAR(point.y(), 0.0f, 1e-3f);
    field->release();
    EXPECT_EQ(heap.blocks, 0);
}

TEST(CollisionRayRoutines, SpheresPlanesAndTriangles) {
    const S_COLL_SPHERE sphere{CollVector(0, 0, 0, 0), 2.0f};
    S_COLL_RAY_HIT hit{};
    ASSERT_TRUE(hitSphere(hit, sphere, makeRay(CollVector(0.5f, 0, 0, 0), CollVector(1, 0, 0, 0))));
    expectNear(hit.point, CollVector(2, 0, 0, 0), 1e-5f); // the exit point from inside
    expectNear(hit.normal, CollVector(1, 0, 0, 0), 1e-5f);
    EXPECT_FALSE(hitSphere(hit, sphere, makeRay(CollVector(3, 0, 0, 0), CollVector(1, 0, 0, 0))));
    EXPECT_FALSE(touchesSphere(sphere, makeRay(CollVector(3, 0, 0, 0), CollVector(1, 0, 0, 0))));

    const S_COLL_PLANE ground{0, 1, 0, -1};
    CollVector point, normal;
    // On the plane: the origin, whatever the direction.
    EXPECT_TRUE(hitPlane(point, normal, ground, makeRay(CollVector(3, 1.0005f, 0, 0), CollVector(0, 1, 0, 0))));
    expectNear(point, CollVector(3, 1.0005f, 0, 1));
    EXPECT_FALSE(hitPlane(point, normal, ground, makeRay(CollVector(0, 3, 0, 0), CollVector(1, 0.0005f, 0, 0))));
    EXPECT_FALSE(hitPlane(point, normal, ground, makeRay(CollVector(0, 3, 0, 0), CollVector(0, 1, 0, 0))));
    ASSERT_TRUE(hitPlane(point, normal, ground, makeRay(CollVector(0, 3, 0, 0), CollVector(0, -1, 0, 0))));
    expectNear(point, CollVector(0, 1, 0, 1));
    float distance;
    EXPECT_FALSE(hitPlaneOrProject(point, distance, ground, makeRay(CollVector(2, 3, 1, 0), CollVector(0, 1, 0, 0))));
    expectNear(point, CollVector(2, 1, 1, 1));
    EXPECT_EQ(distance, 0.0f);

    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(0, 0, 0, 0), CollVector(0, 0, 1, 0), CollVector(1, 0, 0, 0));
    // On an edge and at t = 0 both count; both faces are hit.
    EXPECT_TRUE(hitTriangle(point, t, makeRay(CollVector(0, 1, 0.5f, 0), CollVector(0, -1, 0, 0))));
    EXPECT_TRUE(hitTriangle(point, t, makeRay(CollVector(0.5f, 1, 0.5f, 0), CollVector(0, -1, 0, 0))));
    EXPECT_TRUE(hitTriangle(point, t, makeRay(CollVector(0.2f, 0, 0.2f, 0), CollVector(0, -1, 0, 0))));
    EXPECT_TRUE(hitTriangle(point, t, makeRay(CollVector(0.2f, -1, 0.2f, 0), CollVector(0, 1, 0, 0))));
    EXPECT_FALSE(hitTriangle(point, t, makeRay(CollVector(0.6f, 1, 0.6f, 0), CollVector(0, -1, 0, 0))));
    EXPECT_FALSE(hitTriangle(point, t, makeRay(CollVector(0.2f, 1, 0.2f, 0), CollVector(1, 0, 0, 0))));
}

TEST(CollisionRayRoutines, CapsuleAndCylinderEnds) {
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 0.5f);
    S_COLL_CYLINDER cylinder;
    initCylinder(cylinder, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 0.5f);
    CollVector point, normal;
    // Along the axis from above: the capsule's end sphere, the cylinder's cap.
    ASSERT_TRUE(rayCastCapsule(point, normal, capsule, makeRay(CollVector(0, 5, 0, 0), CollVector(0, -1, 0, 0))));
    expectNear(point, CollVector(0, 1.5f, 0, 1), 1e-5f);
    ASSERT_TRUE(rayCastCylinder(point, normal, cylinder, makeRay(CollVector(0.2f, 5, 0, 0), CollVector(0, -1, 0, 0))));
    expectNear(point, CollVector(0.2f, 1, 0, 1), 1e-5f);
    expectNear(normal, CollVector(0, 1, 0, 0), 1e-5f, false);
    // Parallel to the axis but outside the radius.
    EXPECT_FALSE(rayCastCapsule(point, normal, capsule, makeRay(CollVector(0.6f, 5, 0, 0), CollVector(0, -1, 0, 0))));
    // Crossing the infinite side only above the top: the cylinder misses, the capsule's end sphere not.
    const S_COLL_RAY high = makeRay(CollVector(-3, 1.2f, 0, 0), CollVector(1, 0, 0, 0));
    EXPECT_FALSE(rayCastCylinder(point, normal, cylinder, high));
    EXPECT_TRUE(rayCastCapsule(point, normal, capsule, high));
    EXPECT_FALSE(rayTestCylinder(cylinder, high));
    EXPECT_TRUE(rayTestCapsule(capsule, high));
    // On the axis line beyond the top, pointing away: touches, but no hit.
    const S_COLL_RAY away = makeRay(CollVector(0, 3, 0, 0), CollVector(0, 1, 0, 0));
    EXPECT_TRUE(rayTestCapsule(capsule, away));
    EXPECT_FALSE(rayCastCapsule(point, normal, capsule, away));
}

TEST(CollisionRayRoutines, SlabTests) {
    const S_COLL_BOUNDS box{CollVector(1, 1, 1, 0), CollVector(-1, -1, -1, 0)};
    S_COLL_SLAB_HIT slab;
    ASSERT_TRUE(hitBoundsSlabs(slab, box, makeRay(CollVector(-5, 0, 0, 0), CollVector(1, 0, 0, 0))));
    EXPECT_FLOAT_EQ(slab.t, 4.0f);
    expectNear(slab.normal, CollVector(-1, 0, 0, 0));
    ASSERT_TRUE(hitBoundsSlabs(slab, box, makeRay(CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0))));
    EXPECT_FLOAT_EQ(slab.t, 1.0f);
    expectNear(slab.normal, CollVector(1, 0, 0, 0));
    // Along a face plane inside the slab: the ray keeps going.
    EXPECT_TRUE(hitBoundsSlabs(slab, box, makeRay(CollVector(-5, 1, 0, 0), CollVector(1, 0, 0, 0))));
    // No usable direction component from inside: the exit candidate's normal is defined (zero).
    const S_COLL_RAY still{CollVector(0, 0, 0, 0), CollVector(0, 0, 0, 0)};
    ASSERT_TRUE(hitBoundsSlabs(slab, box, still));
    expectNear(slab.normal, CollVector(0, 0, 0, 0));
    // The answer alone agrees with the full test: origins inside, on faces and outside, directions
    // along the axes, diagonal, below the epsilon and away from the box.
    const float places[] = {-5.0f, -1.0f, 0.0f, 0.5f, 1.0f, 5.0f};
    const float ways[] = {-1.0f, -0.3f, -1e-4f, 0.0f, 1e-4f, 0.7f, 1.0f};
    int crossings = 0;
    for (float x : places)
        for (float y : places)
            for (float z : {-5.0f, 0.0f, 1.0f})
                for (float dx : ways)
                    for (float dy : ways)
                        for (float dz : {-1.0f, 0.0f, 0.2f}) {
                            const S_COLL_RAY ray = makeRay(CollVector(x, y, z, 0), CollVector(dx, dy, dz, 0));
                            const bool full = hitBoundsSlabs(slab, box, ray);
                            ASSERT_EQ(crossesBoundsSlabs(box, ray), full)
                                << x << " " << y << " " << z << " towards " << dx << " " << dy << " " << dz;
                            crossings += full ? 1 : 0;
                        }
    EXPECT_GT(crossings, 0);
    EXPECT_LT(crossings, 6 * 6 * 3 * 7 * 7 * 3);

    S_COLL_OBB obb;
    boundsToObb(box, obb);
    EXPECT_FALSE(hitObbSlabs(slab, obb, makeRay(CollVector(5, 0, 0, 0), CollVector(1, 0, 0, 0))));
    ASSERT_TRUE(hitObbSlabs(slab, obb, makeRay(CollVector(5, 0.5f, 0, 0), CollVector(-1, 0, 0, 0))));
    EXPECT_FLOAT_EQ(slab.t, 4.0f);
    expectNear(slab.normal, CollVector(1, 0, 0, 0));
}

TEST(CollisionRayClosest, RaysSegmentsAndBoxes) {
    float s, t;
    // Parallel, the second behind the first: s = 0 and t the gap.
    closestRayRayParameters(s, t, makeRay(CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0)),
                            makeRay(CollVector(-3, 1, 0, 0), CollVector(1, 0, 0, 0)));
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(t, 3.0f);
    // Crossing rays.
    closestRayRayParameters(s, t, makeRay(CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0)),
                            makeRay(CollVector(2, -3, 1, 0), CollVector(0, 1, 0, 0)));
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_FLOAT_EQ(t, 3.0f);

    const S_COLL_SEGMENT segment{CollVector(1, 0, 0, 0), CollVector(3, 0, 0, 0)};
    closestSegmentRayParameters(s, t, segment, makeRay(CollVector(-1, 2, 0, 0), CollVector(0, -1, 0, 0)));
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_TRUE(segmentMeetsRay(segment, makeRay(CollVector(2, 2, 0, 0), CollVector(0, -1, 0, 0))));
    EXPECT_FALSE(segmentMeetsRay(segment, makeRay(CollVector(2, 2, 0.1f, 0), CollVector(0, -1, 0, 0))));

    // Through a box's centre: the point on the face of the thinnest axis, beside the ray.
    S_COLL_OBB box;
    initObb(box, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
            CollVector(2, 0.5f, 1, 0));
    CollVector point;
    closestPointOnObbToRay(point, t, box, makeRay(CollVector(-5, 0, 0, 0), CollVector(1, 0, 0, 0)));
    EXPECT_NEAR(std::fabs(point.y()), 0.5f, 1e-5f);
    EXPECT_GE(t, 0.0f);
    // A ray passing beside the box: the closest point lies on the box surface.
    closestPointOnObbToRay(point, t, box, makeRay(CollVector(-5, 2, 0, 0), CollVector(1, 0, 0, 0)));
    EXPECT_NEAR(point.y(), 0.5f, 1e-5f);
    EXPECT_NEAR(t, 5.0f + point.x(), 1e-4f);
}

TEST(CollisionSegmentTriangle, ContactsAndNormals) {
    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(0, 0, 0, 0), CollVector(0, 0, 2, 0), CollVector(2, 0, 0, 0));
    CollVector onTriangle, onSegment, normal;
    // Through the interior from below: no edge normal, so the plane normal turned towards the
    // segment's midpoint (below the triangle).
    const S_COLL_SEGMENT through{CollVector(0.5f, -2, 0.5f, 0), CollVector(0.5f, 1, 0.5f, 0)};
    ASSERT_TRUE(getPenetration(onTriangle, onSegment, t, through, &normal));
    expectNear(normal, CollVector(0, -1, 0, 0), 1e-6f);
    EXPECT_TRUE(testOverlap(t, through));
    ASSERT_TRUE(getPenetration(onSegment, onTriangle, through, t, &normal));
    expectNear(normal, CollVector(0, 1, 0, 0), 1e-6f);
    // Parallel above: apart, closest points from the end projections.
    const S_COLL_SEGMENT above{CollVector(0.2f, 1, 0.2f, 0), CollVector(0.8f, 1, 0.2f, 0)};
    EXPECT_TRUE(getClosestPoints(onTriangle, onSegment, t, above));
    EXPECT_NEAR(length3(sub3(onTriangle, onSegment)), 1.0f, 1e-6f);
    EXPECT_FALSE(testOverlap(t, above));

    // Two crossing segments: the normal is A's vector crossed with B's direction.
    const S_COLL_SEGMENT a{CollVector(-1, 0, 0, 0), CollVector(1, 0, 0, 0)};
    const S_COLL_SEGMENT b{CollVector(0, -1, 0, 0), CollVector(0, 1, 0, 0)};
    ASSERT_TRUE(getPenetration(onTriangle, onSegment, a, b, &normal));
    expectNear(normal, CollVector(0, 0, 1, 0), 1e-6f);
    // Collinear overlapping: a unit vector perpendicular to B.
    const S_COLL_SEGMENT c{CollVector(0, -0.5f, 0, 0), CollVector(0, 2, 0, 0)};
    ASSERT_TRUE(getPenetration(onTriangle, onSegment, c, b, &normal));
    EXPECT_NEAR(length3(normal), 1.0f, 1e-6f);
    EXPECT_NEAR(normal.y(), 0.0f, 1e-6f);
}

} // namespace
