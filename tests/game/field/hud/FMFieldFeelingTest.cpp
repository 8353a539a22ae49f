// The feeling gauge at 1/60 s frames over a layout whose bar animation runs frames 0 to 100: the
// value capped at 100, the hold and the fill, adds that start from the value shown, and the
// character groups whose slot opens only after an event.
#include <gtest/gtest.h>

#include "HudLayoutFixtures.h"
#include "ambrix/layout/AXLayout.h"
#include "field/hud/FMFieldFeeling.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

using hudtest::kFrame;

namespace {

class FMFieldFeelingTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        UserDataEvent::reset();
        hudtest::addLayout("05_field_feeling", {{"Root_fld_feeling", 0}},
                           {{"Tag_fld_feeling_in", 6},
                            {"Tag_fld_feeling_out", 6},
                            {"Tag_fld_feeling_0to100_0", 100},
                            {"Tag_fld_feeling_0to100_1", 100},
                            {"Tag_fld_feeling_act", 6}});
        feeling = std::make_unique<FMFieldFeeling>();
        gauge = feeling->getGauge();
    }
    void TearDown() override {
        feeling.reset();
        hudtest::HudTest::TearDown();
        UserDataEvent::reset();
    }
    // Frames until the gauge stops animating (at most ten seconds' worth).
    int framesUntilIdle() {
        int n = 0;
        while (feeling->isAnimating() && n < 600) {
            feeling->update(kFrame);
            ++n;
        }
        return n;
    }
    std::unique_ptr<FMFieldFeeling> feeling;
    FMFeelingGauge* gauge = nullptr;
};

} // namespace

TEST_F(FMFieldFeelingTest, ShowCapsAtAHundredAndAddFillsAfterTheHold) {
    feeling->add(10);
    EXPECT_FALSE(feeling->isAnimating()) << "add while hidden does nothing";
    gauge->show(150);
    EXPECT_EQ(gauge->getValue(), 100);
    feeling->add(5);
    EXPECT_FALSE(feeling->isAnimating()) << "nothing above 100";

    gauge->show(80);
    EXPECT_FLOAT_EQ(gauge->getBarAnim()->getCurrentFrame(), 80.0f);
    feeling->add(30);
    EXPECT_FLOAT_EQ(gauge->getTargetFrame(), 100.0f) << "capped at 100";
    feeling->update(kFrame);
    for (int i = 0; i < 10; ++i)
        feeling->update(kFrame);  // the in animation replays first
    EXPECT_EQ(gauge->getFillState(), FMFeelingGauge::kHolding);
    EXPECT_FLOAT_EQ(gauge->getTargetBarAnim()->getCurrentFrame(), 100.0f) << "the goal marker jumps at once";
    EXPECT_FLOAT_EQ(gauge->getBarAnim()->getCurrentFrame(), 80.0f);
    // Hold 1.5 s, then fill 1.5 s: about 180 frames in all.
    const int frames = 11 + framesUntilIdle();
    EXPECT_NEAR(frames, 180 + 11, 6);
    EXPECT_FLOAT_EQ(gauge->getBarAnim()->getCurrentFrame(), 100.0f);
    EXPECT_EQ(gauge->getValue(), 80) << "the value shown is not changed by the fill";

    // A second add starts from the value shown again.
    feeling->add(10);
    EXPECT_FLOAT_EQ(gauge->getTargetFrame(), 90.0f);
}

TEST_F(FMFieldFeelingTest, RangeShowsFromAndFillsToAndHideGoesOut) {
    feeling->showRange(20, 150);
    EXPECT_EQ(gauge->getValue(), 20);
    EXPECT_FLOAT_EQ(gauge->getTargetFrame(), 100.0f);
    framesUntilIdle();
    EXPECT_TRUE(gauge->getRoot()->isVisible());
    feeling->hide();
    EXPECT_TRUE(feeling->isShown()) << "while the out animation plays";
    for (int i = 0; i < 10; ++i)
        feeling->update(kFrame);
    EXPECT_FALSE(feeling->isShown());
    EXPECT_FALSE(gauge->getRoot()->isVisible());
}

TEST_F(FMFieldFeelingTest, SlotsOfCharacterGroups) {
    struct Case {
        int32_t group, slot;
    };
    for (const Case& c : {Case{3, 36}, Case{4, -1}, Case{5, 38}, Case{6, 39}, Case{7, -1}, Case{8, -1}, Case{9, 42},
                          Case{14, 47}, Case{2, -1}, Case{15, -1}, Case{-1, -1}})
        EXPECT_EQ(FMFieldFeeling::slotOfGroup(c.group), c.slot) << c.group;
    UserDataEvent::setExecuted(203, true, 0);
    UserDataEvent::setExecuted(194, true, 0);
    EXPECT_EQ(FMFieldFeeling::slotOfGroup(4), 37);
    EXPECT_EQ(FMFieldFeeling::slotOfGroup(7), 40);
    EXPECT_EQ(FMFieldFeeling::slotOfGroup(8), 41);
    EXPECT_EQ(FMFieldFeeling::slotOfCharacter(-1), -1);

    UserDataEvent::setFlagValue(40, 65);
    feeling->showSlot(33);
    EXPECT_FALSE(feeling->isShown()) << "slots below 34 show nothing";
    feeling->showSlot(40);
    EXPECT_TRUE(feeling->isShown());
    EXPECT_EQ(gauge->getValue(), 65);
}
