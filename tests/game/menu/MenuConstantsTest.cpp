// The menus' constants: the status window's evaluation ramp, the character viewer's height bounds
// and the angles derived from the ones defined before them.
#include <gtest/gtest.h>

#include "menu/MenuConstants.h"

namespace {

using namespace menu_constants;

TEST(MenuConstantsTest, StatusRampRunsFromAQuarterToOneOverThirty) {
    const struct {
        float count, ramp;
    } cases[] = {{0.0f, 0.25f}, {15.0f, 0.625f}, {30.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(statusEvaluationRamp(c.count), c.ramp) << c.count;
    EXPECT_FLOAT_EQ(kGrowthRampFactor, 0.75f);
}

TEST(MenuConstantsTest, ViewerHeightStaysWithinFiftyOfAHundred) {
    const struct {
        float in, out;
    } cases[] = {{200.0f, 150.0f}, {150.0f, 150.0f}, {120.0f, 120.0f}, {50.0f, 50.0f}, {-5.0f, 50.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(clampViewerHeight(c.in), c.out) << c.in;
    EXPECT_EQ(kViewerPointNear.yConst(), 180.0f);
    EXPECT_EQ(kViewerPointFar.zConst(), 400.0f);
}

TEST(MenuConstantsTest, DerivedAnglesFollowTheirBases) {
    EXPECT_FLOAT_EQ(kViewerAngleNarrowWidened, degToRad(16.0f) * 1.1f);
    EXPECT_FLOAT_EQ(kViewerAngleWideNarrowed, degToRad(35.0f) * 0.9f);
    EXPECT_FLOAT_EQ(kViewerAngleStep, 0.017453292f);
}

} // namespace
