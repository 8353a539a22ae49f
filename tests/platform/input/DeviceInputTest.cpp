// Device input through SDL: virtual game pads filling the DirectInput and XInput states, rumble,
// pads attached and detached at run time, key events mapped to key codes, and runs with an input
// script kept free of devices.
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "platform/files/ErrorCodes.h"
#include "platform/system/Environment.h"

using namespace platform;

namespace {

// Fixture that starts device input for one test and owns the DirectInput objects the test opens.
// The helpers create them on first use and TearDown releases them, so a test body must not release
// what openController() returns. State read through the helpers is that of the last begun input
// frame: a change made on a virtual pad or a pushed key shows after the next frame(), not at once.
class DeviceInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A script installed or named in the environment would keep devices out, so both are
        // cleared before the start. If the start fails, the assertion ends SetUp and the test body
        // is skipped, but TearDown still runs, which is why it checks its pointers for null.
        resetScriptedInput();
        unsetenv("NERITH_INPUT_SCRIPT");
        ASSERT_TRUE(startDeviceInput());
    }
    void TearDown() override {
        if (m_keyboard != nullptr)
            m_keyboard->Release();
        // The list holds no null entries, since openController() returns before recording a device
        // that was not created.
        for (IDirectInputDevice8* device : m_controllers)
            device->Release();
        if (m_directInput != nullptr)
            m_directInput->Release();
        stopDeviceInput();
        resetScriptedInput();
    }
    // One update as the program runs it: the message pump, then the input frame.
    static void frame() {
        // The order matters: the pump collects what happened to the devices and beginInputFrame()
        // turns it into the readable state. The other way round, a change would show one frame
        // later.
        pumpDeviceInput();
        beginInputFrame();
    }
    IDirectInput8* directInput() {
        if (m_directInput == nullptr) {
            // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
            // so cannot stand in a function that returns one. The same holds in the helpers below.
            EXPECT_EQ(DirectInput8Create(nullptr, kDirectInputVersion, &m_directInput), kDiOk);
        }
        return m_directInput;
    }
    // The attached game controllers as DirectInput lists them.
    std::vector<DiDeviceInstance> controllers() {
        std::vector<DiDeviceInstance> found;
        directInput()->EnumDevices(
            kDi8DevClassGameCtrl,
            [](const DiDeviceInstance* instance, void* context) {
                // The callback is a plain function pointer and can capture nothing, so the vector
                // travels through the context argument and the record is copied into it.
                static_cast<std::vector<DiDeviceInstance>*>(context)->push_back(*instance);
                return kDiEnumContinue;
            },
            &found, kDiEdflAttachedOnly);
        return found;
    }
    // Opens a controller as the pad layer does: the extended state, every axis in -128..127.
    IDirectInputDevice8* openController(const Guid& instance) {
        IDirectInputDevice8* device = nullptr;
        EXPECT_EQ(directInput()->CreateDevice(instance, &device), kDiOk);
        if (device == nullptr)
            return nullptr;
        // Recorded before the setup steps, so that TearDown releases the device whatever they
        // report.
        m_controllers.push_back(device);
        // DirectInput's usual order: the data format first, then the axis ranges while the device
        // is not yet acquired, then Acquire(). The ranges decide the axis values the tests expect.
        EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick2), kDiOk);
        EXPECT_EQ(device->EnumObjects(
                      [](const DiDeviceObjectInstance* object, void* context) {
                          // The context is the device being enumerated, and dwType names the axis
                          // whose range is set.
                          static_cast<IDirectInputDevice8*>(context)->SetAxisRange(object->dwType, -128, 127);
                          return kDiEnumContinue;
                      },
                      device, kDidftAxis),
                  kDiOk);
        EXPECT_EQ(device->Acquire(), kDiOk);
        return device;
    }
    // A successful Poll() answers kDiNoEffect here, not kDiOk. If the pad is gone, Poll() fails,
    // GetDeviceState() is not called and the state keeps its old contents.
    static bool read(IDirectInputDevice8* device, DiJoyState2* state) {
        return device->Poll() == kDiNoEffect && device->GetDeviceState(sizeof *state, state) == kDiOk;
    }
    // Opens the keyboard at the first call, which may come after the frame that took the key
    // press: the state belongs to the frame, not to the keyboard device, so the press is still
    // seen.
    uint8_t key(uint8_t code) {
        if (m_keyboard == nullptr) {
            EXPECT_EQ(directInput()->CreateDevice(GUID_SysKeyboard, &m_keyboard), kDiOk);
            m_keyboard->SetDataFormat(&c_dfDIKeyboard);
            m_keyboard->Acquire();
        }
        uint8_t keys[kKeyStateBytes] = {};
        EXPECT_EQ(m_keyboard->GetDeviceState(kKeyStateBytes, keys), kDiOk);
        return keys[code];
    }
    // The name must be one in kKeyNames, as the result of the search is used directly as an index.
    static uint8_t code(const char* name) { return kKeyNames[findKeyName(name)].code; }

    IDirectInput8* m_directInput = nullptr;
    IDirectInputDevice8* m_keyboard = nullptr;
    std::vector<IDirectInputDevice8*> m_controllers;
};

} // namespace

