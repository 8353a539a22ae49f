// The controller base's default answers and shake hand-over, and the linear and spring followers.
#include "camera/CameraC.h"

#include <gtest/gtest.h>

#include "camera/AccelData.h"
#include "camera/LinerInc.h"
#include "camera/SpringData.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Overrides only the yaw.
class TurnedController : public CameraC {
public:
    explicit TurnedController(float yaw) : m_yaw(yaw) {}
    float getYaw() override { return m_yaw; }

private:
    float m_yaw;
};

TEST(CameraCTest, DefaultsOfAControllerThatOverridesNothing) {
    CameraC controller;
    // The same command object is handed to the three command calls below, and their default
    // answers differ: execCommand and readTypeArguments decline with false, while updateCommand
    // reports true.
    EventCmdArgList cmd({0x74000001u});
    // Starting at 5 makes the zero check below prove that getPoint writes its out argument; a
    // vector that began at zero would pass even if it were left alone.
    Vector3 out(5.0f, 5.0f, 5.0f);
    for (int32_t kind : {0, 1, 2, -1}) {
        const Vector3 point = controller.getPoint(out, kind);
        EXPECT_EQ(point[0], 0.0f);
        EXPECT_EQ(out[2], 0.0f);
    }
    EXPECT_EQ(controller.getTargetId(), -1);
    EXPECT_FALSE(controller.isFollowEnabled());
    EXPECT_TRUE(controller.isTrackTarget());
    EXPECT_FALSE(controller.hasCameraData());
    EXPECT_FALSE(controller.execCommand(cmd));
    EXPECT_FALSE(controller.readTypeArguments(cmd));
    EXPECT_TRUE(controller.updateCommand(0.1f, cmd));
    EXPECT_EQ(controller.getType(), 0);
    EXPECT_TRUE(controller.prepare());
    // A null second argument is valid for the defaults of animate and update.
    EXPECT_TRUE(controller.animate(0.1f, nullptr));
    EXPECT_TRUE(controller.update(0.1f, nullptr));
    EXPECT_EQ(controller.getShakeBlock().rollOffset, 0.0f);
    EXPECT_EQ(controller.getShakeBlock().eyeOffset.length(), 0.0f);
}

TEST(CameraCTest, ShakeOffsetsTurnByTheControllersYawAndRollIsKept) {
    CameraShakeBlock block;
    block.eyeOffset = Vector3(1.0f, 2.0f, 0.0f);
    block.targetOffset = Vector3(0.0f, 0.0f, 3.0f);
    block.rollOffset = 0.25f;

    // With the default yaw the offsets come through unchanged, which gives the baseline for the
    // quarter turn below.
    CameraC unturned;
    unturned.applyShake(block);
    EXPECT_EQ(unturned.getShakeBlock().eyeOffset[0], 1.0f);
    EXPECT_EQ(unturned.getShakeBlock().targetOffset[2], 3.0f);

    TurnedController quarter(kHalfPi);
    quarter.applyShake(block);
    const CameraShakeBlock& turned = quarter.getShakeBlock();
    // A positive turn about Y takes +Z towards +X, so +X goes to -Z.
    EXPECT_NEAR(turned.eyeOffset[0], 0.0f, 1e-6f);
    // Height lies along the axis of the turn, so it keeps its 2 while X and Z trade places.
    EXPECT_NEAR(turned.eyeOffset[1], 2.0f, 1e-6f);
    EXPECT_NEAR(turned.eyeOffset[2], -1.0f, 1e-6f);
    EXPECT_NEAR(turned.targetOffset[0], 3.0f, 1e-6f);
    EXPECT_NEAR(turned.targetOffset[2], 0.0f, 1e-6f);
    EXPECT_EQ(turned.rollOffset, 0.25f);
}

