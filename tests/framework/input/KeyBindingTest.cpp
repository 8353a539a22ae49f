#include <cstring>
#include <iterator>

#include "InputTestSupport.h"
#include "platform/system/Debug.h"

using namespace ambrix;
using inputtest::InputLayerTest;

namespace {

class KeyBindingTest : public InputLayerTest {
protected:
    // Whether the logical button shows as driven now, read as the game reads it: buttons 0..15 by
    // isButtonInput (the key bound as CROSS drives decide, CIRCLE, and the other way round), the
    // stick buttons by the direction of the stick they move.
    static bool driven(int button) {
        if (button < kQueryableButtonCount) {
            const int shown = button == INPUT_CROSS ? INPUT_CIRCLE : button == INPUT_CIRCLE ? INPUT_CROSS : button;
            return isButtonInput(shown, 0);
        }
        const int stick = (button - INPUT_MOVE_UP) / 4; // 0 left (move), 1 right (camera)
        float x = 0.0f, y = 0.0f;
        if (stick == 0)
            getLeftStick(&x, &y, "", 0.0f);
        else
            getRightStick(&x, &y, "", 0.0f);
        switch ((button - INPUT_MOVE_UP) % 4) {
        case 0: return y > 0.0f;
        case 1: return y < 0.0f;
        case 2: return x < 0.0f;
        default: return x > 0.0f;
        }
    }
    // The code of the key that drives a logical button: every key of the name table held alone
    // for one update; -1 when none does.
    int keyDriving(int button) {
        for (const platform::KeyName& name : platform::kKeyNames) {
            key(name.code, true);
            const bool on = driven(button);
            key(name.code, false);
            if (on)
                return name.code;
        }
        return -1;
    }
    static int codeOf(const char* name) { return platform::kKeyNames[platform::findKeyName(name)].code; }
};

struct KeyCase {
    const char* button;
    const char* value;
    int32_t expected; // key code, -1 unbound
};

struct PadCase {
    int32_t code;
    int32_t expected;
};

} // namespace

TEST_F(KeyBindingTest, FreshProfileGetsPadIndicesAndKeyboardDefaults) {
    start();
    for (int i = 0; i < kLogicalButtonCount; ++i) {
        EXPECT_EQ(m_profile.getInt(kGamePadSection, kLogicalButtonNames[i], -99), i) << kLogicalButtonNames[i];
        EXPECT_STREQ(m_profile.getString(kInputSection, kLogicalButtonNames[i], "?"), kDefaultKeyBindings[i]);
        EXPECT_EQ(getPadBinding(i), i);
        ASSERT_GE(platform::findKeyName(kDefaultKeyBindings[i]), 0) << "every default names a key";
        EXPECT_EQ(keyDriving(i), codeOf(kDefaultKeyBindings[i])) << kLogicalButtonNames[i] << ": and none repeats";
    }
}

TEST_F(KeyBindingTest, KeyNamesAreExactAndEarlierButtonsKeepSharedKeys) {
    const KeyCase cases[] = {
        {"CROSS", "ENTER", codeOf("ENTER")},
        {"CIRCLE", "ESC", codeOf("ESC")},
        {"SQUARE", "enter", -1},    // names are case-sensitive
        {"TRIANGLE", "NOPE", -1},   // unknown
        {"L1", "", -1},             // written empty: unbound, not defaulted
        {"L2", "Q", codeOf("Q")},
        {"R1", "Q", -1},            // same key as L2, a lower-numbered button
        {"MOVE_UP", "UP_ARROW", -1}, // UP (14) comes before MOVE_UP (16) and keeps the key
        {"UP", "UP_ARROW", codeOf("UP_ARROW")},
    };
    for (const KeyCase& c : cases)
        bindKey(c.button, c.value);
    platform::DebugOutputCapture log;
    start();
    for (const KeyCase& c : cases) {
        int button = 0;
        while (std::strcmp(kLogicalButtonNames[button], c.button) != 0)
            ++button;
        EXPECT_EQ(keyDriving(button), c.expected) << c.button;
    }
    // Names that are no key are said with the text written; empty ones and shared keys are not.
    const std::string text = log.text();
    EXPECT_NE(text.find("[Input] SQUARE=enter is not a key name"), std::string::npos) << text;
    EXPECT_NE(text.find("[Input] TRIANGLE=NOPE is not a key name"), std::string::npos) << text;
    EXPECT_EQ(text.find("L1="), std::string::npos) << text;
    // The file gets the binding used: no key.
    EXPECT_STREQ(m_profile.getString(kInputSection, "TRIANGLE", "?"), "");
    EXPECT_EQ(text.find("R1="), std::string::npos) << text;
}

TEST_F(KeyBindingTest, PadCodesWithOutOfRangeButtonIndexReadAsUnbound) {
    const PadCase cases[] = {
        {makePadBinding(PAD_SOURCE_BUTTON, 127), makePadBinding(PAD_SOURCE_BUTTON, 127)},
        {makePadBinding(PAD_SOURCE_BUTTON, 0) | 128, -1},
        {255, -1},
        {-5, -5},
        {makePadBinding(PAD_SOURCE_Y, 1), makePadBinding(PAD_SOURCE_Y, 1)},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        m_profile.setInt(kGamePadSection, kLogicalButtonNames[i], cases[i].code);
    platform::DebugOutputCapture log;
    loadKeyBindings(m_profile);
    for (const char* line : {"settings: [GamePad] CIRCLE=128 is not a pad button code (-1 for none); the button is left unbound\n",
                             "settings: [GamePad] CROSS=255 is not a pad button code (-1 for none); the button is left unbound\n"})
        EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
    // Written back as the binding is used.
    EXPECT_STREQ(m_profile.getString(kGamePadSection, "CIRCLE", "?"), "-1");
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].expected < 0)
            EXPECT_LT(getPadBinding(int(i)), 0) << cases[i].code;
        else
            EXPECT_EQ(getPadBinding(int(i)), cases[i].expected) << cases[i].code;
    }
}

TEST_F(KeyBindingTest, DuplicatePadCodesGoToTheEarlierButton) {
    m_profile.setInt(kGamePadSection, "CIRCLE", 7);
    loadKeyBindings(m_profile);
    EXPECT_EQ(getPadBinding(INPUT_CIRCLE), 7);
    EXPECT_EQ(getPadBinding(INPUT_R1), -1);
    EXPECT_EQ(getPadBinding(INPUT_SQUARE), 0);
}

TEST_F(KeyBindingTest, KeyBoundAsCrossDecidesAndKeyBoundAsCircleCancels) {
    bindKey("CROSS", "ENTER");
    bindKey("CIRCLE", "ESC");
    start();
    key(platform::kKeyEnter, true);
    EXPECT_TRUE(isButtonInput(INPUT_CIRCLE, 1));
    EXPECT_TRUE(isDirectionInput(4, 1));
    EXPECT_FALSE(isDirectionInput(5, 1));
    key(platform::kKeyEnter, false);
    key(platform::kKeyEscape, true);
    EXPECT_TRUE(isButtonInput(INPUT_CROSS, 1));
    EXPECT_TRUE(isDirectionInput(5, 1));
    EXPECT_TRUE(isDirectionInput(6, 1));
    EXPECT_FALSE(isDirectionInput(4, 0));
}
