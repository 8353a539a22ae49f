/*
 * Sets scripted keys, controllers and an XInput pad, runs the input layer's update, and checks
 * what the layer then reports as buttons, sticks, camera axes, motor speeds and captions. A
 * scripted change counts only once an update has sampled it: key() does both, while the platform
 * setters need an updateInput() after them. Queries with mode 0 ask whether a button is held, with
 * mode 1 whether this update newly pressed it. Profile bindings, input scripts and the choice of
 * DirectInput or XInput are set before the layer is started.
 */
#include "InputTestSupport.h"
#include "platform/input/Power.h"
#include "vxgl/input/StandardPad.h"

using namespace ambrix;
using inputtest::InputLayerTest;

namespace {

using InputTest = InputLayerTest;

// Sets only the first word, which is enough to give a scripted controller distinct identifiers.
platform::Guid guidOf(uint32_t word) {
    platform::Guid guid;
    guid.data1 = word;
    return guid;
}

} // namespace

// Calls initInput() directly so that updates are counted from the first one. The key is down all
// along, yet must stay unseen until the update numbered kDevicePollInterval.
TEST_F(InputTest, DevicesOpenAtTheSixtiethUpdate) {
    initInput();
    platform::setScriptedKey(platform::kKeyEnter, true);
    for (int i = 1; i < kDevicePollInterval; ++i) {
        updateInput();
        ASSERT_FALSE(isButtonInput(INPUT_CIRCLE, 0)) << "update " << i;
    }
    // The keyboard opens with the key already down, so this one update makes it both held and
    // newly pressed.
    updateInput();
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 0));
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
}

TEST_F(InputTest, PressIsReportedInExactlyOneFrame) {
    start();
    // Taken before the press, since only growth of the counter matters, not its value.
    const uint64_t activity = platform::userActivityCount();
    key(platform::kKeyEnter, true);
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
    EXPECT_TRUE(isAnyButtonPressed("", false));
    EXPECT_GT(platform::userActivityCount(), activity);
    // Setting the key down again without a release is no new press: the button stays held and mode
    // 1 stays false.
    for (int frame = 0; frame < 6; ++frame) {
        key(platform::kKeyEnter, true);
        EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 1)) << frame;
        EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 0)) << frame;
    }
    key(platform::kKeyEnter, false);
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 0));
    key(platform::kKeyEnter, true);
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
    // Mode 2 answers false even though modes 0 and 1 would both answer true here.
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 2));
    EXPECT_FALSE(isDirectionInput(7, 0));
    EXPECT_FALSE(isButtonInput(INPUT_MOVE_UP, 0)); // stick buttons cannot be queried
}

TEST_F(InputTest, NoKeyReadsHeldOrPressedOnceTheLayerIsShutDown) {
    start();
    key(platform::kKeyEnter, true);
    ASSERT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
    float x = 9, y = 9;
    // W is held so that the stick would read 127/128 if key state outlived the shut-down; the 9 in
    // y shows that zero is really written.
    key(code("W"), true);
    shutdownInput();
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 0));
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 1));
    EXPECT_FALSE(isAnyButtonPressed("", true));
    getLeftStick(&x, &y, "", 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
}

TEST_F(InputTest, DirectionPressesCountForAnyButtonOnlyWhenAsked) {
    start();
    key(platform::kKeyDownArrow, true);
    EXPECT_TRUE(isDirectionInput(1, 1));
    EXPECT_FALSE(isAnyButtonPressed("", false));
    EXPECT_TRUE(isAnyButtonPressed("", true));
    EXPECT_TRUE(noOtherButtonHeld(INPUT_DOWN));
    EXPECT_FALSE(noOtherButtonHeld(INPUT_SQUARE));
    // No update runs here; the key() below samples this release together with its own press. Down
    // must be up by then, or it would count as another button held.
    platform::setScriptedKey(platform::kKeyDownArrow, false);
    key(code("KEY_1"), true); // L2 is never looked at
    EXPECT_TRUE(noOtherButtonHeld(INPUT_SQUARE));
}

TEST_F(InputTest, KeyboardSticksAndCamera) {
    start();
    float x = 9, y = 9;
    key(code("W"), true);
    getLeftStick(&x, &y, "", 0.0f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 127.0f / 128);
    key(code("S"), true); // up wins over down
    getLeftStick(&x, &y, "", 0.0f);
    EXPECT_FLOAT_EQ(y, 127.0f / 128);
    // A held key deflects the stick by 127/128, about 0.992, which is below 0.995 and so reads as
    // zero.
    getLeftStick(&x, &y, "", 0.995f); // inside a dead zone this wide
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_TRUE(isPadStickPosition(0.5f));
    platform::setScriptedKey(code("W"), false);
    platform::setScriptedKey(code("S"), false);
    key(code("J"), true); // CAMERA_LEFT
    // Left and up are both negative for the camera, whereas up on the left stick is positive.
    EXPECT_FLOAT_EQ(getCameraInput(1), -127.0f / 128);
    key(code("I"), true); // CAMERA_UP
    EXPECT_FLOAT_EQ(getCameraInput(0), -127.0f / 128);
    key(code("E"), true); // R1
    EXPECT_FLOAT_EQ(getCameraInput(2), 1.0f);
    // R1 is still held, so the two opposite directions cancel to 0.
    key(code("KEY_3"), true); // R2 as well
    EXPECT_FLOAT_EQ(getCameraInput(2), 0.0f);
    EXPECT_FLOAT_EQ(getCameraInput(3), 0.0f);
}

