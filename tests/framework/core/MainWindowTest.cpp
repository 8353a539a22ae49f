// The main window and the display settings: the client size and centring for a table of settings
// and screens, full screen, out-of-range sizes, the window procedure's swallowing of Alt and F10,
// closing through the system menu, and the window state message.
#include <gtest/gtest.h>

#include <string>

#include "../platform/TempFolder.h"
#include "ambrix/system/AppProfile.h"
#include "ambrix/core/FrameworkDX11.h"
#include "ambrix/core/GraphicsSettings.h"
#include "platform/system/Debug.h"
#include "platform/window/Window.h"

namespace {

// Runs the framework layer's window start-up against the platform layer and checks what the
// platform then reports: window rectangles, styles, queued messages, cursor and device context
// counts. Settings flow from an ini text through the profile into initializeFramework, which
// checks them, creates the window and fills the device parameters. Each test calls
// initializeFramework itself, after any profile or screen set-up, because both are used during
// that call. The screen size and the message queue outlive a test, so the fixture puts them back
// afterwards.
class DisplayLayer final : public ambrix::AXFrameworkDX11 {
public:
    // The settings pointer must be set before initializeFramework, which reads the display keys
    // through it. The layer keeps a plain pointer, so the profile has to outlive it.
    explicit DisplayLayer(ambrix::IAppProfile* settings) {
        m_displaySettings = settings;
        setMemorySizes(1 << 20, ambrix::kFrameworkHeapSizes);
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    // Finalizing here also runs after tests that have finalized already or whose window was
    // closed, so it has to work with no window left.
    void TearDown() override {
        layer.finalizeFramework();
        platform::Msg message;
        // Empties the queue so that the next test starts with none; the grayed Alt+F4 check
        // expects a count of exactly 0.
        while (platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove)) {
        }
        // The size table changes this shared screen size, and later tests would otherwise centre
        // their windows on the last row's screen.
        platform::setScreenSize(platform::kDefaultScreenWidth, platform::kDefaultScreenHeight);
    }
    // Asks the framework afresh on each call, so the result turns null once the window is gone.
    // Tests that need the handle after that take a copy first.
    platform::WindowHandle window() const { return ambrix::AXFrameworkDX11::getMainWindow(); }

    nerith_test::TempFolder folder;
    ambrix::AppProfile profile;
    // Declared after the profile, so it is constructed later and destroyed earlier, and its
    // settings pointer stays valid throughout.
    DisplayLayer layer{&profile};
};

// One row: the ini text and screen size going in, then the client size and mode expected out.
struct SizeCase {
    const char* settings; // lines of [Graphics] and [Window], or "" for an empty file
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t clientWidth;
    int32_t clientHeight;
    bool windowed;
    const char* said = ""; // a setting named in the log, with the text the user wrote
};

// All rows share one layer and one profile, so each pass must undo its own start-up before the
// next begins.
TEST_F(MainWindowTest, ClientAreaHasTheConfiguredSizeCentredOnTheScreen) {
    const SizeCase cases[] = {
        {"", 1920, 1080, 1280, 720, true},
        {"[Graphics]\nScreenWidth=800\nScreenHeight=600\n", 1024, 768, 800, 600, true},
        {"[Graphics]\nScreenWidth=1920\nScreenHeight=1080\n[Window]\nFullScreen=1\n", 1920, 1080, 1920, 1080, false},
        // Larger than the screen: kept, and centred off the edges.
        {"[Graphics]\nScreenWidth=2560\nScreenHeight=1440\n", 1920, 1080, 2560, 1440, true},
        // Sizes no screen has fall back to the defaults.
        {"[Graphics]\nScreenWidth=0\nScreenHeight=-720\n", 1920, 1080, 1280, 720, true,
         "settings: [Graphics] ScreenHeight=-720 is not a size from 1 to 16384; 720 is used"},
        {"[Graphics]\nScreenWidth=99999\nScreenHeight=abc\n", 1920, 1080, 1280, 720, true,
         "[Graphics] ScreenHeight=abc is not a size from 1 to 16384; 720 is used"},
    };
    int index = 0;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(index);
        // The increment comes after the trace has taken the index, so a failure reported for 2
        // belongs to case2.ini.
        const std::string path = folder.file("case" + std::to_string(index++) + ".ini");
        nerith_test::writeWholeFile(path, c.settings);
        profile.setPath(path.c_str());
        profile.load();
        // Has to precede initializeFramework, which centres the window on the current screen.
        platform::setScreenSize(c.screenWidth, c.screenHeight);
        const int32_t cursorBefore = platform::getCursorDisplayCount();

        // Created before start-up to catch the warnings written during it, and new for each row so
        // that one row's text cannot satisfy another's check.
        platform::DebugOutputCapture log;
        ASSERT_EQ(layer.initializeFramework(), 0);
        // A substring search, which is why the last row can leave out the leading "settings: ".
        EXPECT_NE(log.text().find(c.said), std::string::npos) << log.text();
        ASSERT_NE(window(), nullptr);
        platform::Rect client;
        platform::Rect outer;
        ASSERT_TRUE(platform::GetClientRect(window(), &client));
        ASSERT_TRUE(platform::GetWindowRect(window(), &outer));
        EXPECT_EQ(client.right, c.clientWidth);
        EXPECT_EQ(client.bottom, c.clientHeight);
        // For a window wider than the screen this is negative: an outer width of 2560 on 1920
        // gives (1920 - 2560) / 2 = -320, and borders push it further left.
        EXPECT_EQ(outer.left, (c.screenWidth - (outer.right - outer.left)) / 2);
        EXPECT_EQ(outer.top, (c.screenHeight - (outer.bottom - outer.top)) / 2);
        EXPECT_TRUE(platform::IsWindowVisible(window()));
        const auto style = uint32_t(platform::GetWindowLongPtrA(window(), platform::kGwlStyle));
        // Without a maximize box or a sizing frame the user cannot drag the client area away from
        // the configured size.
        EXPECT_EQ(style & platform::kWsMaximizeBox, 0u);
        EXPECT_EQ(style & platform::kWsThickFrame, 0u);
        EXPECT_NE(platform::GetSystemMenu(window(), false), nullptr);

        const ambrix::AXDeviceParams& params = ambrix::getDeviceParams();
        EXPECT_EQ(params.deviceSettings.windowed, c.windowed ? 1 : 0);
        EXPECT_EQ(params.displayMode.width, uint32_t(c.clientWidth));
        EXPECT_EQ(params.displayMode.depthHeight, uint32_t(c.clientHeight));
        // The display count is a running counter, so it is compared with its value before
        // start-up: full screen lowers it by one, a window leaves it alone.
        EXPECT_EQ(platform::getCursorDisplayCount(), cursorBefore - (c.windowed ? 0 : 1));

        EXPECT_EQ(platform::getHeldDcCount(window()), 1);
        layer.finalizeFramework();
        EXPECT_EQ(window(), nullptr);
        // Row three sets FullScreen=1, while row four lacks the key and expects a window, so no
        // value may carry over.
        profile.clear();
    }
}

