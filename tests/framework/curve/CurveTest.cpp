// Tests of AXCurve<T>: curve ids (linear, keyed entries, easing kinds, invalid ids), the eased
// timing of playing and stopping, keyed curves from the curve-data table, and the four value types.
#include "ambrix/curve/AXCurve.h"
#include "ambrix/curve/CurveData.h"
#include "ambrix/curve/CurveDataFile.h"

#include "CurveDataTestSupport.h"
#include "HeapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ambrix::AXCurve;

constexpr int kEntryCount = kGameCurveDataCount;
constexpr int kKeyedEntry = 5;
// SetUp leaves this entry at zero, so it lies inside the table but has no keys.
constexpr int kEmptyEntry = 6;

class CurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        CurveDataDocument document;
        document.nodes.emplace_back().name = "root";
        // The document has only a root, so all entries start at zero and the test fills the one it
        // needs directly.
        ASSERT_TRUE(testsupport::loadCurveDataFromDocument(document, kEntryCount));
        // Entry 5: 0 -> 1 over frames 0..60, linear, then back to 0.5 at frame 120.
        CurveDataEntry* entry = getCurveDataTable()->entry(kKeyedEntry);
        // num has to match the keys set below, because an entry with num 0 counts as empty and
        // starts no curve.
        entry->num = 3;
        entry->keys[0] = {0.0f, 0, 1};
        entry->keys[1] = {1.0f, 60, 1};
        entry->keys[2] = {0.5f, 120, 1};
    }
    void TearDown() override { unloadCurveData(); }

    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(CurveTest, LinearIdZeroPlaysThroughTheDurationAndStops) {
    AXCurve<float> curve;
    curve.setCurveData(0, 2.0f, 4.0f, 1.0f);
    EXPECT_EQ(curve.getKind(), EASE_LINEAR);
    EXPECT_TRUE(curve.isPlaying());
    curve.update(0.5f);
    EXPECT_EQ(curve.getValue(), 3.0f);
    // The elapsed time would be 0.5 + 0.7 = 1.2, which is limited to the duration of 1.0.
    curve.update(0.7f);
    EXPECT_EQ(curve.getValue(), 4.0f); // elapsed stops at the duration
    EXPECT_EQ(curve.getTime(), 1.0f);
    EXPECT_TRUE(curve.isPlaying());    // the update reaching the end still plays
    // Stopping takes one more update after the end was reached, so the final value is seen once
    // while the curve still plays.
    curve.update(0.1f);
    EXPECT_FALSE(curve.isPlaying());
    EXPECT_EQ(curve.getValue(), 4.0f);
}

// The kind is the id minus the table's count: with 72 entries, id 77 gives kind 5 and id 102 gives
// kind 30, the last one. An invalid id still stores its computed kind, 31 or -73 here, but the
// curve does not play.
TEST_F(CurveTest, IdsPastTheTableSelectEasingKinds) {
    struct Case {
        int id;
        int kind;
        bool playing;
    } cases[] = {
        {kEntryCount, EASE_IN_SINE, true},
        {kEntryCount + 5, EASE_IN_OUT_QUAD, true},
        {kEntryCount + 30, EASE_LINEAR, true},
        {kEntryCount + 31, 31, false},
        {-1, -1 - kEntryCount, false},
    };
    for (const Case& c : cases) {
        AXCurve<float> curve;
        curve.setCurveData(c.id, 0.0f, 1.0f, 2.0f);
        EXPECT_EQ(curve.getKind(), c.kind) << c.id;
        EXPECT_EQ(curve.isPlaying(), c.playing) << c.id;
        curve.update(1.0f);
        if (c.playing) {
            EXPECT_FLOAT_EQ(curve.getValue(), evaluateEasing(c.kind, 1.0f, 0.0f, 1.0f, 2.0f)) << c.id;
        }
    }
}

TEST_F(CurveTest, KeyedCurvesFollowTheEntry) {
    AXCurve<float> curve;
    // Sixty frames last as long as the duration passed in, so with 2.0 the keys at frames 0, 60
    // and 120 fall at 0, 2 and 4 seconds. That makes getDuration 4 and not 2.
    curve.setCurveData(kKeyedEntry, 10.0f, 20.0f, 2.0f); // key times scale with the duration
    EXPECT_EQ(curve.getKind(), AXCurve<float>::kKeyedMode);
    EXPECT_EQ(curve.getDuration(), 4.0f);
    EXPECT_TRUE(curve.isPlaying());
    curve.update(1.0f);
    // One second is halfway to the second key, so the key value is 0.5 and the result 10 + 0.5 *
    // 10 = 15.
    EXPECT_FLOAT_EQ(curve.getValue(), 15.0f);
    curve.update(2.0f);
    // At three seconds the curve is halfway from 1 back to 0.5, so the key value is 0.75 and the
    // result 17.5.
    EXPECT_FLOAT_EQ(curve.getValue(), 17.5f);
    // This update passes the end at 4 seconds and is held there. The last key is 0.5, so the curve
    // finishes at 15 and never settles on the target of 20.
    curve.update(2.0f);
    EXPECT_TRUE(curve.isFinished());
    EXPECT_FLOAT_EQ(curve.getValue(), 15.0f); // the end value is the last key
    curve.update(0.1f);
    EXPECT_FALSE(curve.isPlaying());
}

