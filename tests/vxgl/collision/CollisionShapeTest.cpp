// Tests of the shape records and their transforms: record sizes, bounds construction, segments and
// triangles, matrix transforms, rotations set and read back, triangle scaling, box frames.
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/CollisionTransform.h"

#include "CollisionTestSupport.h"

#include <cmath>
#include <cstddef>

namespace {

using namespace vxgl;
using collisiontest::expectNear;

// Pins the shape records and their helpers with small hand-worked cases, so a change in layout,
// sign or scaling rule shows up as a number. Each test builds its shapes on the stack, passes them
// to the library calls, which write through reference parameters, and compares the results. A
// tolerance of zero marks values that must come out exact, while rotated ones get a small margin.
// Several steps reuse the output of an earlier call, so their order within a test matters.
TEST(CollisionShape, RecordSizesMatchTheStoredLayout) {
    // Kinds 0 to 3 are read from files by these sizes: the last field of each ends exactly there.
    EXPECT_EQ(kShapeRecordSizes[COLL_SHAPE_OBB], sizeof(S_COLL_OBB));
    // Measured to the end of radius, not with sizeof, so tail padding added for alignment does not
    // count towards the stored size.
    EXPECT_EQ(kShapeRecordSizes[COLL_SHAPE_SPHERE], offsetof(S_COLL_SPHERE, radius) + sizeof(float));
    EXPECT_EQ(kShapeRecordSizes[COLL_SHAPE_CYLINDER], offsetof(S_COLL_CYLINDER, radius) + sizeof(float));
    EXPECT_EQ(kShapeRecordSizes[COLL_SHAPE_CAPSULE], kShapeRecordSizes[COLL_SHAPE_CYLINDER]);
    EXPECT_EQ(kShapeRecordSizes[COLL_SHAPE_TRIANGLE], sizeof(S_COLL_TRIANGLE));
    EXPECT_EQ(kShapeRecordSizes[COLL_SHAPE_CONVEX_HULL], sizeof(S_COLL_CONVEX_HULL));
    EXPECT_EQ(kShapeRecordSizes[COLL_SHAPE_MESH], sizeof(S_COLL_MESH));
    EXPECT_EQ(kShapeRecordSizes[COLL_SHAPE_HEIGHT_FIELD], sizeof(S_COLL_HEIGHT_FIELD));
    // A fixed offset catches a field that moves inside the record even when the total size stays
    // the same.
    EXPECT_EQ(offsetof(S_COLL_MESH, flip), 100u);
    EXPECT_EQ(offsetof(S_COLL_CONVEX_HULL, data), 104u);
}

TEST(CollisionShape, BoundsFromCornersWidensFlatAxesWithoutSorting) {
    S_COLL_BOUNDS b;
    // The first corner becomes max and the second min. x and z are equal in both, so min drops by
    // COLL_EPSILON there; y already spans 0 to 2 and stays. The w of 9 is cleared.
    boundsFromCorners(b, CollVector(1, 2, 3, 9), CollVector(1, 0, 3, 9));
    expectNear(b.max, CollVector(1, 2, 3, 0), 0.0f);
    expectNear(b.min, CollVector(1 - COLL_EPSILON, 0, 3 - COLL_EPSILON, 0), 0.0f);
    boundsFromCorners(b, CollVector(0, 0, 0, 0), CollVector(1, 1, 1, 0));
    EXPECT_EQ(b.max.x(), 0.0f);
    EXPECT_EQ(b.min.x(), 1.0f); // min above max on an axis is left alone
    S_COLL_OBB o;
    boundsToObb(S_COLL_BOUNDS{{2, 4, 6, 0}, {0, 0, 0, 0}}, o);
    expectNear(o.centre, CollVector(1, 2, 3, 0), 0.0f);
    expectNear(o.halfExtents, CollVector(1, 2, 3, 0), 0.0f);
    expectNear(o.axisY, CollVector(0, 1, 0, 0), 0.0f);
}

TEST(CollisionShape, SegmentsTrianglesAndCaps) {
    const S_COLL_SEGMENT s{{0, 0, 0, 0}, {4, 0, 0, 1}};
    CollVector p;
    // The parameter is clamped to 0..1, so values outside give an end point exactly. w is
    // interpolated along with the position, hence 0.25 in the case below.
    getSegmentPoint(p, s, -0.5f);
    expectNear(p, s.start, 0.0f);
    getSegmentPoint(p, s, 1.5f);
    expectNear(p, s.end, 0.0f);
    getSegmentPoint(p, s, 0.25f);
    expectNear(p, CollVector(1, 0, 0, 0.25f));
    // NaN has to land on the start point, not spread into the result.
    getSegmentPoint(p, s, std::nanf(""));
    expectNear(p, s.start, 0.0f);
    // The projection is 3 * 4 / 16 = 0.75. The end's w of 1 must stay out of it, or the divisor
    // would be 17.
    EXPECT_FLOAT_EQ(getSegmentParameter(s, CollVector(3, 5, 0, 0)), 0.75f);

    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(0, 0, 0, 1), CollVector(1, 0, 0, 1), CollVector(0, 1, 0, 1));
    S_COLL_SEGMENT e;
    // Edge 2 wraps round, from the last vertex back to the first.
    getTriangleEdge(t, e, 2);
    expectNear(e.start, t.vertex[2], 0.0f);
    expectNear(e.end, t.vertex[0], 0.0f);
    CollVector normals[3];
    getTriangleEdgeNormals(normals, t);
    CollVector centroid;
    getTriangleCentroid(centroid, t);
    for (int i = 0; i < 3; ++i) // each edge normal points into the triangle
        EXPECT_GT(dot3(normals[i], sub3(centroid, t.vertex[i])), 0.0f) << i;