TEST_F(DeviceInputTest, AVirtualPadFillsTheDirectInputAndXInputStates) {
    // The counts and the XInput user indices in these tests hold on a machine with no other game
    // controller attached.
    EXPECT_TRUE(controllers().empty());
    const int pad = attachVirtualPad(7);
    ASSERT_GE(pad, 0);
    frame();
    const std::vector<DiDeviceInstance> found = controllers();
    ASSERT_EQ(found.size(), 1u);
    // The argument of attachVirtualPad() comes back as the product number in the high 16 bits. The
    // shift binds tighter than the or, so the value is 0x00071209.
    EXPECT_EQ(found[0].guidProduct.data1, 0x1209u | 7u << 16); // vendor, then product
    IDirectInputDevice8* device = openController(found[0].guidInstance);
    ASSERT_NE(device, nullptr);

    DiJoyState2 state;
    ASSERT_TRUE(read(device, &state));
    EXPECT_EQ(state.rgdwPOV[0], kPovCentred);
    EXPECT_EQ(state.lX, 0); // the middle of each range at rest, triggers included
    EXPECT_EQ(state.lRx, 0);
    XInputState xinput;
    ASSERT_EQ(XInputGetState(0, &xinput), kErrorSuccess);
    EXPECT_EQ(xinput.Gamepad.wButtons, 0);
    EXPECT_EQ(XInputGetState(1, &xinput), kErrorDeviceNotConnected);

    setVirtualPadButton(pad, VirtualPadButton::south, true);
    setVirtualPadButton(pad, VirtualPadButton::start, true);
    setVirtualPadButton(pad, VirtualPadButton::dpadUp, true);
    setVirtualPadButton(pad, VirtualPadButton::dpadRight, true);
    setVirtualPadAxis(pad, VirtualPadAxis::leftX, 32767);
    setVirtualPadAxis(pad, VirtualPadAxis::leftY, -32768);
    setVirtualPadAxis(pad, VirtualPadAxis::rightY, 16384);
    setVirtualPadAxis(pad, VirtualPadAxis::rightTrigger, 32767);
    setVirtualPadAxis(pad, VirtualPadAxis::leftTrigger, 3000); // below the trigger's press
    // Nothing reaches the backend before the frame begins.
    pumpDeviceInput();
    // The pump alone has run since the changes, so south, which is DirectInput button 2, must
    // still read as up.
    ASSERT_TRUE(read(device, &state));
    EXPECT_EQ(state.rgbButtons[2], 0);
    beginInputFrame();
    ASSERT_TRUE(read(device, &state));
    // All 128 buttons are checked, so the directional pad, the sticks and the lightly pulled left
    // trigger are also shown to press none.
    for (int button = 0; button < 128; ++button) {
        const bool down = button == 2 || button == 11 || button == 8; // south, start, right trigger
        EXPECT_EQ(state.rgbButtons[button] != 0, down) << "button " << button;
    }
    // The POV angle is in hundredths of a degree clockwise from up: up is 0 and right is 9000, so
    // both together give 4500.
    EXPECT_EQ(state.rgdwPOV[0], 4500u);
    EXPECT_EQ(state.lX, 127);
    EXPECT_EQ(state.lY, -128);
    // The axis span -32768..32767 maps linearly onto -128..127: 16384 gives (16384 + 32768) * 255
    // / 65535 - 128 = 63.25, read as 63. By the same sum the left trigger's 3000 gives 11.17, read
    // as 11.
    EXPECT_EQ(state.lRz, 63);
    EXPECT_EQ(state.lRy, 127);
    EXPECT_EQ(state.lRx, 11);
    ASSERT_EQ(XInputGetState(0, &xinput), kErrorSuccess);
    EXPECT_EQ(xinput.Gamepad.wButtons,
              kXInputGamepadA | kXInputGamepadStart | kXInputGamepadDpadUp | kXInputGamepadDpadRight);
    EXPECT_EQ(xinput.Gamepad.sThumbLX, 32767);
    EXPECT_EQ(xinput.Gamepad.sThumbLY, 32767); // up positive
    // The vertical axis is flipped as -1 - value, giving -1 - 16384 = -16385. Plain negation would
    // turn -32768 into 32768, which does not fit in 16 bits; this way full up becomes 32767.
    EXPECT_EQ(xinput.Gamepad.sThumbRY, -16385);
    EXPECT_EQ(xinput.Gamepad.bRightTrigger, 255);
    // XInput's triggers run from 0 at rest to 255: 3000 * 255 / 32767 = 23.3, read as 23. The
    // trigger thus has a value here while its DirectInput button stays up.
    EXPECT_EQ(xinput.Gamepad.bLeftTrigger, 23);

    // The other face buttons and the shoulders, one at a time, in the DirectInput button order.
    struct Case {
        VirtualPadButton button;
        int directInput;
        // Zero means that XInput reports no bit for the button, as for guide.
        uint16_t xinput;
    };
    const Case cases[] = {
        {VirtualPadButton::west, 0, kXInputGamepadX},
        {VirtualPadButton::east, 1, kXInputGamepadB},
        {VirtualPadButton::north, 3, kXInputGamepadY},
        {VirtualPadButton::leftShoulder, 4, kXInputGamepadLeftShoulder},
        {VirtualPadButton::leftStick, 6, kXInputGamepadLeftThumb},
        {VirtualPadButton::rightShoulder, 7, kXInputGamepadRightShoulder},
        {VirtualPadButton::rightStick, 9, kXInputGamepadRightThumb},
        {VirtualPadButton::back, 10, kXInputGamepadBack},
        {VirtualPadButton::guide, 12, 0},
    };
    // These releases take effect in the first frame() of the loop, together with the first case's
    // press. The left trigger stays at 3000 throughout, too little to press its button.
    setVirtualPadButton(pad, VirtualPadButton::south, false);
    setVirtualPadButton(pad, VirtualPadButton::start, false);
    setVirtualPadAxis(pad, VirtualPadAxis::rightTrigger, 0);
    for (const Case& c : cases) {
        setVirtualPadButton(pad, c.button, true);
        frame();
        ASSERT_TRUE(read(device, &state));
        ASSERT_EQ(XInputGetState(0, &xinput), kErrorSuccess);
        for (int button = 0; button < 16; ++button)
            EXPECT_EQ(state.rgbButtons[button] != 0, button == c.directInput)
                << c.directInput << " " << button;
        // Up and right on the directional pad are still held from above, so their bits are masked
        // out before comparing.
        EXPECT_EQ(xinput.Gamepad.wButtons & ~(kXInputGamepadDpadUp | kXInputGamepadDpadRight), c.xinput);
        // Seen at the next case's frame(), the same one that brings the next press, so a frame
        // never shows two of these buttons down.
        setVirtualPadButton(pad, c.button, false);
    }
}

