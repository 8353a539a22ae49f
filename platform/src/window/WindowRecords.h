// The window layer's tables (classes, windows, per-thread queues) and its message-box record, as
// Window.cpp keeps them under its locks. Private to the platform: the window layer works on them,
// and the tests' readers of what a program left there (tests/support/platform) look at them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/window/Window.h"

namespace platform::windowrecords {

// Handle values: generation in the high bits, kind in bits 12..13, table index + 1 below.
constexpr uintptr_t kKindWindow = 0;
constexpr uintptr_t kKindMenu = 1;
constexpr uintptr_t kKindContext = 2;
constexpr uintptr_t kIndexMask = 0xFFF;
constexpr uintptr_t kExecutableInstance = 0x400000;

struct ClassSlot {
    bool used = false;
    WindowClassEx record;
    char name[kMaxClassNameLength + 1] = {};
};

struct WindowSlot {
    bool used = false;
    bool destroying = false;
    uint32_t generation = 0;
    uint32_t threadId = 0;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;
    bool visible = false;
    bool deactivated = false; // the desktop took the focus away
    intptr_t userData = 0;
    uint32_t closeItemState = kMfEnabled;
    uint32_t menuActivations = 0;
    int32_t heldContexts = 0;
    char title[kMaxWindowTitleLength + 1] = {};
};

struct TimerSlot {
    uintptr_t id = 0; // 0: free
    int64_t period = 0;
    int64_t due = 0;  // milliseconds on the platform clock
};

struct QueueSlot {
    bool used = false;
    uint32_t threadId = 0;
    int head = 0;
    int count = 0;
    Msg ring[kMessageQueueCapacity];
    TimerSlot timers[kMaxThreadTimers];
};

// Guards the tables and counters below.
extern std::mutex g_windowLock;
extern ClassSlot g_classes[kMaxWindowClasses];
extern WindowSlot g_windows[kMaxWindows];
extern QueueSlot g_queues[kMaxMessageQueues];
extern uint32_t g_classRegistrations;
extern int32_t g_cursorCount;
// Threads whose input-method editor was turned off (0: a free entry).
extern uint32_t g_imeDisabledThread[kMaxMessageQueues];

// The slot a handle of the kind names, or -1; the queue of a thread, or null. Caller holds the lock.
int slotOf(const void* handle, uintptr_t kind);
int windowSlot(WindowHandle window);
QueueSlot* findQueue(uint32_t threadId);

// The message boxes shown so far and the last one's caption and text (UTF-8), under their own lock.
extern std::mutex g_boxLock;
extern uint32_t g_boxCount;
extern std::string g_lastBoxCaption;
extern std::string g_lastBoxText;

} // namespace platform::windowrecords
