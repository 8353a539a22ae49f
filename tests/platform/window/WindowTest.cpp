// The display-less window layer: the message queue (post, peek with and without removal and with
// filters, send, dispatch), window lifetime and stale handles, frame sizes, the system menu's
// Close item, close requests from signals, and thread timers on the platform clock with the
// blocking GetMessageA.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/window/Signals.h"
#include "platform/threads/Threads.h"
#include "platform/window/Window.h"

namespace {

// One entry for each call of recordingProc, in call order, so a test can check both how often the
// procedure ran and what came first. The lParam is not kept: for WM_CREATE it is read during the
// call itself.
struct Seen {
    platform::WindowHandle window;
    uint32_t message;
    platform::WParam wParam;
};
// Thread-local, so the list holds only the procedure calls made on the test's own thread and needs
// no lock. Creating a window adds entries too, which is why tests clear the list before the step
// they measure.
thread_local std::vector<Seen> t_seen;
// What recordingProc answers to WM_CREATE: 0 lets the creation go on, -1 makes CreateWindowExA
// answer null.
thread_local platform::LResult t_createAnswer = 0;
// The title the last WM_CREATE carried.
thread_local std::string t_createdName;

// Records first and handles afterwards, so a message that leads to further ones stands before them
// in the list. Everything except WM_CREATE goes on to DefWindowProcA; the system menu test needs
// that, because it is the default processing that destroys the window.
platform::LResult recordingProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam) {
    t_seen.push_back({window, message, wParam});
    if (message == platform::kWmCreate) {
        // WM_CREATE carries the address of the creation parameters in lParam. The title is copied
        // into a string so that it can be checked after the call, and "(none)" stands in for a
        // missing one, as a std::string must not be built from null.
        const auto* create = reinterpret_cast<const platform::CreateStruct*>(lParam);
        t_createdName = create != nullptr && create->name != nullptr ? create->name : "(none)";
        return t_createAnswer;
    }
    return platform::DefWindowProcA(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, because a class name can be registered only once: a second
    // RegisterClassExA with the same name answers 0.
    static void SetUpTestSuite() {
        platform::WindowClassEx windowClass;
        windowClass.windowProc = &recordingProc;
        windowClass.className = kClass;
        platform::RegisterClassExA(&windowClass);
    }
    // GoogleTest builds a new fixture object for each test, so m_windows starts empty, but the
    // thread-local values outlive it and have to be reset here. A leftover -1 would make every
    // make() of the next test fail.
    void SetUp() override {
        t_seen.clear();
        t_createAnswer = 0;
    }
    // Destroying a window drops its own queued messages; the loop then takes out what belongs to
    // no window, such as a quit message. Otherwise the next test would start with a queue that is
    // not empty. Windows a test has already destroyed are still listed, which does no harm, since
    // DestroyWindow answers false for a dead handle.
    void TearDown() override {
        for (platform::WindowHandle window : m_windows)
            platform::DestroyWindow(window);
        platform::Msg message;
        while (platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove)) {
        }
    }
    // Keeps the handle for TearDown only if the creation succeeded, and passes a null on to the
    // caller, so a test can also use it to check a refused creation.
    platform::WindowHandle make(uint32_t style = platform::kWsSysMenu, const char* title = "test") {
        platform::WindowHandle window = platform::CreateWindowExA(0, kClass, title, style, 10, 20, 300, 200, nullptr,
                                                                  nullptr, nullptr, nullptr);
        if (window != nullptr)
            m_windows.push_back(window);
        return window;
    }

    static constexpr const char* kClass = "WindowTestClass";
    std::vector<platform::WindowHandle> m_windows;
};

