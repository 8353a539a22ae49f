// Tests of the collision arithmetic: the tolerances by bit pattern, the tie-breaks of the scalar
// selections, perpendicular vectors, range tests, planes and triangles, and the math additions the
// layer stands on (quaternion of a matrix with its sign, rotation plus translation, NaN test), and
// the register forms of the vector operations against the scalar ones.
#include "vxgl/collision/CollisionLanes.h"
#include "vxgl/collision/CollisionMath.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/collision/CollisionRecords.h"

#include "CollisionTestSupport.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using namespace vxgl;
using collisiontest::expectNear;

// Checks small arithmetic functions, mostly against numbers worked by hand, each test standing
// alone with no fixture or shared state. Checks that turn on a tie, a boundary or a sign are
// exact, through bit patterns, memcmp or signbit, because an approximate comparison would accept
// -0 for 0; computed lengths and rotations are given a small tolerance. The lane operations are
// compared with the scalar functions instead of fixed numbers. Rotations make a round trip through
// matrixOf and quaternionOf.
TEST(CollisionMath, ConstantsHaveTheirBitPatterns) {
    EXPECT_EQ(std::bit_cast<uint32_t>(COLL_EPSILON), 0x3A9C4000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(COLL_FINE_EPSILON), 0x37480000u);
    // The unit range is 1 minus and plus COLL_EPSILON. Floats just below 1 lie twice as close
    // together as those above, so the same distance is 20000 steps down from 0x3F800000 but 10000
    // steps up.
    EXPECT_EQ(std::bit_cast<uint32_t>(COLL_UNIT_LOW), 0x3F7FB1E0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(COLL_UNIT_HIGH), 0x3F802710u);
    EXPECT_EQ(COLL_LARGEST_FLOAT, std::numeric_limits<float>::max());
    EXPECT_EQ(std::bit_cast<uint32_t>(COLL_ONE_THIRD), 0x3EAAAAABu);
    EXPECT_FLOAT_EQ(COLL_EPSILON, 10000.0f * std::numeric_limits<float>::epsilon());
}

TEST(CollisionMath, SelectionsKeepTheirTieBreaks) {
    struct Case {
        float v[3];
        int max2, min2, max3, min3;
    };
    // With two components a tie goes to the first. With three, index 0 beats an equal index 1, but
    // index 2 wins against an equal best: {3, 3, 1} has its maximum at 0 and {-1, 5, 5} at 2.
    const Case cases[] = {
        {{1, 1, 1}, 0, 0, 2, 2}, {{2, 1, 0}, 0, 1, 0, 2}, {{0, 1, 2}, 1, 0, 2, 0},  {{3, 3, 1}, 0, 0, 0, 2},
        {{1, 1, 3}, 0, 0, 2, 0}, {{1, 0, 0}, 0, 1, 0, 2}, {{-1, 5, 5}, 1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maxIndex2(c.v), c.max2) << c.v[0] << "," << c.v[1] << "," << c.v[2];
        EXPECT_EQ(minIndex2(c.v), c.min2) << c.v[0] << "," << c.v[1] << "," << c.v[2];
        EXPECT_EQ(maxIndex3(c.v), c.max3) << c.v[0] << "," << c.v[1] << "," << c.v[2];
        EXPECT_EQ(minIndex3(c.v), c.min3) << c.v[0] << "," << c.v[1] << "," << c.v[2];
    }
    // On ties the second argument comes back: -0 and 0 compare equal, so the sign shows which.
    EXPECT_TRUE(std::signbit(maxFloat(0.0f, -0.0f)));
    EXPECT_TRUE(std::signbit(minFloat(0.0f, -0.0f)));
    EXPECT_EQ(signOf(true), 1);
    EXPECT_EQ(signOf(false), -1);
    EXPECT_EQ(signOfFloat(false), -1.0f);
}

TEST(CollisionMath, PerpendicularFollowsItsFourRules) {
    const float s = 1.0f / std::sqrt(2.0f);
    struct Case {
        CollVector v, expected;
    };
    // The w of 7 in the first row must not matter. In the last two rows y is largest and the
    // smaller of x and z is dropped; the other two swap places and one changes sign, so (2, 3, 1)
    // gives (3, -2, 0) / sqrt 13.
    const Case cases[] = {
        {{1, 1, 1, 7}, {s, -s, 0, 0}},                                       // rule 2: |x| >= |y| >= |z|
        {{0, 0, 5, 0}, {-1, 0, 0, 0}},                                       // rule 3
        {{0, 5, 0, 0}, {0, 0, -1, 0}},                                       // rule 4
        {{1, 3, 2, 0}, {0, 2 / std::sqrt(13.0f), -3 / std::sqrt(13.0f), 0}}, // rule 4, |x| <= |z|
        {{2, 3, 1, 0}, {3 / std::sqrt(13.0f), -2 / std::sqrt(13.0f), 0, 0}}, // rule 5
    };
    for (const Case& c : cases) {
        CollVector out;
        perpendicular(out, c.v);
        expectNear(out, c.expected);
        EXPECT_NEAR(dot3(out, c.v), 0.0f, 1e-6f);
    }
}

