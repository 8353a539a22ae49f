/*
 * Drives the standard pad class with scripted XInput and DirectInput devices and checks what it
 * reports. A test sets a device's state, opens a pad through the fixture, calls update() and then
 * reads slots, sticks, motors or the raw state; a changed script is seen only after the next
 * update(). The script, the pad list and the pad numbers are shared by the process, so the fixture
 * resets the script around each test and releases the pads it has kept. Passing a DirectInput
 * object to create() selects that interface; passing null selects XInput.
 */
#include "vxgl/input/StandardPad.h"

#include <cmath>

#include "EngineSystemSupport.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include <gtest/gtest.h>

#include <vector>

using vxgl::CDX11StandardPad;

namespace {

// Keeps the recorder's output in memory, so that the replay test can check its length and then
// read the same bytes back.
class ByteSink final : public vxgl::IOutputStream {
public:
    int32_t writeByte(uint8_t byte) override {
        bytes.push_back(byte);
        return 1;
    }
    std::vector<uint8_t> bytes;
};

// Pads that answer to a number: every live pad holds one of the numbers 0 to 15.
int livePads() {
    int count = 0;
    for (int32_t number = 0; number < CDX11StandardPad::kMaxPads; ++number)
        count += CDX11StandardPad::findPad(number) != nullptr ? 1 : 0;
    return count;
}

class PadTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        platform::resetScriptedInput();
        ASSERT_NE(createOverBlock(), nullptr);
    }
    void TearDown() override {
        // The pads go first, then the DirectInput object they were opened through. The count
        // between them catches a pad the test did not hand to keep(), which would otherwise hold a
        // number and a user index into the next test.
        for (CDX11StandardPad* pad : m_pads)
            pad->release();
        EXPECT_EQ(livePads(), 0);
        if (m_directInput != nullptr)
            m_directInput->Release();
        platform::resetScriptedInput();
        EngineTest::TearDown();
    }
    // Takes over the caller's reference, to be released in TearDown. A null passes through without
    // being kept, so a test can expect a failed open; a pad the test releases itself must not come
    // through here.
    CDX11StandardPad* keep(CDX11StandardPad* pad) {
        if (pad != nullptr)
            m_pads.push_back(pad);
        return pad;
    }
    CDX11StandardPad* openXInput() { return keep(CDX11StandardPad::create(nullptr, nullptr, 0)); }
    platform::IDirectInput8* directInput() {
        if (m_directInput == nullptr)
            platform::DirectInput8Create(nullptr, platform::kDirectInputVersion, &m_directInput);
        return m_directInput;
    }
    CDX11StandardPad* openDirect() { return keep(CDX11StandardPad::create(nullptr, directInput(), 6)); }

    std::vector<CDX11StandardPad*> m_pads;
    platform::IDirectInput8* m_directInput = nullptr;
};

// Sets the first word alone, which is enough to tell the scripted instances and products apart.
platform::Guid guidOf(uint32_t word) {
    platform::Guid guid;
    guid.data1 = word;
    return guid;
}

struct DeadZoneCase {
    float fraction;
    int32_t xLower, xUpper, yLower, yUpper;
};

} // namespace

TEST_F(PadTest, DeadZoneFractionGivesTheFourBounds) {
    platform::setScriptedXInputPad(0, true, {});
    CDX11StandardPad* pad = openXInput();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getXLower(), -38); // construction applies 0.3
    const DeadZoneCase cases[] = {
        {0.3f, -38, 38, -37, 39},
        {0.2578125f, -33, 33, -32, 34},
        {0.0f, 0, 0, 1, 1},
    };
    // The bound is the fraction of 128 with the rest cut off: 0.3 * 128 = 38.4 gives 38. The Y
    // bounds are the X bounds plus 1, so -38 and 38 become -37 and 39, and a fraction of 0 leaves
    // 1 and 1.
    for (const DeadZoneCase& c : cases) {
        pad->setDeadZone(c.fraction);
        EXPECT_EQ(pad->getXLower(), c.xLower) << c.fraction;
        EXPECT_EQ(pad->getXUpper(), c.xUpper) << c.fraction;
        EXPECT_EQ(pad->getYLower(), c.yLower) << c.fraction;
        EXPECT_EQ(pad->getYUpper(), c.yUpper) << c.fraction;
    }
}