TEST_F(InputTest, PadButtonsFollowBindingsAndSurviveNoFlushAsPresses) {
    const int index = platform::attachScriptedController(guidOf(1), guidOf(0));
    start();
    ASSERT_NE(getInputPad(), nullptr);
    EXPECT_FLOAT_EQ(getInputPad()->getDeadZone(), kPadDeadZone);
    platform::DiJoyState2 state;
    // The hat has to be centred explicitly, because in DirectInput a hat value of 0 means up.
    state.rgdwPOV[0] = platform::kPovCentred;
    state.rgbButtons[2] = 0x80; // bound as CROSS: drives slot 2, which logical CIRCLE reads
    state.lY = -128;
    platform::setScriptedControllerState(index, state);
    updateInput();
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
    EXPECT_FALSE(isButtonInput(INPUT_CROSS, 0));
    float x = 9, y = 9;
    getLeftStick(&x, &y, "", 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f); // MOVE_UP is bound to a button, whose axis value is 0

    state.rgbButtons[2] = 0;
    platform::setScriptedControllerState(index, state);
    updateInput();
    // The release was sampled by the update above, so without the flush this would be reported as
    // a new press. The flush takes the button as already down.
    state.rgbButtons[2] = 0x80;
    state.rgdwPOV[0] = 9000;
    platform::setScriptedControllerState(index, state);
    flushInput();
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 1));
    updateInput();
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 1)); // held across the flush: no new press
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 0));
    EXPECT_TRUE(isButtonInput(INPUT_RIGHT, 0)); // hat 9000 sets the D-pad's right slot
}

TEST_F(InputTest, PadAxisBindingsDriveSticksAndButtons) {
    // The default binding of MOVE_UP ignores the axis, so the axis bindings go into the profile
    // before the layer starts.
    m_profile.setInt(kGamePadSection, "MOVE_UP", makePadBinding(PAD_SOURCE_Y, 1));
    m_profile.setInt(kGamePadSection, "MOVE_LEFT", makePadBinding(PAD_SOURCE_X, 1));
    m_profile.setInt(kGamePadSection, "SQUARE", makePadBinding(PAD_SOURCE_Z, 0));
    const int index = platform::attachScriptedController(guidOf(1), guidOf(0));
    start();
    platform::DiJoyState2 state;
    state.rgdwPOV[0] = platform::kPovCentred;
    state.lY = -100; // stick up
    state.lX = 60;
    state.lZ = 1; // any positive deflection presses
    platform::setScriptedControllerState(index, state);
    updateInput();
    float x = 0, y = 0;
    getLeftStick(&x, &y, "", 0.0f);
    // A raw -100 on Y gives 99/128 upwards, while a raw 60 on X gives 60/128 to the right,
    // although only MOVE_LEFT was bound.
    EXPECT_FLOAT_EQ(y, 99.0f / 128);
    EXPECT_FLOAT_EQ(x, 60.0f / 128);
    EXPECT_TRUE(isButtonInput(INPUT_SQUARE, 1));
    // The opposite sign does not press the button, so the smallest negative value releases it.
    state.lZ = -1;
    platform::setScriptedControllerState(index, state);
    updateInput();
    EXPECT_FALSE(isButtonInput(INPUT_SQUARE, 0));
}

TEST_F(InputTest, VibrationPlaysStopsAndObeysTheSwitch) {
    // The pad opened through XInput has two motors; a DirectInput pad has none to test.
    platform::setDirectInputAvailable(false);
    platform::setScriptedXInputPad(0, true, {});
    start();
    vxgl::CDX11StandardPad* pad = getInputPad();
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(pad->getMotorCount(), 2);

    startPadVibration(1.0f, 1.0f, 0, 0.5f);
    EXPECT_EQ(pad->getMotorSpeed(0), 65535);
    startPadVibration(0.25f, 0.25f, 0, 0.5f); // already playing: ignored
    EXPECT_EQ(pad->getMotorSpeed(1), 65535);
    // Motor speeds reach XInput only with the pad's update, not when the vibration starts.
    updateInput();
    EXPECT_EQ(platform::scriptedXInputVibration(0).wLeftMotorSpeed, 65535);
    // The vibration lasts 0.5: after 0.3 it still plays, and after three steps, 0.9 in total, the
    // motors are at 0.
    updatePadVibration(0.3f);
    EXPECT_EQ(pad->getMotorSpeed(0), 65535);
    updatePadVibration(0.3f);
    updatePadVibration(0.3f);
    EXPECT_EQ(pad->getMotorSpeed(0), 0);

    setVibrationEnabled(0);
    EXPECT_FALSE(isVibrationEnabled());
    // Started while switched off, the vibration is kept but silent. The ten steps below add up to
    // 3.0, well past its 0.5, so it could not play after the switch if they counted.
    startPadVibration(1.0f, 1.0f, 0, 0.5f);
    EXPECT_EQ(pad->getMotorSpeed(0), 0);
    for (int i = 0; i < 10; ++i)
        updatePadVibration(0.3f);
    EXPECT_EQ(pad->getMotorSpeed(0), 0);
    setVibrationEnabled(1);
    updatePadVibration(0.1f); // the curve did not advance while switched off
    EXPECT_EQ(pad->getMotorSpeed(0), 65535);
}

