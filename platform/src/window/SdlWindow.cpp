// The desktop side of windows: SDL windows beside the window records, SDL's window and key events
// turned into the windows' messages, and the Vulkan surface of a window for the swap chain.
//
// Lock order: the device input's lock (its pump hands events over), then this file's, then the
// window layer's. SDL's window calls are made on the desktop thread only, under this file's lock;
// other threads leave their changes here for its next pump.
#include "SdlWindow.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <SDL.h>
#include <SDL_vulkan.h>

#include "../system/SdlSubsystems.h"
#include "platform/input/Input.h"
#include "platform/window/Signals.h"

namespace platform::desktop {
namespace {

constexpr uint32_t kVideoPart = SDL_INIT_VIDEO;

// One entry per window slot, with the same index the window layer passes in. `sdl` tells whether
// the entry is in use; each kind of change has a flag and one stored value, so a second change
// before the pump replaces the first: placed at 10,10 and then at 50,50, the window moves once, to
// 50,50.
struct DesktopSlot {
    SDL_Window* sdl = nullptr;
    WindowHandle window = nullptr;
    // Changes asked on other threads than the desktop thread, carried out at its next pump.
    bool placePending = false;
    Rect place;
    bool showPending = false;
    int32_t show = 0;
    bool stylePending = false;
    uint32_t style = 0;
    bool fullScreenPending = false;
    bool fullScreen = false;
};

std::mutex g_desktopLock; // everything below but g_videoRunning
std::atomic<bool> g_videoRunning{false};
// The thread device input pumps SDL's events on (handing the windows theirs); none while it stops.
std::atomic<std::thread::id> g_deviceInputPumpThread{};
// Written by openDesktop before it sets g_videoRunning, and meaningful only while that flag is
// true; onDesktopThread reads it without the lock on that condition.
std::thread::id g_desktopThread;
DesktopSlot g_desktop[kMaxWindows];
// SDL windows whose records were destroyed on another thread, destroyed at the next pump.
SDL_Window* g_unclaimed[kMaxWindows] = {};
// SDL windows with Vulkan surfaces on them (createVulkanSurface) and how many: such a window, and
// SDL's video with its display connection, stay until the last surface is released, since a
// swapchain still presenting to a destroyed window's surface would reach a closed connection.
struct SurfaceHold {
    SDL_Window* sdl = nullptr;
    int count = 0;
};
// An entry with a count of zero is free and has a null `sdl`, so a lookup by a real SDL window
// finds live holds only.
SurfaceHold g_surfaceHolds[kMaxWindows];
// The screen size from before SDL's video started. closeIfUnused puts it back once the display's
// size no longer applies.
int32_t g_configuredWidth = kDefaultScreenWidth;
int32_t g_configuredHeight = kDefaultScreenHeight;
// Keeps the refusal message to one line per run, however many windows are asked for afterwards.
bool g_refusalSaid = false;
// The cursor as ShowCursor's count wants it, and whether the desktop thread has yet to apply it.
bool g_cursorShown = true;
bool g_cursorPending = false;

// A message box asked for on another thread: the desktop thread's next pump shows it.
struct BoxRequest {
    // `taken` and `done` are set by the desktop thread and awaited by the asking one, both under
    // g_desktopLock; `shown` counts only after `done`.
    WindowHandle owner = nullptr;
    std::string caption;
    std::string text;
    uint32_t type = 0;
    bool taken = false;
    bool done = false;
    bool shown = false;
};
BoxRequest* g_boxRequest = nullptr; // under g_desktopLock
std::condition_variable g_boxChanged;
// How long a box from another thread waits for the desktop thread to take it.
constexpr std::chrono::seconds kBoxTakeWait{5};

// The flag is tested first: openDesktop stores the thread id before it raises the flag, so a
// thread that sees true also sees the id that goes with it. With video stopped no thread is the
// desktop thread, not even the one that ran it before.
bool onDesktopThread() {
    return g_videoRunning.load() && std::this_thread::get_id() == g_desktopThread;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < kMaxWindows;
}

// The slot of a window with an SDL window, or -1; caller holds g_desktopLock.
int slotOfWindow(WindowHandle window) {
    for (int i = 0; i < kMaxWindows; ++i)
        if (window != nullptr && g_desktop[i].sdl != nullptr && g_desktop[i].window == window)
            return i;
    return -1;
}

// Takes g_desktopLock itself, and the mutex is not recursive, so callers must not hold it. Gives
// null for an id that belongs to no current slot, which is how late events of a destroyed window
// get dropped.
WindowHandle windowOfId(uint32_t id) {
    std::lock_guard lock(g_desktopLock);
    for (const DesktopSlot& slot : g_desktop)
        if (slot.sdl != nullptr && SDL_GetWindowID(slot.sdl) == id)
            return slot.window;
    return nullptr;
}

// A window that is neither popup nor child gets a caption whatever its other bits say. For the
// others the whole kWsCaption mask must be set; a style with only some of its bits has no caption.
bool hasCaption(uint32_t style) {
    return (style & (kWsPopup | kWsChild)) == 0 || (style & kWsCaption) == kWsCaption;
}

// Packs two 16-bit values the way window messages carry them: 800 and 600 (0x320 and 0x258) give
// 0x02580320. The casts through uint16_t keep a negative low value from spilling its sign into the
// high half: -1 and 2 give 0x0002FFFF.
LParam wordPair(int32_t low, int32_t high) {
    return LParam(uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16);
}

// The screen is the display's: that of the first desktop window, else the first display.
void takeDisplaySize() {
    int display = 0;
    {
        std::lock_guard lock(g_desktopLock);
        for (const DesktopSlot& slot : g_desktop)
            if (slot.sdl != nullptr) {
                // SDL answers a negative index on failure; the first display stands in for it.
                display = std::max(SDL_GetWindowDisplayIndex(slot.sdl), 0);
                break;
            }
    }
    SDL_DisplayMode mode{};
    // When the mode cannot be read, or has no extent, the screen size stays as it was.
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0)
        setScreenSize(mode.w, mode.h);
}

// ---- carrying out changes (desktop thread, g_desktopLock held) ----

void applyPlace(DesktopSlot& slot, const Rect& client) {
    // SDL's desktop full-screen flag contains this bit too, so the test covers both kinds of full
    // screen that applyFullScreen can set.
    if ((SDL_GetWindowFlags(slot.sdl) & SDL_WINDOW_FULLSCREEN) != 0)
        return; // full screen keeps the display's place; the window's comes back with a window
    SDL_SetWindowPosition(slot.sdl, client.left, client.top);
    // An empty or inverted rectangle still gives a window of 1 by 1, since SDL takes no size below
    // one.
    SDL_SetWindowSize(slot.sdl, std::max(client.right - client.left, 1),
                      std::max(client.bottom - client.top, 1));
}

// Minimising and restoring show the window first, because the window may still be hidden:
// createDesktopWindow makes each one that way. Commands without a case of their own just show it.
void applyShow(DesktopSlot& slot, int32_t command) {
    switch (command) {
    case kSwHide:
        SDL_HideWindow(slot.sdl);
        break;
    case kSwMinimize:
        SDL_ShowWindow(slot.sdl);
        SDL_MinimizeWindow(slot.sdl);
        break;
    case kSwRestore:
    case kSwShowNormal:
        SDL_ShowWindow(slot.sdl);
        SDL_RestoreWindow(slot.sdl);
        break;
    default:
        SDL_ShowWindow(slot.sdl);
        break;
    }
}

// Only the frame changes here. A caption decides about the border, the thick frame about resizing,
// the same two tests createDesktopWindow makes for its creation flags.
void applyStyle(DesktopSlot& slot, uint32_t style) {
    SDL_SetWindowBordered(slot.sdl, hasCaption(style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(slot.sdl, (style & kWsThickFrame) != 0 ? SDL_TRUE : SDL_FALSE);
}

bool applyFullScreen(DesktopSlot& slot, bool fullScreen) {
    if (!fullScreen)
        return SDL_SetWindowFullscreen(slot.sdl, 0) == 0;
    // The display takes the mode closest to the window's size, as a full-screen swap chain asks.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(slot.sdl, &width, &height);
    // Format and refresh rate are left at zero, which SDL reads as no preference, so the size
    // decides. A window of 1000 by 700 may get a 1024 by 768 mode.
    const SDL_DisplayMode wanted{0, width, height, 0, nullptr};
    SDL_DisplayMode closest{};
    const int display = std::max(SDL_GetWindowDisplayIndex(slot.sdl), 0);
    // SDL answers null when every mode is smaller than the window; the window's display mode is
    // then left as it is and full screen is still tried.
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr)
        SDL_SetWindowDisplayMode(slot.sdl, &closest);
    if (SDL_SetWindowFullscreen(slot.sdl, SDL_WINDOW_FULLSCREEN) == 0)
        return true;
    // A display that cannot change its mode still gives the whole of it.
    return SDL_SetWindowFullscreen(slot.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// The order matters: applyPlace does nothing on a full-screen window, and applyFullScreen picks
// its mode from the window's current size. With a placement of 1280 by 720 and full screen both
// waiting, the size is set first and the mode is then chosen for 1280 by 720.
void applyPending(DesktopSlot& slot) {
    if (slot.stylePending)
        applyStyle(slot, slot.style);
    if (slot.placePending)
        applyPlace(slot, slot.place);
    if (slot.showPending)
        applyShow(slot, slot.show);
    if (slot.fullScreenPending)
        applyFullScreen(slot, slot.fullScreen);
    // Flags are cleared whether or not SDL carried the change out, so a refused change is not
    // tried again at each pump.
    slot.stylePending = slot.placePending = slot.showPending = slot.fullScreenPending = false;
}

// Whether a Vulkan surface is on the SDL window; caller holds g_desktopLock.
bool surfaceHeld(const SDL_Window* sdl) {
    for (const SurfaceHold& hold : g_surfaceHolds)
        if (hold.sdl == sdl && hold.count > 0)
            return true;
    return false;
}

// Stops SDL's video once no SDL window is left; desktop thread, g_desktopLock held.
void closeIfUnused() {
    for (const DesktopSlot& slot : g_desktop)
        if (slot.sdl != nullptr)
            return;
    // Windows waiting here still need SDL's video, either for their destruction or for a surface
    // that is still on them.
    for (SDL_Window*& window : g_unclaimed)
        if (window != nullptr)
            return;
    // The flag goes down before SDL stops, so calls that test it from here on return early. A
    // later openDesktop can start video again, on whichever thread calls it.
    g_videoRunning.store(false);
    sdl::stopParts(kVideoPart);
    setScreenSize(g_configuredWidth, g_configuredHeight);
}

// ---- events to messages ----

// Windows' virtual keys of SDL's key positions; letters and digits by the layout's character.
struct VirtualKey {
    SDL_Scancode scancode;
    uint8_t key;
};
// Searched last by virtualKeyOf, for keys outside the runs of letters, digits and function keys.
// Left and right modifiers share one code, as do Return and the keypad's Enter, so a window's
// procedure cannot tell them apart by the key alone.
constexpr VirtualKey kVirtualKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},     {SDL_SCANCODE_TAB, 0x09},          {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D},      {SDL_SCANCODE_LSHIFT, 0x10},       {SDL_SCANCODE_RSHIFT, 0x10},
    {SDL_SCANCODE_LCTRL, 0x11},         {SDL_SCANCODE_RCTRL, 0x11},        {SDL_SCANCODE_LALT, 0x12},
    {SDL_SCANCODE_RALT, 0x12},          {SDL_SCANCODE_PAUSE, 0x13},        {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B},        {SDL_SCANCODE_SPACE, 0x20},        {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22},      {SDL_SCANCODE_END, 0x23},          {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25},          {SDL_SCANCODE_UP, 0x26},           {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},          {SDL_SCANCODE_PRINTSCREEN, 0x2C},  {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},        {SDL_SCANCODE_LGUI, 0x5B},         {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D},   {SDL_SCANCODE_KP_0, 0x60},         {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62},          {SDL_SCANCODE_KP_3, 0x63},         {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65},          {SDL_SCANCODE_KP_6, 0x66},         {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68},          {SDL_SCANCODE_KP_9, 0x69},         {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 0x6B},       {SDL_SCANCODE_KP_MINUS, 0x6D},     {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},     {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_SEMICOLON, 0xBA},     {SDL_SCANCODE_EQUALS, 0xBB},       {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},         {SDL_SCANCODE_PERIOD, 0xBE},       {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},         {SDL_SCANCODE_LEFTBRACKET, 0xDB},  {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC},     {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2}};

uint32_t virtualKeyOf(const SDL_Keysym& key) {
    // Letters follow the layout: the key that types A on a French keyboard gives 'A', though it
    // sits where Q is on an American one.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return uint32_t('A' + (key.sym - SDLK_a));
    // Digits go by position, so the top row gives digits even on layouts that type other
    // characters there without Shift. SDL numbers the positions 1 to 9 and then 0, which is why 0
    // has its own test.
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9)
        return uint32_t('1' + (key.scancode - SDL_SCANCODE_1));
    if (key.scancode == SDL_SCANCODE_0)
        return '0';
    // Reached when the layout's character is not a Latin letter, as on a Cyrillic layout; the
    // key's position then names the letter.
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return uint32_t('A' + (key.scancode - SDL_SCANCODE_A));
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12)
        return kVkF1 + uint32_t(key.scancode - SDL_SCANCODE_F1);
    // SDL's positions for F13 to F24 do not follow F12 directly, so the second run has its own
    // base: F15 gives kVkF1 + 14.
    if (key.scancode >= SDL_SCANCODE_F13 && key.scancode <= SDL_SCANCODE_F24)
        return kVkF1 + 12 + uint32_t(key.scancode - SDL_SCANCODE_F13);
    for (const VirtualKey& entry : kVirtualKeys)
        if (entry.scancode == key.scancode)
            return entry.key;
    // Zero means no virtual key; postKey drops such an event.
    return 0;
}

