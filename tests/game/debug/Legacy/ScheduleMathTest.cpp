// The schedule module's vector, matrix and angle operations, as tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Legacy/ScheduleConstants.h"
#include "Legacy/ScheduleMath.h"

namespace {

using namespace schedule_legacy;

// Returning by value lets a declaration start from the identity. The rotation calls below then
// pass that matrix as both output and input, so those operations have to work in place.
ScheduleMatrix identity() {
    ScheduleMatrix m;
    matIdentity(m);
    return m;
}

// The tolerance is absolute and applies to each element, which suits rotation entries no larger
// than 1 but becomes stricter in relative terms as translations grow.
void expectMatrixNear(const ScheduleMatrix& a, const ScheduleMatrix& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "[" << r << "][" << c << "]";
}

// The comparison is exact because the wrapping test below depends on which side of kPi a value
// falls, and a neighbouring float would move that edge.
TEST(ScheduleMath, PiIsTheSinglePrecisionValue) {
    EXPECT_EQ(kPi, 3.14159274f);
}

// The answer is 1 while a full step still falls short, -1 when the step reaches or passes the
// target and p is put on it, and 0 when p was already there. From 0 to 3 with step 4, p becomes 3
// and the answer is -1. Landing exactly, as from 0 to 4, also counts as arriving.
TEST(ScheduleMath, StepTowardTable) {
    struct Case {
        float p, target, step;
        int32_t answer;
        float after;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 4.0f, 1, 4.0f},   {0.0f, -10.0f, 4.0f, 1, -4.0f}, {0.0f, 4.0f, 4.0f, -1, 4.0f},
        {0.0f, 3.0f, 4.0f, -1, 3.0f},   {0.0f, -3.0f, 4.0f, -1, -3.0f}, {2.0f, 2.0f, 4.0f, 0, 2.0f},
    };
    for (const Case& c : cases) {
        float p = c.p;
        EXPECT_EQ(stepToward(p, c.target, c.step), c.answer) << c.p << " -> " << c.target;
        EXPECT_FLOAT_EQ(p, c.after) << c.p << " -> " << c.target;
    }
}

// From 3.0 to -2.5 the plain difference is -5.5, but the way across +pi is only about 0.78. The
// step therefore goes up to 3.5, and taking off a full turn leaves about -2.783.
TEST(ScheduleMath, StepAngleTowardGoesTheShortWayRound) {
    struct Case {
        float p, target, after;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f},          // plain step
        {3.0f, -2.5f, 3.0f + 0.5f - kFullTurn}, // across +pi: up and wrapped
        {-3.0f, 2.5f, -3.0f - 0.5f + kFullTurn}, // across -pi: down and wrapped
        {-0.2f, 0.1f, 0.1f},         // within a step: snapped
    };
    for (const Case& c : cases) {
        float p = c.p;
        stepAngleToward(p, c.target, 0.5f);
        EXPECT_NEAR(p, c.after, 1e-5f) << c.p << " -> " << c.target;
    }
}

// The move is the remaining distance divided by n, so 0 towards 8 with n = 4 gives 2. The answer
// here tells the direction, -1 for rising and 1 for falling, unlike stepToward, where -1 means
// arrival. An n of 0 puts p on the target and answers 0.
TEST(ScheduleMath, ApproachFractionTable) {
    struct Case {
        float p, target, n;
        int32_t answer;
        float after;
    };
    const Case cases[] = {
        {0.0f, 8.0f, 4.0f, -1, 2.0f}, {8.0f, 0.0f, 4.0f, 1, 6.0f}, {0.0f, 8.0f, 0.0f, 0, 8.0f},
        {0.0f, 8.0f, 0.5f, -1, 8.0f}, // would pass the target: held on it
        {5.0f, 5.0f, 3.0f, 0, 5.0f},
    };
    for (const Case& c : cases) {
        float p = c.p;
        // With n = 0.5 the move would be 16. p is held at 8, yet the answer is still -1, so a
        // nonzero answer does not mean that the target is still ahead.
        EXPECT_EQ(approachFraction(p, c.target, c.n), c.answer);
        EXPECT_FLOAT_EQ(p, c.after);
    }
}

