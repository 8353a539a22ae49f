// Tests of shapes against planes and of view frustums: closest points, penetration and overlap of
// every shape kind against one plane, the planes of a view-projection matrix, corners and bounds,
// and culling with its two boundary rules (a box touching a plane is out, another shape is in).
#include "vxgl/collision/Frustum.h"
#include "vxgl/collision/PlaneQueries.h"
#include "vxgl/collision/CollisionTransform.h"

#include "CollisionTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using namespace vxgl;
using collisiontest::expectNear;

void expectPlane(const S_COLL_PLANE& p, float a, float b, float c, float d) {
    EXPECT_NEAR(p.a, a, 1e-6f);
    EXPECT_NEAR(p.b, b, 1e-6f);
    EXPECT_NEAR(p.c, c, 1e-6f);
    EXPECT_NEAR(p.d, d, 1e-6f);
}

TEST(CollisionPlane, ShapesAgainstOnePlane) {
    const S_COLL_PLANE ground{0, 1, 0, 0};
    CollVector onShape, onPlane, normal;
    // A sphere centred on the plane.
    const S_COLL_SPHERE sphere{CollVector(1, 0, 2, 0), 0.5f};
    EXPECT_FALSE(getClosestPoints(onShape, onPlane, sphere, ground));
    expectNear(onShape, CollVector(1, -0.5f, 2, 1));
    expectNear(onPlane, CollVector(1, 0, 2, 1));
    // Touching from above: in contact, both points coincide.
    const S_COLL_SPHERE resting{CollVector(1, 0.5f, 2, 0), 0.5f};
    ASSERT_TRUE(getPenetration(onShape, onPlane, resting, ground, &normal));
    expectNear(onShape, onPlane);
    expectNear(normal, CollVector(0, 1, 0, 0));
    // The plane-first form: points exchanged and the normal reversed.
    CollVector onPlane2, onShape2;
    ASSERT_TRUE(getPenetration(onPlane2, onShape2, ground, resting, &normal));
    expectNear(onShape2, onShape);
    expectNear(normal, CollVector(0, -1, 0, 0));
    // Wholly in front: false, outputs untouched.
    const S_COLL_SPHERE high{CollVector(0, 3, 0, 0), 1};
    CollVector untouched(7, 7, 7, 7);
    EXPECT_FALSE(getPenetration(untouched, onPlane, high, ground, &normal));
    expectNear(untouched, CollVector(7, 7, 7, 7));
    EXPECT_FALSE(testOverlap(high, ground));
    EXPECT_FALSE(testOverlap(ground, high));

    // A box resting on a face: closest points say touching, penetration says in contact.
    const S_COLL_BOUNDS box{CollVector(1, 2, 1, 0), CollVector(-1, 0, -1, 0)};
    EXPECT_FALSE(getClosestPoints(onShape, onPlane, box, ground));
    EXPECT_TRUE(getPenetration(onShape, onPlane, box, ground, nullptr));
    EXPECT_TRUE(getBoundsPlanePenetration(onShape, onPlane, box, ground, nullptr));
    // A segment parallel to the plane takes its start point.
    const S_COLL_SEGMENT segment{CollVector(0, 1, 0, 0), CollVector(4, 1, 0, 0)};
    EXPECT_TRUE(getClosestPoints(onShape, onPlane, segment, ground));
    expectNear(onShape, CollVector(0, 1, 0, 1));
    // A NaN distance counts as overlapping.
    const S_COLL_SPHERE broken{CollVector(0, std::numeric_limits<float>::quiet_NaN(), 0, 0), 1};
    EXPECT_TRUE(testOverlap(broken, ground));

    // The other kinds, by their deepest point: a tilted box, a capsule and a triangle.
    S_COLL_OBB obb;
    Quaternion q;
    Quaternion::setEulerAngles(&q, Vector3(0.0f, 0.0f, 0.7853982f));
    initObbFromQuaternion(obb, CollVector(0, 1.2f, 0, 0), q, CollVector(1, 1, 1, 0));
    ASSERT_TRUE(getPenetration(onShape, onPlane, obb, ground, nullptr));
    EXPECT_NEAR(onShape.y(), 1.2f - std::sqrt(2.0f), 1e-5f);
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(0, 2, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 0.5f);
    EXPECT_TRUE(getClosestPoints(onShape, onPlane, capsule, ground));
    expectNear(onShape, CollVector(0, 0.5f, 0, 1), 1e-5f);
    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(0, 1, 0, 0), CollVector(0, -1, 1, 0), CollVector(1, 2, 0, 0));
    EXPECT_TRUE(testOverlap(t, ground));
    EXPECT_TRUE(getPenetration(onShape, onPlane, t, ground, nullptr));
    expectNear(onShape, CollVector(0, -1, 1, 1));
}

