#include "platform/input/Input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>


#include "../TempFolder.h"

using namespace platform;

namespace {

// Some tests below leave a script installed, keyboard reads failing or DirectInput switched off
// when they end. The reset on both sides keeps that from reaching the next test, also when an
// assertion ends a test early.
class ScriptedInputTest : public ::testing::Test {
protected:
    void SetUp() override { resetScriptedInput(); }
    void TearDown() override { resetScriptedInput(); }
};

// One refused script: `message` is the complete error text, compared for equality, so a change of
// wording in the parser has to be made here too.
struct BadScript {
    const char* text;
    const char* message;
};

} // namespace

TEST(KeyNameTable, NamesAreUniqueCodesNonZeroAndLookupIsExact) {
    for (size_t i = 0; i < kKeyNameCount; ++i) {
        EXPECT_NE(kKeyNames[i].code, 0) << kKeyNames[i].name;
        // Comparing the index also proves that names are unique: if entries 3 and 9 shared a name,
        // the lookup would give the same index for both and one of the two comparisons would fail.
        EXPECT_EQ(findKeyName(kKeyNames[i].name), int(i)) << kKeyNames[i].name;
    }
    EXPECT_EQ(kKeyNames[findKeyName("ENTER")].code, kKeyEnter);
    EXPECT_EQ(kKeyNames[findKeyName("ESC")].code, kKeyEscape);
    EXPECT_EQ(findKeyName("enter"), -1);
    EXPECT_EQ(findKeyName("ENTER "), -1);
    EXPECT_EQ(findKeyName(""), -1);
    EXPECT_EQ(findKeyName(nullptr), -1);
    // These two pin the ends of the table, so an entry added before F1 or after WINDOWS_R needs a
    // change here.
    EXPECT_EQ(findKeyName("F1"), 0);
    EXPECT_EQ(findKeyName("WINDOWS_R"), int(kKeyNameCount) - 1);
}

TEST(InputScriptParser, ReadsStepsKeysPadButtonsAxesAndHat) {
    InputScript script;
    std::string error;
    // Five lines give three steps: the comment line and the empty line count for nothing, and
    // leading spaces and a trailing comment are ignored. A bare frame number such as 62 is a step
    // too, one that lets go of everything.
    ASSERT_TRUE(parseInputScript("# start\n\n  60 ENTER UP_ARROW   # hold two\n62\n70 PAD2 Y=-128 RZ=127 POV=9000\n",
                                 &script, &error))
        << error;
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_TRUE(script.usesPad);
    EXPECT_EQ(script.steps[0].frame, 60);
    EXPECT_EQ(script.steps[0].keys[kKeyEnter], kKeyDownBit);
    EXPECT_EQ(script.steps[0].keys[kKeyUpArrow], kKeyDownBit);
    EXPECT_EQ(script.steps[0].keys[kKeyEscape], 0);
    // A step without POV stores the centred value rather than 0, because 0 is itself a valid hat
    // direction.
    EXPECT_EQ(script.steps[0].pad.rgdwPOV[0], kPovCentred);
    EXPECT_EQ(script.steps[1].frame, 62);
    // A step states the full set of controls held from its frame on; ENTER is not carried over
    // from frame 60.
    EXPECT_EQ(script.steps[1].keys[kKeyEnter], 0);
    EXPECT_EQ(script.steps[2].pad.rgbButtons[2], kKeyDownBit);
    EXPECT_EQ(script.steps[2].pad.lY, -128);
    EXPECT_EQ(script.steps[2].pad.lRz, 127);
    EXPECT_EQ(script.steps[2].pad.lX, 0);
    // Hat angles are in hundredths of a degree, so 9000 is 90 degrees, to the right.
    EXPECT_EQ(script.steps[2].pad.rgdwPOV[0], 9000u);

    // Parsing into a script already in use replaces it: usesPad, true from the parse above, has to
    // go back to false.
    ASSERT_TRUE(parseInputScript("5 ESC\n", &script, &error));
    EXPECT_FALSE(script.usesPad);
}