TEST_F(DeviceInputTest, RumbleGoesToThePadOnceForEachChangeOfSpeed) {
    const int pad = attachVirtualPad(1);
    ASSERT_GE(pad, 0);
    frame();
    XInputVibration vibration{1000, 60000};
    // XInputSetState() just notes the speeds. The pump inside frame() compares them with those
    // last sent and passes on a change, so the count rises there.
    ASSERT_EQ(XInputSetState(0, &vibration), kErrorSuccess);
    EXPECT_EQ(virtualPadRumbleCount(pad), 0u); // sent by the pump
    frame();
    EXPECT_EQ(virtualPadRumbleCount(pad), 1u);
    EXPECT_EQ(virtualPadRumble(pad).wLeftMotorSpeed, 1000);
    EXPECT_EQ(virtualPadRumble(pad).wRightMotorSpeed, 60000);
    ASSERT_EQ(XInputSetState(0, &vibration), kErrorSuccess); // the same speeds: nothing new to send
    frame();
    EXPECT_EQ(virtualPadRumbleCount(pad), 1u);
    // Stopping the motors is a change of speed like another and must be sent, or the pad would go
    // on rumbling.
    vibration = {};
    ASSERT_EQ(XInputSetState(0, &vibration), kErrorSuccess);
    frame();
    EXPECT_EQ(virtualPadRumbleCount(pad), 2u);
    EXPECT_EQ(virtualPadRumble(pad).wRightMotorSpeed, 0);
}