// Turns one SDL key event into one key message, with the details packed into the message's last
// parameter. Called without g_desktopLock, which windowOfId takes.
void postKey(const SDL_KeyboardEvent& event) {
    WindowHandle window = windowOfId(event.windowID);
    if (window == nullptr && event.windowID == 0) {
        // A key event that names no window belongs to the window with the keyboard's focus.
        if (SDL_Window* focus = SDL_GetKeyboardFocus())
            window = windowOfId(SDL_GetWindowID(focus));
    }
    const uint32_t key = virtualKeyOf(event.keysym);
    if (window == nullptr || key == 0)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    // The Alt key counts as Alt itself, because on its release the modifier state may already be
    // without it.
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0 || key == kVkMenu;
    const bool control = (event.keysym.mod & KMOD_CTRL) != 0;
    // With Alt (and not Ctrl) a key is a system key, and so is F10 by itself.
    const bool system = (alt && !control) || key == kVkF10;
    const uint8_t code = keyCodeForDeviceKey(uint32_t(event.keysym.scancode), uint32_t(event.keysym.sym));
    // Bit 0 is a repeat count of one, and bits 16 to 22 hold the low seven bits of the key code.
    // Its top bit moves to bit 24, the mark of an extended key: a code of 0xC8 gives 0x01480001
    // when first pressed and 0xC1480001 when released without Alt.
    uint32_t bits = 1 | uint32_t(code & 0x7F) << 16;
    if (code & 0x80)
        bits |= 1u << 24;
    if (alt)
        bits |= 1u << 29;
    // Bit 30 says the key was down before this message: true of each release and each automatic
    // repeat, not of a first press.
    if (!down || event.repeat != 0)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    const uint32_t message = down ? (system ? kWmSysKeyDown : kWmKeyDown) : (system ? kWmSysKeyUp : kWmKeyUp);
    PostMessageA(window, message, key, LParam(bits));
}