// No file is loaded here. The "?" fallback would come back for an absent key, so a match shows
// that start-up stored the default itself.
TEST_F(MainWindowTest, MissingDisplayKeysAreRecordedWithTheirDefaults) {
    ASSERT_EQ(layer.initializeFramework(), 0);
    EXPECT_STREQ(profile.getString("Graphics", "ScreenWidth", "?"), "1280");
    EXPECT_STREQ(profile.getString("Graphics", "ScreenHeight", "?"), "720");
    EXPECT_STREQ(profile.getString("Graphics", "AntiQuality", "?"), "0");
    EXPECT_STREQ(profile.getString("Graphics", "DepthOfField", "?"), "1");
    EXPECT_STREQ(profile.getString("Window", "FullScreen", "?"), "0");
}

// A bad display key is named once with the value used, every reader then gets that value, and
// the profile (so the file written back) holds it instead of the mistake.
TEST_F(MainWindowTest, EveryDisplayKeyIsCheckedAsItIsReadAndKeptClean) {
    const std::string path = folder.file("bad.ini");
    // The values probe the edges of the check: a leading blank is accepted, 16385 is one past the
    // largest size, and 2x is refused whole instead of being read as 2.
    nerith_test::writeWholeFile(path, "[Graphics]\nScreenWidth= 800\nScreenHeight=16385\nAntiQuality=abc\n"
                                      "DepthOfField=2x\n[Window]\nFullScreen=yes\n");
    profile.setPath(path.c_str());
    profile.load();
    platform::DebugOutputCapture log;
    ASSERT_EQ(layer.initializeFramework(), 0);
    // Read again as the render targets and the post effects read it.
    EXPECT_EQ(ambrix::getScreenHeight(), 720);
    EXPECT_EQ(ambrix::getScreenWidth(), 800);
    EXPECT_EQ(layer.getScreenHeight(), 720);
    EXPECT_EQ(ambrix::getDeviceParams().displayMode.depthHeight, 720u);
    EXPECT_EQ(ambrix::getDeviceParams().deviceSettings.windowed, 1);
    // Taken after the repeated reads above, so a warning given again by one of them would be in
    // the text.
    const std::string text = log.text();
    const char* const lines[] = {
        "settings: [Graphics] ScreenHeight=16385 is not a size from 1 to 16384; 720 is used\n",
        "settings: [Graphics] AntiQuality=abc is not a whole number; 0 is used\n",
        "settings: [Graphics] DepthOfField=2x is not a whole number; 1 is used\n",
        "settings: [Window] FullScreen=yes is not a whole number (0 a window, others full screen); 0 is used\n",
    };
    for (const char* line : lines) {
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << line << text;
        // If the line was missing, first is npos and first + 1 wraps to 0; the search then fails
        // again and only the check above reports.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "named twice: " << line;
    }
    EXPECT_EQ(text.find("ScreenWidth"), std::string::npos) << "a blank before a number is no mistake";
    EXPECT_EQ(text.find("TID:"), std::string::npos) << text;
    const std::pair<const char*, const char*> stored[] = {
        {"ScreenWidth", "800"}, {"ScreenHeight", "720"}, {"AntiQuality", "0"}, {"DepthOfField", "1"}};
    // Compares the stored text, so ScreenWidth must now read 800 without the blank it had in the
    // file.
    for (const auto& [key, value] : stored)
        EXPECT_STREQ(profile.getString("Graphics", key, "?"), value) << key;
    EXPECT_STREQ(profile.getString("Window", "FullScreen", "?"), "0");
}

