#include <cstring>
#include <iterator>

#include "InputTestSupport.h"
#include "platform/system/Debug.h"

using namespace ambrix;
using inputtest::InputLayerTest;

namespace {

using KeyBindingTest = InputLayerTest;

struct KeyCase {
    const char* button;
    const char* value;
    int32_t expected; // key-name index, -1 unbound
};

struct PadCase {
    int32_t code;
    int32_t expected;
};

} // namespace

TEST_F(KeyBindingTest, FreshProfileGetsPadIndicesAndKeyboardDefaults) {
    loadKeyBindings(m_profile);
    for (int i = 0; i < kLogicalButtonCount; ++i) {
        EXPECT_EQ(m_profile.getInt(kGamePadSection, kLogicalButtonNames[i], -99), i) << kLogicalButtonNames[i];
        EXPECT_STREQ(m_profile.getString(kInputSection, kLogicalButtonNames[i], "?"), kDefaultKeyBindings[i]);
        EXPECT_EQ(getPadBinding(i), i);
        EXPECT_EQ(getKeyBinding(i), platform::findKeyName(kDefaultKeyBindings[i])) << kLogicalButtonNames[i];
        EXPECT_GE(getKeyBinding(i), 0) << "every default names a key and none repeats";
    }
}

TEST_F(KeyBindingTest, KeyNamesAreExactAndEarlierButtonsKeepSharedKeys) {
    const KeyCase cases[] = {
        {"CROSS", "ENTER", platform::findKeyName("ENTER")},
        {"CIRCLE", "ESC", platform::findKeyName("ESC")},
        {"SQUARE", "enter", -1},    // names are case-sensitive
        {"TRIANGLE", "NOPE", -1},   // unknown
        {"L1", "", -1},             // written empty: unbound, not defaulted
        {"L2", "Q", platform::findKeyName("Q")},
        {"R1", "Q", -1},            // same key as L2, a lower-numbered button
        {"MOVE_UP", "UP_ARROW", -1}, // UP (14) comes before MOVE_UP (16) and keeps the key
        {"UP", "UP_ARROW", platform::findKeyName("UP_ARROW")},
    };
    for (const KeyCase& c : cases)
        bindKey(c.button, c.value);
    platform::DebugOutputCapture log;
    loadKeyBindings(m_profile);
    for (const KeyCase& c : cases) {
        int button = 0;
        while (std::strcmp(kLogicalButtonNames[button], c.button) != 0)
            ++button;
        EXPECT_EQ(getKeyBinding(button), c.expected) << c.button;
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
