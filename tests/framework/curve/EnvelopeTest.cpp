// Tests of the keyed envelope and the spline behind its smooth segments: timing of finishing and
// stopping, looping, segment types, evaluation, clearing, copies, and the keys' heap blocks.
#include "ambrix/curve/AXEnvelope.h"
#include "ambrix/curve/CurveSpline.h"

#include "HeapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ambrix::AXEnvelope;
using ambrix::CurveSpline;
using ambrix::ENVELOPE_KEY_LINEAR;
using ambrix::ENVELOPE_KEY_SPLINE;
using ambrix::ENVELOPE_KEY_STEP;

class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        m_blocksBefore = getHeapAllocationCount(ambrix::HEAP_KIND_USER);
    }
    // Every key block went back to the heap.
    void TearDown() override { EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_blocksBefore); }

    static void addKeys(AXEnvelope& envelope, std::initializer_list<std::pair<float, float>> timeValues, int type) {
        for (auto [time, value] : timeValues)
            envelope.addKeyAtTime(value, time, type);
    }

    testsupport::SmallFrameworkHeaps m_heaps;
    int64_t m_blocksBefore = 0;
};

TEST_F(EnvelopeTest, FinishesThenStopsOneUpdateLater) {
    AXEnvelope envelope;
    addKeys(envelope, {{0.0f, 0.0f}, {1.0f, 10.0f}}, ENVELOPE_KEY_LINEAR);
    EXPECT_FALSE(envelope.isPlaying()); // adding keys restarts but does not start
    EXPECT_EQ(envelope.getDuration(), 1.0f);
    envelope.update(0.5f);
    EXPECT_EQ(envelope.getValue(), 5.0f);
    EXPECT_TRUE(envelope.isPlaying());
    envelope.update(0.6f);
    EXPECT_EQ(envelope.getValue(), 10.0f);
    EXPECT_TRUE(envelope.isFinished());
    EXPECT_TRUE(envelope.isPlaying());
    envelope.update(0.1f);
    EXPECT_FALSE(envelope.isPlaying());
    EXPECT_EQ(envelope.getValue(), 10.0f);
}

TEST_F(EnvelopeTest, LoopingWrapsTheTime) {
    AXEnvelope envelope;
    addKeys(envelope, {{0.0f, 0.0f}, {1.0f, 10.0f}}, ENVELOPE_KEY_LINEAR);
    envelope.setLoop(true);
    envelope.update(1.25f);
    EXPECT_FLOAT_EQ(envelope.getValue(), 2.5f);
    EXPECT_FALSE(envelope.isFinished());
    // A time far beyond the keys still folds back into them, in one step.
    envelope.update(3.0e7f);
    EXPECT_TRUE(std::isfinite(envelope.getValue()));
    EXPECT_GE(envelope.getValue(), 0.0f);
    EXPECT_LE(envelope.getValue(), 10.0f);
    EXPECT_FALSE(envelope.isFinished());
}

TEST_F(EnvelopeTest, KeysBeforeTheFirstKeyTimeFinishAtOnce) {
    AXEnvelope envelope;
    addKeys(envelope, {{0.5f, 1.0f}, {1.0f, 2.0f}}, ENVELOPE_KEY_LINEAR);
    envelope.update(0.2f);
    EXPECT_TRUE(envelope.isFinished());
    EXPECT_EQ(envelope.getValue(), 2.0f);
}

