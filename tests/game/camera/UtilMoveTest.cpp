// The value movers: answers and values of linear moves, starts without a duration, stop and
// setValue, curve ids (built-in shapes, key-frame entries, ids that never play), the Vector3
// mover, and the accelerating mover carrying its velocity into the next move.
#include "camera/UtilMove.h"

#include <gtest/gtest.h>

#include "../../framework/HeapTestSupport.h"
#include "CurveDataTestSupport.h"
#include "ambrix/curve/CurveDataFile.h"
#include "ambrix/curve/Easing.h"

namespace {

constexpr int kHalfEntry = 7;  // 0 -> 1 over frames 0..30, linear
constexpr int kWholeEntry = 8; // 0 -> 1 over frames 0..60, linear
constexpr int kEmptyEntry = 9; // no keys

// Loads an otherwise empty curve table and writes two linear entries into it by hand, so that
// curve ids can be tested without the game's data. Entry kEmptyEntry is left as loaded.
class UtilMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        CurveDataDocument document;
        // A lone root node is enough for the load; the entries the tests need are filled in
        // afterwards.
        document.nodes.emplace_back().name = "root";
        ASSERT_TRUE(testsupport::loadCurveDataFromDocument(document, kGameCurveDataCount));
        CurveDataEntry* half = getCurveDataTable()->entry(kHalfEntry);
        half->num = 2;
        // A key holds its value first and its frame second: 0 at frame 0, then 1 at frame 30.
        half->keys[0] = {0.0f, 0, 1};
        half->keys[1] = {1.0f, 30, 1};
        CurveDataEntry* whole = getCurveDataTable()->entry(kWholeEntry);
        whole->num = 2;
        whole->keys[0] = {0.0f, 0, 1};
        whole->keys[1] = {1.0f, 60, 1};
    }
    // Runs while m_heaps is still alive, since members are destroyed only after TearDown.
    void TearDown() override { unloadCurveData(); }

    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(UtilMoveTest, LinearMoveAnswersRunningThenArrivedOnceThenIdle) {
    // Quarter-second steps over one second are exact in binary, so the values can be compared with
    // EXPECT_EQ. The fourth step arrives at 10, and the fifth is already idle but keeps the value.
    UtilMove<float> mover;
    mover.start(0.0f, 10.0f, 1.0f);
    const struct {
        int32_t answer;
        float value;
    } steps[] = {{kMoveRunning, 2.5f},
                 {kMoveRunning, 5.0f},
                 {kMoveRunning, 7.5f},
                 {kMoveArrived, 10.0f},
                 {kMoveIdle, 10.0f}};
    for (const auto& step : steps) {
        EXPECT_EQ(mover.update(0.25f), step.answer);
        EXPECT_EQ(mover.getValue(), step.value);
    }
    EXPECT_FALSE(mover.isMoving());
}

TEST_F(UtilMoveTest, StartWithoutDurationIsAtTheTargetAndNeverArrives) {
    // Zero and negative durations behave alike. Code that waits for kMoveArrived after such a
    // start would wait forever, because the first update already answers idle.
    for (float duration : {0.0f, -1.0f}) {
        UtilMove<float> mover;
        mover.start(3.0f, 8.0f, duration);
        EXPECT_EQ(mover.getValue(), 8.0f);
        EXPECT_EQ(mover.update(0.1f), kMoveIdle);
        EXPECT_EQ(mover.update(0.1f), kMoveIdle);
        EXPECT_EQ(mover.getValue(), 8.0f);
    }
}

TEST_F(UtilMoveTest, ZeroStepChangesNothing) {
    UtilMove<float> mover;
    mover.start(0.0f, 10.0f, 1.0f);
    mover.update(0.25f);
    // A step of 0 still answers running, and the remaining time stays 1 - 0.25 = 0.75.
    EXPECT_EQ(mover.update(0.0f), kMoveRunning);
    EXPECT_EQ(mover.getValue(), 2.5f);
    EXPECT_EQ(mover.getRemaining(), 0.75f);
}

TEST_F(UtilMoveTest, StopFreezesTheValueAndSetValueEndsTheMove) {
    UtilMove<float> stopped;
    stopped.start(0.0f, 10.0f, 1.0f);
    stopped.update(0.25f);
    stopped.stop();
    EXPECT_EQ(stopped.update(0.25f), kMoveIdle);
    EXPECT_EQ(stopped.getValue(), 2.5f); // not the old target
    // Asked twice, so that a late jump to the target would show as well.
    EXPECT_EQ(stopped.update(0.25f), kMoveIdle);
    EXPECT_EQ(stopped.getValue(), 2.5f);

    UtilMove<float> set;
    set.start(0.0f, 10.0f, 1.0f);
    set.update(0.25f);
    // Replaces both the value reached so far, 2.5, and the target, 10; the update below must not
    // pull it back to either.
    set.setValue(4.0f);
    EXPECT_EQ(set.getValue(), 4.0f);
    EXPECT_FALSE(set.isMoving());
    EXPECT_EQ(set.update(0.25f), kMoveIdle);
    EXPECT_EQ(set.getValue(), 4.0f);
}