TEST_F(PadTest, XInputSticksTriggersAndDeadZone) {
    struct StickCase {
        int16_t thumbX, thumbY;
        float x, y;
    };
    // Thumb values are shifted right by 8; lY is -1 minus the shifted value.
    const StickCase cases[] = {
        {-255, 255, 0.0f, 0.0f},          // centred noise: lX -1, lY -1
        {255, -255, 0.0f, 0.0f},          // lX 0, lY 0
        {38 << 8, 0, 0.0f, 0.0f},         // on the X upper bound
        {39 << 8, 0, 39.0f / 128, 0.0f},  // just outside
        {-32768, 32767, -1.0f, 127.0f / 128},
        {0, -38 << 8, 0.0f, 0.0f},        // lY 37, inside up to 39
        {0, -41 << 8, 0.0f, -41.0f / 128}, // lY 40 gives (-1 - 40) / 128
    };
    CDX11StandardPad* pad = nullptr;
    // Full deflection is not symmetric. -32768 shifted by 8 is -128, which gives x = -1. 32767
    // becomes 127, lY is -1 - 127 = -128, and y is (-1 + 128) / 128 = 127 / 128.
    for (const StickCase& c : cases) {
        platform::XInputGamepad g;
        g.sThumbLX = c.thumbX;
        g.sThumbLY = c.thumbY;
        g.sThumbRX = c.thumbX;
        g.sThumbRY = c.thumbY;
        platform::setScriptedXInputPad(0, true, g);
        if (pad == nullptr)
            pad = openXInput();
        ASSERT_NE(pad, nullptr);
        ASSERT_TRUE(pad->update());
        // 9 lies outside the range of a stick, so an output that was left unwritten cannot pass
        // for a centred one.
        float x = 9, y = 9, rx = 9, ry = 9;
        pad->getLeftStick(&x, &y);
        pad->getRightStick(&rx, &ry);
        EXPECT_FLOAT_EQ(x, c.x) << c.thumbX << "," << c.thumbY;
        EXPECT_FLOAT_EQ(y, c.y) << c.thumbX << "," << c.thumbY;
        EXPECT_FLOAT_EQ(rx, c.x);
        EXPECT_FLOAT_EQ(ry, c.y);
    }
    platform::XInputGamepad g;
    // The two values stand on either side of the trigger threshold: 30 still counts as up and 31
    // as down.
    g.bLeftTrigger = 30;
    g.bRightTrigger = 31;
    platform::setScriptedXInputPad(0, true, g);
    pad->update();
    EXPECT_FALSE(pad->isSlotDown(CDX11StandardPad::kSlotLeftTrigger));
    EXPECT_TRUE(pad->isSlotDown(CDX11StandardPad::kSlotRightTrigger));
}

TEST_F(PadTest, SlotPressedHoldsForOneUpdateAndNotWhileDisconnected) {
    platform::setScriptedXInputPad(0, true, {});
    CDX11StandardPad* pad = openXInput();
    ASSERT_NE(pad, nullptr);
    pad->update();
    platform::XInputGamepad g;
    g.wButtons = platform::kXInputGamepadA | platform::kXInputGamepadDpadLeft;
    platform::setScriptedXInputPad(0, true, g);
    pad->update();
    EXPECT_TRUE(pad->isSlotPressed(CDX11StandardPad::kSlotSouth));
    EXPECT_TRUE(pad->isSlotPressed(CDX11StandardPad::kSlotDpadLeft));
    pad->update();
    EXPECT_FALSE(pad->isSlotPressed(CDX11StandardPad::kSlotSouth));
    EXPECT_TRUE(pad->isSlotDown(CDX11StandardPad::kSlotSouth));
    // The slot count is one past the last slot and must read as up, not as whatever lies behind
    // the button array.
    EXPECT_FALSE(pad->isSlotDown(CDX11StandardPad::kSlotCount));
    platform::setScriptedXInputPad(0, false, g);
    EXPECT_FALSE(pad->update());
    EXPECT_FALSE(pad->isSlotDown(CDX11StandardPad::kSlotSouth));
    platform::setScriptedXInputPad(0, true, g);
    pad->update();
    // The failed read cleared the buttons, so the held button reads as a new press.
    EXPECT_TRUE(pad->isSlotPressed(CDX11StandardPad::kSlotSouth));
}