    S_COLL_CYLINDER c;
    initCylinderFromSegment(c, S_COLL_SEGMENT{{0, 0, 0, 0}, {0, 4, 0, 0}}, 1.0f);
    expectNear(c.centre, CollVector(0, 2, 0, 0));
    EXPECT_FLOAT_EQ(c.halfHeight, 2.0f);
    S_COLL_PLANE cap;
    // Passing false selects the cap at the segment's start, whose normal points away from the
    // body: -y, through y = 0.
    getCapPlane(c, cap, false);
    EXPECT_FLOAT_EQ(cap.b, -1.0f);
    EXPECT_FLOAT_EQ(cap.d, 0.0f);
    // A zero-length segment keeps the rest axis rather than a NaN one.
    initCylinderFromSegment(c, S_COLL_SEGMENT{{1, 1, 1, 0}, {1, 1, 1, 0}}, 1.0f);
    expectNear(c.axis, CollVector(0, 1, 0, 0));
}

TEST(CollisionShape, MatrixTransformsUseTheFirstColumnAsScale) {
    Matrix4 m = Matrix4::identity();
    m.at(0, 0) = 2;
    m.at(1, 1) = 3;
    m.at(2, 2) = 4;
    S_COLL_OBB o;
    initObb(o, CollVector(1, 1, 1, 0), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
            CollVector(1, 2, 3, 0));
    // The sizes grow by the first column's length alone, so (1, 2, 3) doubles although y and z
    // scale by 3 and 4. The centre goes through the full matrix, and the axes come back at unit
    // length.
    transformObb(o, m);
    expectNear(o.halfExtents, CollVector(2, 4, 6, 0));
    expectNear(o.centre, CollVector(2, 3, 4, 1));
    expectNear(o.axisZ, CollVector(0, 0, 1, 0));

    Matrix4 r;
    // A quarter turn about y takes +x to -z, then the translation lifts the result by 5.
    Matrix4::composeRotationTranslation(&r, Quaternion(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)),
                                        Vector3(0, 5, 0));
    S_COLL_SPHERE sphere{{1, 0, 0, 0}, 2.0f};
    transformSphere(sphere, r);
    EXPECT_NEAR(sphere.radius, 2.0f, 1e-6f);
    expectNear(sphere.centre, CollVector(0, 5, -1, 1));
    S_COLL_CYLINDER c;
    initCylinder(c, CollVector(1, 0, 0, 0), CollVector(1, 0, 0, 0), 1, 1);
    transformCylinder(c, r);
    // Unlike the box and sphere centres above, which come back with w = 1, the cylinder's centre
    // has w = 0.
    EXPECT_EQ(c.centre.w(), 0.0f);
    expectNear(c.axis, CollVector(0, 0, -1, 0));
}