TEST(InputScriptParser, RejectsMalformedLinesNamingTheLine) {
    // Line numbers count from 1 and include the good lines before the bad one. Frames must rise
    // strictly, so a repeated 10 is refused like a step back to 4. The twenty-digit number is too
    // large for 64 bits and has to be refused, not wrapped round to some other frame.
    const BadScript cases[] = {
        {"1 ENTER\nx ENTER\n", "line 2: 'x' is not a frame number"},
        {"-3 ENTER\n", "line 1: '-3' is not a frame number"},
        {"10\n10 ESC\n", "line 2: frame 10 is not after frame 10"},
        {"10\n4\n", "line 2: frame 4 is not after frame 10"},
        {"1 enter\n", "line 1: unknown control 'enter'"},
        {"1 PAD128\n", "line 1: pad button 'PAD128' is not PAD0 to PAD127"},
        {"1 PADX\n", "line 1: pad button 'PADX' is not PAD0 to PAD127"},
        {"1 X=128\n", "line 1: axis value '128' of X is not -128 to 127"},
        {"1 Y=\n", "line 1: axis value '' of Y is not -128 to 127"},
        {"1 W=3\n", "line 1: unknown axis 'W'"},
        {"1 POV=36000\n", "line 1: POV value '36000' is not 0 to 35999"},
        {"99999999999999999999 ESC\n", "line 1: '99999999999999999999' is not a frame number"},
    };
    for (const BadScript& bad : cases) {
        InputScript script;
        // The step put in beforehand gives the emptiness check below something to find: a failed
        // parse must clear the output. That includes good lines already read, such as the first
        // "10" of the third case.
        script.steps.resize(1);
        std::string error;
        EXPECT_FALSE(parseInputScript(bad.text, &script, &error)) << bad.text;
        EXPECT_EQ(error, bad.message) << bad.text;
        EXPECT_TRUE(script.steps.empty()) << bad.text;
    }
}

TEST_F(ScriptedInputTest, ScriptStepsTakeEffectAtTheirFramesThroughTheKeyboard) {
    InputScript script;
    ASSERT_TRUE(parseInputScript("1 ENTER\n3\n", &script, nullptr));
    setInputScript(script);
    IDirectInput8* input = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, kDirectInputVersion, &input), kDiOk);
    IDirectInputDevice8* keyboard = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard), kDiOk);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), kDiOk);
    ASSERT_EQ(keyboard->Acquire(), kDiOk);
    // Frame 0 comes before the first step, so nothing is held; the step at 1 holds ENTER through
    // frame 2, and the bare 3 releases it for good.
    const bool expected[] = {false, true, true, false, false};
    for (int frame = 0; frame < 5; ++frame) {
        // The first call after a script is installed begins frame 0, not 1, so it has to come
        // before the read in each turn.
        beginInputFrame();
        EXPECT_EQ(currentInputFrame(), frame);
        uint8_t keys[kKeyStateBytes] = {};
        ASSERT_EQ(keyboard->GetDeviceState(kKeyStateBytes, keys), kDiOk);
        EXPECT_EQ((keys[kKeyEnter] & kKeyDownBit) != 0, expected[frame]) << "frame " << frame;
    }
    // A state read of the wrong size is refused rather than overrunning.
    uint8_t small[16];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof small, small), kDiErrInvalidParam);
    // Stays in force until TearDown resets it, so a successful read has to come before this line.
    setKeyboardReadFails(true);
    uint8_t keys[kKeyStateBytes];
    EXPECT_FALSE(diSucceeded(keyboard->GetDeviceState(kKeyStateBytes, keys)));
    keyboard->Release();
    input->Release();
}

