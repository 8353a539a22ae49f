// The window layer: fixed tables of classes, windows and per-thread queues under one lock. Window
// procedures are always called with the lock released, so they may create, destroy, post and send
// freely; so is the desktop (SdlWindow.cpp), which takes the lock through the window layer's calls.
#include "platform/window/Window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/input/Input.h"
#include "platform/system/Clock.h"
#include "platform/system/CodePage.h"
#include "platform/threads/Threads.h"
#include "platform/window/Signals.h"
#include "SdlWindow.h"
#include "WindowRecords.h"

namespace platform {

namespace windowrecords {

std::mutex g_windowLock;
ClassSlot g_classes[kMaxWindowClasses];
WindowSlot g_windows[kMaxWindows];
QueueSlot g_queues[kMaxMessageQueues];
uint32_t g_classRegistrations = 0;
int32_t g_cursorCount = 0;
uint32_t g_imeDisabledThread[kMaxMessageQueues] = {};

int slotOf(const void* handle, uintptr_t kind) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    const uintptr_t index = (value & kIndexMask) - 1;
    if ((value & kIndexMask) == 0 || index >= uintptr_t(kMaxWindows) || ((value >> 12) & 3) != kind)
        return -1;
    const WindowSlot& slot = g_windows[index];
    if (!slot.used || slot.generation != uint32_t(value >> 16))
        return -1;
    return int(index);
}

int windowSlot(WindowHandle window) { return slotOf(window, kKindWindow); }

QueueSlot* findQueue(uint32_t threadId) {
    for (QueueSlot& queue : g_queues)
        if (queue.used && queue.threadId == threadId)
            return &queue;
    return nullptr;
}

} // namespace windowrecords

using namespace windowrecords;

