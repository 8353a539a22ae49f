// Cubic curves: the segment search at and between end times and the value of a curve laid out in a
// channel image.
#include "vxgl/model/Curve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(CurveTest, SegmentSearchAnswersTheSegmentAfterEachEndTime) {
    const float ends[] = {1.0f, 2.0f, 4.0f, 8.0f, 9.0f};
    struct Case {
        uint32_t count;
        float t;
        uint32_t segment;
        float u;
    };
    const Case cases[] = {
        {5, 0.0f, 0, 0.0f},
        {5, 0.25f, 0, 0.25f}, // before end 0: t / end(0)
        {5, 1.0f, 1, 0.0f},   // on end time k: segment k + 1 at u 0
        {5, 3.0f, 2, 0.5f},
        {5, 4.0f, 3, 0.0f},
        {5, 8.5f, 4, 0.5f},
        {2, 1.5f, 1, 0.5f},
        {1, 0.5f, 0, 0.5f},
        {3, 4.0f, 2, 1.0f},   // past the last end time: the last segment
        {0, 1.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        uint32_t segment = 99;
        const float u = vxgl::findCurveSegment(ends, c.count, c.t, &segment);
        EXPECT_EQ(segment, c.segment) << "count " << c.count << " t " << c.t;
        EXPECT_FLOAT_EQ(u, c.u) << "count " << c.count << " t " << c.t;
    }
}

TEST(CurveTest, SegmentsOfNoLengthGiveUZeroNotADivisionByZero) {
    struct Case {
        std::vector<float> ends;
        float t;
        uint32_t segment;
        float u;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, 0.0f, 1, 0.0f},        // every end time 0
        {{0.0f}, 0.0f, 0, 0.0f},              // a first end time of 0
        {{2.0f, 2.0f}, 3.0f, 1, 0.0f},        // past the end of equal end times
        {{1.0f, 1.0f, 2.0f}, 1.5f, 2, 0.5f},  // equal end times before the segment are skipped
    };
    for (const Case& c : cases) {
        uint32_t segment = 99;
        const float u = vxgl::findCurveSegment(c.ends.data(), uint32_t(c.ends.size()), c.t, &segment);
        EXPECT_EQ(segment, c.segment) << "t " << c.t;
        EXPECT_EQ(u, c.u) << "t " << c.t;
    }
}

TEST(CurveTest, CurveValueComesFromItsChannel) {
    const float cubic[4] = {1.0f, -2.0f, 3.0f, 0.5f};
    EXPECT_FLOAT_EQ(vxgl::evaluateCubic(cubic, 2.0f), ((1.0f * 2 - 2.0f) * 2 + 3.0f) * 2 + 0.5f);

    // A channel of two curves: curve 1 has two segments at 16-byte unit 2, curve 0 one at unit 5.
    std::vector<uint8_t> channel(16 * 7, 0);
    const uint32_t words[] = {3, 1, 5, 2, 2};
    std::memcpy(channel.data(), words, sizeof words);
    const float curve1[] = {0, 0, 1, 10,  // value 10 + u
                            0, 1, 0, 20,  // value 20 + u^2
                            1.0f, 3.0f};  // end times
    std::memcpy(channel.data() + 32, curve1, sizeof curve1);
    const float curve0[] = {0, 0, 0, 7, 5.0f};
    std::memcpy(channel.data() + 80, curve0, sizeof curve0);

    EXPECT_EQ(vxgl::curveSegmentRecord(channel.data(), 1, 1), reinterpret_cast<const float*>(channel.data() + 48));
    EXPECT_EQ(vxgl::curveKeyTimes(channel.data(), 1)[1], 3.0f);
    EXPECT_FLOAT_EQ(vxgl::evaluateCurve(channel.data(), 1, 0.5f), 10.5f);
    EXPECT_FLOAT_EQ(vxgl::evaluateCurve(channel.data(), 1, 2.0f), 20.25f);
    EXPECT_FLOAT_EQ(vxgl::evaluateCurve(channel.data(), 0, 4.0f), 7.0f);
}

} // namespace
