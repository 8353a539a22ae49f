// A character's skin-string controller without strings: the settle step count of a reset, the
// fixed motion ranges, a base the table does not know, and the dynamics-validity answers.
#include "event/chara/CharaSkinStringController.h"

#include <gtest/gtest.h>

#include <string>

#include "data/character/DynamicsValidityXml.h"
#include "data/tags/TagTables.h"

namespace {

TEST(CharaSkinStringControllerTest, AResetSettlesForTwiceItsSecondsPlusOneStep) {
    EXPECT_EQ(CharaSkinStringController::settleSteps(1.0f), 120) << "the quotient lies just below 121";
    EXPECT_EQ(CharaSkinStringController::settleSteps(0.0f), 1);
    EXPECT_EQ(CharaSkinStringController::settleSteps(0.5f), 60) << "just below 61";
}

TEST(CharaSkinStringControllerTest, MotionRangesAreEightFixedFrameRanges) {
    struct Case {
        int32_t index;
        bool found;
        float start, end;
    };
    const Case cases[] = {{0, true, 0.0f, 1.3f}, {1, true, 1.8f, 88.0f / 30.0f}, {7, true, 10.9f, 12.0f},
                          {8, false, 0.0f, 0.0f}, {-1, false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        float start = -5.0f;
        float end = -5.0f;
        EXPECT_EQ(CharaSkinStringController::getMotionRange(c.index, start, end), c.found) << c.index;
        EXPECT_FLOAT_EQ(start, c.start) << c.index;
        EXPECT_FLOAT_EQ(end, c.end) << c.index;
    }
}

TEST(CharaSkinStringControllerTest, WithoutAnOwnerOrTableNothingIsBuilt) {
    CharaSkinStringController controller(nullptr);
    controller.setup();
    controller.requestReset(1.0f);
    controller.update(0.1f);
    controller.updateEnabledByMotion();
    EXPECT_TRUE(controller.getStrings().empty());
    EXPECT_EQ(controller.getModelObject(), nullptr);
    EXPECT_TRUE(controller.isResetPending()) << "nothing steps without an owner";
}

// The dynamics-validity table decides a string by its swing numbers: listed to enable, the string
// is on (2); listed to disable, off (1); otherwise (no table, base, motion or number) the bones.
TEST(CharaSkinStringControllerTest, TheValidityTableSwitchesStringsByTheirSwingNumber) {
    EXPECT_EQ(CharaSkinStringController::validityOf(3, 7, 0), 0) << "no table";
    DynamicsValidityXml* table = DynamicsValidityXml::createInstance();
    ASSERT_NE(table, nullptr);
    const std::string text = "<root><r motion_tag='WAIT' enable_sno_00='1' disable_sno_00='2'/></root>";
    ASSERT_TRUE(table->parseFile(3, text.data(), text.size()));
    const int32_t wait = findCharaMotionTag("MOTION_WAIT");
    ASSERT_GE(wait, 0);
    EXPECT_EQ(CharaSkinStringController::validityOf(3, wait, 1), 2);
    EXPECT_EQ(CharaSkinStringController::validityOf(3, wait, 2), 1);
    EXPECT_EQ(CharaSkinStringController::validityOf(3, wait, 0), 0) << "a string not listed";
    EXPECT_EQ(CharaSkinStringController::validityOf(4, wait, 1), 0) << "another base";
    EXPECT_EQ(CharaSkinStringController::validityOf(3, wait + 1, 1), 0) << "another motion";
    DynamicsValidityXml::releaseInstance();
}

} // namespace