TEST_F(DeviceInputTest, PadsAttachAndDetachAtRunTimeAndAPadPluggedInAgainReadsThroughItsDevice) {
    const int first = attachVirtualPad(1);
    const int second = attachVirtualPad(2);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    frame();
    std::vector<DiDeviceInstance> found = controllers();
    ASSERT_EQ(found.size(), 2u);
    XInputState xinput;
    EXPECT_EQ(XInputGetState(0, &xinput), kErrorSuccess);
    EXPECT_EQ(XInputGetState(1, &xinput), kErrorSuccess);
    // The pad is picked by its product number, so the test does not depend on the order in which
    // the controllers are listed.
    const Guid firstInstance =
        found[0].guidProduct.data1 >> 16 == 1 ? found[0].guidInstance : found[1].guidInstance;
    IDirectInputDevice8* device = openController(firstInstance);
    ASSERT_NE(device, nullptr);

    detachVirtualPad(first);
    frame();
    found = controllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].guidProduct.data1 >> 16, 2u);
    DiJoyState2 state;
    // The device object outlives its pad: it reports lost input and cannot be acquired again until
    // the pad returns.
    EXPECT_EQ(device->Poll(), kDiErrInputLost);
    EXPECT_NE(device->Acquire(), kDiOk);
    EXPECT_EQ(XInputGetState(0, &xinput), kErrorDeviceNotConnected);
    // User indices do not move up when a pad leaves: the second pad keeps index 1 and index 0
    // falls free.
    EXPECT_EQ(XInputGetState(1, &xinput), kErrorSuccess);

    // Plugged in again: the same controller, so the device opened before reads it; it takes the
    // free XInput user index.
    const int again = attachVirtualPad(1);
    ASSERT_GE(again, 0);
    // Pressed before any frame has seen the pad attached; the press must not be lost when the
    // attachment and the button arrive together.
    setVirtualPadButton(again, VirtualPadButton::south, true);
    frame();
    ASSERT_EQ(controllers().size(), 2u);
    // The old device has to be acquired again after the loss before it can be read.
    EXPECT_EQ(device->Acquire(), kDiOk);
    ASSERT_TRUE(read(device, &state));
    EXPECT_NE(state.rgbButtons[2], 0);
    ASSERT_EQ(XInputGetState(0, &xinput), kErrorSuccess);
    EXPECT_EQ(xinput.Gamepad.wButtons, kXInputGamepadA);
}