TEST(CollisionMath, RangeTests) {
    // A negative margin leaves an empty range, so even the centre 1 itself is refused.
    for (float a : {-2.0f, 0.0f, 1.0f, 2.0f})
        EXPECT_FALSE(isWithin(a, 1.0f, -0.5f)) << a;
    // Exactly on the limit counts as within, here and in the two checks that follow.
    EXPECT_TRUE(isWithin(1.5f, 1.0f, 0.5f));
    EXPECT_TRUE(isWithinAbs(-2.0f, 2.0f));
    EXPECT_TRUE(isInsideCube(CollVector(1, -1, 1, 0), 1.0f));
    EXPECT_FALSE(isInsideCube(CollVector(1, -1.01f, 1, 0), 1.0f));

    const S_COLL_BOUNDS b{{2, 2, 2, 0}, {-1, -1, -1, 0}};
    // The box is widened by COLL_EPSILON at both ends, but the widened limit is itself outside;
    // the largest float below it is inside.
    EXPECT_FALSE(isInsideBoundsAxis(b, 2.0f + COLL_EPSILON, 0));
    EXPECT_FALSE(isInsideBoundsAxis(b, -1.0f - COLL_EPSILON, 1));
    EXPECT_TRUE(isInsideBoundsAxis(b, std::nextafter(2.0f + COLL_EPSILON, 0.0f), 2));
}

TEST(CollisionMath, VectorOperations) {
    CollVector n;
    // Zeros must become -0, so the sign has to be flipped and not got by subtracting from 0, which
    // would give +0. w is left alone.
    negate3(n, CollVector(0, 0, 0, 1));
    EXPECT_TRUE(std::signbit(n.x()) && std::signbit(n.y()) && std::signbit(n.z()));
    EXPECT_EQ(n.w(), 1.0f);
    const CollVector c = cross(CollVector(1, 0, 0, 5), CollVector(0, 1, 0, 5));
    expectNear(c, CollVector(0, 0, 1, 0));
    EXPECT_FLOAT_EQ(dot4(CollVector(1, 2, 3, 4), CollVector(1, 1, 1, 1)), 10.0f);
    EXPECT_FALSE(isDot4Positive(CollVector(1, 0, 0, -1), CollVector(1, 0, 0, 1)));
    // Normalising a zero vector gives zero, not NaN.
    expectNear(normalize3(CollVector(0, 0, 0, 1)), CollVector(0, 0, 0, 0));
    Matrix4 m = Matrix4::identity();
    // The scale is the length of the first column, (3, 4, 0), hence 5; row 0 would give 3.
    m.at(0, 0) = 3.0f;
    m.at(1, 0) = 4.0f;
    EXPECT_FLOAT_EQ(getMatrixScale(m), 5.0f);
    const S_COLL_SEGMENT s{{1, 1, 1, 0}, {1, 4, 5, 0}};
    EXPECT_FLOAT_EQ(segmentLength(s), 5.0f);
    // The absolute value clears every sign bit, also of -0 and of a negative NaN, w included.
    CollVector a(-2.0f, -0.0f, 3.0f, -std::numeric_limits<float>::quiet_NaN());
    absVector4(a);
    EXPECT_EQ(a.x(), 2.0f);
    EXPECT_FALSE(std::signbit(a.y()));
    EXPECT_EQ(a.z(), 3.0f);
    EXPECT_TRUE(std::isnan(a.w()) && !std::signbit(a.w()));
    // A one-point interval is not reversed.
    EXPECT_TRUE(isReversedInterval(2.0f, 1.0f));
    EXPECT_FALSE(isReversedInterval(1.0f, 1.0f));
}

