// The window layer's records that only tests read: which threads turned their input-method editor
// off, the cursor display count, class registrations, a window's visibility, its system menu's Close
// item and activations, its device contexts held, the calling thread's queued messages, and the
// message boxes shown. No product program reads these back.
#include "WindowRecords.h"

#include <algorithm>
#include <iterator>

#include "platform/threads/Threads.h"

namespace platform {

using namespace windowrecords;

bool isImeDisabled(uint32_t threadId) {
    std::lock_guard lock(g_windowLock);
    return std::find(std::begin(g_imeDisabledThread), std::end(g_imeDisabledThread), threadId) !=
           std::end(g_imeDisabledThread);
}

int32_t getCursorDisplayCount() {
    std::lock_guard lock(g_windowLock);
    return g_cursorCount;
}

uint32_t getClassRegistrationCount() {
    std::lock_guard lock(g_windowLock);
    return g_classRegistrations;
}

bool IsWindowVisible(WindowHandle window) {
    std::lock_guard lock(g_windowLock);
    const int index = windowSlot(window);
    return index >= 0 && g_windows[index].visible;
}

uint32_t GetMenuState(MenuHandle menu, uint32_t item, uint32_t) {
    std::lock_guard lock(g_windowLock);
    const int slot = slotOf(menu, kKindMenu);
    if (slot < 0 || item != kScClose)
        return kMenuItemMissing;
    return g_windows[slot].closeItemState;
}

uint32_t getMenuActivationCount(WindowHandle window) {
    std::lock_guard lock(g_windowLock);
    const int slot = windowSlot(window);
    return slot >= 0 ? g_windows[slot].menuActivations : 0;
}

int32_t getHeldDcCount(WindowHandle window) {
    std::lock_guard lock(g_windowLock);
    const int slot = windowSlot(window);
    return slot >= 0 ? g_windows[slot].heldContexts : 0;
}

int32_t getQueuedMessageCount() {
    std::lock_guard lock(g_windowLock);
    const QueueSlot* queue = findQueue(GetCurrentThreadId());
    return queue != nullptr ? queue->count : 0;
}

uint32_t getMessageBoxCount() {
    std::lock_guard lock(g_boxLock);
    return g_boxCount;
}

std::string getLastMessageBoxCaption() {
    std::lock_guard lock(g_boxLock);
    return g_lastBoxCaption;
}

std::string getLastMessageBoxText() {
    std::lock_guard lock(g_boxLock);
    return g_lastBoxText;
}

} // namespace platform
