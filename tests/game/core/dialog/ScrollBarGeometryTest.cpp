// Scroll bar geometry: thumb length with its minimum, scrolling that keeps the cursor visible and
// the thumb's place on the track.
#include "core/dialog/ScrollBarGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(ScrollBarGeometryTest, ThumbFollowsTheCursorAcrossTheTrack) {
    ScrollBarGeometry bar;
    bar.init(7, 0, 100, 10, 4, 8);
    EXPECT_EQ(bar.m_id, 7);
    EXPECT_EQ(bar.m_thumbLength, 40);
    EXPECT_EQ(bar.m_thumbPosition, 0);

    struct Step {
        int32_t cursor, firstVisible, thumbPosition;
    };
    // Down past the window, within it, back above it, and to the last item.
    const Step steps[] = {{5, 2, 20}, {3, 2, 20}, {1, 1, 10}, {9, 6, 60}, {0, 0, 0}};
    for (const Step& step : steps) {
        bar.update(step.cursor);
        EXPECT_EQ(bar.m_firstVisible, step.firstVisible) << "cursor " << step.cursor;
        EXPECT_EQ(bar.m_thumbPosition, step.thumbPosition) << "cursor " << step.cursor;
    }
}

TEST(ScrollBarGeometryTest, FewItemsFillTheTrackAndManyAreRaisedToTheMinimum) {
    ScrollBarGeometry few;
    few.init(0, 20, 120, 3, 5, 8);
    EXPECT_EQ(few.m_thumbLength, 100);
    few.update(2);
    EXPECT_EQ(few.m_thumbPosition, 20);
    EXPECT_EQ(few.m_firstVisible, 0);

    ScrollBarGeometry many;
    many.init(0, 0, 100, 1000, 10, 8);
    EXPECT_EQ(many.m_thumbLength, 8);
    many.update(999);
    EXPECT_EQ(many.m_firstVisible, 990);
    EXPECT_EQ(many.m_thumbPosition, 92);

    // No items and a negative visible count: no division by zero, the thumb fills the track.
    ScrollBarGeometry none;
    none.init(0, 0, 100, 0, -1, 8);
    EXPECT_EQ(none.m_thumbLength, 100);
    none.update(0);
    EXPECT_EQ(none.m_thumbPosition, 0);
}

} // namespace