TEST_F(DeviceInputTest, KeyEventsSetTheKeysOfTheirKeyCodes) {
    struct Case {
        uint32_t scancode; // SDL's key position: the USB usage id
        // Zero when the key's position alone decides; otherwise the character the layout gives the
        // key. Position 46 is EN_EQUAL with 0 but "^" with '^', while '^' at position 53 gives
        // ACCENT.
        uint32_t character;
        const char* name;
    };
    const Case cases[] = {
        {4, 0, "A"},
        {29, 0, "Z"},
        {30, 0, "KEY_1"},
        {40, 0, "ENTER"},
        {41, 0, "ESC"},
        {44, 0, "SPACE"},
        {58, 0, "F1"},
        {69, 0, "F12"},
        {82, 0, "UP_ARROW"},
        {80, 0, "LEFT_ARROW"},
        {88, 0, "KPAD_ENTER"},
        {84, 0, "KPAD_SLASH"},
        {98, 0, "KPAD_0"},
        {224, 0, "CTRL_L"},
        {228, 0, "CTRL_R"},
        {230, 0, "ALT_R"},
        {231, 0, "WINDOWS_R"},
        {137, 0, "JP_YEN"},
        {138, 0, "HENKAN"},
        {46, 0, "EN_EQUAL"},
        // The Japanese layout's keys at the US =, [ and ' places, told by their characters.
        {46, '^', "^"},
        {47, '@', "@"},
        {52, ':', ":"},
        // Elsewhere those characters are keys of other codes: German ^ left of 1, French ^ right of P.
        {53, '^', "ACCENT"},
        {47, '^', "["},
    };
    for (const Case& c : cases) {
        const uint8_t keyCode = code(c.name);
        ASSERT_TRUE(pushDeviceKeyEvent(c.scancode, true, c.character)) << c.name;
        frame();
        // The whole byte is compared, so a pressed key must hold exactly kKeyDownBit and a
        // released one zero.
        EXPECT_EQ(key(keyCode), kKeyDownBit) << c.name;
        ASSERT_TRUE(pushDeviceKeyEvent(c.scancode, false, c.character)) << c.name;
        frame();
        EXPECT_EQ(key(keyCode), 0) << c.name;
    }
    // A key without a code changes nothing; a position past SDL's is refused.
    ASSERT_TRUE(pushDeviceKeyEvent(200, true));
    frame();
    for (uint32_t k = 0; k < kKeyStateBytes; ++k)
        EXPECT_EQ(key(uint8_t(k)), 0) << k;
    EXPECT_FALSE(pushDeviceKeyEvent(100000, true));
}

// The reverse of the test above: starting from the key names, it looks for a position that leads
// to each code. The mapping needs no running device input, so the fixture is not used.
TEST(DeviceKeyTable, EveryNamedKeyHasAKeyPosition) {
    std::set<uint8_t> reached;
    for (uint32_t scancode = 0; scancode < 512; ++scancode)
        reached.insert(keyCodeForDeviceKey(scancode));
    // Position alone does not tell the Japanese layout's keys from the US ones, so these three are
    // looked up with their characters as well.
    reached.insert(keyCodeForDeviceKey(46, '^'));
    reached.insert(keyCodeForDeviceKey(47, '@'));
    reached.insert(keyCodeForDeviceKey(52, ':'));
    for (const KeyName& name : kKeyNames)
        EXPECT_TRUE(reached.count(name.code) != 0) << name.name;
}

TEST_F(DeviceInputTest, AnInstalledScriptKeepsTheDevicesOut) {
    const int pad = attachVirtualPad(3);
    ASSERT_GE(pad, 0);
    frame();
    ASSERT_EQ(controllers().size(), 1u); // attached before the script: taken away with it
    InputScript script;
    std::string error;
    ASSERT_TRUE(parseInputScript("0 SPACE\n", &script, &error)) << error;
    setInputScript(script);
    setVirtualPadButton(pad, VirtualPadButton::south, true);
    // The event is still accepted while a script is installed, but it must not reach the key
    // state: after the frame Space from the script is down and Enter is not.
    ASSERT_TRUE(pushDeviceKeyEvent(40, true)); // Enter
    frame();
    EXPECT_TRUE(controllers().empty());
    XInputState xinput;
    EXPECT_EQ(XInputGetState(0, &xinput), kErrorDeviceNotConnected);
    EXPECT_EQ(key(kKeyEnter), 0);
    EXPECT_EQ(key(kKeySpace), kKeyDownBit);
}

TEST(DeviceInputStart, ARunWithAnInputScriptReadsNoDevices) {
    // The file does not exist: that the variable is set is enough to refuse the start.
    setenv("NERITH_INPUT_SCRIPT", "/nonexistent/script.txt", 1);
    EXPECT_FALSE(startDeviceInput());
    EXPECT_FALSE(deviceInputRunning());
    unsetenv("NERITH_INPUT_SCRIPT");
    // The variable is already cleared here, so the refusal comes from device input not running.
    EXPECT_EQ(attachVirtualPad(1), -1);
}