// Brings the window record up to date through the adopt calls before posting, so a procedure that
// handles the message finds the new place, size or activation already in the record. Events of
// windows no longer in the table are ignored.
void postWindowEvent(const SDL_WindowEvent& event) {
    WindowHandle window = windowOfId(event.windowID);
    if (window == nullptr)
        return;
    Rect client;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // The close button is the system menu's Close: refused while the item is greyed.
        PostMessageA(window, kWmSysCommand, kScClose, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // Null pointers leave that part of the record alone: a move passes just the position, a
        // size change just the extent.
        adoptDesktopPlacement(window, &event.data1, &event.data2, nullptr, nullptr);
        PostMessageA(window, kWmMove, 0, wordPair(event.data1, event.data2));
        break;
    // SDL sends this for each change of size, also those the program itself made, while its
    // RESIZED event leaves those out; handling both would post the same size twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        adoptDesktopPlacement(window, nullptr, nullptr, &event.data1, &event.data2);
        SDL_Window* sdl = SDL_GetWindowFromID(event.windowID);
        const uint32_t flags = sdl != nullptr ? SDL_GetWindowFlags(sdl) : 0;
        const uint32_t kind = (flags & SDL_WINDOW_MAXIMIZED) != 0 ? kSizeMaximized : kSizeRestored;
        PostMessageA(window, kWmSize, kind, wordPair(event.data1, event.data2));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        PostMessageA(window, kWmSize, kSizeMinimized, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        // These two events carry no size, so it is read from the record, where the client
        // rectangle's right and bottom serve as width and height.
        GetClientRect(window, &client);
        PostMessageA(window, kWmSize,
                     event.event == SDL_WINDOWEVENT_MAXIMIZED ? kSizeMaximized : kSizeRestored,
                     wordPair(client.right, client.bottom));
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
        adoptDesktopVisibility(window, event.event == SDL_WINDOWEVENT_SHOWN);
        break;
    // Gaining the focus announces the application before the window; losing it goes the other way
    // round, the window first. The keyboard focus message comes last in both.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        adoptDesktopActivation(window, true);
        PostMessageA(window, kWmActivateApp, 1, 0);
        PostMessageA(window, kWmActivate, kWaActive, 0);
        PostMessageA(window, kWmSetFocus, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        adoptDesktopActivation(window, false);
        PostMessageA(window, kWmActivate, kWaInactive, 0);
        PostMessageA(window, kWmActivateApp, 0, 0);
        PostMessageA(window, kWmKillFocus, 0, 0);
        break;
    default:
        break;
    }
}

} // namespace

// ---- for the window layer ----

bool openDesktop() {
    if (g_videoRunning.load())
        return onDesktopThread();
    std::lock_guard lock(g_desktopLock);
    std::string error;
    if (!sdl::startParts(kVideoPart, &error)) {
        if (!g_refusalSaid)
            std::fprintf(stderr, "nerith: window: no window on the desktop (%s); windows are records only\n",
                         error.c_str());
        g_refusalSaid = true;
        return false;
    }
    // Read before setScreenSize below replaces the size, or closeIfUnused would later restore the
    // display's size instead of the configured one.
    g_configuredWidth = GetSystemMetrics(kSmCxScreen);
    g_configuredHeight = GetSystemMetrics(kSmCyScreen);
    g_desktopThread = std::this_thread::get_id();
    // Raised after the thread id is stored, since this flag is what lets other threads read the
    // id.
    g_videoRunning.store(true);
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
        setScreenSize(mode.w, mode.h);
    // Applies the state showDesktopCursor recorded while there was no video.
    SDL_ShowCursor(g_cursorShown ? SDL_ENABLE : SDL_DISABLE);
    g_cursorPending = false;
    return true;
}

void showDesktopCursor(bool shown) {
    std::lock_guard lock(g_desktopLock);
    g_cursorShown = shown;
    // Off the desktop thread, or with video stopped, only the wish is kept; the next pump or the
    // next openDesktop applies it.
    g_cursorPending = !onDesktopThread();
    if (!g_cursorPending)
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool isDesktopCursorShown() {
    std::lock_guard lock(g_desktopLock);
    // SDL_QUERY reads the state without changing it. The answer is what SDL has applied, so a
    // change still waiting for the pump does not show yet; with video stopped the cursor counts as
    // shown.
    return !g_videoRunning.load() || SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void createDesktopWindow(int slot, WindowHandle window, const char* title, uint32_t style,
                         const Rect& client) {
    if (!onDesktopThread())
        return;
    std::lock_guard lock(g_desktopLock);
    if (!validSlot(slot) || window == nullptr) {
        // openDesktop may have started video just for this window; without a window to keep it, it
        // is stopped again. The same goes for a failed creation below.
        closeIfUnused();
        return;
    }
    // Created hidden, so nothing appears until a show command arrives. High-DPI windows can have
    // more pixels than their size says, which is why desktopDrawableSize exists.
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!hasCaption(style))
        flags |= SDL_WINDOW_BORDERLESS;
    if (style & kWsThickFrame)
        flags |= SDL_WINDOW_RESIZABLE;
    const int width = std::max(client.right - client.left, 1);
    const int height = std::max(client.bottom - client.top, 1);
    SDL_Window* sdl =
        SDL_CreateWindow(title, client.left, client.top, width, height, flags | SDL_WINDOW_VULKAN);
    if (sdl == nullptr) {
        // Without Vulkan the window still shows and takes the keyboard; nothing presents to it.
        const std::string reason = SDL_GetError();
        // The reason is copied before this second attempt, which may replace SDL's error text.
        sdl = SDL_CreateWindow(title, client.left, client.top, width, height, flags);
        std::fprintf(stderr, "nerith: window: \"%s\" %s (%s)\n", title,
                     sdl != nullptr ? "has no Vulkan surface" : "has no window on the desktop",
                     reason.c_str());
    }
    if (sdl == nullptr) {
        closeIfUnused();
        return;
    }
    DesktopSlot& record = g_desktop[slot];
    if (record.sdl != nullptr)
        SDL_DestroyWindow(record.sdl); // a slot the window layer reused before this thread's pump
    // Starting from an empty entry drops changes still waiting for the slot's former window.
    record = DesktopSlot{};
    record.sdl = sdl;
    record.window = window;
}

void destroyDesktopWindow(int slot) {
    if (!g_videoRunning.load() || !validSlot(slot))
        return;
    std::lock_guard lock(g_desktopLock);
    // The slot is emptied on both paths, so the window layer can reuse it at once and slotOfWindow
    // no longer finds the handle.
    DesktopSlot& record = g_desktop[slot];
    if (record.sdl == nullptr)
        return;
    // A window with a surface on it goes once the surface is released (at a later pump).
    if (onDesktopThread() && !surfaceHeld(record.sdl)) {
        SDL_DestroyWindow(record.sdl);
        record = DesktopSlot{};
        closeIfUnused();
        return;
    }
    // Parked for pumpDesktop. closeIfUnused is not needed here, since a parked window keeps video
    // running; the pump calls it after destroying the window.
    for (SDL_Window*& unclaimed : g_unclaimed) {
        if (unclaimed == nullptr) {
            unclaimed = record.sdl;
            break;
        }
    }
    record = DesktopSlot{};
}

namespace {

// A change to a window on the desktop: carried out at once on the desktop thread, else kept (the
// latest of its kind) for that thread's next pump.
template <typename Value, typename Apply>
void changeDesktopWindow(int slot, bool DesktopSlot::*pending, Value DesktopSlot::*stored, const Value& value,
                         Apply apply) {
    // Checked without the lock, so that with no desktop windows a change costs almost nothing. The
    // slot's own state is read under the lock below.
    if (!g_videoRunning.load() || !validSlot(slot))
        return;
    std::lock_guard lock(g_desktopLock);
    DesktopSlot& record = g_desktop[slot];
    if (record.sdl == nullptr)
        return;
    if (onDesktopThread()) {
        apply(record, value);
    } else {
        // The member pointers choose the flag and value of one kind of change, and applyPending
        // later passes that value to the same function as `apply`.
        record.*pending = true;
        record.*stored = value;
    }
}

} // namespace

void placeDesktopWindow(int slot, const Rect& client) {
    changeDesktopWindow(slot, &DesktopSlot::placePending, &DesktopSlot::place, client, applyPlace);
}

void showDesktopWindow(int slot, int32_t command) {
    changeDesktopWindow(slot, &DesktopSlot::showPending, &DesktopSlot::show, command, applyShow);
}

void styleDesktopWindow(int slot, uint32_t style) {
    changeDesktopWindow(slot, &DesktopSlot::stylePending, &DesktopSlot::style, style, applyStyle);
}

// The desktop thread's regular turn: it takes a waiting message box, carries out the changes other
// threads left, destroys parked windows, shows the box, and then reads SDL's events. On other
// threads it does nothing.
void pumpDesktop() {
    if (!onDesktopThread())
        return;
    BoxRequest* box = nullptr;
    {
        std::lock_guard lock(g_desktopLock);
        if (g_boxRequest != nullptr && !g_boxRequest->taken) {
            box = g_boxRequest;
            // Marked under the lock: from here on the asking thread can no longer withdraw the
            // request, so the pointer stays good until `done` is set.
            box->taken = true;
            g_boxChanged.notify_all();
        }
        for (DesktopSlot& slot : g_desktop)
            if (slot.sdl != nullptr)
                applyPending(slot);
        if (g_cursorPending) {
            SDL_ShowCursor(g_cursorShown ? SDL_ENABLE : SDL_DISABLE);
            g_cursorPending = false;
        }
        for (SDL_Window*& unclaimed : g_unclaimed) {
            // A window with a surface on it stays parked and is looked at again at the next pump,
            // after releaseVulkanSurface may have brought its count to zero.
            if (unclaimed == nullptr || surfaceHeld(unclaimed))
                continue;
            SDL_DestroyWindow(unclaimed);
            unclaimed = nullptr;
        }
        // May stop video. A box taken above is then answered as not shown, and the event loop
        // below is skipped.
        closeIfUnused();
    }
    if (box != nullptr) {
        // Shown outside the lock: other threads keep their window calls while the person reads it.
        const bool shown = showDesktopMessageBox(box->owner, box->caption, box->text, box->type);
        std::lock_guard lock(g_desktopLock);
        box->shown = shown;
        box->done = true;
        // Clearing the pointer lets the next thread waiting to ask for a box go ahead. The asking
        // thread's request lies on its stack, and it cannot return before this lock is released.
        g_boxRequest = nullptr;
        g_boxChanged.notify_all();
    }
    // Device input running on this thread takes the events and hands them over.
    if (!g_videoRunning.load() || g_deviceInputPumpThread.load() == std::this_thread::get_id())
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1)
        takeDesktopEvent(event);
}

// A default-constructed id matches no running thread; with it pumpDesktop reads the events itself.
void setDeviceInputPumpThread(std::thread::id thread) { g_deviceInputPumpThread.store(thread); }

// Called by pumpDesktop for the events it polls, and open to device input when that does the
// polling on the desktop thread. Must be called without g_desktopLock, since the handlers below
// take it.
void takeDesktopEvent(const SDL_Event& event) {
    if (!onDesktopThread())
        return;
    switch (event.type) {
    case SDL_QUIT:
        // The session asks the program to end: as a termination request does.
        postCloseRequest();
        break;
    case SDL_DISPLAYEVENT:
        takeDisplaySize();
        break;
    case SDL_WINDOWEVENT:
        postWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        postKey(event.key);
        break;
    default:
        break;
    }
}

// ---- message boxes ----

bool showDesktopMessageBox(WindowHandle owner, const std::string& caption, const std::string& text, uint32_t type) {
    if (!g_videoRunning.load())
        return false;
    const uint32_t flags = (type & kMbIconError) != 0 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (onDesktopThread()) {
        SDL_Window* parent = nullptr;
        {
            std::lock_guard lock(g_desktopLock);
            const int slot = slotOfWindow(owner);
            // The lock ends with this block, so it is not held while the box is open. An owner
            // without a desktop window gives a box without a parent.
            parent = slot >= 0 ? g_desktop[slot].sdl : nullptr;
        }
        return SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), parent) == 0;
    }
    // Lives on this thread's stack, so each way out below must leave g_boxRequest no longer
    // pointing at it: by withdrawing it, or by waiting until the desktop thread has cleared it.
    BoxRequest request;
    request.owner = owner;
    request.caption = caption;
    request.text = text;
    request.type = type;
    std::unique_lock lock(g_desktopLock);
    // Only one request is pending at a time. An earlier box that stays open longer than the wait
    // makes this one fail.
    if (!g_boxChanged.wait_for(lock, kBoxTakeWait, [] { return g_boxRequest == nullptr; }))
        return false;
    g_boxRequest = &request;
    // The desktop thread may not be pumping. The request is withdrawn under the same lock the pump
    // takes it under, so it is either taken or withdrawn, never both.
    if (!g_boxChanged.wait_for(lock, kBoxTakeWait, [&] { return request.taken; })) {
        g_boxRequest = nullptr;
        g_boxChanged.notify_all();
        return false;
    }
    // No time limit here: the box is on the screen, or about to be, for as long as the person
    // needs.
    g_boxChanged.wait(lock, [&] { return request.done; });
    return request.shown;
}

