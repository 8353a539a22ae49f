// Windows on the desktop: a window's SDL window takes its client area and follows SetWindowPos
// and ShowWindow; the desktop's events (moved, sized, focus, close button, keys, quit)
// arrive as the window's messages; Alt+F4 and the close button close through default processing
// unless Close is greyed; the screen is the display's while a desktop window exists; and the swap
// chain's seam makes a Vulkan surface on the window.
//
// They need an X display: NERITH_TEST_X_DISPLAY names one (its size in NERITH_TEST_X_SCREEN), as
// tests/platform/window/run-on-xvfb.sh does; without it the suite starts an Xvfb of its own, and
// is skipped only where there is no Xvfb or it does not come up.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/input/Input.h"
#include "platform/window/Window.h"
#include "window/SdlWindow.h"

using namespace platform;

namespace {

struct Seen {
    uint32_t message;
    WParam wParam;
    LParam lParam;
};
std::vector<Seen> g_seen;

LResult recordingProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    g_seen.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr const char* kClass = "DesktopWindowTest";
// The framework's window style: a system menu and a minimise box, a client edge.
constexpr uint32_t kStyle = kWsSysMenu | kWsMinimizeBox;
constexpr uint32_t kExStyle = kWsExClientEdge;
constexpr int32_t kConfiguredWidth = 1234;
constexpr int32_t kConfiguredHeight = 567;

// An Xvfb of its own for the suite: started on a display number it picks itself (-displayfd),
// ended with the suite. `display` is ":N" once it is up; `problem` says why it is not.
struct OwnXvfb {
    static constexpr const char* kScreen = "1600x1000";
    pid_t pid = -1;
    std::string display;
    std::string problem;

    void start() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            problem = "no pipe for Xvfb's display number";
            return;
        }
        // Made before the fork: the child only execs (other threads may hold the allocator's lock).
        const std::string fd = std::to_string(pipeEnds[1]);
        const std::string screen = std::string(kScreen) + "x24";
        pid = fork();
        if (pid == 0) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            dup2(devNull, 2);
            close(pipeEnds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        if (pid < 0) {
            close(pipeEnds[0]);
            problem = "Xvfb could not be started";
            return;
        }
        // The server writes its display number once it takes connections; EOF means it ended.
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (char c = 0; std::chrono::steady_clock::now() < end && c != '\n';) {
            pollfd waiting{pipeEnds[0], POLLIN, 0};
            if (poll(&waiting, 1, 100) <= 0)
                continue;
            if (read(pipeEnds[0], &c, 1) != 1)
                break;
            if (c >= '0' && c <= '9')
                number += c;
        }
        close(pipeEnds[0]);
        if (number.empty()) {
            stop();
            problem = "no Xvfb here, or it did not come up (scripts/setup.sh installs xvfb)";
            return;
        }
        display = ":" + number;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
        display.clear();
    }
};
OwnXvfb g_xvfb;

class DesktopWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* named = std::getenv("NERITH_TEST_X_DISPLAY");
        if (named == nullptr || named[0] == '\0')
            g_xvfb.start();
    }
    static void TearDownTestSuite() { g_xvfb.stop(); }

    void SetUp() override {
        const char* named = std::getenv("NERITH_TEST_X_DISPLAY");
        const bool own = named == nullptr || named[0] == '\0';
        if (own && g_xvfb.display.empty())
            GTEST_SKIP() << "no X display for desktop windows: " << g_xvfb.problem;
        setenv("DISPLAY", own ? g_xvfb.display.c_str() : named, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        const char* screen = own ? OwnXvfb::kScreen : std::getenv("NERITH_TEST_X_SCREEN");
        if (screen != nullptr)
            std::sscanf(screen, "%dx%d", &m_screenWidth, &m_screenHeight);
        WindowClassEx windowClass;
        if (!GetClassInfoExA(nullptr, kClass, &windowClass)) {
            windowClass.windowProc = &recordingProc;
            windowClass.className = kClass;
            RegisterClassExA(&windowClass);
        }
        setScreenSize(kConfiguredWidth, kConfiguredHeight);
        setDesktopWindows(true);
        g_seen.clear();
    }
    void TearDown() override {
        if (m_window != nullptr)
            DestroyWindow(m_window);
        setDesktopWindows(false);
        drain();
        setScreenSize(kDefaultScreenWidth, kDefaultScreenHeight);
    }
    // A window as the framework makes it: at the system's place, then its client area sized and centred.
    WindowHandle make(int32_t clientWidth, int32_t clientHeight) {
        m_window = CreateWindowExA(kExStyle, kClass, "desktop test", kStyle, kCwUseDefault, kCwUseDefault,
                                   kCwUseDefault, kCwUseDefault, nullptr, nullptr, nullptr, nullptr);
        if (m_window == nullptr)
            return nullptr;
        const Rect frame = frameOf(m_window);
        const int32_t width = clientWidth + frame.right - frame.left;
        const int32_t height = clientHeight + frame.bottom - frame.top;
        SetWindowPos(m_window, nullptr, (GetSystemMetrics(kSmCxScreen) - width) / 2,
                     (GetSystemMetrics(kSmCyScreen) - height) / 2, width, height, kSwpNoZOrder);
        ShowWindow(m_window, kSwShowNormal);
        return m_window;
    }
    static void drain() {
        Msg message;
        while (PeekMessageA(&message, nullptr, 0, 0, kPmRemove))
            DispatchMessageA(&message);
    }
    // Pumps and dispatches until `done` holds or two seconds pass.
    static bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            drain();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The frame around a window's client area as edges from it (left and top negative): outer
    // minus client, the same edge on the left, right and bottom and the caption's height on top.
    static Rect frameOf(WindowHandle window) {
        Rect outer;
        Rect client;
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        const int32_t edge = (outer.right - outer.left - client.right) / 2;
        return Rect{-edge, -(outer.bottom - outer.top - client.bottom - edge), edge, edge};
    }
    // The client area of the record on the screen.
    Rect recordClient() const {
        Rect outer;
        Rect client;
        GetWindowRect(m_window, &outer);
        GetClientRect(m_window, &client);
        const Rect frame = frameOf(m_window);
        return Rect{outer.left - frame.left, outer.top - frame.top, outer.left - frame.left + client.right,
                    outer.top - frame.top + client.bottom};
    }
    static bool sameRect(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    static const Seen* find(uint32_t message, size_t from = 0) {
        for (size_t i = from; i < g_seen.size(); ++i)
            if (g_seen[i].message == message)
                return &g_seen[i];
        return nullptr;
    }

    WindowHandle m_window = nullptr;
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
};

TEST_F(DesktopWindowTest, TheWindowIsAnSdlWindowOfItsClientAreaOnTheDisplaysScreen) {
    ASSERT_NE(make(640, 360), nullptr);
    EXPECT_EQ(GetSystemMetrics(kSmCxScreen), m_screenWidth);
    EXPECT_EQ(GetSystemMetrics(kSmCyScreen), m_screenHeight);
    Rect sdl;
    ASSERT_TRUE(getDesktopClientRect(m_window, &sdl));
    EXPECT_EQ(sdl.right - sdl.left, 640);
    EXPECT_EQ(sdl.bottom - sdl.top, 360);
    // Centred on the display, as the record is (no window manager moves it here).
    EXPECT_TRUE(pumpUntil([&] {
        Rect now;
        return getDesktopClientRect(m_window, &now) && sameRect(now, recordClient());
    }));
    EXPECT_EQ(recordClient().left,
              (m_screenWidth - 650) / 2 + 5); // a client edge and a fixed frame each side
    EXPECT_TRUE(isDesktopWindowShown(m_window));

    std::string problem;
    EXPECT_TRUE(tryDesktopVulkanSurface(m_window, &problem)) << problem;

    // The last desktop window gone, the screen is the configured one again.
    DestroyWindow(m_window);
    EXPECT_FALSE(getDesktopClientRect(m_window, &sdl));
    m_window = nullptr;
    EXPECT_EQ(GetSystemMetrics(kSmCxScreen), kConfiguredWidth);
    EXPECT_EQ(GetSystemMetrics(kSmCyScreen), kConfiguredHeight);
}

TEST_F(DesktopWindowTest, SetWindowPosAndShowWindowAreCarriedOutOnTheDesktop) {
    ASSERT_NE(make(320, 240), nullptr);
    const Rect frame = frameOf(m_window);
    const int32_t frameWidth = frame.right - frame.left;
    const int32_t frameHeight = frame.bottom - frame.top;
    SetWindowPos(m_window, nullptr, 40, 50, 500 + frameWidth, 300 + frameHeight, kSwpNoZOrder);
    Rect sdl;
    ASSERT_TRUE(getDesktopClientRect(m_window, &sdl));
    EXPECT_EQ(sdl.right - sdl.left, 500);
    EXPECT_EQ(sdl.bottom - sdl.top, 300);
    // The desktop's answer comes back as WM_SIZE with the new client size.
    EXPECT_TRUE(pumpUntil([] {
        const Seen* size = find(kWmSize);
        return size != nullptr && size->lParam == LParam(500 | 300 << 16);
    }));
    EXPECT_TRUE(
        pumpUntil([&] { return getDesktopClientRect(m_window, &sdl) && sdl.left == 40 - frame.left; }));
    EXPECT_EQ(sdl.top, 50 - frame.top);

    ShowWindow(m_window, kSwHide);
    EXPECT_FALSE(isDesktopWindowShown(m_window));
    EXPECT_FALSE(IsWindowVisible(m_window));
    ShowWindow(m_window, kSwShowNormal);
    EXPECT_TRUE(isDesktopWindowShown(m_window));
}

TEST_F(DesktopWindowTest, TheDesktopsWindowEventsArriveAsTheWindowsMessages) {
    ASSERT_NE(make(320, 240), nullptr);
    ASSERT_TRUE(pumpUntil([] { return find(kWmSize) != nullptr; }));
    struct Case {
        DesktopEvent event;
        int32_t a, b;
        std::vector<Seen> expected; // in this order, among the messages the event brought
    } cases[] = {
        {DesktopEvent::moved, 30, 40, {{kWmMove, 0, LParam(30 | 40 << 16)}}},
        {DesktopEvent::resized, 500, 280, {{kWmSize, kSizeRestored, LParam(500 | 280 << 16)}}},
        {DesktopEvent::minimized, 0, 0, {{kWmSize, kSizeMinimized, 0}}},
        {DesktopEvent::maximized, 0, 0, {{kWmSize, kSizeMaximized, LParam(500 | 280 << 16)}}},
        {DesktopEvent::restored, 0, 0, {{kWmSize, kSizeRestored, LParam(500 | 280 << 16)}}},
        {DesktopEvent::focusGained,
         0,
         0,
         {{kWmActivateApp, 1, 0}, {kWmActivate, kWaActive, 0}, {kWmSetFocus, 0, 0}}},
        {DesktopEvent::focusLost,
         0,
         0,
         {{kWmActivate, kWaInactive, 0}, {kWmActivateApp, 0, 0}, {kWmKillFocus, 0, 0}}},
        // A: scan code 0x1E; released: the key was down and is going up.
        {DesktopEvent::keyDown, 4, 0, {{kWmKeyDown, 'A', LParam(1 | 0x1E << 16)}}},
        {DesktopEvent::keyUp, 4, 0, {{kWmKeyUp, 'A', LParam(1u | 0x1Eu << 16 | 1u << 30 | 1u << 31)}}},
        // Right arrow: an extended key; with Alt held a system key.
        {DesktopEvent::keyDown,
         79,
         1,
         {{kWmSysKeyDown, kVkRight, LParam(1u | 0x4Du << 16 | 1u << 24 | 1u << 29)}}},
        {DesktopEvent::keyDown, 226, 1, {{kWmSysKeyDown, kVkMenu, LParam(1u | 0x38u << 16 | 1u << 29)}}},
        {DesktopEvent::keyDown, 67, 0, {{kWmSysKeyDown, kVkF10, LParam(1 | 0x44 << 16)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.event));
        SCOPED_TRACE(c.a);
        g_seen.clear();
        ASSERT_TRUE(pushDesktopEvent(m_window, c.event, c.a, c.b));
        size_t at = 0;
        for (const Seen& expected : c.expected) {
            ASSERT_TRUE(pumpUntil([&] { return find(expected.message, at) != nullptr; })) << expected.message;
            const Seen* seen = find(expected.message, at);
            EXPECT_EQ(seen->wParam, expected.wParam) << expected.message;
            EXPECT_EQ(seen->lParam, expected.lParam) << expected.message;
            at = size_t(seen - g_seen.data()) + 1;
        }
    }
    // The record took the place and the size the desktop gave.
    const Rect client = recordClient();
    EXPECT_EQ(client.left, 30);
    EXPECT_EQ(client.top, 40);
    EXPECT_EQ(client.right - client.left, 500);
    EXPECT_EQ(client.bottom - client.top, 280);
}

TEST_F(DesktopWindowTest, TheCloseButtonAndAltF4CloseUnlessCloseIsGreyed) {
    for (const bool altF4 : {false, true}) {
        SCOPED_TRACE(altF4 ? "Alt+F4" : "close button");
        ASSERT_NE(make(320, 240), nullptr);
        auto close = [&] {
            if (altF4)
                return pushDesktopEvent(m_window, DesktopEvent::keyDown, 61, 1); // F4
            return pushDesktopEvent(m_window, DesktopEvent::close);
        };
        EnableMenuItem(GetSystemMenu(m_window, false), kScClose, kMfGrayed);
        g_seen.clear();
        ASSERT_TRUE(close());
        EXPECT_TRUE(pumpUntil([] { return find(kWmSysCommand) != nullptr; }));
        drain();
        EXPECT_TRUE(IsWindow(m_window));
        EXPECT_EQ(find(kWmClose), nullptr);

        EnableMenuItem(GetSystemMenu(m_window, false), kScClose, kMfEnabled);
        ASSERT_TRUE(close());
        EXPECT_TRUE(pumpUntil([&] { return !IsWindow(m_window); }));
        EXPECT_NE(find(kWmClose), nullptr);
        Rect sdl;
        EXPECT_FALSE(getDesktopClientRect(m_window, &sdl));
        m_window = nullptr;
    }
}

// The desktop taking the focus away: the window is no longer in the foreground, and a keyboard of
// the foreground cooperative level on it is unacquired and cannot be acquired again (its keys read
// nothing) until the focus comes back; one of the background level reads throughout.
TEST_F(DesktopWindowTest, ForegroundDevicesReadNothingWhileTheDesktopHasTakenTheFocus) {
    ASSERT_NE(make(320, 240), nullptr);
    resetScriptedInput();
    IDirectInput8* input = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, kDirectInputVersion, &input), kDiOk);
    IDirectInputDevice8* foreground = nullptr;
    IDirectInputDevice8* background = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &foreground), kDiOk);
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &background), kDiOk);
    for (IDirectInputDevice8* device : {foreground, background})
        ASSERT_EQ(device->SetDataFormat(&c_dfDIKeyboard), kDiOk);
    ASSERT_EQ(foreground->SetCooperativeLevel(m_window, kDisclNonExclusive | kDisclForeground | kDisclNoWinKey), kDiOk);
    ASSERT_EQ(background->SetCooperativeLevel(m_window, kDisclNonExclusive | kDisclBackground), kDiOk);
    setScriptedKey(kKeyEnter, true);
    auto reads = [](IDirectInputDevice8* device) {
        uint8_t keys[kKeyStateBytes] = {};
        return device->GetDeviceState(kKeyStateBytes, keys) == kDiOk && keys[kKeyEnter] != 0;
    };
    EXPECT_TRUE(isWindowInForeground(m_window)); // shown, though no desktop event said so yet
    // The display gives a window it maps the focus (no window manager here); that comes first.
    pumpUntil([] { return find(kWmSetFocus) != nullptr; });
    ASSERT_EQ(foreground->Acquire(), kDiOk);
    ASSERT_EQ(background->Acquire(), kDiOk);
    EXPECT_TRUE(reads(foreground));

    ASSERT_TRUE(pushDesktopEvent(m_window, DesktopEvent::focusLost));
    ASSERT_TRUE(pumpUntil([] { return find(kWmKillFocus) != nullptr; }));
    EXPECT_FALSE(isWindowInForeground(m_window));
    EXPECT_FALSE(reads(foreground));
    EXPECT_EQ(foreground->Acquire(), kDiErrOtherAppHasPrio);
    EXPECT_FALSE(reads(foreground));
    EXPECT_TRUE(reads(background));

    g_seen.clear();
    ASSERT_TRUE(pushDesktopEvent(m_window, DesktopEvent::focusGained));
    ASSERT_TRUE(pumpUntil([] { return find(kWmSetFocus) != nullptr; }));
    EXPECT_TRUE(isWindowInForeground(m_window));
    EXPECT_FALSE(reads(foreground)); // unacquired by the loss: the program acquires it again
    ASSERT_EQ(foreground->Acquire(), kDiOk);
    EXPECT_TRUE(reads(foreground));
    foreground->Release();
    background->Release();
    input->Release();
    resetScriptedInput();
}