TEST_F(DeviceInputTest, TheMessagePumpOfTheStartingThreadPumpsSdlsEventsAndNoOtherThreadDoes) {
    ASSERT_TRUE(pushDeviceKeyEvent(40, true)); // Enter
    // The other thread peeks for messages and begins a frame. Had its peek pumped SDL's events,
    // Enter would be down after the join.
    std::thread([] {
        Msg message;
        PeekMessageA(&message, nullptr, 0, 0, kPmRemove);
        beginInputFrame();
    }).join();
    EXPECT_EQ(key(kKeyEnter), 0);
    Msg message;
    // The peek finds no message to return, yet on this thread it pumps, so the frame begun next
    // has the key.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, kPmRemove));
    beginInputFrame();
    EXPECT_EQ(key(kKeyEnter), kKeyDownBit);
}

TEST(DeviceInputStart, TheVirtualPadOfTheEnvironmentPressesSouthFromItsFrameFor30Frames) {
    resetScriptedInput();
    resetReportedSettings();
    setenv("NERITH_VIRTUAL_PAD", "abc", 1);
    // The warning is written during the start, so the capture has to begin before it. The start
    // itself succeeds, just without a virtual pad.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(startDeviceInput());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nerith: NERITH_VIRTUAL_PAD=abc is not an input frame number; using none\n");
    pumpDeviceInput();
    beginInputFrame();
    XInputState xinput;
    EXPECT_EQ(XInputGetState(0, &xinput), kErrorDeviceNotConnected);
    stopDeviceInput();

    setenv("NERITH_VIRTUAL_PAD", "2", 1);
    ASSERT_TRUE(startDeviceInput());
    std::vector<int64_t> down;
    testing::internal::CaptureStderr();
    // Forty frames are enough to see the release at frame 32 and several frames after it.
    for (int frame = 0; frame < 40; ++frame) {
        pumpDeviceInput();
        beginInputFrame();
        if (XInputGetState(0, &xinput) == kErrorSuccess && xinput.Gamepad.wButtons == kXInputGamepadA)
            down.push_back(currentInputFrame());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "nerith: virtual pad: south down at input frame 2\n"
                                                      "nerith: virtual pad: south up at input frame 32\n");
    // Pressed at the start of frame 2, it reaches the state at the next frame's start.
    ASSERT_EQ(down.size(), 30u);
    EXPECT_EQ(down.front(), 3);
    stopDeviceInput();
    unsetenv("NERITH_VIRTUAL_PAD");
    resetScriptedInput();
}

// As in the game: device input pumps on the thread that started it, on its own beat, while the
// frames run on another thread. A pump that comes late (here 30 ms after each other, while the
// frames run back to back) still has the press, and its release, reach the frame after the one
// the pad changed at.
TEST(DeviceInputStart, TheVirtualPadsPressReachesTheNextFrameThoughThePumpRunsOnItsOwnLateThread) {
    resetScriptedInput();
    resetReportedSettings();
    setenv("NERITH_VIRTUAL_PAD", "2", 1);
    ASSERT_TRUE(startDeviceInput());
    // Has to happen before the frame thread starts, and on this thread, which started device
    // input.
    pumpDeviceInput(); // the pad attaches
    std::atomic<bool> framesDone{false};
    // Filled by the frame thread and read here after the join, so it needs no lock.
    std::vector<int64_t> down;
    testing::internal::CaptureStderr();
    std::thread frames([&] {
        for (int frame = 0; frame < 40; ++frame) {
            beginInputFrame();
            XInputState xinput;
            if (XInputGetState(0, &xinput) == kErrorSuccess && xinput.Gamepad.wButtons == kXInputGamepadA)
                down.push_back(currentInputFrame());
        }
        framesDone.store(true);
    });
    while (!framesDone.load()) {
        // The sleep comes before the pump, so many frames may want to begin before the first late
        // pump. The frames recorded must nevertheless be the same as when both run in step.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pumpDeviceInput();
    }
    frames.join();
    // Ends the capture; the text is dropped because the test above already checks it.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(down.size(), 30u);
    EXPECT_EQ(down.front(), 3);
    EXPECT_EQ(down.back(), 32);
    stopDeviceInput();
    unsetenv("NERITH_VIRTUAL_PAD");
    resetScriptedInput();
}
