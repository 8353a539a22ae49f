// The event movers' frame steps: arrival times and paths of each kind, idle movers from
// degenerate arguments, the near-end notice and the facing that follows the movement.
#include "camera/Movers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A step that is exact in binary, so times add up without rounding.
constexpr float kStep = 1.0f / 64.0f;

// Steps until the mover stops (at most limit steps); answers the seconds it moved.
float runToEnd(MoveData& mover, int limit = 100000) {
    int steps = 0;
    while (mover.isMoving() && steps < limit) {
        mover.update(kStep);
        ++steps;
    }
    return (steps - 1) * kStep; // the last call only notices the end
}

TEST(MoverTest, NormalArrivesOnTimeStraightOrBentByItsAcceleration) {
    MdNormal straight(Vector3(0, 0, 0), Vector3(300, 0, 0), 100.0f, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(straight.getRemainingTime(), 3.0f);
    EXPECT_NEAR(runToEnd(straight), 3.0f, kStep);
    EXPECT_EQ(straight.getPosition().getX(), 300.0f);

    MdNormal arc(Vector3(0, 0, 0), Vector3(300, 0, 0), 100.0f, Vector3(0, 200, 0));
    for (int i = 0; i < 96; ++i)
        arc.update(kStep);
    // 225 at the midpoint, plus the step's own overshoot (200 x 1.5 x dt / 2).
    EXPECT_NEAR(arc.getPosition().getY(), 225.0f + 200.0f * 1.5f * kStep / 2.0f, 0.01f);
    EXPECT_NEAR(arc.getPosition().getX(), 150.0f, 0.5f);
    EXPECT_NEAR(runToEnd(arc), 1.5f, kStep);
    EXPECT_EQ(arc.getPosition().getX(), 300.0f);
    EXPECT_EQ(arc.getPosition().getY(), 0.0f);

    MdNormal slowest(Vector3(0, 0, 0), Vector3(2, 0, 0), 0.0f, Vector3(0, 0, 0));
    EXPECT_EQ(slowest.getPathSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(slowest.getRemainingTime(), 2.0f);
    MdNormal nowhere(Vector3(5, 0, 0), Vector3(5, 0, 0), 100.0f, Vector3(0, 0, 0));
    EXPECT_FALSE(nowhere.isMoving());
}

TEST(MoverTest, AccelAndFixAccelChangeTheirPace) {
    MdAccel accel(Vector3(0, 0, 0), Vector3(0, 0, 100), 10.0f, 30.0f, 0);
    EXPECT_FLOAT_EQ(accel.getRemainingTime(), 5.0f);
    EXPECT_FLOAT_EQ(accel.getAcceleration(), 4.0f);
    EXPECT_NEAR(runToEnd(accel), 5.0f, kStep);
    EXPECT_EQ(accel.getPosition().getZ(), 100.0f);
    EXPECT_FALSE(MdAccel(Vector3(0, 0, 0), Vector3(0, 0, 100), 0.0f, 0.0f, 0).isMoving());

    MdFixAccel eased(Vector3(0, 0, 0), Vector3(100, 0, 0), 1.0f, 50);
    for (int i = 0; i < 32; ++i)
        eased.update(kStep);
    EXPECT_NEAR(eased.getPosition().getX(), 62.5f, 0.01f); // u 0.5, k 1.25
    EXPECT_FALSE(MdFixAccel(Vector3(0, 0, 0), Vector3(1, 0, 0), 0.0f, 0).isMoving());
}

TEST(MoverTest, AbshRisesToItsPeakAndLandsOnTheTarget) {
    const float speed = 100.0f;
    MdAbsh arc(Vector3(0, 0, 0), Vector3(400, 0, 0), speed, 100.0f);
    // b = 200: a launch at 45 degrees.
    EXPECT_NEAR(arc.getRemainingTime(), 400.0f / (speed * std::cos(0.78539816f)), 1e-3f);
    float highest = 0.0f;
    while (arc.isMoving()) {
        arc.update(kStep);
        highest = std::max(highest, arc.getPosition().getY());
    }
    EXPECT_NEAR(highest, 100.0f, 1.0f);
    EXPECT_EQ(arc.getPosition().getX(), 400.0f);

    MdAbsh tooHigh(Vector3(0, 0, 0), Vector3(400, 150, 0), speed, 100.0f);
    tooHigh.update(kStep);
    tooHigh.update(kStep);
    EXPECT_FALSE(tooHigh.isMoving());
    EXPECT_EQ(tooHigh.getPosition().getX(), 0.0f);
    MdAbsh noSpeed(Vector3(5, 5, 5), Vector3(400, 0, 0), 0.0f, 100.0f);
    EXPECT_FALSE(noSpeed.isMoving());
    EXPECT_EQ(noSpeed.getPosition().getX(), 0.0f);
}

TEST(MoverTest, CircleTurnsToItsEndAngleWithItsEndRadius) {
    MdCircle circle(Vector3(10, 0, 0), Vector3(0, 0, 0), 5.0f, 8.0f, 2.0f, 0.0f, 360.0f, 90.0f, 90.0f);
    EXPECT_FLOAT_EQ(circle.getRemainingTime(), 4.0f);
    EXPECT_NEAR(runToEnd(circle), 4.0f, kStep);
    EXPECT_FLOAT_EQ(circle.getAngle(), 6.2831855f);
    EXPECT_FLOAT_EQ(circle.getRadius(), 8.0f);
    EXPECT_NEAR(circle.getPosition().getY(), 2.0f, 1e-4f);
    EXPECT_NEAR((circle.getPosition() - Vector3(10, 2, 0)).length(), 8.0f, 1e-3f);
    EXPECT_FALSE(MdCircle(Vector3(), Vector3(), 1, 1, 0, 30, 30, 90, 90).isMoving());
}

TEST(MoverTest, NearEndNoticeAndFacingFollowTheStep) {
    MdNormal mover(Vector3(0, 0, 0), Vector3(0, 0, 60), 60.0f, Vector3(0, 0, 0));
    mover.setNearEndThreshold(0.5f);
    mover.setFacingMode(kMoveFacingYaw);
    int steps = 0;
    while (mover.isNearEndPending()) {
        mover.update(kStep);
        ++steps;
    }
    EXPECT_EQ(steps, 32); // the first step with 0.5 s or less left
    Vector3 facing;
    // The first step had no previous position; every later one faces along +Z.
    EXPECT_TRUE(mover.getFacing(facing));
    EXPECT_NEAR(facing.getY(), 0.0f, 1e-6f);

    // Straight up: no horizontal movement, the facing stays and is not valid.
    MdNormal lift(Vector3(1, 0, 0), Vector3(1, 60, 0), 60.0f, Vector3(0, 0, 0));
    lift.setFacingMode(kMoveFacingYaw);
    lift.update(kStep);
    lift.update(kStep);
    EXPECT_FALSE(lift.getFacing(facing));
}

TEST(MoverTest, WrapAngleBringsAnyAngleIntoOneTurn) {
    struct Case {
        float in;
        float expected;
    };
    const float pi = 3.14159265f;
    for (const Case& c : {Case{1.0f, 1.0f}, Case{7.0f, 7.0f - 2.0f * pi}, Case{-7.0f, -7.0f + 2.0f * pi},
                          Case{INFINITY, 0.0f}, Case{-INFINITY, 0.0f}, Case{NAN, 0.0f}}) {
        float angle = c.in;
        wrapAngle(angle);
        EXPECT_NEAR(angle, c.expected, 1e-5f) << c.in;
    }
    // Far beyond the float's precision for whole-turn steps: the call ends, inside one turn.
    for (float huge : {1e9f, -1e9f, 3e38f}) {
        float angle = huge;
        wrapAngle(angle);
        EXPECT_LE(std::fabs(angle), pi + 1e-5f) << huge;
    }
}

} // namespace

namespace {

TEST(MoverTest, NormalFollowsASyncedPositionOnlyWhileMoreThanAFrameRemains) {
    // 300 units at 100: 3 s. Taken to x = 150, the time left is recomputed from the speed.
    MdNormal mover(Vector3(0, 0, 0), Vector3(300, 0, 0), 100.0f, Vector3(0, 0, 0));
    mover.syncPosition(Vector3(150, 0, 0));
    EXPECT_EQ(mover.getPosition().getX(), 150.0f);
    EXPECT_FLOAT_EQ(mover.getRemainingTime(), 1.5f);
    // A position past the target ends the move.
    mover.syncPosition(Vector3(400, 0, 0));
    EXPECT_EQ(mover.getRemainingTime(), 0.0f);

    // At 1/30 s or less nothing changes.
    MdNormal late(Vector3(0, 0, 0), Vector3(300, 0, 0), 100.0f, Vector3(0, 0, 0));
    late.setRemainingTime(1.0f / 30.0f);
    late.syncPosition(Vector3(10, 0, 0));
    late.syncPositionKeepTime(Vector3(10, 0, 0));
    EXPECT_EQ(late.getPosition().getX(), 0.0f);
    EXPECT_EQ(late.getRemainingTime(), 1.0f / 30.0f);
}

TEST(MoverTest, NormalKeepingItsTimeStillArrivesWhenTheTimeRunsOut) {
    MdNormal mover(Vector3(0, 0, 0), Vector3(300, 0, 0), 100.0f, Vector3(0, 200, 0));
    mover.syncPositionKeepTime(Vector3(0, 0, 0) + Vector3(0, 0, 60));
    EXPECT_FLOAT_EQ(mover.getRemainingTime(), 3.0f);
    float elapsed = 0.0f;
    while (mover.isMoving() && elapsed < 10.0f) {
        mover.update(kStep);
        elapsed += kStep;
    }
    EXPECT_NEAR(elapsed, 3.0f + kStep, kStep);
    EXPECT_EQ(mover.getPosition().getX(), 300.0f);
    EXPECT_EQ(mover.getPosition().getZ(), 0.0f);
}

TEST(MoverTest, PredictionLooksOneStepAheadAndChangesNothing) {
    MdNormal normal(Vector3(0, 0, 0), Vector3(300, 0, 0), 100.0f, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(normal.predictPosition(0.5f).getX(), 50.0f);
    EXPECT_EQ(normal.predictPosition(4.0f).getX(), 300.0f) << "a step past the end predicts the end";
    EXPECT_EQ(normal.getPosition().getX(), 0.0f);
    EXPECT_EQ(normal.getVelocity().getX(), 100.0f);

    MdAccel accel(Vector3(0, 0, 0), Vector3(100, 0, 0), 10.0f, 30.0f, 0);
    const Vector3 ahead = accel.predictPosition(1.0f);
    EXPECT_FLOAT_EQ(ahead.getX(), 14.0f); // speed 10 + 4 after the step, over one second
    EXPECT_EQ(accel.getPosition().getX(), 0.0f);
    EXPECT_EQ(accel.getSpeed(), 10.0f);
    accel.setSpeed(20.0f);
    EXPECT_EQ(accel.getSpeed(), 20.0f);

    MdCircle circle(Vector3(0, 0, 0), Vector3(0, 0, 0), 100.0f, 100.0f, 0.0f, 0.0f, 360.0f, 90.0f, 90.0f);
    const Vector3 quarter = circle.predictPosition(1.0f);
    EXPECT_NEAR(quarter.getX(), 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(quarter.getZ()), 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(circle.getRemainingTime(), 4.0f);

    // Kinds without speed or velocity answer zero.
    MdFixAccel fixed(Vector3(0, 0, 0), Vector3(100, 0, 0), 2.0f, 0);
    EXPECT_EQ(fixed.getSpeed(), 0.0f);
    EXPECT_EQ(fixed.getVelocity().length(), 0.0f);
}

} // namespace