// ---- for the swap chain ----

SDL_Window* sdlWindowOf(WindowHandle window) {
    std::lock_guard lock(g_desktopLock);
    const int slot = slotOfWindow(window);
    return slot >= 0 ? g_desktop[slot].sdl : nullptr;
}

bool vulkanInstanceExtensions(std::vector<const char*>* names, std::string* error) {
    std::lock_guard lock(g_desktopLock);
    SDL_Window* vulkanWindow = nullptr;
    // Any window made for Vulkan will do; with several, the last in the table is used. Windows
    // that fell back to creation without Vulkan are passed over.
    for (const DesktopSlot& slot : g_desktop)
        if (slot.sdl != nullptr && (SDL_GetWindowFlags(slot.sdl) & SDL_WINDOW_VULKAN) != 0)
            vulkanWindow = slot.sdl;
    if (names == nullptr || vulkanWindow == nullptr) {
        if (error != nullptr)
            *error = "no window on the desktop is made for Vulkan";
        return false;
    }
    // SDL is asked twice: first for the count, then for the names into a list of that length.
    // `names` is appended to, and left untouched on failure.
    unsigned count = 0;
    if (!SDL_Vulkan_GetInstanceExtensions(vulkanWindow, &count, nullptr)) {
        if (error != nullptr)
            *error = SDL_GetError();
        return false;
    }
    std::vector<const char*> found(count);
    if (!SDL_Vulkan_GetInstanceExtensions(vulkanWindow, &count, found.data())) {
        if (error != nullptr)
            *error = SDL_GetError();
        return false;
    }
    found.resize(count);
    names->insert(names->end(), found.begin(), found.end());
    return true;
}

