// The input layer over device input: an SDL virtual pad and pushed key events reach the logical
// buttons the game reads, with the settings file's default bindings, through DirectInput and,
// without a DirectInput interface, through XInput with its rumble; presses that begin and end
// between two frames.
#include "InputTestSupport.h"
#include "vxgl/input/StandardPad.h"

#include <string>
#include <vector>

using namespace ambrix;
using inputtest::InputLayerTest;

namespace {

class DevicePadTest : public InputLayerTest {
protected:
    void SetUp() override {
        InputLayerTest::SetUp();
        unsetenv("NERITH_INPUT_SCRIPT");
        ASSERT_TRUE(platform::startDeviceInput());
    }
    void TearDown() override {
        InputLayerTest::TearDown();
        platform::stopDeviceInput();
        platform::resetScriptedInput();
    }
    // One update as the program runs it: the message pump, then the layer's update.
    static void update() {
        platform::pumpDeviceInput();
        updateInput();
    }
    static void press(int pad, platform::VirtualPadButton button, bool down) {
        platform::setVirtualPadButton(pad, button, down);
        update();
    }
    // What the frame sees of a button: P newly pressed, H held, - up.
    static char frameSees(int button) {
        return isButtonInput(button, 1) ? 'P' : isButtonInput(button, 0) ? 'H' : '-';
    }
};

} // namespace

TEST_F(DevicePadTest, SouthDecidesEastCancelsAndTheDpadMovesWithTheDefaultBindings) {
    const int pad = platform::attachVirtualPad(5);
    ASSERT_GE(pad, 0);
    platform::pumpDeviceInput();
    start();
    ASSERT_NE(getInputPad(), nullptr);
    EXPECT_EQ(getInputPad()->getMotorCount(), 0); // a DirectInput pad

    press(pad, platform::VirtualPadButton::south, true);
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
    EXPECT_FALSE(isButtonInput(INPUT_CROSS, 0));
    press(pad, platform::VirtualPadButton::south, true);
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 1)); // held: pressed once
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 0));
    press(pad, platform::VirtualPadButton::south, false);
    press(pad, platform::VirtualPadButton::east, true);
    EXPECT_TRUE(isButtonInput(INPUT_CROSS, 1));
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 0));
    press(pad, platform::VirtualPadButton::east, false);
    press(pad, platform::VirtualPadButton::north, true);
    EXPECT_TRUE(isButtonInput(INPUT_TRIANGLE, 1));
    press(pad, platform::VirtualPadButton::north, false);
    press(pad, platform::VirtualPadButton::start, true);
    EXPECT_TRUE(isButtonInput(INPUT_START, 1));
    press(pad, platform::VirtualPadButton::start, false);
    press(pad, platform::VirtualPadButton::dpadDown, true);
    EXPECT_TRUE(isButtonInput(INPUT_DOWN, 1));
    EXPECT_FALSE(isButtonInput(INPUT_UP, 0));
    press(pad, platform::VirtualPadButton::dpadDown, false);
    EXPECT_FALSE(isButtonInput(INPUT_DOWN, 0));
}

TEST_F(DevicePadTest, APadUnpluggedAndPluggedInAgainDecidesThroughTheSamePad) {
    const int pad = platform::attachVirtualPad(6);
    ASSERT_GE(pad, 0);
    platform::pumpDeviceInput();
    start();
    vxgl::CDX11StandardPad* opened = getInputPad();
    ASSERT_NE(opened, nullptr);
    platform::setVirtualPadButton(pad, platform::VirtualPadButton::south, true);
    platform::detachVirtualPad(pad);
    update();
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 0));
    for (int i = 0; i < kDevicePollInterval; ++i)
        update();
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 0));

    const int again = platform::attachVirtualPad(6);
    ASSERT_GE(again, 0);
    // The pad finds its device gone on the first update, acquires it again and reads it on the next.
    press(again, platform::VirtualPadButton::south, true);
    update();
    EXPECT_EQ(getInputPad(), opened);
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 0));
    press(again, platform::VirtualPadButton::south, false);
    press(again, platform::VirtualPadButton::south, true);
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
}