// Device input started on the desktop's thread takes SDL's events there and hands the windows
// theirs: the desktop's own pump, which runs first in the message pump, leaves the queue to it, so
// a key pushed to SDL reaches the device's key state.
TEST_F(DesktopWindowTest, DeviceInputOnTheDesktopsThreadTakesSdlsEventsBeforeTheDesktopDoes) {
    ASSERT_NE(make(320, 240), nullptr);
    resetScriptedInput();
    unsetenv("NERITH_INPUT_SCRIPT");
    ASSERT_TRUE(startDeviceInput());
    IDirectInput8* input = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, kDirectInputVersion, &input), kDiOk);
    IDirectInputDevice8* keyboard = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard), kDiOk);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), kDiOk);
    ASSERT_EQ(keyboard->Acquire(), kDiOk);
    ASSERT_TRUE(pushDeviceKeyEvent(40, true)); // Enter
    drain();
    beginInputFrame();
    uint8_t keys[kKeyStateBytes] = {};
    EXPECT_EQ(keyboard->GetDeviceState(kKeyStateBytes, keys), kDiOk);
    EXPECT_NE(keys[kKeyEnter], 0);
    keyboard->Release();
    input->Release();
    stopDeviceInput();
    resetScriptedInput();
}

// A full-screen program hides the cursor (ShowCursor(false)): SDL hides it over the windows while
// the display count is below 0 and shows it again once the count is back at 0.
TEST_F(DesktopWindowTest, TheCursorFollowsShowCursorsDisplayCount) {
    ASSERT_NE(make(320, 240), nullptr);
    const int32_t before = getCursorDisplayCount();
    int32_t count = before;
    while (count >= 0)
        count = ShowCursor(false);
    EXPECT_FALSE(desktop::isDesktopCursorShown());
    while (count < 0)
        count = ShowCursor(true);
    EXPECT_TRUE(desktop::isDesktopCursorShown());
    while (count != before)
        count = ShowCursor(count < before);
}