TEST(CollisionShape, RotationsSetAndReadBack) {
    Quaternion q;
    Quaternion::setEulerAngles(&q, Vector3(0.3f, -0.7f, 1.1f));
    q = normalizedQuaternion(q);
    // q and -q are the same rotation, so the sign is fixed to w >= 0 before comparing component by
    // component.
    if (q.w() < 0)
        q = Quaternion(-q.x(), -q.y(), -q.z(), -q.w());
    S_COLL_OBB o{};
    setObbRotation(o, q);
    Quaternion back;
    getObbRotation(o, back);
    EXPECT_NEAR(back.x(), q.x(), 1e-5f);
    EXPECT_NEAR(back.y(), q.y(), 1e-5f);
    EXPECT_NEAR(back.z(), q.z(), 1e-5f);
    EXPECT_NEAR(back.w(), q.w(), 1e-5f);

    S_COLL_CYLINDER c{};
    setCylinderRotation(c, q);
    Quaternion fromAxis;
    // A cylinder stores just its axis, so any spin about it is lost and this quaternion may differ
    // from q. What must agree is where it sends the up axis.
    getCylinderRotation(c, fromAxis);
    CollVector up;
    getRotatedUpAxis(up, fromAxis);
    expectNear(up, c.axis);

    S_COLL_SEGMENT s{{0, 0, 0, 0}, {0, 4, 0, 0}};
    // The segment is rebuilt with length 1 about its midpoint y = 2, so its former length of 4 is
    // not kept.
    setSegmentRotation(s, Quaternion(0, 0, 0, 1));
    expectNear(s.start, CollVector(0, 1.5f, 0, 0));
    expectNear(s.end, CollVector(0, 2.5f, 0, 0));

    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(1, 0, 0, 0), CollVector(0, 2, 0, 0), CollVector(0, 0, 3, 0));
    const S_COLL_TRIANGLE before = t;
    Quaternion own;
    getTriangleRotation(t, own);
    // Setting the frame just read must leave the vertices in place.
    setTriangleRotation(t, own);
    for (int i = 0; i < 3; ++i)
        expectNear(t.vertex[i], before.vertex[i], 1e-5f);
    // Turning to another frame keeps the centroid and the triangle's shape.
    setTriangleRotation(t, q);
    Quaternion now;
    getTriangleRotation(t, now);
    // The absolute value accepts either sign of the quaternion.
    EXPECT_NEAR(std::fabs(Quaternion::dot(now, q)), 1.0f, 1e-5f);
    EXPECT_NEAR(length3(sub3(t.vertex[0], t.vertex[1])), length3(sub3(before.vertex[0], before.vertex[1])),
                1e-5f);
}

TEST(CollisionShape, TriangleScaleAndOffset) {
    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(0, 0, 0, 0), CollVector(3, 0, 0, 0), CollVector(0, 3, 0, 0));
    const S_COLL_PLANE plane = t.plane;
    // Scaling is about the centroid (1, 1, 0): x = 3 lies 2 away from it and goes to 1 + 2 * 2 =
    // 5.
    scaleTriangle(t, CollVector(2, 2, 2, 0));
    expectNear(t.vertex[0], CollVector(-1, -1, 0, 0));
    expectNear(t.vertex[1], CollVector(5, -1, 0, 0));
    EXPECT_EQ(t.plane.c, plane.c);
    // Moving along the normal changes the plane's offset, which must follow the vertices for the
    // distance below to stay 0.
    translateTriangle(t, CollVector(0, 0, 2, 0));
    EXPECT_FLOAT_EQ(planeDistance(t.plane, t.vertex[2]), 0.0f);
}

TEST(CollisionShape, BoxFramesAndValidity) {
    S_COLL_OBB o;
    initObbFromQuaternion(o, CollVector(1, 2, 3, 0), Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)),
                          CollVector(1, 2, 3, 0));
    CollVector local, world;
    // The box is turned a quarter about z, so the world offset (0, 1, 0) becomes local (1, 0, 0).
    obbPointToLocal(o, local, CollVector(1, 3, 3, 1));
    obbPointToWorld(o, world, local);
    expectNear(world, CollVector(1, 3, 3, 0));
    S_COLL_PLANE planes[6];
    getObbFacePlanes(o, planes);
    CollVector corner;
    // The all-positive corner lies on three faces at once, the even-numbered planes.
    obbPointToWorld(o, corner, o.halfExtents);
    for (int k = 0; k < 6; k += 2)
        EXPECT_NEAR(planeDistance(planes[k], corner), 0.0f, 1e-5f) << k;
    // Negative distances at the centre show that the normals point outwards.
    for (int k = 0; k < 6; ++k)
        EXPECT_LT(planeDistance(planes[k], o.centre), 0.0f) << k;
    EXPECT_TRUE(isValidObb(o));
    o.halfExtents.y() = 0.0f;
    EXPECT_FALSE(isValidObb(o));
    // Restored first, so that the stretched axis alone can make the next check fail.
    o.halfExtents.y() = 1.0f;
    o.axisX = scale3(o.axisX, 1.01f);
    EXPECT_FALSE(isValidObb(o));
}

} // namespace