TEST(ScheduleMath, AngleHelpers) {
    ScheduleVec d;
    // The x difference is 3 - (-3) = 6, which lies past pi, so a full turn comes off and leaves
    // about -0.283. The y component is the mirror case, and z is already in range.
    angleDifference(d, ScheduleVec{3.0f, -3.0f, 1.0f, 9.0f}, ScheduleVec{-3.0f, 3.0f, 0.5f, 0.0f});
    EXPECT_NEAR(d.x, 6.0f - kFullTurn, 1e-6f);
    EXPECT_NEAR(d.y, -6.0f + kFullTurn, 1e-6f);
    EXPECT_FLOAT_EQ(d.z, 0.5f);
    EXPECT_EQ(d.w, 9.0f);

    // The range is half open: kPi itself turns into -kPi, while -kPi - 0.5 comes up to kPi - 0.5.
    ScheduleVec w{kPi, -kPi - 0.5f, 7.0f, 3.0f};
    wrapAngles(w);
    EXPECT_FLOAT_EQ(w.x, -kPi);
    EXPECT_NEAR(w.y, kPi - 0.5f, 1e-5f);
    EXPECT_NEAR(w.z, 7.0f - 2.0f * kPi, 1e-5f);
    EXPECT_EQ(w.w, 3.0f);

    // Angles the turns alone never bring into range end all the same: an infinite or undefined
    // one at 0, a huge one reduced into [-pi, pi).
    ScheduleVec far{std::numeric_limits<float>::infinity(), 1e30f, std::nanf(""), 0.0f};
    wrapAngles(far);
    EXPECT_EQ(far.x, 0.0f);
    // Near 1e30 neighbouring floats lie much further apart than a full turn, so subtracting turns
    // would change nothing. Only the range of the result is checked, not its value.
    EXPECT_GE(far.y, -kPi);
    EXPECT_LT(far.y, kPi);
    EXPECT_EQ(far.z, 0.0f);

    // Equality is answered with -1, apart from any real angle, so a caller can tell equal vectors
    // from merely parallel ones, which give 0. A zero vector gives 0 as well, and w takes no part:
    // 0 against 5 still counts as equal.
    struct AngleCase {
        ScheduleVec a, b;
        float angle;
    };
    const AngleCase angles[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, 1.5707964f},
        {{0, 0, 0, 0}, {0, 1, 0, 0}, 0.0f},
        {{2, 2, 0, 0}, {2, 2, 0, 5}, -1.0f}, // exactly equal in x, y, z
        {{1, 0, 0, 0}, {3, 0, 0, 0}, 0.0f},  // parallel
        {{1, 0, 0, 0}, {-1, 0, 0, 0}, 3.14159274f},
    };
    for (const AngleCase& c : angles)
        EXPECT_NEAR(vecAngle(c.a, c.b), c.angle, 1e-6f);

    ScheduleVec out{};
    // A direction along -x is a positive quarter turn in y, and having no vertical part it needs
    // no turn in x.
    anglesFromDirection(ScheduleVec{-1.0f, 0.0f, 0.0f, 0.0f}, out);
    EXPECT_NEAR(out.y, kHalfTurn / 2.0f, 1e-5f);
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
}