TEST_F(WindowTest, PostedMessagesArePeekedInOrderWithAndWithoutRemovalAndFilters) {
    platform::WindowHandle a = make();
    platform::WindowHandle b = make();
    ASSERT_TRUE(platform::PostMessageA(a, platform::kWmUser + 1, 1, 0));
    ASSERT_TRUE(platform::PostMessageA(b, platform::kWmUser + 2, 2, 0));
    ASSERT_TRUE(platform::PostMessageA(a, platform::kWmUser + 3, 3, 0));
    EXPECT_EQ(platform::getQueuedMessageCount(), 3);

    platform::Msg message;
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmNoRemove));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(platform::getQueuedMessageCount(), 3);

    // Filter by window, then by number range; each removes only what it answered.
    ASSERT_TRUE(platform::PeekMessageA(&message, b, 0, 0, platform::kPmRemove));
    // The filter on b passes over message 1, which stands ahead in the queue but belongs to a.
    EXPECT_EQ(message.wParam, 2u);
    // With the lower and upper bound equal, the range lets exactly one message number through.
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, platform::kWmUser + 3, platform::kWmUser + 3,
                                       platform::kPmRemove));
    EXPECT_EQ(message.wParam, 3u);
    // Message 1 for a is still waiting here, so the false answer comes from the window filter and
    // not from an empty queue.
    EXPECT_FALSE(platform::PeekMessageA(&message, b, 0, 0, platform::kPmRemove));

    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    EXPECT_EQ(message.window, a);
    // Drops the WM_CREATE entries of both windows, so the dispatched message is the only one
    // recorded.
    t_seen.clear();
    EXPECT_FALSE(platform::TranslateMessage(&message));
    platform::DispatchMessageA(&message);
    ASSERT_EQ(t_seen.size(), 1u);
    EXPECT_EQ(t_seen[0].message, platform::kWmUser + 1);
    EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
}