// The portal refinement relies on its register forms giving the scalar forms' bits, w included:
// random vectors over many magnitudes, signed zeros and w values that are not 0.
TEST(CollisionMath, LanesGiveTheScalarBits) {
    auto same = [](const CollVector& a, const CollVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto sameFloat = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    std::mt19937 rng(99u);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    // Exponents up to 30 keep products within about 2^60, far below overflow, while sums still mix
    // very different sizes, where a changed order of additions would show in the last bits.
    std::uniform_int_distribution<int> exponent(-30, 30);
    auto value = [&] { return std::ldexp(mantissa(rng), exponent(rng)); };
    std::vector<CollVector> vectors = {CollVector(0.0f, -0.0f, 0.0f, 1.0f), CollVector(-0.0f, -0.0f, -0.0f, -0.0f),
                                       CollVector(1.0f, 2.0f, 3.0f, 7.0f)};
    for (int i = 0; i < 400; ++i)
        vectors.push_back(CollVector(value(), value(), value(), value()));
    for (size_t i = 0; i + 1 < vectors.size(); ++i) {
        const CollVector& u = vectors[i];
        const CollVector& v = vectors[i + 1];
        const float s = v.y();
        const lanes::Lanes lu = lanes::load(u), lv = lanes::load(v);
        SCOPED_TRACE(i);
        EXPECT_TRUE(sameFloat(lanes::dot3(lu, lv), dot3(u, v)));
        EXPECT_TRUE(same(lanes::toVector(lanes::cross(lu, lv)), cross(u, v)));
        EXPECT_TRUE(same(lanes::toVector(lanes::sub3(lu, lv)), sub3(u, v)));
        EXPECT_TRUE(same(lanes::toVector(lanes::sub(lu, lv)), sub4(u, v)));
        EXPECT_TRUE(same(lanes::toVector(lanes::add(lu, lv)), add4(u, v)));
        EXPECT_TRUE(same(lanes::toVector(lanes::scale3(lu, s)), scale3(u, s)));
        EXPECT_TRUE(same(lanes::toVector(lanes::addScaled4(lu, lv, s)), addScaled4(u, v, s)));
        EXPECT_TRUE(same(lanes::toVector(lanes::withW(lu, s)), withW(u, s)));
        CollVector negated;
        negate3(negated, u);
        EXPECT_TRUE(same(lanes::toVector(lanes::negate3(lu)), negated));
        EXPECT_EQ(lanes::isNearZero3(lu, 1e-3f),
                  -1e-3f < u.x() && u.x() < 1e-3f && -1e-3f < u.y() && u.y() < 1e-3f && -1e-3f < u.z() && u.z() < 1e-3f);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The result is a mask with one bit per lane: x is bit 0, giving 1, and w is bit 3, giving 8.
    EXPECT_EQ(lanes::nanLanes(lanes::load(CollVector(nan, 0, 0, 0))), 1);
    EXPECT_EQ(lanes::nanLanes(lanes::load(CollVector(0, 0, 0, nan))), 8);
    EXPECT_FALSE(lanes::isNearZero3(lanes::load(CollVector(nan, 0, 0, 0)), 1.0f));
    EXPECT_TRUE(lanes::isNearZero3(lanes::load(CollVector(0, 0, 0, 5.0f)), 1e-3f));
}

TEST(CollisionMath, Planes) {
    S_COLL_PLANE p;
    // The normal follows (p1 - p0) x (p2 - p0): (0, 0, 1) x (1, 0, 0) is +y. d is minus the
    // product of normal and point, so the same triangle at y = 2 gives -2, and a point at y = 5 is
    // 5 - 2 = 3 above it.
    planeFromPoints(p, CollVector(0, 0, 0, 0), CollVector(0, 0, 1, 0), CollVector(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(p.b, 1.0f);
    EXPECT_FLOAT_EQ(p.d, 0.0f);
    planeFromPoints(p, CollVector(0, 2, 0, 0), CollVector(0, 2, 1, 0), CollVector(1, 2, 0, 0));
    EXPECT_FLOAT_EQ(p.d, -2.0f);
    EXPECT_FLOAT_EQ(planeDistance(p, CollVector(5, 5, 5, 1)), 3.0f);

    // Collinear points: a zero normal, never NaN.
    planeFromPoints(p, CollVector(0, 0, 0, 0), CollVector(1, 1, 1, 0), CollVector(2, 2, 2, 0));
    EXPECT_FALSE(isNanVector4(p.a, p.b, p.c, p.d));
    EXPECT_EQ(p.a, 0.0f);

    S_COLL_PLANE q;
    // d is divided by the normal's length together with the normal, or the plane would move: 4 / 2
    // = 2. Shifting by 3 along the normal then gives 2 - 3 = -1.
    normalizePlane(q, S_COLL_PLANE{0, 0, 2, 4});
    EXPECT_FLOAT_EQ(q.c, 1.0f);
    EXPECT_FLOAT_EQ(q.d, 2.0f);
    EXPECT_FLOAT_EQ(translatePlane(q, CollVector(0, 0, 3, 0)), -1.0f);

    S_COLL_PLANE ground;
    planeFromPointNormal(ground, CollVector(0, 1, 0, 0), CollVector(0, 1, 0, 0));
    CollVector out;
    // The first point already lies on the plane and stays where it is; the second is 6 above it
    // and comes down to y = 1.
    projectOntoPlane(out, ground, CollVector(3, 1, 4, 1));
    expectNear(out, CollVector(3, 1, 4, 0));
    projectOntoPlane(out, ground, CollVector(3, 7, 4, 1));
    expectNear(out, CollVector(3, 1, 4, 0));

    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(0, 0, 0, 0), CollVector(0, 0, 1, 0), CollVector(1, 0, 0, 0));
    EXPECT_TRUE(isAboveTrianglePlane(t, CollVector(0.2f, 0.1f, 0.2f, 1)));
    EXPECT_FALSE(isAboveTrianglePlane(t, CollVector(0.2f, 0.0f, 0.2f, 1)));
    // The pair head holds only the triangle's address, so t has to outlive it.
    S_COLL_TRIANGLE_PAIR_HEAD pair{&t};
    projectOntoTrianglePlane(pair, out, CollVector(0.2f, 5.0f, 0.3f, 1));
    expectNear(out, CollVector(0.2f, 0, 0.3f, 0));
}

TEST(CollisionMath, ValidTriangles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        CollVector p0, p1, p2;
        bool valid;
    };
    // The last row's edges of 1e-4 have a cross product of length 1e-8, so a fixed limit on that
    // length of the size of COLL_EPSILON would refuse a usable triangle.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, true},
        {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, false},        // collinear
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, false},        // two points equal
        {{0, 0, 0, 0}, {0, nan, 1, 0}, {1, 0, 0, 0}, false},      // NaN coordinate
        {{0, 0, 0, 0}, {1e-4f, 0, 0, 0}, {0, 1e-4f, 0, 0}, true}, // tiny but not flat: unit normal
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidTriangle(c.p0, c.p1, c.p2), c.valid);
}