// Matrices are compared rather than angles, since different triples can describe one rotation.
// Rebuilding it takes x and z negated but y as it is, and a change to either sign convention has
// to be made on both sides.
TEST(ScheduleMath, AngleOrderConversionBuildsTheSameRotation) {
    const ScheduleVec turns[] = {
        {0.3f, -0.7f, 0.0f, 1.0f}, {0.2f, 0.5f, -1.1f, 2.0f}, {-1.2f, 2.5f, 0.4f, 1.0f}, {0.0f, 0.9f, 0.6f, 0.0f}};
    for (const ScheduleVec& angles : turns) {
        ScheduleVec out{};
        // Each row of the table has at least two nonzero turns, which selects the full conversion,
        // where no owner angle is needed.
        convertAngleOrder(nullptr, out, angles);
        ScheduleMatrix zxy = identity(), converted = identity();
        matRotateZXY(zxy, zxy, angles);
        matRotateX(converted, converted, -out.x);
        matRotateY(converted, converted, out.y);
        matRotateZ(converted, converted, -out.z);
        expectMatrixNear(zxy, converted);
        EXPECT_EQ(out.w, angles.w);
    }
    // One turn or none: the owner's angle stands in for x.
    const float ownerAngle = 0.75f;
    ScheduleVec out{};
    convertAngleOrder(&ownerAngle, out, ScheduleVec{0.0f, 0.0f, 1.5f, 1.0f});
    EXPECT_EQ(out.x, 0.75f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 1.5f);
    // Without an owner angle a lone x turn is not kept: 0.4 goes in and 0 comes out.
    convertAngleOrder(nullptr, out, ScheduleVec{0.4f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(out.x, 0.0f);
}

TEST(ScheduleMath, VectorOperations) {
    const ScheduleVec a{1.0f, 2.0f, 3.0f, 4.0f}, b{5.0f, 6.0f, 7.0f, 8.0f};
    ScheduleVec r;
    struct Case {
        void (*op)(ScheduleVec&, const ScheduleVec&, const ScheduleVec&);
        ScheduleVec expected;
    };
    // The three-component sum and difference take w from the first operand, 4 here, while the
    // cross product sets it to 0. Comparing all four components keeps these w rules fixed.
    const Case binary[] = {
        {vecAdd3, {6, 8, 10, 4}},   {vecSub3, {-4, -4, -4, 4}},  {vecAdd4, {6, 8, 10, 12}},
        {vecSub4, {-4, -4, -4, -4}}, {vecMul4, {5, 12, 21, 32}}, {vecCross3, {-4, 8, -4, 0}},
    };
    for (const Case& c : binary) {
        c.op(r, a, b);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.z, c.expected.z);
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
    }
    // This is 5 + 12 + 21. The w product of 32 is left out, just as the length below ignores a w
    // of 100.
    EXPECT_FLOAT_EQ(vecDot3(a, b), 38.0f);
    EXPECT_FLOAT_EQ(vecLength(ScheduleVec{3, 4, 0, 100}), 5.0f);
    // r.w was 0 after the cross product, so the 4 checked here must have been copied from a.
    vecScale3(r, a, 2.0f);
    EXPECT_FLOAT_EQ(r.z, 6.0f);
    EXPECT_FLOAT_EQ(r.w, 4.0f);
    vecDiv3(r, a, 2.0f);
    EXPECT_FLOAT_EQ(r.y, 1.0f);
    vecScale4(r, a, 2.0f);
    EXPECT_FLOAT_EQ(r.w, 8.0f);
    // Filling r with 9 first shows that vecCopy3 leaves w alone, unlike vecScale3.
    r = {9, 9, 9, 9};
    vecCopy3(r, a);
    EXPECT_FLOAT_EQ(r.w, 9.0f);

    // A caller that may pass a zero vector has to set the output beforehand, because nothing is
    // written in that case. Otherwise w is carried over from the input: (0, 3, 4) has length 5, so
    // y is 0.6 and w stays 2.
    ScheduleVec n{7, 7, 7, 7};
    vecNormalise3(n, ScheduleVec{0, 0, 0, 1});
    EXPECT_FLOAT_EQ(n.x, 7.0f) << "a zero vector leaves the output";
    vecNormalise3(n, ScheduleVec{0, 3, 4, 2});
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 2.0f);

    vecClamp(r, ScheduleVec{-1, 0.5f, 2, 300}, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.w, 1.0f);
    ScheduleIntVec i;
    // Values are multiplied by 16 and lose their fraction: 1.5 becomes 24, while 0.03 becomes 0.48
    // and then 0, which fixed16ToVec cannot bring back.
    vecToFixed16(i, ScheduleVec{1.5f, -2.0f, 0.03f, 10.0f});
    EXPECT_EQ(i.x, 24);
    EXPECT_EQ(i.y, -32);
    EXPECT_EQ(i.z, 0);
    fixed16ToVec(r, i);
    EXPECT_FLOAT_EQ(r.x, 1.5f);
    // Conversion cuts towards zero, so -1.9 gives -1 where rounding down would give -2.
    vecToInt(i, ScheduleVec{1.9f, -1.9f, 0, 0});
    EXPECT_EQ(i.x, 1);
    EXPECT_EQ(i.y, -1);
    EXPECT_EQ(zeroToFive(0), 5);
    EXPECT_EQ(zeroToFive(3), 0);
}