TEST_F(InputTest, WithoutDevicesEverythingReadsIdle) {
    // This takes the keyboard away as well as the pad, which is why Enter reads as up below.
    platform::setDirectInputAvailable(false);
    start();
    EXPECT_EQ(getInputPad(), nullptr);
    key(platform::kKeyEnter, true);
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 0));
    float x = 9, y = 9;
    getRightStick(&x, &y, "", 0.1f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FALSE(isRawKeyInput(platform::kKeyEnter, 0));
    // With no pad there is nothing to check; the calls only have to return.
    startPadVibration(1.0f, 1.0f, 0, 0.5f);
    updatePadVibration(0.1f);
}

TEST_F(InputTest, KeyboardReadFailureReadsAllKeysUp) {
    start();
    key(platform::kKeyEnter, true);
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 0));
    platform::setKeyboardReadFails(true);
    updateInput();
    EXPECT_FALSE(isButtonInput(INPUT_CIRCLE, 0));
    platform::setKeyboardReadFails(false);
    updateInput();
    // Enter was down throughout, but the failed read counted as a release, so the first good read
    // is a new press.
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
}

TEST_F(InputTest, InputScriptDrivesTheLayerFrameByFrame) {
    platform::InputScript script;
    // Enter goes down at frame 61 and up at frame 63, counted from 0. Both lie after the devices
    // have opened, and frame 62 is merely held, so only frame 61 may report a press.
    ASSERT_TRUE(platform::parseInputScript("61 ENTER\n63\n", &script, nullptr));
    platform::setInputScript(script);
    initInput();
    bool pressed[66] = {};
    for (int frame = 0; frame < 66; ++frame) {
        updateInput();
        pressed[frame] = isButtonInput(INPUT_CIRCLE, 1);
    }
    for (int frame = 0; frame < 66; ++frame)
        EXPECT_EQ(pressed[frame], frame == 61) << frame;
}

// The captions a frame's polls leave for the button help: a second caption of other text moves
// the first to the earlier table, an empty caption leaves both alone, and clearing forgets all.
TEST_F(InputTest, PollsKeepTheLatestAndAnEarlierCaptionPerButton) {
    start();
    clearInputCaptions();
    // Two buffers of the same text: equality is by text, not by pointer.
    const char decide[] = "Decide";
    const char decideAgain[] = "Decide";
    // No key is down in this test: a poll records its caption whether or not the button is
    // pressed.
    isButtonInput(INPUT_CIRCLE, 1, decide);
    isButtonInput(INPUT_CIRCLE, 1, decideAgain);
    EXPECT_STREQ(getButtonCaption(INPUT_CIRCLE), "Decide");
    EXPECT_EQ(getEarlierButtonCaption(INPUT_CIRCLE), nullptr) << "the same text is no earlier caption";
    isButtonInput(INPUT_CIRCLE, 0, "Talk");
    isButtonInput(INPUT_CIRCLE, 0, "");
    isButtonInput(INPUT_CIRCLE, 0, nullptr);
    EXPECT_STREQ(getButtonCaption(INPUT_CIRCLE), "Talk");
    EXPECT_STREQ(getEarlierButtonCaption(INPUT_CIRCLE), "Decide");
    isDirectionInput(1, 1, "Move");  // down
    EXPECT_STREQ(getButtonCaption(INPUT_DOWN), "Move");
    float x = 0, y = 0;
    getLeftStick(&x, &y, "Walk", 0.1f);
    getLeftStick(&x, &y, "", 0.1f);
    EXPECT_STREQ(getStickCaption(0), "Walk");
    EXPECT_EQ(getStickCaption(1), nullptr);
    // Button numbers outside the table answer null on either side.
    EXPECT_EQ(getButtonCaption(99), nullptr);
    EXPECT_EQ(getEarlierButtonCaption(-1), nullptr);

    clearInputCaptions();
    EXPECT_EQ(getButtonCaption(INPUT_CIRCLE), nullptr);
    EXPECT_EQ(getEarlierButtonCaption(INPUT_CIRCLE), nullptr);
    EXPECT_EQ(getStickCaption(0), nullptr);
}