TEST_F(PadTest, XInputOpensOnlyTheLowestFreeUserIndexAndMotorsReachThePadOnUpdate) {
    platform::setScriptedXInputPad(1, true, {});
    EXPECT_EQ(openXInput(), nullptr); // index 0 is not connected; 1 is never tried
    EXPECT_EQ(platform::scriptedXInputGetStateCount(1), 0u);
    platform::setScriptedXInputPad(0, true, {});
    CDX11StandardPad* first = openXInput();
    CDX11StandardPad* second = openXInput();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getUserIndex(), 0);
    EXPECT_EQ(second->getUserIndex(), 1);
    EXPECT_EQ(first->getPadNumber(), 0);
    EXPECT_EQ(second->getPadNumber(), 1);
    EXPECT_EQ(CDX11StandardPad::findPad(1), second);
    EXPECT_EQ(first->getMotorCount(), 2);

    // setMotor() only stores the speed; the device gets it at the next update(). The scaled value
    // is cut off, not rounded: 0.5 * 65535 = 32767.5 gives 32767, and 0.25 gives 16383.
    first->setMotor(0, 0.5f);
    first->setMotor(1, 1.0f);
    EXPECT_EQ(platform::scriptedXInputVibration(0).wLeftMotorSpeed, 0);
    first->update();
    EXPECT_EQ(platform::scriptedXInputVibration(0).wLeftMotorSpeed, 32767);
    EXPECT_EQ(platform::scriptedXInputVibration(0).wRightMotorSpeed, 65535);

    // Strengths outside 0..1 (an overshooting vibration curve) are held to the motor's range.
    const struct {
        float strength;
        uint16_t speed;
    } strengths[] = {{-0.2f, 0}, {1.5f, 65535}, {-1.0e30f, 0}, {std::nanf(""), 0}, {0.25f, 16383}};
    for (const auto& c : strengths) {
        // The strength has to be limited before it becomes an integer, since converting -1e30 or
        // NaN to a 16-bit value is undefined. NaN fails ordinary comparisons, so the limiting must
        // send it to 0 explicitly or by the order of its tests.
        first->setMotor(0, c.strength);
        EXPECT_EQ(first->getMotorSpeed(0), c.speed) << c.strength;
    }
}

TEST_F(PadTest, DirectInputOpensEachAttachedControllerOnceAndSkipsBrokenOnes) {
    platform::setScriptedXInputPad(0, true, {});
    const int broken = platform::attachScriptedController(guidOf(1), guidOf(0));
    const int good = platform::attachScriptedController(guidOf(2), guidOf(0));
    platform::ScriptedControllerFaults faults;
    faults.capabilitiesFail = true;
    platform::setScriptedControllerFaults(broken, faults);

    CDX11StandardPad* pad = openDirect();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getInstanceGuid(), guidOf(2));
    EXPECT_EQ(pad->getUserIndex(), -1); // the XInput pad is not used while DirectInput exists
    EXPECT_EQ(pad->getMotorCount(), 0);
    EXPECT_EQ(platform::scriptedControllerOpenCount(broken), 0);
    EXPECT_EQ(platform::scriptedControllerOpenCount(good), 1);
    // The open fails although XInput pad 0 is connected: with a DirectInput object given, there is
    // no falling back to the other interface.
    EXPECT_EQ(openDirect(), nullptr); // the only working controller is taken

    pad->setMotor(0, 1.0f);
    EXPECT_EQ(pad->getMotorSpeed(0), 0);
    platform::DiJoyState2 state;
    state.rgbButtons[0] = 0x80;
    // -100 is beyond the lower bound of -38 that construction sets. The hat is centred, so the
    // D-pad press checked below can come from the stick alone.
    state.lX = -100;
    state.rgdwPOV[0] = platform::kPovCentred;
    platform::setScriptedControllerState(good, state);
    EXPECT_TRUE(pad->update());
    EXPECT_TRUE(pad->isSlotDown(0));
    // The generic mapping takes the D-pad from the left stick.
    EXPECT_TRUE(pad->isSlotDown(CDX11StandardPad::kSlotDpadLeft));

    faults = {};
    faults.readFails = true;
    platform::setScriptedControllerFaults(good, faults);
    EXPECT_FALSE(pad->update());
    EXPECT_FALSE(pad->isSlotDown(0));
    platform::setScriptedControllerFaults(good, {});
    EXPECT_TRUE(pad->update()); // re-acquired after the failure
}

TEST_F(PadTest, CombinedTriggerProductMapsButtonsAxesAndHat) {
    const int index = platform::attachScriptedController(guidOf(7), guidOf(0x028E045Eu));
    CDX11StandardPad* pad = openDirect();
    ASSERT_NE(pad, nullptr);
    platform::DiJoyState2 state;
    state.rgbButtons[0] = 1; // device A -> slot 2
    state.rgbButtons[7] = 1; // device start -> slot 11
    state.lZ = 31;           // combined trigger axis -> slot 6
    state.lRx = 50;
    state.lRy = -60;
    // The hat counts in hundredths of a degree clockwise from up: 13500 is 135 degrees, halfway
    // between right at 9000 and down at 18000, so both slots are set.
    state.rgdwPOV[0] = 13500;
    platform::setScriptedControllerState(index, state);
    ASSERT_TRUE(pad->update());
    const platform::DiJoyState2& s = pad->getState();
    EXPECT_EQ(s.rgbButtons[CDX11StandardPad::kSlotSouth], 1);
    EXPECT_EQ(s.rgbButtons[CDX11StandardPad::kSlotStart], 1);
    EXPECT_EQ(s.rgbButtons[CDX11StandardPad::kSlotLeftTrigger], 1);
    EXPECT_EQ(s.rgbButtons[CDX11StandardPad::kSlotRightTrigger], 0);
    EXPECT_EQ(s.lZ, 50);
    EXPECT_EQ(s.lRz, -60);
    EXPECT_EQ(s.lRx, 0);
    EXPECT_EQ(s.rgbButtons[CDX11StandardPad::kSlotDpadRight], 1);
    EXPECT_EQ(s.rgbButtons[CDX11StandardPad::kSlotDpadDown], 1);
    EXPECT_EQ(s.rgbButtons[CDX11StandardPad::kSlotDpadUp], 0);
}