TEST_F(WindowTest, SendCallsTheProcedureAtOnceAndQuitIsQueued) {
    platform::WindowHandle a = make();
    t_seen.clear();
    // The procedure has run by the time the call returns: the entry is there and the queue count
    // stays 0.
    platform::SendMessageA(a, platform::kWmUser, 9, 0);
    ASSERT_EQ(t_seen.size(), 1u);
    EXPECT_EQ(t_seen[0].wParam, 9u);
    EXPECT_EQ(platform::getQueuedMessageCount(), 0);

    platform::PostQuitMessage(3);
    platform::Msg message;
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    EXPECT_EQ(message.message, platform::kWmQuit);
    // The exit code given to PostQuitMessage arrives as wParam.
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(WindowTest, MessagesGoToTheQueueOfTheWindowsThread) {
    platform::WindowHandle a = make();
    std::thread other([a] {
        EXPECT_TRUE(platform::PostMessageA(a, platform::kWmUser, 5, 0));
        platform::Msg message;
        // The peek looks at the queue of the calling thread, so the thread that posted does not
        // find its own message.
        EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    });
    // The join makes sure the post has happened, as the peek below does not wait for one.
    other.join();
    platform::Msg message;
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    EXPECT_EQ(message.wParam, 5u);
}

TEST_F(WindowTest, AFullQueueRefusesPosts) {
    platform::WindowHandle a = make();
    // The wParams run from 0 to the capacity minus 1, so the message in front can be recognised as
    // the oldest.
    for (int i = 0; i < platform::kMessageQueueCapacity; ++i)
        ASSERT_TRUE(platform::PostMessageA(a, platform::kWmUser, platform::WParam(i), 0));
    EXPECT_FALSE(platform::PostMessageA(a, platform::kWmUser, 0, 0));
    platform::Msg message;
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    // The refused post pushed nothing out: message 0 is still in front, and taking it frees the
    // one place the next post needs.
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_TRUE(platform::PostMessageA(a, platform::kWmUser, 0, 0));
}

TEST_F(WindowTest, DestroyingAWindowDropsItsMessagesAndItsHandleStaysDead) {
    platform::WindowHandle a = make();
    platform::WindowHandle b = make();
    platform::PostMessageA(a, platform::kWmUser, 1, 0);
    platform::PostMessageA(b, platform::kWmUser, 2, 0);
    t_seen.clear();
    ASSERT_TRUE(platform::DestroyWindow(a));
    // WM_DESTROY reaches the procedure directly during DestroyWindow; the message posted to a is
    // never delivered.
    ASSERT_EQ(t_seen.size(), 1u);
    EXPECT_EQ(t_seen[0].message, platform::kWmDestroy);
    EXPECT_FALSE(platform::DestroyWindow(a));
    EXPECT_FALSE(platform::IsWindow(a));
    EXPECT_FALSE(platform::PostMessageA(a, platform::kWmUser, 1, 0));
    EXPECT_EQ(platform::SendMessageA(a, platform::kWmUser, 1, 0), 0);
    // Two messages were posted and the one for a went with its window, so only the one for b is
    // left.
    EXPECT_EQ(platform::getQueuedMessageCount(), 1);

    // A new window in the freed slot does not answer to the old handle.
    platform::WindowHandle c = make();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_FALSE(platform::IsWindow(a));
    EXPECT_EQ(platform::GetDC(a), nullptr);
}

TEST_F(WindowTest, CreationSendsCreateWithTheParametersAndFailsOnMinusOne) {
    int parameter = 0;
    platform::WindowHandle a = platform::CreateWindowExA(0, kClass, "made", platform::kWsSysMenu, 0, 0, 10, 10,
                                                         nullptr, nullptr, nullptr, &parameter);
    ASSERT_NE(a, nullptr);
    // Made without make(), so it has to be listed by hand for TearDown to destroy it.
    m_windows.push_back(a);
    ASSERT_FALSE(t_seen.empty());
    EXPECT_EQ(t_seen[0].message, platform::kWmCreate);
    EXPECT_EQ(t_createdName, "made");

    t_createAnswer = -1;
    EXPECT_EQ(make(), nullptr);
    EXPECT_EQ(platform::CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    platform::WindowClassEx again;
    again.className = kClass;
    again.windowProc = &recordingProc;
    // The refused registration leaves the first class in place, and the lookup on the next line
    // still finds it.
    EXPECT_EQ(platform::RegisterClassExA(&again), 0); // the name is taken
    EXPECT_TRUE(platform::GetClassInfoExA(nullptr, kClass, &again));
}

TEST_F(WindowTest, OuterSizeIsTheClientSizePlusTheFrameOfTheStyle) {
    struct Case {
        uint32_t style;
        uint32_t exStyle;
    };
    const Case cases[] = {
        {platform::kWsClipChildren | platform::kWsSysMenu | platform::kWsMinimizeBox, platform::kWsExClientEdge},
        {platform::kWsSysMenu | platform::kWsThickFrame | platform::kWsMaximizeBox, 0},
        {platform::kWsPopup, 0},
        {platform::kWsPopup | platform::kWsBorder, platform::kWsExClientEdge},
    };
    for (const Case& c : cases) {
        platform::WindowHandle window = platform::CreateWindowExA(c.exStyle, kClass, "", c.style, 0, 0, 50, 50,
                                                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        m_windows.push_back(window);
        // As the framework sizes its window: the wanted client size plus outer minus client.
        platform::Rect client;
        platform::Rect outer;
        platform::GetClientRect(window, &client);
        platform::GetWindowRect(window, &outer);
        // The client rectangle starts at 0, so its right edge is its width, while the outer one is
        // in screen coordinates and needs right minus left. With an outer width of 50 and a client
        // width of 44, say, the frame is 6, and the call asks for 640 + 50 - 44 = 646, which
        // leaves 640 for the client.
        platform::SetWindowPos(window, nullptr, 7, 9, 640 + (outer.right - outer.left) - client.right,
                               480 + (outer.bottom - outer.top) - client.bottom, platform::kSwpNoZOrder);
        platform::GetClientRect(window, &client);
        platform::GetWindowRect(window, &outer);
        // The style is printed on failure to show which of the cases broke.
        EXPECT_EQ(client.right, 640) << c.style;
        EXPECT_EQ(client.bottom, 480) << c.style;
        EXPECT_EQ(outer.left, 7);
        EXPECT_EQ(outer.top, 9);
        // Moving alone keeps the size.
        platform::SetWindowPos(window, nullptr, 1, 2, 0, 0, platform::kSwpNoSize);
        platform::GetClientRect(window, &client);
        EXPECT_EQ(client.right, 640);
    }
}

TEST_F(WindowTest, TheCloseItemDecidesWhetherTheSystemMenuCloses) {
    platform::WindowHandle a = make();
    platform::MenuHandle menu = platform::GetSystemMenu(a, false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(platform::GetMenuState(menu, platform::kScClose, 0), platform::kMfEnabled);
    // EnableMenuItem answers the state before the change, hence enabled here and grayed when the
    // item is enabled again below.
    EXPECT_EQ(platform::EnableMenuItem(menu, platform::kScClose, platform::kMfGrayed), platform::kMfEnabled);
    EXPECT_EQ(platform::EnableMenuItem(menu, 0x1234, platform::kMfGrayed), platform::kMenuItemMissing);

    // With the item grayed the command goes no further, and the window survives.
    platform::SendMessageA(a, platform::kWmSysCommand, platform::kScClose, 0);
    EXPECT_TRUE(platform::IsWindow(a));
    EXPECT_EQ(platform::EnableMenuItem(menu, platform::kScClose, platform::kMfEnabled), platform::kMfGrayed);
    platform::SendMessageA(a, platform::kWmSysCommand, platform::kScClose, 0);
    EXPECT_FALSE(platform::IsWindow(a)); // WM_CLOSE reached default processing, which destroys

    // Without kWsSysMenu in its style a window has no system menu to hand out.
    EXPECT_EQ(platform::GetSystemMenu(make(platform::kWsPopup), false), nullptr);
}

TEST_F(WindowTest, ASignalBecomesWmCloseForTheWindowsOfThePumpingThread) {
    ASSERT_TRUE(platform::installCloseRequestHandlers());
    // Taking the requests also clears them, so none left from before can turn into an extra
    // WM_CLOSE.
    platform::takeCloseRequests();
    platform::Msg message;

    // A thread without windows leaves the request waiting.
    std::raise(SIGINT);
    std::thread other([] {
        platform::Msg ignored;
        EXPECT_FALSE(platform::PeekMessageA(&ignored, nullptr, 0, 0, platform::kPmRemove));
    });
    other.join();

    platform::WindowHandle a = make();
    // std::raise returns only after the handler has run, so the peek needs no wait. The SIGINT
    // from above is still pending, which makes two requests for the one WM_CLOSE.
    std::raise(SIGTERM);
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    EXPECT_EQ(message.window, a);
    EXPECT_EQ(message.message, platform::kWmClose);
    // Two signals, one close: nothing more is waiting.
    EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));

    // A hang-up asks to close like SIGTERM instead of ending the process.
    std::raise(SIGHUP);
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    EXPECT_EQ(message.message, platform::kWmClose);
    // Taking the handlers down also ends the grace. If they stayed, the signal would end the whole
    // test process once the grace ran out, as SignalsTest.cpp shows.
    platform::removeCloseRequestHandlers();
}

TEST_F(WindowTest, ThreadTimersFallDueOnThePlatformClockBehindPostedMessages) {
    // This clock moves only when the test advances it, so the 99 and 100 ms steps are exact
    // however slowly the test runs.
    platform::ManualClock clock;
    platform::setClockSource(&clock);
    const auto advanceMs = [&](int64_t ms) { clock.ticks += ms * clock.ticksPerSecond / 1000; };
    platform::Msg message;

    EXPECT_EQ(platform::SetTimer(make(), 1, 100, nullptr), 0u); // only windowless timers
    // The id to use from here on is the one answered, not the 1 passed in: WM_TIMER carries it in
    // wParam and KillTimer expects it.
    const uintptr_t id = platform::SetTimer(nullptr, 1, 100, nullptr);
    ASSERT_NE(id, 0u);
    advanceMs(99);
    EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    advanceMs(1);
    // A posted message is taken before the due timer; a filter without WM_TIMER never sees it.
    ASSERT_TRUE(platform::PostMessageA(nullptr, platform::kWmUser, 0, 0));
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    EXPECT_EQ(message.message, platform::kWmUser);
    EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, platform::kWmUser, platform::kWmUser,
                                        platform::kPmRemove));
    // Looking without removal leaves it due; taking it makes it due a whole period later.
    ASSERT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmNoRemove));
    // The timer is already due, so the blocking call returns at once, and unlike the peek before
    // it, it takes the message.
    ASSERT_TRUE(platform::GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, platform::kWmTimer);
    EXPECT_EQ(message.wParam, id);
    EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    advanceMs(100);
    EXPECT_TRUE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmNoRemove));

    // The timer is due again at this point, yet killing it also takes away its waiting WM_TIMER. A
    // second kill finds nothing and answers false.
    EXPECT_TRUE(platform::KillTimer(nullptr, id));
    EXPECT_FALSE(platform::KillTimer(nullptr, id));
    EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));

    // Periods below the minimum are raised to it; the table refuses a timer past its capacity.
    const uintptr_t fast = platform::SetTimer(nullptr, 0, 0, nullptr);
    // The requested period of 0 counts as kMinimumTimerPeriod, so one millisecond less must not be
    // enough.
    advanceMs(platform::kMinimumTimerPeriod - 1);
    EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    std::vector<uintptr_t> ids{fast};
    // Starts at 1 because the fast timer already holds one place; the loop fills the table
    // exactly.
    for (int i = 1; i < platform::kMaxThreadTimers; ++i)
        ids.push_back(platform::SetTimer(nullptr, 0, 1000, nullptr));
    // SetTimer answers 0 when it fails, so no zero among the ids means that all of them were
    // accepted.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    EXPECT_EQ(platform::SetTimer(nullptr, 0, 1000, nullptr), 0u);
    for (uintptr_t each : ids)
        EXPECT_TRUE(platform::KillTimer(nullptr, each));
    // The clock is a local variable, so the platform has to let go of its address before the test
    // returns.
    platform::setClockSource(nullptr);
}

