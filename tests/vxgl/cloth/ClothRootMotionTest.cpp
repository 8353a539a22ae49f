// Root motion: a still root, a turn, a teleport and its softening while resetting, a rebase, the
// rotation measure's branches and the inertial acceleration of a particle.
#include <gtest/gtest.h>

#include <cmath>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothRecordObject.h"

namespace cloth_root_motion_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979f;

// The fourth component is left out, so a nonzero w cannot upset the zero checks on accelerations
// and velocities.
float length3(const Vector4& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// One ponytail on root bone 1, driven through the base's root operations.
class ClothRootMotionTest : public ::testing::Test {
protected:
    // The root is captured last, so the first evaluation in a test measures against the pose the
    // bones hold here.
    void SetUp() override {
        builder.addPonytail(1, {2});
        model = builder.build();
        instance.primary.modelData = model;
        set = createClothObjectSet(&instance, &bones, &heap, 0, false, false);
        ASSERT_NE(set, nullptr);
        object = set->getObject(kClothKindPonytail, 0);
        object->captureRoot(nullptr);
    }
    void TearDown() override {
        // The set goes first, because it was created from an instance that points at the model.
        destroyClothObjectSet(set);
        model->release();
    }
    // Returns the result of the teleport test, so a refused frame reads as false; the rebase flag
    // is copied out when the caller asks for it.
    bool evaluate(ClothFrameMotion* motion, bool* rebased = nullptr) {
        bool r = false;
        const bool ok = object->evaluateRootMotion(motion, kDt, 1.0f / kDt, nullptr, &r);
        if (rebased != nullptr)
            *rebased = r;
        return ok;
    }

    ClothModelBuilder builder;
    clothtest::CountingAllocator heap;
    clothtest::TestBoneSource bones;
    clothtest::TestInstance instance;
    CModelData* model = nullptr;
    ClothObjectSet* set = nullptr;
    // Owned by the set, so it is not freed separately and must not be used after the set is
    // destroyed.
    CClothBaseObject* object = nullptr;
};

TEST_F(ClothRootMotionTest, AStillRootLeavesGravityAndWindInItsFrame) {
    bones.current[1] = clothtest::rotationY(kPi / 2, Vector3(3.0f, 4.0f, 5.0f));
    // Captured again after the bone is placed; otherwise the change from the SetUp pose would
    // count as motion.
    object->captureRoot(nullptr);
    object->setWind(Vector3(10.0f, 0.0f, 0.0f));
    object->setGravity(Vector3(0.0f, -980.0f, 0.0f));
    ClothFrameMotion motion;
    ASSERT_TRUE(evaluate(&motion)); // the captured root feels nothing
    ASSERT_TRUE(evaluate(&motion));
    EXPECT_EQ(length3(motion.linearAcceleration), 0.0f);
    EXPECT_EQ(length3(motion.angularAcceleration), 0.0f);
    // A turn about y leaves the y axis alone, so gravity reads the same in the root's frame.
    EXPECT_NEAR(motion.gravityTerm[1], -980.0f, 1e-3f);
    // World +x is the root's +z after a quarter turn about y.
    EXPECT_NEAR(motion.windVelocity[2], 10.0f, 1e-4f);
    EXPECT_NEAR(motion.windVelocity[0], 0.0f, 1e-4f);
}

TEST_F(ClothRootMotionTest, AQuarterTurnInOneFrame) {
    ClothFrameMotion motion;
    ASSERT_TRUE(evaluate(&motion));
    bones.current[1] = clothtest::rotationY(kPi / 2);
    // The turn comes to over 100 per second within one frame, so the object's own teleport limits
    // are off before the evaluation that must succeed.
    object->setOwnTeleportLimitsEnabled(false);
    ASSERT_TRUE(evaluate(&motion));
    EXPECT_EQ(length3(motion.angularVelocity), 0.0f) << "the record reports the velocity before this frame";
    // The rotation measure is not the plain angle: a quarter turn gives pi - 1.4142 = 1.7274,
    // times 60 = 103.6, where the angle itself would give 94.2.
    EXPECT_NEAR(length3(object->getRootAngularVelocity()), (kPi - 2.0f * std::cos(kPi / 4)) * 60.0f, 0.01f);
    EXPECT_NEAR(length3(object->getRootAngularVelocity()), 103.6f, 0.05f);
}

TEST_F(ClothRootMotionTest, AJumpFailsTheTeleportTestUnlessResetting) {
    object->setTeleportLimits(10800.0f, 565.4867f);
    object->setInertiaLimits(10800.0f, 565.4867f);
    ClothFrameMotion motion;
    ASSERT_TRUE(evaluate(&motion));
    bones.current[1] = clothtest::translation(200.0f, 0.0f, 0.0f);
    EXPECT_FALSE(evaluate(&motion));
    EXPECT_EQ(object->getRootMatrix().row(3), Vector4(200, 0, 0, 1)) << "the root is followed all the same";

    // Capturing and then evaluating a still frame leaves no earlier velocity, which the expected
    // value below relies on.
    object->captureRoot(nullptr);
    ASSERT_TRUE(evaluate(&motion));
    bones.current[1] = clothtest::translation(400.0f, 0.0f, 0.0f);
    object->beginReset();
    ASSERT_TRUE(evaluate(&motion));
    object->endReset();
    // From a standstill, 200 units in one frame is 12000 per second, reached in 1/60 second:
    // 720000 per second squared.
    const float raw = 200.0f * 3600.0f;
    // The softening is raw / (raw / limit + 1), here 720000 / 67.67 = about 10640. It approaches
    // the limit of 10800 but does not reach it.
    const float softened = raw / (std::sqrt(raw * raw / (10800.0f * 10800.0f)) + 1.0f);
    EXPECT_NEAR(motion.linearAcceleration[0], softened, softened * 1e-5f);
    // No gravity is set along x, so this is the root's acceleration alone, entering the term with
    // its sign reversed.
    EXPECT_NEAR(motion.gravityTerm[0], -softened, softened * 1e-5f);
}

TEST_F(ClothRootMotionTest, ARebaseFeelsNoJumpAndReportsTheStop) {
    // With both limits off, neither a refusal nor the softening can alter the figures below.
    object->setOwnTeleportLimitsEnabled(false);
    object->setOwnInertiaLimitsEnabled(false);
    ClothFrameMotion motion;
    ASSERT_TRUE(evaluate(&motion));
    bones.current[1] = clothtest::translation(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(evaluate(&motion)); // moving at 60 per second
    bones.current[1] = clothtest::translation(500.0f, 0.0f, 0.0f);
    object->requestRootRebase(2.0f);
    bool rebased = false;
    // The 499 unit jump is left out and the root counts as stopped: (0 - 60) x 60 = -3600.
    ASSERT_TRUE(evaluate(&motion, &rebased));
    EXPECT_TRUE(rebased);
    EXPECT_EQ(object->getPrerollScale(), 2.0f);
    EXPECT_NEAR(motion.linearAcceleration[0], -60.0f / kDt, 1.0f) << "-v / dt";
    // The record holds the velocity from before this frame, while the object already holds the new
    // one, zero.
    EXPECT_NEAR(motion.velocity[0], 60.0f, 1e-3f);
    EXPECT_EQ(object->getRootLinearVelocity()[0], 0.0f);
}

TEST(ClothRotationMeasure, ThreeBranches) {
    struct Case {
        float angle;
        float expected; // the measure along +y
    } cases[] = {
        {0.0f, 0.0f},
        {kPi / 6, 2.0f * std::tan(kPi / 12)},      // trace + 1 above 2.478
        {kPi / 2, kPi - 2.0f * std::cos(kPi / 4)}, // between
    };
    // For a turn by a, trace + 1 is 2 + 2 cos a: 4 at rest, 3.73 at 30 degrees and 2 at 90, which
    // selects the branch.
    for (const Case& c : cases) {
        Vector4 v;
        CClothBaseObject::rotationVectorOfMatrix(&v, clothtest::rotationY(c.angle));
        EXPECT_NEAR(v[1], c.expected, 1e-5f) << c.angle;
        EXPECT_NEAR(v[0], 0.0f, 1e-6f);
        EXPECT_EQ(v[3], 0.0f);
    }
    // A half turn: no axis is left in the antisymmetric part, so the measure is (d.x, pi, d.z).
    const Matrix4 half(Vector4(-1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -1, 0), Vector4(0, 0, 0, 1));
    Vector4 v;
    CClothBaseObject::rotationVectorOfMatrix(&v, half);
    EXPECT_EQ(v, Vector4(0.0f, kPi, 0.0f, 0.0f));
    // Nearly a half turn about z with a little antisymmetric part left: pi along it.
    const Matrix4 nearHalf(Vector4(-0.9999997f, 8e-4f, 0, 0), Vector4(-8e-4f, -0.9999997f, 0, 0),
                           Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
    CClothBaseObject::rotationVectorOfMatrix(&v, nearHalf);
    // The true angle is about 8e-4 short of pi, well outside the tolerance, so this pins the
    // result to pi itself.
    EXPECT_NEAR(v[2], kPi, 1e-5f);
}

TEST(ClothFrameAcceleration, SpinPushesOutwardAndAdvancingMovesTheAir) {
    ClothFrameMotion motion{};
    motion.angularVelocity = Vector4(0, 1, 0, 0);
    motion.gravityTerm = Vector4(0, -980, 0, 0);
    motion.linearAcceleration = Vector4(10, 0, 0, 0);
    motion.angularAcceleration = Vector4(0, 2, 0, 0);
    Vector4 acceleration, pointVelocity;
    // The particle is at rest in the frame, so no Coriolis term appears.
    CClothBaseObject::frameAcceleration(motion, &acceleration, Vector4(1, 0, 0, 1), Vector4(0, 0, 0, 0),
                                        &pointVelocity);
    // Centrifugal +x, the spin-up's -alpha x r = +2z, gravity.
    EXPECT_EQ(acceleration[0], 1.0f);
    // The x result is 1 although the linear acceleration is 10: that field is not added here,
    // since an evaluated record already carries it inside the gravity term.
    EXPECT_EQ(acceleration[1], -980.0f);
    EXPECT_EQ(acceleration[2], 2.0f);
    // This is omega x r: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    EXPECT_EQ(pointVelocity[2], -1.0f);
    CClothBaseObject::advanceFrameMotion(&motion, 0.5f);
    // The air drifts against the root's acceleration, 0 - 10 x 0.5 = -5, and the spin grows by 2 x
    // 0.5 to 2.
    EXPECT_EQ(motion.windVelocity[0], -5.0f);
    EXPECT_EQ(motion.angularVelocity[1], 2.0f);
}

TEST_F(ClothRootMotionTest, TrackingOnlyDerivesTheVelocities) {
    bones.current[1] = clothtest::translation(0.0f, 0.0f, 2.0f);
    object->trackRootOnly(0.5f, nullptr);
    // Moving 2 units in half a second gives 4 per second.
    EXPECT_EQ(object->getRootLinearVelocity()[2], 4.0f);
    bones.current[1] = clothtest::translation(0.0f, 0.0f, 3.0f);
    object->trackRootOnly(0.0f, nullptr);
    EXPECT_EQ(object->getRootLinearVelocity()[2], 4.0f) << "no time: the velocities stay";
    // The pose is still followed when no time passes, so the inverse has the new position although
    // the velocity was kept.
    EXPECT_EQ(object->getRootInverse().row(3), Vector4(0, 0, -3, 1));
}

} // namespace cloth_root_motion_test