TEST(CollisionMath, NanVectorLooksAtEveryComponent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(isNanVector4(1, 2, 3, 4));
    EXPECT_FALSE(isNanVector4(inf, -inf, 0, -0.0f));
    EXPECT_TRUE(isNanVector4(0, 0, 0, nan));
    EXPECT_TRUE(isNanVector4(-nan, 0, 0, 0));
    // A NaN with only the lowest mantissa bit set, one step from infinity: checking the quiet bit
    // alone would miss it.
    EXPECT_TRUE(isNanVector4(std::bit_cast<float>(0x7F800001u), 0, 0, 0));
}

Quaternion quaternionOf(const Matrix4& m) {
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, m);
    return q;
}

// q and -q give the same matrix, so the sign of the input is lost here and quaternionOf chooses it
// anew.
Matrix4 matrixOf(const Quaternion& q) {
    Matrix4 m;
    Quaternion::toMatrix(&m, q);
    return m;
}

TEST(CollisionMath, QuaternionFromMatrixRoundTripsWithItsSign) {
    // Each branch of the conversion: positive trace, then x, y, z largest on the diagonal. The sign
    // is the branch's: w > 0 for a positive trace, else the largest diagonal's component > 0.
    const float s = std::sqrt(0.5f);
    struct Case {
        Quaternion q;        // the rotation
        Quaternion expected; // its stored form
    };
    // In the last row the trace is 4 * 0.64 - 1 = 1.56, so w is made positive and x changes sign
    // with it.
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
        {{0, 0, 0, -1}, {0, 0, 0, 1}}, // -q is the same rotation; w comes out positive
        {{0, s, 0, s}, {0, s, 0, s}},  // 90 degrees about y
        {{0, -s, 0, -s}, {0, s, 0, s}},
        {{-1, 0, 0, 0}, {1, 0, 0, 0}}, // half turns: the axis component positive
        {{0, -1, 0, 0}, {0, 1, 0, 0}},
        {{0, 0, -1, 0}, {0, 0, 1, 0}},
        {{0.6f, 0, 0, -0.8f}, {-0.6f, 0, 0, 0.8f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = quaternionOf(matrixOf(c.q));
        EXPECT_NEAR(q.x(), c.expected.x(), 1e-6f);
        EXPECT_NEAR(q.y(), c.expected.y(), 1e-6f);
        EXPECT_NEAR(q.z(), c.expected.z(), 1e-6f);
        EXPECT_NEAR(q.w(), c.expected.w(), 1e-6f);
    }
    // A half turn about (1, 1, 0)/sqrt 2: trace -1, diagonal (0, 0, -1); x and y tie and x, the
    // first, is made positive.
    const Quaternion half = quaternionOf(matrixOf(Quaternion(-s, -s, 0, 0)));
    EXPECT_NEAR(half.x(), s, 1e-6f);
    EXPECT_NEAR(half.y(), s, 1e-6f);
    // Arbitrary rotations come back as the same matrix.
    for (const Vector3& angles :
         {Vector3(0.3f, -1.2f, 2.5f), Vector3(3.0f, 0.1f, -0.4f), Vector3(-2.9f, 1.5f, 3.1f)}) {
        Quaternion q;
        Quaternion::setEulerAngles(&q, angles);
        Quaternion::normalize(&q, q);
        const Matrix4 m = matrixOf(q);
        // Matrices are compared and not quaternions, because q may come back as -q.
        const Matrix4 back = matrixOf(quaternionOf(m));
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(back.at(r, col), m.at(r, col), 2e-6f);
    }
}

TEST(CollisionMath, ComposeRotationTranslation) {
    Quaternion q;
    Quaternion::setEulerAngles(&q, Vector3(0.4f, 0.9f, -0.2f));
    Matrix4 m;
    Matrix4::composeRotationTranslation(&m, q, Vector3(1, 2, 3));
    const Matrix4 r = matrixOf(q);
    // Exact equality: adding the translation must not change the rotation part. The translation
    // sits in row 3 and column 3 stays (0, 0, 0, 1), the layout for row vectors.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(m.at(row, col), r.at(row, col));
        EXPECT_EQ(m.at(row, 3), 0.0f);
    }
    EXPECT_EQ(m.at(3, 0), 1.0f);
    EXPECT_EQ(m.at(3, 1), 2.0f);
    EXPECT_EQ(m.at(3, 2), 3.0f);
    EXPECT_EQ(m.at(3, 3), 1.0f);
}