namespace {

// The wait check of the tests below: "ready" is over once `ready` is set; "gone" never ends.
struct WaitConditions {
    bool ready = false;
    // Static, so that it can be passed as a plain function pointer; the object comes back through
    // `context` and has to outlive its use by the script. The parser asks as well as the playback:
    // `unknown` is the answer that makes it refuse a condition's name.
    static InputWait answer(const char* condition, void* context) {
        const auto* self = static_cast<const WaitConditions*>(context);
        if (std::string(condition) == "ready")
            return self->ready ? InputWait::over : InputWait::waiting;
        if (std::string(condition) == "gone")
            return InputWait::waiting;
        return InputWait::unknown;
    }
};

// Runs `frames` input frames and records, per frame, the script frame and whether ENTER was down
// ('E') or up ('.'); `readyAt` is the run frame from which the condition "ready" holds.
std::string runScript(const char* text, WaitConditions& conditions, int frames, int readyAt,
                      std::vector<int64_t>* scriptFrames) {
    // Callers install the wait check first, or the parse would refuse the wait lines. Installing
    // the script starts its frames at 0 again, so one test can call this twice.
    InputScript script;
    std::string error;
    EXPECT_TRUE(parseInputScript(text, &script, &error)) << error;
    setInputScript(script);
    std::string keys;
    for (int frame = 0; frame < frames; ++frame) {
        // Set before the frame begins, so that the first ready frame already moves on: with
        // `readyAt` 8, run frame 8 shows script frame 5 and not another 4.
        conditions.ready = frame >= readyAt;
        beginInputFrame();
        uint8_t state[kKeyStateBytes] = {};
        // The device is made anew in each frame, so a key that stays down over several frames is
        // held by the script and not by the device.
        IDirectInput8* input = nullptr;
        IDirectInputDevice8* keyboard = nullptr;
        EXPECT_EQ(DirectInput8Create(nullptr, kDirectInputVersion, &input), kDiOk);
        EXPECT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard), kDiOk);
        keyboard->SetDataFormat(&c_dfDIKeyboard);
        keyboard->Acquire();
        keyboard->GetDeviceState(kKeyStateBytes, state);
        keyboard->Release();
        input->Release();
        // Both records grow by one entry per turn: position n in either of them is run frame n.
        keys += (state[kKeyEnter] & kKeyDownBit) != 0 ? 'E' : '.';
        if (scriptFrames != nullptr)
            scriptFrames->push_back(currentScriptFrame());
    }
    return keys;
}

} // namespace

TEST_F(ScriptedInputTest, WaitLinesAreReadWithTheirOptionsAndKeepTheControlsBefore) {
    WaitConditions conditions;
    setInputWaitCheck(&WaitConditions::answer, &conditions);
    InputScript script;
    std::string error;
    ASSERT_TRUE(parseInputScript("2 ENTER\n4 wait ready\n6\n9 wait gone max 50 repeat 3\n", &script, &error)) << error;
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_STREQ(script.steps[1].waitFor, "ready");
    EXPECT_EQ(script.steps[1].waitRepeat, 0);
    EXPECT_EQ(script.steps[1].waitLimit, kDefaultInputWaitFrames);
    // A wait line is a step of its own that copies the controls of the step before it: ENTER from
    // frame 2 is still down at the wait at 4. The wait at 9 follows the release at 6, so it holds
    // nothing.
    EXPECT_EQ(script.steps[1].keys[kKeyEnter], kKeyDownBit);
    EXPECT_STREQ(script.steps[3].waitFor, "gone");
    EXPECT_EQ(script.steps[3].waitRepeat, 3);
    EXPECT_EQ(script.steps[3].waitLimit, 50);
    EXPECT_EQ(script.steps[3].keys[kKeyEnter], 0);

    // A repeat of 6 at frame 5 would begin at frame -1. A repeat of 3 at frame 8 would begin at 5,
    // where another wait stands. The long name has 32 characters, one above the limit. For a bad
    // or absent value the message quotes the option's word, as with 'max' for "max 0".
    const BadScript cases[] = {
        {"5 wait\n", "line 1: a wait names no condition"},
        {"5 wait later\n", "line 1: unknown wait condition 'later'"},
        {"5 wait ready ENTER\n", "line 1: a wait takes 'repeat <frames>' and 'max <frames>' after its condition, not 'ENTER'"},
        {"5 wait ready max 0\n", "line 1: a wait takes 'repeat <frames>' and 'max <frames>' after its condition, not 'max'"},
        {"5 wait ready repeat\n", "line 1: a wait takes 'repeat <frames>' and 'max <frames>' after its condition, not 'repeat'"},
        {"5 wait ready repeat 6\n", "line 1: repeat 6 reaches back before frame 0"},
        {"5 wait gone\n8 wait ready repeat 3\n", "line 2: repeat 3 reaches back over the wait at frame 5"},
        {"5 wait readyreadyreadyreadyreadyreadyre\n",
         "line 1: wait condition 'readyreadyreadyreadyreadyreadyre' is longer than 31 characters"},
    };
    for (const BadScript& bad : cases) {
        EXPECT_FALSE(parseInputScript(bad.text, &script, &error)) << bad.text;
        EXPECT_EQ(error, bad.message) << bad.text;
    }
    // Without a wait check the program has no conditions at all.
    setInputWaitCheck(nullptr, nullptr);
    EXPECT_FALSE(parseInputScript("5 wait ready\n", &script, &error));
    EXPECT_EQ(error, "line 1: unknown wait condition 'ready'");
}