// Each success adds one to the window's hold and needs one releaseVulkanSurface with the same SDL
// window, made after the surface is destroyed. With two surfaces on a window, the first release
// leaves it held and the second frees it.
bool createVulkanSurface(WindowHandle window, VkInstance instance, VkSurfaceKHR* surface,
                         std::string* error) {
    std::lock_guard lock(g_desktopLock);
    const int slot = slotOfWindow(window);
    if (slot < 0 || surface == nullptr || instance == VK_NULL_HANDLE) {
        if (error != nullptr)
            *error =
                slot < 0 ? "the window has no window on the desktop" : "no instance or no surface to fill";
        return false;
    }
    if (!SDL_Vulkan_CreateSurface(g_desktop[slot].sdl, instance, surface)) {
        if (error != nullptr)
            *error = SDL_GetError();
        return false;
    }
    SurfaceHold* unused = nullptr;
    for (SurfaceHold& hold : g_surfaceHolds) {
        if (hold.sdl == g_desktop[slot].sdl) {
            ++hold.count;
            return true;
        }
        // The first free entry is only noted: a later one may already hold this window, and its
        // count must grow instead.
        if (unused == nullptr && hold.count == 0)
            unused = &hold;
    }
    // Every window of the table fits: a slot is there for each.
    if (unused != nullptr)
        *unused = SurfaceHold{g_desktop[slot].sdl, 1};
    return true;
}