TEST_F(PadTest, RecordingAndReplayReproduceButtonsAndAxes) {
    platform::XInputGamepad g;
    g.wButtons = platform::kXInputGamepadX | platform::kXInputGamepadStart | platform::kXInputGamepadDpadUp;
    g.bRightTrigger = 200;
    g.sThumbLX = 100 << 8;
    g.sThumbLY = 90 << 8; // lY = -91: outside the Y dead zone
    g.sThumbRY = 10 << 8; // lRz = -11: inside
    platform::setScriptedXInputPad(0, true, g);
    CDX11StandardPad* pad = openXInput();
    ASSERT_NE(pad, nullptr);

    ByteSink sink;
    vxgl::CPadLogWriter writer;
    ASSERT_TRUE(writer.create());
    writer.setStream(&sink);
    pad->setRecorder(&writer);
    ASSERT_TRUE(pad->update());
    // This must be a copy: the pad is updated twice more before the comparison, and a reference
    // would then show the replayed state on both sides.
    const platform::DiJoyState2 recorded = pad->getState();
    pad->setRecorder(nullptr);
    writer.release();
    ASSERT_EQ(sink.bytes.size(), vxgl::kPadLogRecordBytes);

    // An update with an idle pad clears the recorded state, so what is read after the replay must
    // come from the log.
    platform::setScriptedXInputPad(0, true, {});
    pad->update();
    vxgl::CByteArrayInputStream source;
    source.setBuffer(sink.bytes.data(), 0, sink.bytes.size());
    vxgl::CPadLogReader reader;
    ASSERT_TRUE(reader.create());
    reader.setStream(&source);
    pad->setPlayer(&reader);
    ASSERT_TRUE(pad->update());
    const platform::DiJoyState2& replayed = pad->getState();
    for (uint32_t slot : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 21u, 22u, 23u, 24u})
        EXPECT_EQ(replayed.rgbButtons[slot] != 0, recorded.rgbButtons[slot] != 0) << slot;
    EXPECT_EQ(replayed.lX, recorded.lX);
    EXPECT_EQ(replayed.lZ, recorded.lZ);
    // The recorded lY of -91 stands for a stick value of 90, and the replay gives 1 - 90 = -89,
    // two higher. The right stick's -11 lies inside the dead zone, is logged as 0 and comes back
    // as 1 - 0 = 1.
    EXPECT_EQ(replayed.lY, recorded.lY + 2); // outside the Y dead zone
    EXPECT_EQ(replayed.lRz, 1);              // inside: recorded as 0
    EXPECT_FALSE(pad->update());             // the log is used up
    pad->setPlayer(nullptr);
    reader.release();
}

TEST_F(PadTest, ReleasingAPadUnlinksItAndFreesItsNumberAndUserIndexForTheNextPad) {
    for (uint32_t user = 0; user < 3; ++user)
        platform::setScriptedXInputPad(user, true, {});
    CDX11StandardPad* first = openXInput();
    // Opened without keep(), because the test releases this pad itself and TearDown would release
    // it a second time.
    CDX11StandardPad* middle = CDX11StandardPad::create(nullptr, nullptr, 0);
    CDX11StandardPad* last = openXInput();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getNext(), middle); // the newest pad heads the list
    EXPECT_EQ(livePads(), 3);

    middle->release();
    EXPECT_EQ(livePads(), 2);
    EXPECT_EQ(CDX11StandardPad::findPad(1), nullptr);
    EXPECT_EQ(last->getNext(), first); // the neighbours are linked past the freed pad
    EXPECT_EQ(first->getNext(), nullptr);

    CDX11StandardPad* again = openXInput();
    ASSERT_NE(again, nullptr);
    // The new pad takes the lowest free number, 1, and not the next unused one, 3. Its place in
    // the list does not follow its number: it becomes the head, in front of the pad numbered 2.
    EXPECT_EQ(again->getPadNumber(), 1);
    EXPECT_EQ(again->getUserIndex(), 1);
    EXPECT_EQ(CDX11StandardPad::findPad(1), again);
    EXPECT_EQ(again->getNext(), last);
}