TEST(CollisionMathTest, PointInTriangleVerticalDecidesInTheGroundPlaneForEitherWinding) {
    S_COLL_TRIANGLE t{};
    // Seen from above the corners are (0, 0), (0, 10) and (10, 0) in x and z, so inside means x >=
    // 0, z >= 0 and x + z <= 10. The differing heights make the triangle slanted.
    t.vertex[0] = CollVector(0.0f, 5.0f, 0.0f, 1.0f);
    t.vertex[1] = CollVector(0.0f, 9.0f, 10.0f, 1.0f);
    t.vertex[2] = CollVector(10.0f, -3.0f, 0.0f, 1.0f);
    // Edges and corners count as inside: (5, 5) sums to exactly 10, while (6, 6) sums to 12.
    struct Case {
        float x, z;
        bool inside;
    } cases[] = {{2.0f, 2.0f, true}, {0.0f, 5.0f, true}, {5.0f, 5.0f, true}, {6.0f, 6.0f, false},
                 {-0.1f, 1.0f, false}, {3.0f, -0.5f, false}, {10.0f, 0.0f, true}};
    for (bool swapped : {false, true}) {
        S_COLL_TRIANGLE u = t;
        if (swapped)
            std::swap(u.vertex[1], u.vertex[2]);
        // The plane depends on the order of the corners, so it is computed only after the swap.
        // The swap turns the normal over, and the answers must not change with it.
        computeTrianglePlane(u);
        for (const Case& c : cases)
            // The point's own height plays no part: it is moved along the vertical.
            EXPECT_EQ(isPointInTriangleVertical(u, CollVector(c.x, 100.0f, c.z, 1.0f)), c.inside)
                << c.x << ", " << c.z << (swapped ? " swapped" : "");
    }
    // A wall has no point above it.
    S_COLL_TRIANGLE wall{};
    wall.vertex[0] = CollVector(0.0f, 0.0f, 0.0f, 1.0f);
    wall.vertex[1] = CollVector(10.0f, 0.0f, 0.0f, 1.0f);
    wall.vertex[2] = CollVector(0.0f, 10.0f, 0.0f, 1.0f);
    computeTrianglePlane(wall);
    // The point lies in the wall itself, but from above the wall is only a line with no area, so
    // the answer is still false.
    EXPECT_FALSE(isPointInTriangleVertical(wall, CollVector(1.0f, 1.0f, 0.0f, 1.0f)));
}

} // namespace