namespace {

// Woken whenever a message is queued, so GetMessageA sleeps instead of polling.
std::condition_variable g_messageArrived;
uintptr_t g_nextTimerId = 0;
// How long GetMessageA sleeps at most before it looks at the clock again: a clock driven by hand
// (tests) moves without telling anyone.
constexpr int64_t kClockRecheckMilliseconds = 5;
uint32_t g_nextGeneration = 1;
int32_t g_screenWidth = kDefaultScreenWidth;
int32_t g_screenHeight = kDefaultScreenHeight;
bool g_trace = false;
std::atomic<bool> g_desktopWindows{false};

template <class Handle>
Handle makeHandle(int index, uintptr_t kind) {
    const uintptr_t value = (uintptr_t(g_windows[index].generation) << 16) | (kind << 12) | uintptr_t(index + 1);
    return reinterpret_cast<Handle>(value);
}

ClassSlot* findClass(const char* name) {
    if (name == nullptr)
        return nullptr;
    for (ClassSlot& slot : g_classes)
        if (slot.used && std::strcmp(slot.name, name) == 0)
            return &slot;
    return nullptr;
}

// Gives the queue back when its thread ends, so a later thread with the same id starts empty.
struct QueueOwner {
    uint32_t threadId = 0;
    ~QueueOwner() {
        if (threadId == 0)
            return;
        std::lock_guard lock(g_windowLock);
        if (QueueSlot* queue = findQueue(threadId))
            queue->used = false;
    }
};
thread_local QueueOwner t_queueOwner;

// The calling thread's queue, created on first use; null when the table is full.
QueueSlot* ownQueue() {
    const uint32_t self = GetCurrentThreadId();
    if (QueueSlot* queue = findQueue(self))
        return queue;
    for (QueueSlot& queue : g_queues) {
        if (!queue.used) {
            queue.used = true;
            queue.threadId = self;
            queue.head = 0;
            queue.count = 0;
            for (TimerSlot& timer : queue.timers)
                timer = TimerSlot{};
            t_queueOwner.threadId = self;
            return &queue;
        }
    }
    return nullptr;
}

// Milliseconds on the platform clock: the performance counter, or the process clock without one.
int64_t clockMilliseconds() {
    int64_t ticks = 0;
    int64_t frequency = 0;
    if (QueryPerformanceCounter(&ticks) && QueryPerformanceFrequency(&frequency) && frequency > 0)
        return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
    return clock();
}

bool pushMessage(QueueSlot* queue, const Msg& message) {
    if (queue == nullptr || queue->count == kMessageQueueCapacity)
        return false;
    queue->ring[(queue->head + queue->count) % kMessageQueueCapacity] = message;
    ++queue->count;
    g_messageArrived.notify_all();
    return true;
}

void removeAt(QueueSlot* queue, int offset) {
    for (int i = offset; i + 1 < queue->count; ++i)
        queue->ring[(queue->head + i) % kMessageQueueCapacity] =
            queue->ring[(queue->head + i + 1) % kMessageQueueCapacity];
    --queue->count;
}

void dropMessagesOf(WindowHandle window, uint32_t threadId) {
    QueueSlot* queue = findQueue(threadId);
    if (queue == nullptr)
        return;
    for (int i = 0; i < queue->count;) {
        if (queue->ring[(queue->head + i) % kMessageQueueCapacity].window == window)
            removeAt(queue, i);
        else
            ++i;
    }
}

void trace(const char* format, const char* title, long a = 0, long b = 0, long c = 0, long d = 0) {
    if (!g_trace)
        return;
    std::fprintf(stderr, "[window \"%s\"] ", title);
    std::fprintf(stderr, format, a, b, c, d);
    std::fputc('\n', stderr);
}

bool hasCaption(uint32_t style) {
    // Overlapped windows always get a caption; pop-ups and children only when asked.
    return (style & (kWsPopup | kWsChild)) == 0 || (style & kWsCaption) == kWsCaption;
}

void growByFrame(Rect* rect, uint32_t style, uint32_t exStyle) {
    int32_t edge = 0;
    if (style & kWsThickFrame)
        edge += kSizingFrameSize;
    else if (hasCaption(style))
        edge += kFixedFrameSize;
    else if (style & kWsBorder)
        edge += kBorderSize;
    if (exStyle & kWsExClientEdge)
        edge += kClientEdgeSize;
    rect->left -= edge;
    rect->right += edge;
    rect->bottom += edge;
    rect->top -= edge + (hasCaption(style) ? kCaptionHeight : 0);
}

// The frame around the client area of a window: outer minus client on each side.
Rect frameOf(const WindowSlot& slot) {
    Rect frame;
    growByFrame(&frame, slot.style, slot.exStyle);
    return frame;
}

// The client area of a window on the screen.
Rect clientOnScreen(const WindowSlot& slot) {
    const Rect frame = frameOf(slot);
    const int32_t left = slot.rect.left - frame.left;
    const int32_t top = slot.rect.top - frame.top;
    return Rect{left, top, std::max(slot.rect.right - frame.right, left),
                std::max(slot.rect.bottom - frame.bottom, top)};
}

LResult callProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    WindowProc proc = nullptr;
    {
        std::lock_guard lock(g_windowLock);
        const int index = windowSlot(window);
        if (index < 0)
            return 0;
        proc = g_windows[index].proc;
    }
    return proc != nullptr ? proc(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- the executable and the input method ----

InstanceHandle GetModuleHandleA(const char* name) {
    return name == nullptr ? reinterpret_cast<InstanceHandle>(kExecutableInstance) : nullptr;
}

bool ImmDisableIME(uint32_t threadId) {
    const uint32_t id = threadId == 0 ? GetCurrentThreadId() : threadId;
    std::lock_guard lock(g_windowLock);
    for (uint32_t& slot : g_imeDisabledThread) {
        if (slot == id)
            return true;
        if (slot == 0) {
            slot = id;
            return true;
        }
    }
    return false;
}

// ---- the screen and the cursor ----

void setScreenSize(int32_t width, int32_t height) {
    std::lock_guard lock(g_windowLock);
    g_screenWidth = std::max(width, 1);
    g_screenHeight = std::max(height, 1);
}

int32_t GetSystemMetrics(int32_t index) {
    std::lock_guard lock(g_windowLock);
    switch (index) {
    case kSmCxScreen:
        return g_screenWidth;
    case kSmCyScreen:
        return g_screenHeight;
    default:
        return 0;
    }
}

int32_t ShowCursor(bool show) {
    int32_t count = 0;
    {
        std::lock_guard lock(g_windowLock);
        g_cursorCount += show ? 1 : -1;
        count = g_cursorCount;
    }
    // As on Windows, the cursor shows over the windows while the count is 0 or more.
    desktop::showDesktopCursor(count >= 0);
    return count;
}

// ---- classes ----

uint16_t RegisterClassExA(const WindowClassEx* windowClass) {
    if (windowClass == nullptr || windowClass->className == nullptr || windowClass->className[0] == '\0' ||
        std::strlen(windowClass->className) > size_t(kMaxClassNameLength))
        return 0;
    std::lock_guard lock(g_windowLock);
    if (findClass(windowClass->className) != nullptr)
        return 0;
    for (int i = 0; i < kMaxWindowClasses; ++i) {
        ClassSlot& slot = g_classes[i];
        if (slot.used)
            continue;
        slot.used = true;
        slot.record = *windowClass;
        std::strcpy(slot.name, windowClass->className);
        slot.record.className = slot.name;
        ++g_classRegistrations;
        return uint16_t(0xC000 + i);
    }
    return 0;
}

bool GetClassInfoExA(InstanceHandle, const char* className, WindowClassEx* windowClass) {
    std::lock_guard lock(g_windowLock);
    const ClassSlot* slot = findClass(className);
    if (slot == nullptr)
        return false;
    if (windowClass != nullptr) {
        *windowClass = slot->record;
        windowClass->className = className;
    }
    return true;
}

// ---- windows ----

WindowHandle CreateWindowExA(uint32_t exStyle, const char* className, const char* title, uint32_t style, int32_t x,
                             int32_t y, int32_t width, int32_t height, WindowHandle, void*, InstanceHandle instance,
                             void* createParams) {
    WindowHandle window = nullptr;
    CreateStruct create;
    // The display's size is the screen's before the system places the window.
    const bool onDesktop = g_desktopWindows.load() && desktop::openDesktop();
    int created = -1;
    Rect client;
    {
        std::unique_lock lock(g_windowLock);
        // A desktop opened for a window that is not made closes again.
        auto refuse = [&]() -> WindowHandle {
            lock.unlock();
            if (onDesktop)
                desktop::createDesktopWindow(-1, nullptr, "", 0, Rect{});
            return nullptr;
        };
        const ClassSlot* windowClass = findClass(className);
        QueueSlot* queue = ownQueue();
        if (windowClass == nullptr || queue == nullptr)
            return refuse();
        int index = -1;
        for (int i = 0; i < kMaxWindows && index < 0; ++i)
            if (!g_windows[i].used)
                index = i;
        if (index < 0)
            return refuse();
        WindowSlot& slot = g_windows[index];
        const uint32_t generation = g_nextGeneration++ & 0xFFFFF;
        slot = WindowSlot{};
        slot.used = true;
        slot.generation = generation != 0 ? generation : g_nextGeneration++;
        slot.threadId = GetCurrentThreadId();
        slot.proc = windowClass->record.windowProc;
        slot.style = style;
        slot.exStyle = exStyle;
        if (title != nullptr)
            std::snprintf(slot.title, sizeof slot.title, "%s", title);
        // The system's choice: a quarter of the screen in from the top left, half its size.
        const int32_t left = x == kCwUseDefault ? g_screenWidth / 8 : x;
        const int32_t top = x == kCwUseDefault ? g_screenHeight / 8 : y;
        const int32_t outerWidth = width == kCwUseDefault ? g_screenWidth / 2 : std::max(width, 0);
        const int32_t outerHeight = width == kCwUseDefault ? g_screenHeight / 2 : std::max(height, 0);
        slot.rect = Rect{left, top, left + outerWidth, top + outerHeight};
        window = makeHandle<WindowHandle>(index, kKindWindow);
        create = CreateStruct{createParams, instance, outerHeight, outerWidth, top, left, style, slot.title,
                              windowClass->name, exStyle};
        trace("created, outer %ldx%ld at (%ld, %ld)", slot.title, outerWidth, outerHeight, left, top);
        created = index;
        client = clientOnScreen(slot);
    }
    // As on the desktop, the window exists (hidden) when its procedure first hears of it.
    if (onDesktop)
        desktop::createDesktopWindow(created, window, title != nullptr ? title : "", style, client);
    if (callProc(window, kWmCreate, 0, reinterpret_cast<LParam>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return IsWindow(window) ? window : nullptr;
}

bool DestroyWindow(WindowHandle window) {
    {
        std::lock_guard lock(g_windowLock);
        const int index = windowSlot(window);
        if (index < 0 || g_windows[index].destroying)
            return false;
        g_windows[index].destroying = true;
    }
    callProc(window, kWmDestroy, 0, 0);
    int index = -1;
    {
        std::lock_guard lock(g_windowLock);
        index = windowSlot(window);
        if (index < 0)
            return false;
        trace("destroyed", g_windows[index].title);
        dropMessagesOf(window, g_windows[index].threadId);
        g_windows[index].used = false;
    }
    desktop::destroyDesktopWindow(index);
    return true;
}

bool IsWindow(WindowHandle window) {
    std::lock_guard lock(g_windowLock);
    return windowSlot(window) >= 0;
}

bool ShowWindow(WindowHandle window, int32_t command) {
    int index = -1;
    bool was = false;
    {
        std::lock_guard lock(g_windowLock);
        index = windowSlot(window);
        if (index < 0)
            return false;
        was = g_windows[index].visible;
        g_windows[index].visible = command != kSwHide;
        if (was != g_windows[index].visible)
            trace(g_windows[index].visible ? "shown" : "hidden", g_windows[index].title);
    }
    desktop::showDesktopWindow(index, command);
    return was;
}

bool isWindowInForeground(WindowHandle window) {
    std::lock_guard lock(g_windowLock);
    const int index = windowSlot(window);
    return index < 0 || !g_windows[index].deactivated;
}

bool GetWindowRect(WindowHandle window, Rect* rect) {
    std::lock_guard lock(g_windowLock);
    const int index = windowSlot(window);
    if (index < 0 || rect == nullptr)
        return false;
    *rect = g_windows[index].rect;
    return true;
}

bool GetClientRect(WindowHandle window, Rect* rect) {
    std::lock_guard lock(g_windowLock);
    const int index = windowSlot(window);
    if (index < 0 || rect == nullptr)
        return false;
    const WindowSlot& slot = g_windows[index];
    const Rect frame = frameOf(slot);
    const int32_t width = (slot.rect.right - slot.rect.left) - (frame.right - frame.left);
    const int32_t height = (slot.rect.bottom - slot.rect.top) - (frame.bottom - frame.top);
    *rect = Rect{0, 0, std::max(width, 0), std::max(height, 0)};
    return true;
}

bool SetWindowPos(WindowHandle window, WindowHandle, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags) {
    int index = -1;
    Rect client;
    {
        std::lock_guard lock(g_windowLock);
        index = windowSlot(window);
        if (index < 0)
            return false;
        Rect& rect = g_windows[index].rect;
        const int32_t oldWidth = rect.right - rect.left;
        const int32_t oldHeight = rect.bottom - rect.top;
        if (!(flags & kSwpNoMove)) {
            rect.left = x;
            rect.top = y;
        }
        const int32_t newWidth = (flags & kSwpNoSize) ? oldWidth : std::max(width, 0);
        const int32_t newHeight = (flags & kSwpNoSize) ? oldHeight : std::max(height, 0);
        rect.right = rect.left + newWidth;
        rect.bottom = rect.top + newHeight;
        trace("placed, outer %ldx%ld at (%ld, %ld)", g_windows[index].title, newWidth, newHeight, rect.left,
              rect.top);
        client = clientOnScreen(g_windows[index]);
    }
    desktop::placeDesktopWindow(index, client);
    return true;
}

intptr_t SetWindowLongPtrA(WindowHandle window, int32_t index, intptr_t value) {
    std::unique_lock lock(g_windowLock);
    const int slot = windowSlot(window);
    if (slot < 0)
        return 0;
    WindowSlot& record = g_windows[slot];
    intptr_t previous = 0;
    Rect client;
    switch (index) {
    case kGwlpUserData:
        previous = record.userData;
        record.userData = value;
        break;
    case kGwlpWndProc:
        previous = reinterpret_cast<intptr_t>(record.proc);
        record.proc = reinterpret_cast<WindowProc>(value);
        break;
    case kGwlStyle:
    case kGwlExStyle: {
        // The outer rectangle stays; the client area within it follows the new frame.
        uint32_t& field = index == kGwlStyle ? record.style : record.exStyle;
        previous = intptr_t(field);
        field = uint32_t(value);
        const uint32_t style = record.style;
        client = clientOnScreen(record);
        lock.unlock();
        desktop::styleDesktopWindow(slot, style);
        desktop::placeDesktopWindow(slot, client);
        break;
    }
    default:
        break;
    }
    return previous;
}

intptr_t GetWindowLongPtrA(WindowHandle window, int32_t index) {
    std::lock_guard lock(g_windowLock);
    const int slot = windowSlot(window);
    if (slot < 0)
        return 0;
    switch (index) {
    case kGwlpUserData:
        return g_windows[slot].userData;
    case kGwlpWndProc:
        return reinterpret_cast<intptr_t>(g_windows[slot].proc);
    case kGwlStyle:
        return intptr_t(g_windows[slot].style);
    case kGwlExStyle:
        return intptr_t(g_windows[slot].exStyle);
    default:
        return 0;
    }
}

LResult CallWindowProcA(WindowProc procedure, WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

// ---- system menu ----

MenuHandle GetSystemMenu(WindowHandle window, bool) {
    std::lock_guard lock(g_windowLock);
    const int slot = windowSlot(window);
    if (slot < 0 || !(g_windows[slot].style & kWsSysMenu))
        return nullptr;
    return makeHandle<MenuHandle>(slot, kKindMenu);
}

uint32_t EnableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
    std::lock_guard lock(g_windowLock);
    const int slot = slotOf(menu, kKindMenu);
    if (slot < 0 || item != kScClose)
        return kMenuItemMissing;
    WindowSlot& window = g_windows[slot];
    const uint32_t previous = window.closeItemState;
    window.closeItemState = flags & (kMfGrayed | kMfDisabled);
    if (previous != window.closeItemState)
        trace(window.closeItemState == kMfEnabled ? "system menu: Close available" : "system menu: Close greyed",
              window.title);
    return previous;
}

// ---- device contexts ----

DeviceContext GetDC(WindowHandle window) {
    std::lock_guard lock(g_windowLock);
    const int slot = windowSlot(window);
    if (slot < 0)
        return nullptr;
    ++g_windows[slot].heldContexts;
    return makeHandle<DeviceContext>(slot, kKindContext);
}

int32_t ReleaseDC(WindowHandle window, DeviceContext context) {
    std::lock_guard lock(g_windowLock);
    const int slot = windowSlot(window);
    if (slot < 0 || slotOf(context, kKindContext) != slot || g_windows[slot].heldContexts == 0)
        return 0;
    --g_windows[slot].heldContexts;
    return 1;
}

// ---- messages ----

LResult DefWindowProcA(WindowHandle window, uint32_t message, WParam wParam, LParam) {
    switch (message) {
    case kWmClose:
        DestroyWindow(window);
        return 0;
    case kWmSysKeyDown:
        if (wParam == kVkMenu || wParam == kVkF10 || wParam == kVkLMenu || wParam == kVkRMenu) {
            std::lock_guard lock(g_windowLock);
            const int slot = windowSlot(window);
            if (slot >= 0)
                ++g_windows[slot].menuActivations;
        } else if (wParam == kVkF4) {
            SendMessageA(window, kWmSysCommand, kScClose, 0);
        }
        return 0;
    case kWmSysCommand:
        if ((wParam & 0xFFF0) == kScClose) {
            bool closable = false;
            {
                std::lock_guard lock(g_windowLock);
                const int slot = windowSlot(window);
                closable = slot >= 0 && (g_windows[slot].style & kWsSysMenu) &&
                           g_windows[slot].closeItemState == kMfEnabled;
            }
            if (closable)
                SendMessageA(window, kWmClose, 0, 0);
        }
        return 0;
    default:
        return 0;
    }
}

LResult SendMessageA(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return callProc(window, message, wParam, lParam);
}

bool PostMessageA(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    std::lock_guard lock(g_windowLock);
    if (window == nullptr)
        return pushMessage(ownQueue(), Msg{nullptr, message, wParam, lParam});
    const int slot = windowSlot(window);
    if (slot < 0)
        return false;
    return pushMessage(findQueue(g_windows[slot].threadId), Msg{window, message, wParam, lParam});
}

void PostQuitMessage(int32_t exitCode) {
    std::lock_guard lock(g_windowLock);
    pushMessage(ownQueue(), Msg{nullptr, kWmQuit, WParam(intptr_t(exitCode)), 0});
}

namespace {

// The earliest due timer of the queue, null when none is due at now.
TimerSlot* dueTimer(QueueSlot* queue, int64_t now) {
    TimerSlot* earliest = nullptr;
    for (TimerSlot& timer : queue->timers)
        if (timer.id != 0 && timer.due <= now && (earliest == nullptr || timer.due < earliest->due))
            earliest = &timer;
    return earliest;
}

// PeekMessageA's work with g_windowLock held.
bool peekLocked(QueueSlot* queue, Msg* message, WindowHandle window, uint32_t first, uint32_t last,
                uint32_t remove);

} // namespace

bool PeekMessageA(Msg* message, WindowHandle window, uint32_t first, uint32_t last, uint32_t remove) {
    // The message pump is SDL's too: on the desktop thread and the thread that started device
    // input, its events are taken first.
    desktop::pumpDesktop();
    pumpDeviceInput();
    std::lock_guard lock(g_windowLock);
    return peekLocked(ownQueue(), message, window, first, last, remove);
}

bool GetMessageA(Msg* message, WindowHandle window, uint32_t first, uint32_t last) {
    Msg taken;
    std::unique_lock lock(g_windowLock);
    for (;;) {
        lock.unlock();
        desktop::pumpDesktop();
        pumpDeviceInput();
        lock.lock();
        QueueSlot* queue = ownQueue();
        if (queue == nullptr)
            return false;
        if (peekLocked(queue, &taken, window, first, last, kPmRemove))
            break;
        // Sleep until a message is posted or the next timer falls due on the platform clock.
        int64_t wait = kClockRecheckMilliseconds;
        const int64_t now = clockMilliseconds();
        for (const TimerSlot& timer : queue->timers)
            if (timer.id != 0)
                wait = std::min(wait, std::max<int64_t>(timer.due - now, 0));
        g_messageArrived.wait_for(lock, std::chrono::milliseconds(wait));
    }
    if (message != nullptr)
        *message = taken;
    return taken.message != kWmQuit;
}

uintptr_t SetTimer(WindowHandle window, uintptr_t, uint32_t periodMilliseconds, void*) {
    if (window != nullptr)
        return 0;
    std::lock_guard lock(g_windowLock);
    QueueSlot* queue = ownQueue();
    if (queue == nullptr)
        return 0;
    for (TimerSlot& timer : queue->timers) {
        if (timer.id != 0)
            continue;
        timer.id = ++g_nextTimerId;
        timer.period = std::max(periodMilliseconds, kMinimumTimerPeriod);
        timer.due = clockMilliseconds() + timer.period;
        g_messageArrived.notify_all();
        return timer.id;
    }
    return 0;
}

bool KillTimer(WindowHandle window, uintptr_t id) {
    if (window != nullptr || id == 0)
        return false;
    std::lock_guard lock(g_windowLock);
    QueueSlot* queue = findQueue(GetCurrentThreadId());
    if (queue == nullptr)
        return false;
    for (TimerSlot& timer : queue->timers) {
        if (timer.id == id) {
            timer = TimerSlot{};
            return true;
        }
    }
    return false;
}

namespace {

bool peekLocked(QueueSlot* queue, Msg* message, WindowHandle window, uint32_t first, uint32_t last,
                uint32_t remove) {
    if (queue == nullptr)
        return false;
    const uint32_t self = queue->threadId;
    // A pending close request goes to this thread's windows; it waits for a thread that has some.
    bool ownsWindow = false;
    for (const WindowSlot& slot : g_windows)
        ownsWindow |= slot.used && !slot.destroying && slot.threadId == self;
    if (ownsWindow && takeCloseRequests() > 0) {
        for (int i = 0; i < kMaxWindows; ++i)
            if (g_windows[i].used && !g_windows[i].destroying && g_windows[i].threadId == self)
                pushMessage(queue, Msg{makeHandle<WindowHandle>(i, kKindWindow), kWmClose, 0, 0});
    }
    const bool anyNumber = first == 0 && last == 0;
    for (int i = 0; i < queue->count; ++i) {
        const Msg& candidate = queue->ring[(queue->head + i) % kMessageQueueCapacity];
        if (window != nullptr && candidate.window != window)
            continue;
        if (!anyNumber && (candidate.message < first || candidate.message > last))
            continue;
        if (message != nullptr)
            *message = candidate;
        if (remove & kPmRemove)
            removeAt(queue, i);
        return true;
    }
    // Timer messages are made only when nothing posted is waiting, as WM_TIMER is the lowest kind.
    if (window != nullptr || !(anyNumber || (kWmTimer >= first && kWmTimer <= last)))
        return false;
    const int64_t now = clockMilliseconds();
    TimerSlot* timer = dueTimer(queue, now);
    if (timer == nullptr)
        return false;
    if (message != nullptr)
        *message = Msg{nullptr, kWmTimer, WParam(timer->id), 0};
    if (remove & kPmRemove)
        timer->due = now + timer->period;
    return true;
}

} // namespace

bool TranslateMessage(const Msg*) { return false; }

LResult DispatchMessageA(const Msg* message) {
    if (message == nullptr || message->window == nullptr)
        return 0;
    return callProc(message->window, message->message, message->wParam, message->lParam);
}

// ---- tracing ----

void setWindowTrace(bool enabled) {
    std::lock_guard lock(g_windowLock);
    g_trace = enabled;
}

// ---- message boxes ----

namespace windowrecords {
std::mutex g_boxLock;
uint32_t g_boxCount = 0;
std::string g_lastBoxCaption;
std::string g_lastBoxText;
} // namespace windowrecords

namespace {
std::string fromAnsi(const char* text) {
    std::string utf8;
    convertCodePage(kCodePageShiftJis, kCodePageUtf8, text, std::strlen(text), utf8, Unconvertible::substitute);
    return utf8;
}
} // namespace

int32_t MessageBoxA(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
    if (text == nullptr)
        return 0;
    // A box without a caption is captioned "Error", as on Windows.
    const std::string utf8Caption = fromAnsi(caption != nullptr ? caption : "Error");
    const std::string utf8Text = fromAnsi(text);
    {
        std::lock_guard lock(g_boxLock);
        ++g_boxCount;
        g_lastBoxCaption = utf8Caption;
        g_lastBoxText = utf8Text;
    }
    if (g_desktopWindows.load() && desktop::showDesktopMessageBox(owner, utf8Caption, utf8Text, type))
        return kIdOk;
    std::fprintf(stderr, "nerith: message box \"%s\": %s\n", utf8Caption.c_str(), utf8Text.c_str());
    return kIdOk;
}

// ---- desktop windows ----

void setDesktopWindows(bool enabled) { g_desktopWindows.store(enabled); }

bool areDesktopWindowsEnabled() { return g_desktopWindows.load(); }

namespace desktop {

void adoptDesktopPlacement(WindowHandle window, const int32_t* x, const int32_t* y, const int32_t* width,
                           const int32_t* height) {
    std::lock_guard lock(g_windowLock);
    const int index = windowSlot(window);
    if (index < 0)
        return;
    WindowSlot& slot = g_windows[index];
    const Rect frame = frameOf(slot);
    Rect next = slot.rect;
    if (x != nullptr)
        next.left = *x + frame.left;
    if (y != nullptr)
        next.top = *y + frame.top;
    const int32_t outerWidth =
        width != nullptr ? std::max(*width, 0) + frame.right - frame.left : slot.rect.right - slot.rect.left;
    const int32_t outerHeight =
        height != nullptr ? std::max(*height, 0) + frame.bottom - frame.top : slot.rect.bottom - slot.rect.top;
    next.right = next.left + outerWidth;
    next.bottom = next.top + outerHeight;
    if (next.left == slot.rect.left && next.top == slot.rect.top && next.right == slot.rect.right &&
        next.bottom == slot.rect.bottom)
        return;
    slot.rect = next;
    trace("placed by the desktop, outer %ldx%ld at (%ld, %ld)", slot.title, outerWidth, outerHeight, next.left,
          next.top);
}

void adoptDesktopVisibility(WindowHandle window, bool visible) {
    std::lock_guard lock(g_windowLock);
    const int index = windowSlot(window);
    if (index < 0 || g_windows[index].visible == visible)
        return;
    g_windows[index].visible = visible;
    trace(visible ? "shown by the desktop" : "hidden by the desktop", g_windows[index].title);
}

void adoptDesktopActivation(WindowHandle window, bool active) {
    std::lock_guard lock(g_windowLock);
    const int index = windowSlot(window);
    if (index < 0 || g_windows[index].deactivated == !active)
        return;
    g_windows[index].deactivated = !active;
    trace(active ? "has the focus again" : "lost the focus", g_windows[index].title);
}

} // namespace desktop

} // namespace platform
