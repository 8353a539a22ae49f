// The screen adjustment mode driven frame by frame: the fade-in that ignores input, moves pulled
// back into 80 to 100, confirmation that stores the values, and the close with or without the
// system data write.
#include "core/overlay/ScreenControl.h"

#include "../SmallModeTestSupport.h"
#include "ambrix/input/AXPadConSystem.h"
#include "core/picture/Ipu.h"
#include "core/overlay/PeripheralModeCreators.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/systemdata/SystemDataOption.h"
#include "TestTextures.h"

namespace {

using modetest::SmallModeTest;

class ScreenControlTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        registerPeripheralModeCreators();
        SystemDataOption::resetToDefaults();
        startInput();
    }
    void TearDown() override {
        SystemDataOption::resetToDefaults();
        SmallModeTest::TearDown();
    }
    ScreenControl* open(bool saveAfter) {
        GAMEMODE_CREATE_DATA request(GAME_MODE_TYPE_SCREEN_CONTROLLER);
        request.m_screenControlFlag = saveAfter;
        manager->requestPush(0, request);
        manager->processRequests();
        return top<ScreenControl>(0);
    }
    // One frame with exactly these keys held.
    void step(std::initializer_list<const char*> keys, float dt = 1.0f / 60.0f) {
        holdKeys(keys);
        frame(dt);
        manager->processRequests();
    }
    static const char* key(int button) { return ambrix::kDefaultKeyBindings[button]; }
};

TEST_F(ScreenControlTest, InputWaitsForTheFadeInAndMovesStayInsideTheRange) {
    SystemDataOption::setScreenAreaX(90);
    SystemDataOption::setScreenAreaY(85);
    ScreenControl* mode = open(false);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getState(), ScreenControl::STATE_FADE_IN);
    EXPECT_EQ(mode->getController()->getColumn(), 90);
    EXPECT_EQ(mode->getController()->getRow(), 85);
    // START during the fade-in does nothing.
    step({key(ambrix::INPUT_START)});
    step({});
    EXPECT_EQ(mode->getState(), ScreenControl::STATE_FADE_IN);
    for (int i = 0; i < 40 && mode->getState() == ScreenControl::STATE_FADE_IN; ++i)
        step({});
    ASSERT_EQ(mode->getState(), ScreenControl::STATE_ADJUST);

    step({key(ambrix::INPUT_LEFT)});
    step({});
    EXPECT_EQ(SystemDataOption::getScreenAreaX(), 89);
    mode->getController()->setPosition(80, 100);
    step({key(ambrix::INPUT_LEFT)});
    step({});
    EXPECT_EQ(mode->getController()->getColumn(), 80);
    EXPECT_EQ(SystemDataOption::getScreenAreaX(), 80);
    EXPECT_EQ(SystemDataOption::getScreenAreaY(), 100);
}

TEST_F(ScreenControlTest, ConfirmingStoresTheValuesAndTheModeLeavesTwoFramesAfterTheFadeOut) {
    SystemDataOption::setScreenAreaX(95);
    SystemDataOption::setScreenAreaY(97);
    ScreenControl* mode = open(false);
    for (int i = 0; i < 40 && mode->getState() == ScreenControl::STATE_FADE_IN; ++i)
        step({});
    step({key(ambrix::INPUT_START)});
    EXPECT_EQ(mode->getState(), ScreenControl::STATE_CONFIRMED);
    EXPECT_TRUE(mode->getPicture()->isFading());
    int frames = 0;
    while (manager->findMode(GAME_MODE_TYPE_SCREEN_CONTROLLER, 0) != nullptr && frames < 60) {
        step({});
        ++frames;
    }
    // The fade-out's 30 steps end in the update of frame 29 after the confirmation; frame 30 sees
    // it over (state 2, stored, on to 4), frames 31 and 32 close and request the removal.
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(SystemDataOption::getScreenAreaX(), 95);
    EXPECT_EQ(SystemDataOption::getScreenAreaY(), 97);
}

TEST_F(ScreenControlTest, WithSaveAfterTheSystemDataIsWrittenBeforeTheModeCloses) {
    ScreenControl* mode = open(true);
    ASSERT_NE(mode->getSaveManager(), nullptr);
    for (int i = 0; i < 40 && mode->getState() == ScreenControl::STATE_FADE_IN; ++i)
        step({});
    step({key(ambrix::INPUT_START)});
    for (int i = 0; i < 40 && mode->getState() == ScreenControl::STATE_CONFIRMED; ++i)
        step({});
    ASSERT_EQ(mode->getState(), ScreenControl::STATE_SAVING);
    // The system file is written at once; the next poll answers (any status moves on) and the
    // mode closes two frames later.
    int frames = 0;
    while (manager->findMode(GAME_MODE_TYPE_SCREEN_CONTROLLER, 0) != nullptr && frames < 10) {
        step({});
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    saveRequestFlags() = SaveRequestFlags{};
}

// The pictures make their buffers on the device, so it outlives the modes (members go after TearDown).
class ScreenControlDrawTest : public ScreenControlTest {
protected:
    testsupport::TestGraphicsDevice device;
};

TEST_F(ScreenControlDrawTest, ThePicturesDrawWithoutTheDepthTestAndLeaveItOn) {
    ASSERT_NE(device.get(), nullptr);
    ScreenControl* mode = open(false);
    ASSERT_NE(mode, nullptr);
    device->setDepthTestEnable(false);
    EXPECT_TRUE(mode->render());
    EXPECT_TRUE(device->getRecordCache().depthTest);
}

} // namespace