TEST_F(CurveTest, MissingOrEmptyEntriesLeaveTheCurveAsItWas) {
    AXCurve<float> curve;
    curve.setCurveData(0, 1.0f, 2.0f, 1.0f);
    curve.update(0.25f);
    // The entry has no keys, so the call changes nothing: the linear curve keeps its start of 1
    // and its elapsed 0.25.
    curve.setCurveData(kEmptyEntry, 5.0f, 6.0f, 1.0f);
    EXPECT_EQ(curve.getKind(), EASE_LINEAR);
    EXPECT_EQ(curve.getStart(), 1.0f);
    EXPECT_FLOAT_EQ(curve.getValue(), 1.25f);
    // With the table gone (the count stays) keyed ids find nothing, without waiting.
    unloadCurveData();
    curve.setCurveData(kKeyedEntry, 5.0f, 6.0f, 1.0f);
    EXPECT_EQ(curve.getStart(), 1.0f);
    EXPECT_TRUE(curve.isPlaying());
}

TEST_F(CurveTest, ValueTypes) {
    AXCurve<int32_t> integer;
    integer.setCurveData(0, 0, 3, 1.0f);
    integer.update(0.5f);
    EXPECT_EQ(integer.getValue(), 1); // 1.5 truncated
    integer.setCurveData(0, -5, 0, 1.0f);
    integer.update(0.5f);
    EXPECT_EQ(integer.getValue(), -2); // -2.5 truncated toward zero

    AXCurve<Vector3> v3;
    EXPECT_EQ(v3.getStart().getX(), 0.0f);
    // Vector3 has a fourth component reachable by index. It must be zero from the start and stay
    // zero after interpolation, as checked for mid below.
    EXPECT_EQ(v3.getTarget()[3], 0.0f);
    v3.setCurveData(0, Vector3(0, 2, 4), Vector3(2, 4, 0), 2.0f);
    v3.update(1.0f);
    Vector3 mid = v3.getValue();
    EXPECT_EQ(mid.getX(), 1.0f);
    EXPECT_EQ(mid.getY(), 3.0f);
    EXPECT_EQ(mid.getZ(), 2.0f);
    EXPECT_EQ(mid[3], 0.0f);

    AXCurve<Vector4> v4;
    EXPECT_TRUE(v4.getStart() == Vector4(0, 0, 0, 0));
    v4.setCurveData(kKeyedEntry, Vector4(0, 0, 0, 0), Vector4(4, 8, 12, 1), 1.0f);
    // With a duration of 1.0, 0.25 seconds is frame 15 of 60. The key value is 0.25 and scales all
    // four components, w included.
    v4.update(0.25f);
    EXPECT_TRUE(v4.getValue() == Vector4(1, 2, 3, 0.25f));
}

// A formula that divides time by duration would divide by zero here. Every kind must give the
// target on the first update and stop on the second, as a curve of normal length does after its
// end.
TEST_F(CurveTest, ZeroDurationArrivesAtOnce) {
    for (int kind = 0; kind < EASING_KIND_COUNT; ++kind) {
        AXCurve<float> curve;
        curve.setCurveData(kEntryCount + kind, 3.0f, 7.0f, 0.0f);
        curve.update(0.016f);
        EXPECT_EQ(curve.getValue(), 7.0f) << kind;
        curve.update(0.016f);
        EXPECT_FALSE(curve.isPlaying()) << kind;
    }
}

TEST_F(CurveTest, ClearStopsAKeyedCurve) {
    AXCurve<float> curve;
    curve.setCurveData(kKeyedEntry, 0.0f, 1.0f, 1.0f);
    curve.update(0.1f);
    EXPECT_TRUE(curve.isPlaying());
    curve.clear();
    EXPECT_FALSE(curve.isPlaying());
    // clear drops the keys as well as stopping the curve, so nothing of the entry is left in use.
    EXPECT_EQ(curve.getKeyCount(), 0);
}

} // namespace
