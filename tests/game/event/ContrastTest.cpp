// The contrast overlay: a zero-time start, the busy answer with its hold frame, the frame delay,
// what is drawn, and the colours between the mode's two ends.
#include <gtest/gtest.h>

#include "event/Contrast.h"

TEST(Contrast, AZeroTimeStartArrivesAtOnceAndStaysBusyForOneHoldFrame) {
    Contrast overlay(-1);
    EXPECT_FALSE(overlay.draw()) << "nothing before the first start";
    overlay.start(CONTRAST_MODE_WHITE_OUT, 0.0f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 1.0f);
    EXPECT_TRUE(overlay.isBusy());
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_TRUE(overlay.draw()) << "white, fully opaque";
    EXPECT_FLOAT_EQ(overlay.getColour().a, 1.0f);
}

TEST(Contrast, AFadeRunsOverItsTimeAndAFinishedFadeInDrawsNothing) {
    Contrast overlay(-1);
    overlay.start(CONTRAST_MODE_WHITE_IN, 1.0f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.getColour().a, 0.75f);
    EXPECT_TRUE(overlay.isBusy());
    overlay.update(0.75f);
    EXPECT_TRUE(overlay.isBusy()) << "the hold frame";
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_FALSE(overlay.draw());
    overlay.start(99, 1.0f);
    EXPECT_EQ(overlay.getMode(), CONTRAST_MODE_WHITE_IN) << "unknown modes are ignored";
}

TEST(Contrast, TheFrameDelayHoldsTheRateAndUnsetEndsEverything) {
    Contrast overlay(0);
    overlay.start(CONTRAST_MODE_BLACK_OUT, 0.5f);
    overlay.setFrameDelay(2);
    overlay.update(0.25f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 0.0f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.getRate(), 0.5f);
    overlay.unset();
    EXPECT_FALSE(overlay.isBusy());
    EXPECT_FALSE(overlay.draw());
    EXPECT_EQ(getContrastEndColour(19).a, 0.8f);
}