TEST_F(DevicePadTest, KeysFromKeyEventsDriveTheirBindings) {
    start();
    ASSERT_TRUE(platform::pushDeviceKeyEvent(40, true)); // Enter, bound under CROSS: decide
    update();
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
    ASSERT_TRUE(platform::pushDeviceKeyEvent(40, false));
    ASSERT_TRUE(platform::pushDeviceKeyEvent(41, true)); // Escape: cancel
    update();
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 0));
    EXPECT_TRUE(isButtonInput(INPUT_CROSS, 1));
    ASSERT_TRUE(platform::pushDeviceKeyEvent(41, false));
    ASSERT_TRUE(platform::pushDeviceKeyEvent(26, true)); // W: the left stick up
    update();
    float x = 1.0f, y = 0.0f;
    getLeftStick(&x, &y, "", 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_GT(y, 0.5f);
}

TEST_F(DevicePadTest, WithoutDirectInputThePadIsAnXInputPadThatRumblesThroughSdl) {
    platform::setDirectInputAvailable(false);
    const int pad = platform::attachVirtualPad(8);
    ASSERT_GE(pad, 0);
    platform::pumpDeviceInput();
    start();
    vxgl::CDX11StandardPad* opened = getInputPad();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->getMotorCount(), 2);
    press(pad, platform::VirtualPadButton::south, true);
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
    startPadVibration(1.0f, 1.0f, 0, 0.5f);
    update(); // the pad sends the speeds, the next pump gives them to SDL
    update();
    EXPECT_EQ(platform::virtualPadRumble(pad).wLeftMotorSpeed, 65535);
    EXPECT_EQ(platform::virtualPadRumble(pad).wRightMotorSpeed, 65535);
}

TEST_F(DevicePadTest, EveryKeyPressBetweenTwoFramesIsTakenOnceWhateverTheFrameRate) {
    start();
    struct Case {
        const char* name;
        std::vector<std::vector<bool>> eventsBeforeFrame; // Enter's key events (down or up) before each update
        const char* seen;
    };
    const Case cases[] = {
        {"a tap between two frames", {{true, false}, {}, {}}, "P--"},
        {"a press held across frames", {{true}, {}, {}, {false}, {}}, "PHH--"},
        {"a double tap between two frames", {{true, false, true, false}, {}, {}, {}, {}}, "P-P--"},
        {"a held key let go and pressed again between two frames", {{true}, {false, true}, {}, {}}, "P-PH"},
        {"a held key's repeated events", {{true, true}, {true}, {false}}, "PH-"},
    };
    for (const Case& c : cases) {
        std::string seen;
        for (const std::vector<bool>& events : c.eventsBeforeFrame) {
            for (bool down : events)
                ASSERT_TRUE(platform::pushDeviceKeyEvent(40, down)) << c.name; // Enter: CIRCLE, decide
            update();
            seen += frameSees(INPUT_CIRCLE);
        }
        EXPECT_EQ(seen, c.seen) << c.name;
        // Let go, for the next case.
        ASSERT_TRUE(platform::pushDeviceKeyEvent(40, false));
        update();
        update();
    }
}

TEST_F(DevicePadTest, APadButtonTappedBetweenTwoFramesIsTakenOnce) {
    const int pad = platform::attachVirtualPad(9);
    ASSERT_GE(pad, 0);
    platform::pumpDeviceInput();
    start();
    // The pump runs on its own beat, several times a frame when the frames are slow: a tap that
    // the pumps see down and then up before the frame's read.
    auto tap = [pad] {
        platform::setVirtualPadButton(pad, platform::VirtualPadButton::south, true);
        platform::pumpDeviceInput();
        platform::setVirtualPadButton(pad, platform::VirtualPadButton::south, false);
        platform::pumpDeviceInput();
    };
    std::string seen;
    tap();
    update();
    seen += frameSees(INPUT_CIRCLE);
    update();
    seen += frameSees(INPUT_CIRCLE);
    tap();
    tap();
    for (int i = 0; i < 4; ++i) {
        update();
        seen += frameSees(INPUT_CIRCLE);
    }
    platform::setVirtualPadButton(pad, platform::VirtualPadButton::south, true);
    for (int i = 0; i < 3; ++i) {
        update();
        seen += frameSees(INPUT_CIRCLE);
    }
    EXPECT_EQ(seen, "P-P-P-PHH");
}