TEST_F(WindowTest, GetMessageWaitsForAPostAndAnswersFalseForQuit) {
    // Another thread posts to a window of this one: the messages wait in this thread's queue.
    platform::WindowHandle window = make();
    ASSERT_NE(window, nullptr);
    platform::Msg message;
    EXPECT_FALSE(platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove));
    // The pause gives this thread time to be waiting inside GetMessageA when the post comes. The
    // result does not depend on it, since messages posted earlier would simply be found in the
    // queue.
    std::thread poster([window] {
        platform::Sleep(20);
        platform::PostMessageA(window, platform::kWmUser + 1, 7, 0);
        platform::PostMessageA(window, platform::kWmQuit, 3, 0);
    });
    ASSERT_TRUE(platform::GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, platform::kWmUser + 1);
    EXPECT_EQ(message.wParam, 7u);
    // False means that quit was taken, even though it was posted to a window like any other
    // message; the structure is filled in all the same.
    EXPECT_FALSE(platform::GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, platform::kWmQuit);
    EXPECT_EQ(message.wParam, 3u);
    // A std::thread destroyed while still joinable ends the process.
    poster.join();
}

} // namespace

// Without a desktop nobody could close a box: it is one line on standard error, its code page 932
// text shown as UTF-8, and the call answers OK at once.
TEST_F(WindowTest, AMessageBoxWithoutADesktopIsALineOnStandardError) {
    ASSERT_FALSE(platform::areDesktopWindowsEnabled());
    // The count may already include earlier boxes, so only the difference is checked.
    const uint32_t before = platform::getMessageBoxCount();
    testing::internal::CaptureStderr();
    // "終端" and a full stop, in code page 932.
    EXPECT_EQ(platform::MessageBoxA(nullptr, "\x8f\x49\x92\x5b\x81\x42", "ERROR", platform::kMbOk), platform::kIdOk);
    EXPECT_EQ(platform::MessageBoxA(nullptr, "no caption", nullptr, platform::kMbIconError), platform::kIdOk);
    // A null text is refused with 0: it prints no line and is not counted, which is why three
    // calls raise the count by only two.
    EXPECT_EQ(platform::MessageBoxA(nullptr, nullptr, "ERROR", platform::kMbOk), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // The six bytes of code page 932 form three two-byte characters. The second line shows "Error"
    // as the caption used when none is given.
    EXPECT_EQ(said, "nerith: message box \"ERROR\": \u7d42\u7aef\u3002\n"
                    "nerith: message box \"Error\": no caption\n");
    EXPECT_EQ(platform::getMessageBoxCount(), before + 2);
    // The refused third call left the last caption and text as the second call had set them.
    EXPECT_EQ(platform::getLastMessageBoxCaption(), "Error");
    EXPECT_EQ(platform::getLastMessageBoxText(), "no caption");
}