TEST_F(DesktopWindowTest, TheSessionsQuitRequestClosesAsATerminationRequestDoes) {
    ASSERT_NE(make(320, 240), nullptr);
    // Even with Close greyed: the request does not go through the system menu.
    EnableMenuItem(GetSystemMenu(m_window, false), kScClose, kMfGrayed);
    ASSERT_TRUE(pushDesktopEvent(m_window, DesktopEvent::quit));
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(m_window); }));
    EXPECT_NE(find(kWmClose), nullptr);
    m_window = nullptr;
}

} // namespace

// Closing a window while a swapchain may still present to a surface on it: the SDL window and
// SDL's video (the display connection the surface uses) stay until the surface is released, and
// go at the next pump after that.
TEST_F(DesktopWindowTest, AWindowWithASurfaceOnItStaysUntilTheSurfaceIsReleased) {
    ASSERT_NE(make(320, 240), nullptr);
    std::vector<const char*> extensions;
    std::string error;
    ASSERT_TRUE(desktop::vulkanInstanceExtensions(&extensions, &error)) << error;
    VkInstanceCreateInfo create{};
    create.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    create.enabledExtensionCount = uint32_t(extensions.size());
    create.ppEnabledExtensionNames = extensions.data();
    VkInstance instance = VK_NULL_HANDLE;
    if (vkCreateInstance(&create, nullptr, &instance) != VK_SUCCESS)
        GTEST_SKIP() << "no Vulkan instance with surfaces here";
    SDL_Window* sdl = desktop::sdlWindowOf(m_window);
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    ASSERT_TRUE(desktop::createVulkanSurface(m_window, instance, &surface, &error)) << error;

    DestroyWindow(m_window);
    m_window = nullptr;
    drain();
    EXPECT_EQ(GetSystemMetrics(kSmCxScreen), m_screenWidth);
    EXPECT_EQ(GetSystemMetrics(kSmCyScreen), m_screenHeight);

    vkDestroySurfaceKHR(instance, surface, nullptr);
    desktop::releaseVulkanSurface(sdl);
    drain();
    EXPECT_EQ(GetSystemMetrics(kSmCxScreen), kConfiguredWidth);
    EXPECT_EQ(GetSystemMetrics(kSmCyScreen), kConfiguredHeight);
    vkDestroyInstance(instance, nullptr);
}