TEST_F(ScriptedInputTest, AWaitHoldsTheScriptUntilItsConditionAndCostsNothingWhenItHasHappened) {
    WaitConditions conditions;
    setInputWaitCheck(&WaitConditions::answer, &conditions);
    const char* script = "2 ENTER\n4 wait ready\n6\n";
    std::vector<int64_t> scriptFrames;
    // Ready from frame 8: the script stands at its frame 4 (ENTER still held) for frames 4 to 7
    // and lets go two script frames after the wait, at run frame 9.
    EXPECT_EQ(runScript(script, conditions, 11, 8, &scriptFrames), "..EEEEEEE..");
    // From run frame 8 on the script is three frames behind the run, the length of the extra stay
    // at frame 4. Its step at 6 therefore falls on run frame 9.
    EXPECT_EQ(scriptFrames, (std::vector<int64_t>{0, 1, 2, 3, 4, 4, 4, 4, 5, 6, 7}));
    // Ready before the script gets there: it runs as if the line were not there.
    scriptFrames.clear();
    // `ready` holds from run frame 0, so the wait is over on arrival and script and run frames
    // stay equal.
    EXPECT_EQ(runScript(script, conditions, 8, 0, &scriptFrames), "..EEEE..");
    EXPECT_EQ(scriptFrames, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ScriptedInputTest, AWaitWithRepeatPlaysTheFramesBeforeItAgainUntilItsCondition) {
    WaitConditions conditions;
    setInputWaitCheck(&WaitConditions::answer, &conditions);
    std::vector<int64_t> scriptFrames;
    // A press every three frames goes on while waiting; once ready (frame 11), the released
    // controls before the wait line hold, and the next step comes two script frames later.
    EXPECT_EQ(runScript("0 ENTER\n1\n3 wait ready repeat 3\n5 ENTER\n", conditions, 14, 11, &scriptFrames),
              "E...E..E..E.EE");
    // The wait's own frame 3 shows once, at run frame 3; after it the loop plays 3 - 3 = 0 up to
    // 2. Becoming ready at run frame 11 cuts the loop short after its frame 0 and goes on at 4,
    // with ENTER up although run frame 10 had it down.
    EXPECT_EQ(scriptFrames, (std::vector<int64_t>{0, 1, 2, 3, 0, 1, 2, 0, 1, 2, 0, 4, 5, 6}));
}

TEST_F(ScriptedInputTest, AWaitThatLastsItsLimitGivesUpWithALineAndTheScriptGoesOn) {
    WaitConditions conditions;
    setInputWaitCheck(&WaitConditions::answer, &conditions);
    testing::internal::CaptureStderr();
    std::vector<int64_t> scriptFrames;
    // "gone" takes no notice of `readyAt`. The script stands at frame 1 for run frames 1, 2 and 3,
    // the limit, and reaches the ENTER step at run frame 4.
    EXPECT_EQ(runScript("1 wait gone max 3\n2 ENTER\n", conditions, 7, 0, &scriptFrames), "....EEE");
    // Compared as a whole, so the line must appear once and with nothing else beside it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nerith: input script: the wait for gone at frame 1 gave up after 3 frames\n");
    EXPECT_EQ(scriptFrames, (std::vector<int64_t>{0, 1, 1, 1, 2, 3, 4}));
}

TEST_F(ScriptedInputTest, ScriptFileWithPadControlsAttachesAController) {
    nerith_test::TempFolder folder;
    const std::string path = folder.file("input.txt");
    nerith_test::writeWholeFile(path, "0 PAD5 X=-100\n");
    std::string error;
    // Loading also installs the script, so no setInputScript call follows; its pad controls are
    // what make a controller appear in the enumeration below.
    ASSERT_TRUE(loadInputScriptFile(path.c_str(), &error)) << error;
    IDirectInput8* input = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, kDirectInputVersion, &input), kDiOk);
    DiDeviceInstance seen;
    int count = 0;
    // The enumeration takes a plain function, which a lambda can become only without captures, so
    // the locals travel through the context pointer.
    struct Found {
        DiDeviceInstance* seen;
        int* count;
    } found{&seen, &count};
    input->EnumDevices(
        kDi8DevClassGameCtrl,
        [](const DiDeviceInstance* instance, void* context) {
            auto* f = static_cast<Found*>(context);
            *f->seen = *instance;
            ++*f->count;
            // Going on after the first hit lets the count show a second controller, which the
            // assertion below would refuse.
            return kDiEnumContinue;
        },
        &found, kDiEdflAttachedOnly);
    ASSERT_EQ(count, 1);
    IDirectInputDevice8* pad = nullptr;
    ASSERT_EQ(input->CreateDevice(seen.guidInstance, &pad), kDiOk);
    ASSERT_EQ(pad->SetDataFormat(&c_dfDIJoystick2), kDiOk);
    ASSERT_EQ(pad->Acquire(), kDiOk);
    beginInputFrame();
    // DirectInput answers "no effect" for a device that needs no polling, which is as good as
    // success here.
    ASSERT_TRUE(pad->Poll() == kDiOk || pad->Poll() == kDiNoEffect);
    DiJoyState2 state;
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), kDiOk);
    EXPECT_NE(state.rgbButtons[5], 0);
    EXPECT_EQ(state.lX, -100);
    pad->Release();
    input->Release();

}