TEST_F(MainWindowTest, AltAndF10NeverOpenTheWindowMenu) {
    ASSERT_EQ(layer.initializeFramework(), 0);
    struct KeyCase {
        uint32_t key;
        platform::LResult answer;
        uint32_t menuActivations;
    };
    // Columns are the key, the window procedure's answer and the menu count afterwards. The count
    // belongs to the one window used for all rows, so an opening caused by an early row would
    // still show in the later ones.
    const KeyCase cases[] = {
        {platform::kVkMenu, 1, 0},  {platform::kVkF10, 1, 0}, {platform::kVkLMenu, 1, 0},
        {platform::kVkRMenu, 1, 0}, {'A', 0, 0},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(platform::SendMessageA(window(), platform::kWmSysKeyDown, c.key, 0), c.answer) << c.key;
        EXPECT_EQ(platform::getMenuActivationCount(window()), c.menuActivations) << c.key;
    }
    // The same keys reaching default processing would have opened it.
    platform::DefWindowProcA(window(), platform::kWmSysKeyDown, platform::kVkF10, 0);
    // Shows that the counter does move, which gives the zeros above their meaning.
    EXPECT_EQ(platform::getMenuActivationCount(window()), 1u);
}

TEST_F(MainWindowTest, TheSystemMenuClosesTheWindowOnlyWhileCloseIsAvailable) {
    ASSERT_EQ(layer.initializeFramework(), 0);
    // Copied because window() is null after the close, while IsWindow still needs the old handle.
    platform::WindowHandle main = window();
    platform::MenuHandle menu = platform::GetSystemMenu(main, false);
    platform::EnableMenuItem(menu, platform::kScClose, platform::kMfGrayed);
    platform::SendMessageA(main, platform::kWmSysKeyDown, platform::kVkF4, 0); // Alt+F4
    EXPECT_TRUE(platform::IsWindow(main));
    // Nothing was posted either: the grayed item stops the close before a quit message can arise.
    EXPECT_EQ(platform::getQueuedMessageCount(), 0);

    platform::EnableMenuItem(menu, platform::kScClose, platform::kMfEnabled);
    platform::SendMessageA(main, platform::kWmSysKeyDown, platform::kVkF4, 0);
    EXPECT_FALSE(platform::IsWindow(main));
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(layer.getDeviceContext(), nullptr); // released by WM_CLOSE
    platform::Msg message;
    // Closing the main window must leave the quit message first in the queue, where a message loop
    // would find it.
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    EXPECT_EQ(message.message, platform::kWmQuit);
}

TEST_F(MainWindowTest, StateMessageStoresItsWordAndTheClassIsRegisteredOnce) {
    ASSERT_EQ(layer.initializeFramework(), 0);
    // The baseline is read after the first start-up, since an earlier test in the same process may
    // already have registered the class.
    const uint32_t registrations = platform::getClassRegistrationCount();
    EXPECT_EQ(layer.getWindowState(), 0u);
    EXPECT_EQ(platform::SendMessageA(window(), ambrix::AXFrameworkDX11::kMessageSetWindowState, 0x1234, 0), 0);
    EXPECT_EQ(layer.getWindowState(), 0x1234u);
    layer.finalizeFramework();
    ASSERT_EQ(layer.initializeFramework(), 0);
    EXPECT_EQ(platform::getClassRegistrationCount(), registrations); // found, not registered again
    // The 0x1234 stored before the restart is gone; the state does not carry over from one window
    // to the next.
    EXPECT_EQ(layer.getWindowState(), 0u);
    const platform::WindowHandle main = window();

    // A window of the class whose user data is not set ignores the state message.
    platform::WindowHandle bare =
        platform::CreateWindowExA(0, ambrix::AXFrameworkDX11::kWindowClassName, "bare", platform::kWsSysMenu, 0, 0,
                                  10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    // The window procedure reaches the layer through the window's user data. With none set it must
    // answer 0 and store nothing, so the 7 never reaches the layer.
    EXPECT_EQ(platform::SendMessageA(bare, ambrix::AXFrameworkDX11::kMessageSetWindowState, 7, 0), 0);
    EXPECT_EQ(layer.getWindowState(), 0u);
    EXPECT_EQ(window(), main) << "another window of the class does not become the main window";
    platform::DestroyWindow(bare);
    EXPECT_EQ(window(), main);
    // Finalizing destroys the framework's own window: none is left pointing at the layer.
    layer.finalizeFramework();
    // Asks the platform about the saved handle, because a null getter alone would not prove that
    // the window was destroyed.
    EXPECT_FALSE(platform::IsWindow(main));
}

} // namespace