TEST(ScheduleMath, MatrixOperations) {
    // matMultiply answers B x A.
    ScheduleMatrix translate = identity(), turn = identity(), product;
    // Translation sits in the last row, so points are row vectors and the left factor of a product
    // acts first.
    translate.m[3][0] = 5.0f;
    matRotateZ(turn, turn, kHalfTurn / 2.0f);
    // The origin moves to (5, 0, 0) and then turns to (0, 5, 0). With the arguments swapped it
    // would stay at (5, 0, 0).
    matMultiply(product, turn, translate); // translate x turn: moved, then turned
    ScheduleVec p;
    vecTransform(p, product, ScheduleVec{0, 0, 0, 1});
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);

    // Rotation rows as the module defines them.
    ScheduleMatrix ry = identity();
    // A positive quarter turn about y takes +x to +z, opposite to the right-handed sense that the
    // x and z rotations follow.
    matRotateY(ry, ry, kHalfTurn / 2.0f);
    vecTransform(p, ry, ScheduleVec{1, 0, 0, 1});
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    ScheduleMatrix rx = identity();
    matRotateX(rx, rx, kHalfTurn / 2.0f);
    vecTransform(p, rx, ScheduleVec{0, 1, 0, 1});
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);

    // A rigid inverse undoes the rotation and translation.
    ScheduleMatrix m = identity(), inverse, back;
    matRotateZYX(m, m, ScheduleVec{0.3f, -1.1f, 2.0f, 0});
    matTranslate(m, m, ScheduleVec{1, -2, 3, 0});
    // This kind of inverse holds only for rotation plus translation, which is all that m contains.
    // Scaling would break it.
    matRigidInverse(inverse, m);
    matMultiply(back, m, inverse);
    expectMatrixNear(back, identity());

    ScheduleMatrix t;
    matTranspose(t, m);
    EXPECT_EQ(t.m[0][1], m.m[1][0]);
    ScheduleMatrix columns;
    // Each vector fills one column, so the second one's x lands at [0][1] and the first one's w at
    // [3][0].
    matFromColumns(columns, ScheduleVec{1, 2, 3, 4}, ScheduleVec{5, 6, 7, 8}, ScheduleVec{9, 10, 11, 12},
                   ScheduleVec{13, 14, 15, 16});
    EXPECT_EQ(columns.m[0][1], 5.0f);
    EXPECT_EQ(columns.m[3][0], 4.0f);

    // An eye 10 behind the origin looking along +z sees the origin 10 ahead.
    ScheduleMatrix view;
    // The third argument is a direction, not a point to look at.
    matLookAt(view, ScheduleVec{0, 0, -10, 1}, ScheduleVec{0, 0, 1, 0}, ScheduleVec{0, 1, 0, 0});
    vecTransform(p, view, ScheduleVec{0, 0, 0, 1});
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 10.0f, 1e-5f);
    // A point level with the eye keeps its offset of (1, 2), which shows that neither x nor y is
    // mirrored.
    vecTransform(p, view, ScheduleVec{1, 2, -10, 1});
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);

    ScheduleMatrix lights;
    // Each direction is scaled to length 1 and stored as a column without a change of sign: (0,
    // -2, 0) puts -1 at [1][0], and (3, 0, 0) puts 1 at [0][1].
    matLightDirections(lights, ScheduleVec{0, -2, 0, 9}, ScheduleVec{3, 0, 0, 9}, ScheduleVec{0, 0, 0, 9});
    EXPECT_FLOAT_EQ(lights.m[0][1], 1.0f);
    EXPECT_FLOAT_EQ(lights.m[1][0], -1.0f);
    EXPECT_FLOAT_EQ(lights.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(lights.m[3][3], 1.0f);
}

TEST(ScheduleMath, ScreenProjectionAndLightColour) {
    ScheduleMatrix screen;
    matViewScreen(screen, 2.0f, 1.0f, 1.0f, 320.0f, 240.0f, 0.0f, 1.0f, 1.0f, 101.0f);
    ScheduleIntVec out;
    // A point 4 ahead and 1 right lands scr/z to the right of the centre.
    projectToScreen(out, screen, ScheduleVec{1, -1, 4, 1}, false);
    EXPECT_EQ(out.x, int32_t((320.0f + 2.0f * 1.0f / 4.0f) * 16.0f));
    EXPECT_EQ(out.y, int32_t((240.0f - 2.0f / 4.0f) * 16.0f));
    EXPECT_EQ(out.w, 4 * 16);
    ScheduleIntVec raw;
    // The flag affects only w, which stays 4 instead of 4 * 16. x is in sixteenths either way:
    // 320.5 * 16 = 5128.
    projectToScreen(raw, screen, ScheduleVec{1, -1, 4, 1}, true);
    EXPECT_EQ(raw.w, 4);
    EXPECT_EQ(raw.x, out.x);

    // One light straight at the normal, white, on a material of 300: clamped to 255.
    ScheduleMatrix lights = identity(), colours = identity();
    ScheduleIntVec colour;
    // With both matrices the identity, each component of the normal lights one channel. The
    // results are 1 * 300 cut to 255, -0.5 raised to 0, and 0.5 * 100 = 50.
    lightColour(colour, lights, colours, ScheduleVec{1.0f, -0.5f, 0.5f, 0.0f}, ScheduleVec{300, 100, 100, 100});
    EXPECT_EQ(colour.x, 255);
    EXPECT_EQ(colour.y, 0);
    EXPECT_EQ(colour.z, 50);
}

} // namespace