// Takes the SDL window rather than the handle, because the window's record may be gone by now. The
// window itself is not destroyed here; a parked one goes at the desktop thread's next pump.
void releaseVulkanSurface(SDL_Window* sdl) {
    std::lock_guard lock(g_desktopLock);
    for (SurfaceHold& hold : g_surfaceHolds)
        if (hold.sdl == sdl && hold.count > 0) {
            if (--hold.count == 0)
                hold.sdl = nullptr;
            return;
        }
}

// The size in pixels for the swap chain's images, which on a scaled display can be larger than the
// window's size. Either output may be null.
bool desktopDrawableSize(WindowHandle window, uint32_t* width, uint32_t* height) {
    std::lock_guard lock(g_desktopLock);
    const int slot = slotOfWindow(window);
    if (slot < 0)
        return false;
    int w = 0;
    int h = 0;
    SDL_Vulkan_GetDrawableSize(g_desktop[slot].sdl, &w, &h);
    if (width != nullptr)
        *width = uint32_t(std::max(w, 0));
    if (height != nullptr)
        *height = uint32_t(std::max(h, 0));
    return true;
}

int desktopRefreshRate(WindowHandle window) {
    std::lock_guard lock(g_desktopLock);
    const int slot = slotOfWindow(window);
    if (slot < 0)
        return 0;
    SDL_DisplayMode mode{};
    // Zero stands for an unknown rate, whether the window, the mode or the rate itself is missing.
    if (SDL_GetWindowDisplayMode(g_desktop[slot].sdl, &mode) != 0)
        return 0;
    return std::max(mode.refresh_rate, 0);
}