TEST(CameraCTest, LinearFollowerMovesAtItsSpeedAndLands) {
    LinerInc<float> follower;
    EXPECT_EQ(follower.speed, 0.1f);
    follower.init(0.0f);
    follower.setTarget(10.0f);
    follower.setSpeed(4.0f);
    // At speed 4 the third step would reach 12, so it is cut to the target 10; the fourth shows
    // that a landed follower stays put.
    for (float expected : {4.0f, 8.0f, 10.0f, 10.0f}) {
        follower.update(1.0f);
        EXPECT_EQ(follower.current, expected);
    }

    LinerInc<float> timed;
    timed.setTarget(10.0f);
    // The speed comes from the distance still to go, so the target has to be set first: 10 units
    // in 2 s give 5.
    timed.setDuration(2.0f);
    EXPECT_EQ(timed.speed, 5.0f);

    LinerInc<Vector3> vector;
    vector.setTarget(Vector3(3.0f, 4.0f, 0.0f));
    vector.setDuration(5.0f); // length 5 in 5 s
    EXPECT_EQ(vector.speed, 1.0f);
    // Speed is measured along the line, not per axis: 2.5 s at 1 unit per second cover half of the
    // length 5, hence half of each component.
    vector.update(2.5f);
    EXPECT_NEAR(vector.current[0], 1.5f, 1e-6f);
    EXPECT_NEAR(vector.current[1], 2.0f, 1e-6f);
}

TEST(CameraCTest, LinearFollowerWithoutDurationSnapsInsteadOfDividingByZero) {
    // Starting at 0 would divide 10 by 0, and starting on the target would divide 0 by 0; both
    // must end exactly at 10.
    for (float from : {0.0f, 10.0f}) {
        LinerInc<float> follower;
        follower.init(from);
        follower.setTarget(10.0f);
        follower.setDuration(0.0f);
        EXPECT_EQ(follower.current, 10.0f);
        // The snap leaves the default speed in place, so no infinite or NaN speed remains for
        // later updates.
        EXPECT_EQ(follower.speed, 0.1f);
        follower.update(0.0f);
        EXPECT_EQ(follower.current, 10.0f);
    }
}

TEST(CameraCTest, SpringStepsPerCallWhateverTheFrameTime) {
    for (float dt : {0.0f, 1.0f / 60.0f, 1.0f}) {
        SpringData<Vector3> spring;
        spring.setTarget(Vector3(10.0f, 0.0f, 0.0f));
        // The step ignores dt: velocity becomes (0 + 10 * 0.05) * 0.8 = 0.4 and is then added to
        // the position, even for a frame time of 0.
        spring.update(dt);
        EXPECT_FLOAT_EQ(spring.velocity[0], 0.4f) << dt;
        EXPECT_FLOAT_EQ(spring.current[0], 0.4f) << dt;
    }
}

TEST(CameraCTest, SpringLandsWhenAStepReachesTheTargetAndRestsThere) {
    SpringData<Vector3> spring;
    spring.init(Vector3(0.0f, 0.0f, 0.0f));
    spring.setTarget(Vector3(1.0f, 0.0f, 0.0f));
    // The step becomes (2 + 0.05) * 0.8 = 1.64, more than the distance of 1, so the position is
    // set to the target instead of passing it. The velocity of 1.64 is kept, not cleared.
    spring.velocity = Vector3(2.0f, 0.0f, 0.0f);
    spring.update(0.1f);
    EXPECT_EQ(spring.current[0], 1.0f);
    const float landedVelocity = spring.velocity[0];
    EXPECT_FLOAT_EQ(landedVelocity, (2.0f + 0.05f) * 0.8f);
    spring.update(0.1f); // on the target: nothing changes, the velocity included
    EXPECT_EQ(spring.velocity[0], landedVelocity);

    AccelData<Vector3> holder;
    holder.setValue(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(holder.value[1], 2.0f);
    // setValue touches only the first value; the second keeps its zero.
    EXPECT_EQ(holder.secondValue[0], 0.0f);
}

} // namespace