// Script files the backend refuses, each with a message that says why; none of them is installed.
TEST_F(ScriptedInputTest, ScriptFilesThatCannotBeReadAreRefusedWithAReason) {
    nerith_test::TempFolder folder;
    const std::string large = folder.file("large.txt");
    std::string text;
    // Stops at the first size above the limit. The filling is valid comment lines, so size is the
    // one reason to refuse the file.
    while (text.size() <= kMaxInputScriptBytes)
        text += "# padding padding padding padding padding padding padding\n";
    nerith_test::writeWholeFile(large, text);
    std::string manySteps;
    for (size_t frame = 1; frame <= kMaxInputScriptSteps + 1; ++frame)
        manySteps += std::to_string(frame) + "\n";
    const std::string many = folder.file("many.txt");
    nerith_test::writeWholeFile(many, manySteps);
    // A named pipe nothing writes to: refused at once rather than waited on.
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* message;
    };
    // Messages here are fragments, since the full error also names the path. /dev/zero has no end,
    // so the kind of file must be checked before reading to the end.
    const Case cases[] = {
        {folder.file("missing.txt"), "the file does not exist"},
        {folder.path().string(), "it is a folder, not a file"},
        {"/dev/zero", "it is not a regular file"},
        {pipe, "it is a named pipe, not a regular file"},
        {large, "more than the 1048576 allowed"},
        {many, "line 100001: more than 100000 steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(loadInputScriptFile(c.path.c_str(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
}

TEST_F(ScriptedInputTest, XInputPadsAnswerByUserIndexAndKeepSentSpeeds) {
    XInputState state;
    EXPECT_EQ(XInputGetState(0, &state), kErrorDeviceNotConnected);
    // Valid user indexes end one below kXUserMaxCount. An index past them is a bad argument, while
    // a valid one without a pad is "not connected".
    EXPECT_EQ(XInputGetState(kXUserMaxCount, &state), kErrorBadArguments);
    XInputGamepad gamepad;
    gamepad.wButtons = kXInputGamepadA;
    gamepad.sThumbLX = 1000;
    setScriptedXInputPad(1, true, gamepad);
    ASSERT_EQ(XInputGetState(1, &state), kErrorSuccess);
    EXPECT_EQ(state.Gamepad.wButtons, kXInputGamepadA);
    EXPECT_EQ(state.Gamepad.sThumbLX, 1000);
    // Two different speeds, so that swapped motors would show in the check of the right one.
    XInputVibration vibration{100, 200};
    EXPECT_EQ(XInputSetState(1, &vibration), kErrorSuccess);
    EXPECT_EQ(scriptedXInputVibration(1).wRightMotorSpeed, 200);
    EXPECT_EQ(scriptedXInputSetStateCount(1), 1u);
}

TEST_F(ScriptedInputTest, DirectInputCanBeMadeUnavailable) {
    setDirectInputAvailable(false);
    // A non-null marker that is not dereferenced: it shows that a failed creation writes null
    // instead of leaving the caller's pointer as it was.
    IDirectInput8* input = reinterpret_cast<IDirectInput8*>(1);
    EXPECT_FALSE(diSucceeded(DirectInput8Create(nullptr, kDirectInputVersion, &input)));
    EXPECT_EQ(input, nullptr);
}