TEST_F(EnvelopeTest, SegmentTypes) {
    // Two keys interpolate linearly whatever their type.
    AXEnvelope two;
    addKeys(two, {{0.0f, 0.0f}, {1.0f, 4.0f}}, ENVELOPE_KEY_STEP);
    two.update(0.25f);
    EXPECT_EQ(two.getValue(), 1.0f);

    AXEnvelope mixed;
    mixed.addKeyAtTime(1.0f, 0.0f, ENVELOPE_KEY_STEP);
    mixed.addKeyAtTime(3.0f, 1.0f, ENVELOPE_KEY_LINEAR);
    mixed.addKeyAtTime(5.0f, 2.0f, 7); // a type without a rule
    mixed.addKeyAtTime(0.0f, 3.0f, ENVELOPE_KEY_LINEAR);
    mixed.update(0.5f);
    EXPECT_EQ(mixed.getValue(), 1.0f); // step holds
    mixed.update(1.0f);
    EXPECT_EQ(mixed.getValue(), 4.0f); // linear
    mixed.update(0.5f);
    EXPECT_EQ(mixed.getValue(), 5.0f); // exactly on a key
    mixed.update(0.5f);
    EXPECT_EQ(mixed.getValue(), 5.0f); // unknown type keeps the value
    EXPECT_EQ(mixed.evaluate(2.5f / 3.0f), 0.0f);

    // The frame form counts 1/60 s.
    AXEnvelope frames;
    frames.addKey(0.0f, 0, ENVELOPE_KEY_LINEAR);
    frames.addKey(6.0f, 30, ENVELOPE_KEY_LINEAR);
    EXPECT_EQ(frames.getDuration(), 0.5f);
}

TEST_F(EnvelopeTest, SplineSegments) {
    // Three smooth keys: the natural spline through (0, 0), (1, 1), (2, 0) is 1.5x - 0.5x^3 on [0, 1].
    AXEnvelope three;
    addKeys(three, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}}, ENVELOPE_KEY_SPLINE);
    three.update(0.5f);
    EXPECT_FLOAT_EQ(three.getValue(), 0.6875f);
    EXPECT_FLOAT_EQ(three.evaluate(0.25f), 0.6875f);

    // Four smooth keys: the middle segment uses all four points.
    AXEnvelope four;
    addKeys(four, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}, {3.0f, 1.0f}}, ENVELOPE_KEY_SPLINE);
    CurveSpline all;
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f})
        all.addPoint(x, x == 1.0f || x == 3.0f ? 1.0f : 0.0f);
    ASSERT_TRUE(all.prepare());
    four.update(1.5f);
    EXPECT_FLOAT_EQ(four.getValue(), all.evaluate(1.5f));
    EXPECT_FLOAT_EQ(all.evaluate(1.5f), 0.5f); // symmetric about the middle

    // A neighbour at the same time as its segment's key is left out instead of dividing by zero.
    AXEnvelope doubled;
    addKeys(doubled, {{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 3.0f}, {2.0f, 0.0f}}, ENVELOPE_KEY_SPLINE);
    doubled.update(0.5f);
    EXPECT_EQ(doubled.getValue(), 0.5f);
}

TEST_F(EnvelopeTest, EvaluateWithoutChangingState) {
    AXEnvelope envelope;
    EXPECT_EQ(envelope.evaluate(0.5f), 0.0f);
    addKeys(envelope, {{0.0f, 0.0f}, {2.0f, 10.0f}}, ENVELOPE_KEY_LINEAR);
    envelope.setEndValue(-1.0f);
    EXPECT_EQ(envelope.evaluate(1.5f), -1.0f);
    EXPECT_EQ(envelope.evaluate(-0.1f), -1.0f);
    EXPECT_EQ(envelope.evaluate(0.5f), 5.0f);
    EXPECT_EQ(envelope.getTime(), 0.0f);
    AXEnvelope one;
    one.addKeyAtTime(7.0f, 0.3f, ENVELOPE_KEY_LINEAR);
    EXPECT_EQ(one.evaluate(0.9f), 7.0f);
}

TEST_F(EnvelopeTest, ClearKeepsValuesAndFreesKeys) {
    AXEnvelope envelope;
    addKeys(envelope, {{0.0f, 0.0f}, {1.0f, 10.0f}}, ENVELOPE_KEY_LINEAR);
    envelope.setLoop(true);
    envelope.update(0.5f);
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_blocksBefore + 2);
    envelope.clear();
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_blocksBefore);
    EXPECT_EQ(envelope.getDuration(), -1.0f);
    EXPECT_EQ(envelope.getTime(), -1.0f);
    EXPECT_FALSE(envelope.isPlaying());
    EXPECT_EQ(envelope.getValue(), 5.0f);
    EXPECT_EQ(envelope.getEndValue(), 10.0f);
    EXPECT_TRUE(envelope.isLooping());
    envelope.update(0.5f); // nothing without keys
    EXPECT_FALSE(envelope.isPlaying());
}