TEST(CollisionFrustum, PlanesOfTheIdentity) {
    S_COLL_FRUSTUM f;
    buildFrustumPlanes(f, Matrix4::identity(), false, kFrustumDepthZeroToOne);
    expectPlane(f.plane[0], -1, 0, 0, -1);
    expectPlane(f.plane[1], 1, 0, 0, -1);
    expectPlane(f.plane[2], 0, -1, 0, -1);
    expectPlane(f.plane[3], 0, 1, 0, -1);
    expectPlane(f.plane[4], 0, 0, -1, 0);
    expectPlane(f.plane[5], 0, 0, 1, -1);
    EXPECT_EQ(f.sign[0][0], 1);
    EXPECT_EQ(f.sign[1][0], 0);
    buildFrustumPlanes(f, Matrix4::identity(), true, 0);
    expectPlane(f.plane[5], 0, 0, -1, -1); // near, from -w
    expectPlane(f.plane[4], 0, 0, 1, -1);

    buildFrustumPlanes(f, Matrix4::identity(), false, kFrustumDepthZeroToOne);
    EXPECT_TRUE(isInsideFrustum(f, CollVector(1, 0, 0.5f, 1))); // on the right plane
    EXPECT_FALSE(isInsideFrustum(f, CollVector(1.01f, 0, 0.5f, 1)));

    CollVector corners[8];
    getFrustumCorners(f, corners);
    expectNear(corners[0], CollVector(-1, 1, 0, 1), 1e-6f);
    expectNear(corners[6], CollVector(1, -1, 1, 1), 1e-6f);
    S_COLL_BOUNDS bounds;
    CollVector copied[8];
    for (CollVector& c : copied)
        c = CollVector(9, 9, 9, 9);
    getFrustumBounds(f, bounds, copied);
    expectNear(bounds.max, CollVector(1, 1, 1, 0));
    expectNear(bounds.min, CollVector(-1, -1, 0, 0));
    for (int k = 0; k < 8; ++k)
        expectNear(copied[k], corners[k]);
    getFrustumBounds(f, bounds, nullptr);
    EXPECT_TRUE(isPlaneCrossingFrustum(S_COLL_PLANE{1, 0, 0, -0.5f}, f));
    EXPECT_FALSE(isPlaneCrossingFrustum(f, S_COLL_PLANE{1, 0, 0, -2}));
}

TEST(CollisionFrustum, CullingBoundaries) {
    S_COLL_FRUSTUM f;
    buildFrustumPlanes(f, Matrix4::identity(), false, kFrustumDepthZeroToOne);
    // A box whose deepest corner lies exactly on the right plane is out; a sphere touching it from
    // outside is in.
    const S_COLL_BOUNDS touching{CollVector(2, 0.5f, 0.5f, 0), CollVector(1, 0, 0, 0)};
    EXPECT_FALSE(isInFrustum(touching, f));
    EXPECT_FALSE(isInFrustum(f, touching));
    const S_COLL_BOUNDS inside{CollVector(2, 0.5f, 0.5f, 0), CollVector(0.99f, 0, 0, 0)};
    EXPECT_TRUE(isInFrustum(inside, f));
    const S_COLL_SPHERE sphere{CollVector(1.5f, 0, 0.5f, 0), 0.5f};
    EXPECT_TRUE(isInFrustum(sphere, f));
    const S_COLL_SPHERE away{CollVector(1.6f, 0, 0.5f, 0), 0.5f};
    EXPECT_FALSE(isInFrustum(away, f));
    S_COLL_OBB obb;
    boundsToObb(S_COLL_BOUNDS{CollVector(0.2f, 3, 0.2f, 0), CollVector(-0.2f, 2, -0.2f, 0)}, obb);
    EXPECT_FALSE(isInFrustum(f, obb));
    S_COLL_SEGMENT segment{CollVector(-5, 0, 0.5f, 0), CollVector(5, 0, 0.5f, 0)};
    EXPECT_TRUE(isInFrustum(f, segment));

    // Planes changed directly are not seen by the bounds test until the signs are refreshed.
    for (S_COLL_PLANE& p : f.plane)
        p = S_COLL_PLANE{-p.a, -p.b, -p.c, p.d};
    const S_COLL_BOUNDS centre{CollVector(0.1f, 0.1f, 0.6f, 0), CollVector(-0.1f, -0.1f, 0.4f, 0)};
    updateFrustumSigns(f);
    EXPECT_FALSE(isInFrustum(centre, f));
}

TEST(CollisionFrustum, PerspectiveViewAndHandedness) {
    Matrix4 view, projection, viewProjection;
    ASSERT_TRUE(Matrix4::lookAtRH(&view, Vector3(0, 0, 10), Vector3(0, 0, 0), Vector3(0, 1, 0)));
    ASSERT_TRUE(Matrix4::perspectiveFovRH(&projection, 1.0f, 1.0f, 1.0f, 100.0f));
    Matrix4::multiply(&viewProjection, view, projection);
    S_COLL_FRUSTUM f;
    buildFrustumPlanesByHandedness(f, viewProjection, kFrustumDepthZeroToOne);
    EXPECT_TRUE(isInsideFrustum(f, CollVector(0, 0, 0, 1)));
    EXPECT_FALSE(isInsideFrustum(f, CollVector(0, 0, 10.5f, 1))); // behind the camera
    EXPECT_FALSE(isInsideFrustum(f, CollVector(0, 0, -95, 1)));    // beyond the far plane
    EXPECT_FALSE(isInsideFrustum(f, CollVector(20, 0, 0, 1)));
    S_COLL_BOUNDS bounds;
    getFrustumBounds(f, bounds, nullptr);
    EXPECT_NEAR(bounds.max.z(), 9.0f, 1e-3f);
    EXPECT_NEAR(bounds.min.z(), -90.0f, 1e-2f);
    const S_COLL_SPHERE visible{CollVector(0, 0, -20, 0), 1};
    EXPECT_TRUE(isInFrustum(visible, f));
    const S_COLL_SPHERE aside{CollVector(30, 0, -20, 0), 1};
    EXPECT_FALSE(isInFrustum(aside, f));
}

} // namespace