TEST_F(UtilMoveTest, CurveIdsChooseTheShape) {
    // Halfway through a 1 s move from 0 to 1.
    const float linear = 0.5f;
    // The expected value comes from the easing function itself, so the test checks which shape an
    // id selects and not the shape's formula.
    const float firstShape = evaluateEasing(0, 0.5f, 0.0f, 1.0f, 1.0f);
    const struct {
        int32_t id;
        float value;
    } cases[] = {
        {0, linear},
        {kGameCurveDataCount, firstShape},  // 72: built-in shape 0
        {kGameCurveDataCount + 30, linear}, // 102: built-in shape 30
        {kGameCurveDataCount + 31, 0.0f},   // 103: never plays
        {-1, 0.0f},
        {kEmptyEntry, 0.0f}, // an entry without keys changes nothing
        {kWholeEntry, 0.5f}, // frames 0..60 span the whole second
        {kHalfEntry, 1.0f},  // frames 0..30 span half of it
    };
    for (const auto& c : cases) {
        UtilMove<float> mover;
        // The clock runs whatever the curve does: an id that never plays holds the start value 0
        // at half time, yet still answers running, then arrived, and ends on the target. Key
        // frames count 60 to the second, so kHalfEntry has reached 1 after 0.5 s while kWholeEntry
        // is at 0.5.
        mover.startCurve(0.0f, 1.0f, c.id, 1.0f);
        EXPECT_EQ(mover.update(0.5f), kMoveRunning) << c.id;
        EXPECT_NEAR(mover.getValue(), c.value, 1e-6f) << c.id;
        EXPECT_EQ(mover.update(0.5f), kMoveArrived) << c.id;
        EXPECT_EQ(mover.getValue(), 1.0f) << c.id;
    }
}

TEST_F(UtilMoveTest, KeyFrameMoveHoldsKeysOnlyWhileItRuns) {
    UtilMove<float> mover;
    mover.startCurve(0.0f, 1.0f, kWholeEntry, 1.0f);
    EXPECT_EQ(mover.getCurve().getKeyCount(), 2);
    // Taken before the first update. The original then finishes and drops its keys; shared keys
    // would leave the copy with none, but it still plays to 0.25.
    UtilMove<float> copy = mover; // copies own their keys
    mover.update(0.5f);
    mover.update(0.5f);
    EXPECT_EQ(mover.getCurve().getKeyCount(), 0);
    EXPECT_EQ(copy.getCurve().getKeyCount(), 2);
    EXPECT_EQ(copy.update(0.25f), kMoveRunning);
    EXPECT_NEAR(copy.getValue(), 0.25f, 1e-6f);
}

TEST_F(UtilMoveTest, VectorMoverMovesEveryComponent) {
    UtilMove<Vector3> mover;
    Vector3 value;
    mover.getValue(value);
    // A mover that was never started reads as zero.
    EXPECT_EQ(value[0], 0.0f);
    mover.start(Vector3(0.0f, 10.0f, -4.0f), Vector3(4.0f, 0.0f, 4.0f), 2.0f);
    // One of two seconds is the midpoint per component: (0 + 4) / 2 = 2, (10 + 0) / 2 = 5 and (-4
    // + 4) / 2 = 0.
    EXPECT_EQ(mover.update(1.0f), kMoveRunning);
    mover.getValue(value);
    EXPECT_EQ(value[0], 2.0f);
    EXPECT_EQ(value[1], 5.0f);
    EXPECT_EQ(value[2], 0.0f);
    mover.stop();
    // This second would have completed the move and brought y to 0; after the stop it stays at 5.
    EXPECT_EQ(mover.update(1.0f), kMoveIdle);
    mover.getValue(value);
    EXPECT_EQ(value[1], 5.0f);
    mover.setValue(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(mover.getValue()[2], 3.0f);
    EXPECT_FALSE(mover.isMoving());
}

TEST_F(UtilMoveTest, AcceleratingMoverCarriesItsVelocityAndStillLands) {
    // A power of two, so 64 steps add up to exactly one second with no rounding.
    constexpr float dt = 1.0f / 64.0f;
    UtilMoveAccel<float> mover;
    mover.setValue(0.0f);
    mover.start(0.0f, 1.0f, 1.0f);
    int32_t answer = kMoveRunning;
    // The body is empty because the condition does the stepping. The loop ends on any answer but
    // running, so the check below tells arrived from idle.
    while ((answer = mover.update(dt)) == kMoveRunning) {
    }
    EXPECT_EQ(answer, kMoveArrived);
    EXPECT_EQ(mover.getValue(), 1.0f);
    const float carried = mover.getVelocity();
    // From rest, covering 1 in 1 s needs an acceleration of 2 * 1 / 1 = 2, which gives a velocity
    // of 2 at the end. The bound leaves room for the error of the frame steps.
    EXPECT_GT(carried, 1.5f); // about 2: the move began at rest

    mover.start(1.0f, 1.0f, 1.0f);
    // Start and target are equal, so the carried velocity v must cancel out: 0 = v * 1 + a / 2,
    // hence a = -2v, about -4 here.
    EXPECT_NEAR(mover.getAcceleration(), -2.0f * carried, 1e-5f);
    float highest = 1.0f;
    while ((answer = mover.update(dt)) == kMoveRunning)
        highest = std::max(highest, mover.getValue());
    // With v = 2 and a = -4 the peak lies at 0.5 s: 1 + 2 * 0.5 - 2 * 0.25 = 1.5.
    EXPECT_GT(highest, 1.4f); // overshoots, then comes back
    EXPECT_EQ(answer, kMoveArrived);
    EXPECT_EQ(mover.getValue(), 1.0f);
    EXPECT_EQ(mover.update(dt), kMoveIdle);
}

TEST_F(UtilMoveTest, AcceleratingMoverWithoutDurationSetsNoAcceleration) {
    UtilMoveAccel<float> mover;
    mover.start(0.0f, 5.0f, 0.0f);
    EXPECT_EQ(mover.getValue(), 5.0f);
    // The acceleration depends on a division by the duration, so a start without one leaves it at
    // 0 and just takes the target.
    EXPECT_EQ(mover.getAcceleration(), 0.0f);
    EXPECT_EQ(mover.update(0.1f), kMoveIdle);
}

} // namespace