TEST_F(EnvelopeTest, KeysFromACurveDataEntry) {
    CurveDataEntry entry{};
    entry.num = 3;
    entry.bLoop = 1;
    entry.keys[0] = {0.0f, 0, 1};
    entry.keys[1] = {1.0f, 30, 1};
    entry.keys[2] = {0.5f, 60, 2};
    AXEnvelope envelope;
    envelope.addKeyAtTime(9.0f, 0.0f, ENVELOPE_KEY_LINEAR); // kept: keys are appended
    envelope.setKeys(entry);
    EXPECT_EQ(envelope.getKeyCount(), 4);
    EXPECT_EQ(envelope.getEndValue(), 0.5f);
    EXPECT_TRUE(envelope.isLooping());
    EXPECT_EQ(envelope.getDuration(), 1.0f);

    CurveDataEntry empty{};
    envelope.setKeys(empty);
    EXPECT_EQ(envelope.getKeyCount(), 4);

    // A damaged count never reads past the 16 slots.
    CurveDataEntry damaged{};
    damaged.num = 1000;
    AXEnvelope fromDamaged;
    fromDamaged.setKeys(damaged);
    EXPECT_EQ(fromDamaged.getKeyCount(), kCurveDataKeySlots);
}

TEST_F(EnvelopeTest, CopiesOwnTheirOwnKeys) {
    AXEnvelope original;
    addKeys(original, {{0.0f, 0.0f}, {1.0f, 10.0f}}, ENVELOPE_KEY_LINEAR);
    AXEnvelope copy = original;
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_blocksBefore + 4);
    original.clear();
    copy.update(0.5f);
    EXPECT_EQ(copy.getValue(), 5.0f);

    AXEnvelope moved = std::move(copy);
    EXPECT_EQ(copy.getKeyCount(), 0);
    EXPECT_EQ(moved.getKeyCount(), 2);
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_blocksBefore + 2);
}

TEST(EnvelopeNoHeapTest, KeysThatCannotBeAllocatedAreNotAdded) {
    AXEnvelope envelope;
    envelope.addKeyAtTime(1.0f, 0.0f, ENVELOPE_KEY_LINEAR);
    EXPECT_EQ(envelope.getKeyCount(), 0);
    envelope.update(0.1f);
    EXPECT_FALSE(envelope.isPlaying());
}

TEST(CurveSplineTest, PrepareRejectsTooFewOrUnorderedPoints) {
    CurveSpline two;
    two.addPoint(0, 0);
    two.addPoint(1, 1);
    EXPECT_FALSE(two.prepare());
    CurveSpline unordered;
    unordered.addPoint(0, 0);
    unordered.addPoint(2, 1);
    unordered.addPoint(1, 0);
    EXPECT_FALSE(unordered.prepare());
    CurveSpline full;
    for (int i = 0; i < CurveSpline::kMaxPoints; ++i)
        EXPECT_TRUE(full.addPoint(float(i), 0));
    EXPECT_FALSE(full.addPoint(99, 0));
}

TEST(CurveSplineTest, PassesThroughItsPointsAndExtendsTheEndSegments) {
    CurveSpline spline;
    const float xs[] = {0, 1, 3, 4, 7}, ys[] = {2, -1, 0.5f, 3, 1};
    for (int i = 0; i < 5; ++i)
        spline.addPoint(xs[i], ys[i]);
    ASSERT_TRUE(spline.prepare());
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(spline.evaluate(xs[i]), ys[i], 1e-5f) << xs[i];
    // Continuous across a point, and outside the points the end cubics carry on smoothly.
    EXPECT_NEAR(spline.evaluate(3.0f - 1e-3f), spline.evaluate(3.0f + 1e-3f), 1e-2f);
    EXPECT_NEAR(spline.evaluate(-1e-3f), 2.0f, 1e-2f);
    EXPECT_NEAR(spline.evaluate(7.0f + 1e-3f), 1.0f, 1e-2f);
}

} // namespace
