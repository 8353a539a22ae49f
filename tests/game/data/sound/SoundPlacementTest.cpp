// Pan, gain and rate conversions, and the placement of line emitters.
#include <gtest/gtest.h>

#include <cmath>

#include "data/sound/SoundPlacement.h"

using namespace SoundUtil;

namespace {

void expectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x(), x);
    EXPECT_FLOAT_EQ(v.y(), y);
    EXPECT_FLOAT_EQ(v.z(), z);
    EXPECT_FLOAT_EQ(v.w(), w);
}

} // namespace

TEST(SoundPlacement, PanScaleClampsAndCentresAt64) {
    const struct {
        float pan, unit;
    } cases[] = {{-5.0f, -1.0f}, {0.0f, -1.0f}, {32.0f, -0.5f}, {64.0f, 0.0f}, {128.0f, 1.0f}, {200.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(panToUnit(c.pan), c.unit) << c.pan;
    EXPECT_EQ(panToUnit(64.0f), 0.0f); // exactly centred, not merely close
}

TEST(SoundPlacement, DistanceGainIsFullNearFallsAndHoldsBeyondFar) {
    EXPECT_FLOAT_EQ(distanceGain(5000.0f, 100.0f, 1000.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(distanceGain(50.0f, 100.0f, 1000.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(distanceGain(550.0f, 100.0f, 1000.0f, 1.0f), 100.0f / 550.0f);
    EXPECT_FLOAT_EQ(distanceGain(5000.0f, 100.0f, 1000.0f, 1.0f), 0.1f);
    EXPECT_FLOAT_EQ(distanceGain(1000.0f, 100.0f, 1000.0f, 2.0f), 100.0f / 1900.0f);
}

TEST(SoundPlacement, RateFromFactors) {
    EXPECT_EQ(rateFromFactors(2.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(rateFromFactors(2.0f, -1.0f, 1.0f), 0);
    EXPECT_EQ(rateFromFactors(2.0f, 1.0f, 1.0f), 8000);
    EXPECT_EQ(rateFromFactors(4.0f, 1.0f, 1.0f), 6153); // 16000 / (2 + 0.3 * 2), truncated
    // A divisor at or below 0.67 answers the cap.
    EXPECT_EQ(rateFromFactors(0.0f, 3.0f, 1.0f), 23880);  // 2 + 0.9 * -2 = 0.2
    // A huge divisor truncates to 0 and answers 1.
    EXPECT_EQ(rateFromFactors(1.0e6f, 1.0e3f, 1.0f), 1);
}

class LineEmitterTest : public ::testing::Test {
protected:
    // Two segments: along x from (0,0,0) to (10,0,0), and a degenerate one at (0,0,20).
    Vector4 m_points[3] = {{0.0f, 0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 20.0f, 1.0f}};
    LineSegment m_segments[2] = {{0, 1}, {2, 2}};
    Vector4 m_up{0.0f, 1.0f, 0.0f, 0.0f};
};

TEST_F(LineEmitterTest, NearestDistanceAndPointOverSegmentsAndTheirEnds) {
    Vector4 out(9.0f, 9.0f, 9.0f, 9.0f);
    // Beside the middle: the foot of the perpendicular.
    EXPECT_FLOAT_EQ(nearestPointOnLines(out, Vector4(5.0f, 3.0f, 0.0f, 1.0f), m_points, m_segments, 2), 3.0f);
    expectVector(out, 5.0f, 0.0f, 0.0f, 1.0f);
    // Past the far end: the end point.
    EXPECT_FLOAT_EQ(nearestPointOnLines(out, Vector4(14.0f, 3.0f, 0.0f, 1.0f), m_points, m_segments, 2), 5.0f);
    expectVector(out, 10.0f, 0.0f, 0.0f, 1.0f);
    // Near the degenerate segment: it behaves as its point.
    EXPECT_FLOAT_EQ(nearestDistanceToLines(Vector4(0.0f, 0.0f, 18.0f, 1.0f), m_points, m_segments, 2), 2.0f);
    EXPECT_FLOAT_EQ(nearestPointOnLines(out, Vector4(0.0f, 1.0f, 20.0f, 1.0f), m_points, m_segments, 2), 1.0f);
    expectVector(out, 0.0f, 0.0f, 20.0f, 1.0f);
}

TEST_F(LineEmitterTest, NoSegmentsGiveNotANumberAndLeaveOutAlone) {
    Vector4 out(7.0f, 7.0f, 7.0f, 7.0f);
    EXPECT_TRUE(std::isnan(nearestDistanceToLines(Vector4(1.0f, 1.0f, 1.0f, 1.0f), m_points, m_segments, 0)));
    EXPECT_TRUE(std::isnan(nearestPointOnLines(out, Vector4(1.0f, 1.0f, 1.0f, 1.0f), m_points, m_segments, 0)));
    Vector4 acc(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(blendTowardLines(acc, Vector4(1.0f, 1.0f, 1.0f, 1.0f), m_points, m_segments, 0), -1.0f);
    EXPECT_FALSE(placeOnLines(out, Vector4(1.0f, 1.0f, 1.0f, 1.0f), m_up, m_points, m_segments, 0));
    expectVector(out, 7.0f, 7.0f, 7.0f, 7.0f);
}

TEST_F(LineEmitterTest, BlendPullsHarderTowardNearerSegments) {
    Vector4 acc(0.0f, 0.0f, 0.0f, 0.0f);
    // Point (5, 3, 0): segment 0 is 3 away (offset (0,3,0)), segment 1 is sqrt(25+9+400) away.
    const float d2 = blendTowardLines(acc, Vector4(5.0f, 3.0f, 0.0f, 1.0f), m_points, m_segments, 2);
    EXPECT_FLOAT_EQ(d2, 9.0f);
    const float far2 = 25.0f + 9.0f + 400.0f;
    EXPECT_FLOAT_EQ(acc.x(), -5.0f / (far2 + 1.0f));
    EXPECT_FLOAT_EQ(acc.y(), -3.0f / 10.0f - 3.0f / (far2 + 1.0f));
    EXPECT_FLOAT_EQ(acc.z(), 20.0f / (far2 + 1.0f));
}

TEST_F(LineEmitterTest, PlacementOnOneSegmentIsTheFootOfThePerpendicular) {
    Vector4 out(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(placeOnLines(out, Vector4(5.0f, 3.0f, 0.0f, 1.0f), m_up, m_points, m_segments, 1));
    expectVector(out, 5.0f, 0.0f, 0.0f, 1.0f);
}

TEST_F(LineEmitterTest, PlacementLeansTowardOtherSegmentsAtTheNearestDistance) {
    Vector4 out(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4 p(5.0f, 3.0f, 0.0f, 1.0f);
    ASSERT_TRUE(placeOnLines(out, p, m_up, m_points, m_segments, 2));
    const float dx = out.x() - p.x(), dy = out.y() - p.y(), dz = out.z() - p.z();
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 3.0f, 1e-4f);
    EXPECT_LT(dx, 0.0f); // toward the degenerate segment at x = 0, z = 20
    EXPECT_GT(dz, 0.0f);
    EXPECT_FLOAT_EQ(out.w(), 1.0f);
}

TEST_F(LineEmitterTest, PlacementLengthensAlongTheAxisWhenPullsCancel) {
    // Two parallel segments at y = +2 and y = -2: the pulls cancel, so the blended offset is too
    // short and is lengthened along the axis to the nearest distance.
    Vector4 points[4] = {{-10.0f, 2.0f, 0.0f, 1.0f}, {10.0f, 2.0f, 0.0f, 1.0f}, {-10.0f, -2.0f, 0.0f, 1.0f},
                         {10.0f, -2.0f, 0.0f, 1.0f}};
    LineSegment segments[2] = {{0, 1}, {2, 3}};
    Vector4 out(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(placeOnLines(out, Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f), points, segments, 2));
    expectVector(out, 0.0f, 0.0f, 2.0f, 1.0f);
}