bool setDesktopFullScreen(WindowHandle window, bool fullScreen) {
    std::lock_guard lock(g_desktopLock);
    const int slot = slotOfWindow(window);
    if (slot < 0)
        return false;
    DesktopSlot& record = g_desktop[slot];
    if (onDesktopThread())
        return applyFullScreen(record, fullScreen);
    // From another thread, true means only that the change is kept for the next pump; whether SDL
    // accepts it is not known yet.
    record.fullScreenPending = true;
    record.fullScreen = fullScreen;
    return true;
}

} // namespace platform::desktop

namespace platform {

// ---- test aids ----

bool getDesktopClientRect(WindowHandle window, Rect* rect) {
    // Asks SDL rather than the window record, so a test can compare the two. A window at 100,50 of
    // 800 by 600 gives 100, 50, 900, 650.
    std::lock_guard lock(desktop::g_desktopLock);
    const int slot = desktop::slotOfWindow(window);
    if (slot < 0 || rect == nullptr)
        return false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(desktop::g_desktop[slot].sdl, &x, &y);
    SDL_GetWindowSize(desktop::g_desktop[slot].sdl, &width, &height);
    *rect = Rect{x, y, x + width, y + height};
    return true;
}

bool isDesktopWindowShown(WindowHandle window) {
    std::lock_guard lock(desktop::g_desktopLock);
    const int slot = desktop::slotOfWindow(window);
    return slot >= 0 && (SDL_GetWindowFlags(desktop::g_desktop[slot].sdl) & SDL_WINDOW_SHOWN) != 0;
}

// Goes the whole way a swap chain would to get a surface: extensions, instance, surface, and then
// everything undone in reverse. `problem` is written only on failure and must not be null.
bool tryDesktopVulkanSurface(WindowHandle window, std::string* problem) {
    std::string error;
    std::vector<const char*> extensions;
    if (!desktop::vulkanInstanceExtensions(&extensions, &error)) {
        *problem = "no instance extensions: " + error;
        return false;
    }
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo create{};
    create.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    create.pApplicationInfo = &application;
    create.enabledExtensionCount = uint32_t(extensions.size());
    create.ppEnabledExtensionNames = extensions.data();
    VkInstance instance = VK_NULL_HANDLE;
    if (const VkResult made = vkCreateInstance(&create, nullptr, &instance); made != VK_SUCCESS) {
        *problem = "vkCreateInstance answered " + std::to_string(int(made));
        return false;
    }
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    // Fetched before the surface is made, since the release below needs the SDL window and not the
    // handle.
    SDL_Window* sdl = desktop::sdlWindowOf(window);
    const bool made = desktop::createVulkanSurface(window, instance, &surface, &error);
    if (made && surface != VK_NULL_HANDLE) {
        vkDestroySurfaceKHR(instance, surface, nullptr);
        desktop::releaseVulkanSurface(sdl);
    } else
        *problem = "no surface: " + error;
    vkDestroyInstance(instance, nullptr);
    return made && surface != VK_NULL_HANDLE;
}

// Puts an event in SDL's queue as if the desktop had sent it; the window's messages follow once
// the queue is pumped. For keys `a` is the SDL scancode and bit 0 of `b` means Alt is held; for
// window events both go into the event's data, such as a position or a size.
bool pushDesktopEvent(WindowHandle window, DesktopEvent kind, int32_t a, int32_t b) {
    SDL_Window* sdl = desktop::sdlWindowOf(window);
    if (sdl == nullptr)
        return false;
    SDL_Event event{};
    if (kind == DesktopEvent::quit) {
        event.type = SDL_QUIT;
        return SDL_PushEvent(&event) == 1;
    }
    if (kind == DesktopEvent::keyDown || kind == DesktopEvent::keyUp) {
        if (a <= 0 || a >= SDL_NUM_SCANCODES)
            return false;
        const bool down = kind == DesktopEvent::keyDown;
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(sdl);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_Scancode(a);
        // The character comes from the current layout, so virtualKeyOf treats the event as it
        // would a real key press.
        event.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(a));
        event.key.keysym.mod = Uint16((b & 1) != 0 ? KMOD_LALT : KMOD_NONE);
        return SDL_PushEvent(&event) == 1;
    }
    static constexpr struct {
        DesktopEvent kind;
        SDL_WindowEventID id;
    } kEvents[] = {{DesktopEvent::close, SDL_WINDOWEVENT_CLOSE},
                   {DesktopEvent::moved, SDL_WINDOWEVENT_MOVED},
                   {DesktopEvent::resized, SDL_WINDOWEVENT_SIZE_CHANGED},
                   {DesktopEvent::minimized, SDL_WINDOWEVENT_MINIMIZED},
                   {DesktopEvent::maximized, SDL_WINDOWEVENT_MAXIMIZED},
                   {DesktopEvent::restored, SDL_WINDOWEVENT_RESTORED},
                   {DesktopEvent::focusGained, SDL_WINDOWEVENT_FOCUS_GAINED},
                   {DesktopEvent::focusLost, SDL_WINDOWEVENT_FOCUS_LOST}};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdl);
    event.window.data1 = a;
    event.window.data2 = b;
    // A kind without an entry leaves the event id at zero, SDL's "none", which postWindowEvent
    // ignores.
    for (const auto& entry : kEvents)
        if (entry.kind == kind)
            event.window.event = Uint8(entry.id);
    return SDL_PushEvent(&event) == 1;
}

} // namespace platform
