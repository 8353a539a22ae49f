// The text marquee on its own: starting rules, the phases of a run and how a looping marquee
// wraps, with and without a seamless copy.
#include <gtest/gtest.h>

#include "screenlayout/TextBoxPane.h"

using namespace vxgl::scl;

namespace {

struct MarqueeRig {
    MarqueeRig(uint32_t text, uint32_t box, uint16_t gap = 0) {
        attributes.alignment = 0x00;
        marquee.attributes = &attributes;
        marquee.gap = gap;
        marquee.setTextSize(text, 20);
        marquee.setBoxSize(box, 20);
    }
    S_TEXT_ATTRIBUTES attributes;
    S_TEXT_MARQUEE marquee;
};

} // namespace

TEST(TextMarqueeTest, StartIsRefusedForZeroSizesOrTextThatFits) {
    struct Case {
        uint32_t text, box;
        bool onlyWhenOverflowing;
        bool starts;
    };
    for (const Case& c : {Case{50, 40, true, true}, Case{40, 40, true, false}, Case{30, 40, true, false},
                          Case{30, 40, false, true}, Case{0, 40, false, false}, Case{50, 0, false, false}}) {
        MarqueeRig rig(c.text, c.box);
        rig.marquee.onlyWhenOverflowing = c.onlyWhenOverflowing ? 1 : 0;
        EXPECT_EQ(rig.marquee.start(true), c.starts) << c.text << " in " << c.box;
    }
    MarqueeRig rig(50, 40);
    ASSERT_TRUE(rig.marquee.start(true));
    EXPECT_FALSE(rig.marquee.setDirection(1)) << "setters are refused while running";
    EXPECT_FALSE(rig.marquee.setTextSize(10, 10));
}

TEST(TextMarqueeTest, AOnceMarqueePassesItsPhasesAndStops) {
    MarqueeRig rig(30, 20);
    rig.marquee.setLoopMode(0);
    rig.marquee.startDelay = 2;
    ASSERT_TRUE(rig.marquee.start(true));
    EXPECT_FLOAT_EQ(rig.attributes.offsetX, 0.0f) << "placed at phase 1";
    EXPECT_FALSE(rig.marquee.isRunning(false)) << "waiting out its delay";
    EXPECT_EQ(rig.marquee.step(), 0);
    EXPECT_EQ(rig.marquee.step(), 0);
    EXPECT_EQ(rig.marquee.step(), 1);
    EXPECT_FLOAT_EQ(rig.attributes.offsetX, -1.0f);
    int32_t steps = 1;
    while (rig.marquee.step() == 1 && steps < 1000)
        ++steps;
    // From the box length (20) to the total travel (50), one unit a step.
    EXPECT_EQ(steps, 30);
    EXPECT_EQ(rig.marquee.phase, 3);
    EXPECT_EQ(rig.marquee.active, 0);
    EXPECT_EQ(rig.marquee.step(), 1) << "a finished marquee is idle";
}

TEST(TextMarqueeTest, ALoopWrapsToTheEnteringPlaceOrContinuesFromItsCopy) {
    MarqueeRig plain(30, 20);
    ASSERT_TRUE(plain.marquee.start(true));
    plain.marquee.position = plain.marquee.totalTravel;
    plain.marquee.phase = 2;
    EXPECT_EQ(plain.marquee.step(), 1);
    EXPECT_EQ(plain.marquee.wrapCount, 1);
    // Back to the entering place (align + box) and one step on.
    EXPECT_FLOAT_EQ(plain.attributes.offsetX, 20.0f - 1.0f);
    EXPECT_FLOAT_EQ(plain.marquee.position, 1.0f);

    MarqueeRig seamless(30, 20, 10);
    ASSERT_TRUE(seamless.marquee.start(true));
    seamless.marquee.position = seamless.marquee.totalTravel;
    seamless.marquee.phase = 2;
    ASSERT_TRUE(seamless.marquee.isWrapCopyVisible());
    float copyX = 0.0f;
    seamless.marquee.getWrapCopyOffset(&copyX, nullptr);
    EXPECT_FLOAT_EQ(copyX, 30.0f - 50.0f + 20.0f + 10.0f);
    EXPECT_EQ(seamless.marquee.step(), 1);
    EXPECT_FLOAT_EQ(seamless.attributes.offsetX, copyX - 1.0f) << "the copy becomes the text";
    EXPECT_EQ(seamless.marquee.wrapCount, 1);
}
