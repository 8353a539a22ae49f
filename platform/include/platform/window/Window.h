// Windows, window classes and per-thread message queues, modelled on the operating-system calls
// the framework was written against. A window is a record with a class, a procedure, a title, a
// style, an outer rectangle on a configurable screen, a system menu with a Close item, user data
// and a device context. Messages are posted into the queue of the thread that created the window,
// peeked with or without removal and dispatched to the procedure; sent messages call the procedure
// at once on the calling thread.
//
// With desktop windows switched on (setDesktopWindows), a window is also an SDL window on the
// display (see "desktop windows" below); otherwise there is no display and the screen is the
// configured size.
//
// Windows, classes and queues live in fixed tables of static storage, so this layer never takes
// memory from the framework heaps that the global operator new may be bound to.
//
// The readers of what a program left in those tables that no product reads back (isImeDisabled,
// getCursorDisplayCount, getClassRegistrationCount, IsWindowVisible, GetMenuState,
// getMenuActivationCount, getHeldDcCount, getQueuedMessageCount and the message-box record) are
// the tests' and are defined by the test-support library nerith_platform_controls.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class WindowRecord;
class MenuRecord;
class DeviceContextRecord;
class ModuleRecord;
// Opaque values naming a window, its system menu, its device context and the executable.
using WindowHandle = WindowRecord*;
using MenuHandle = MenuRecord*;
using DeviceContext = DeviceContextRecord*;
using InstanceHandle = ModuleRecord*;

using LResult = intptr_t;
using WParam = uintptr_t;
using LParam = intptr_t;
using WindowProc = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// ---- messages ----
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;   // lParam: the client area's new top left (x low, y high word)
constexpr uint32_t kWmSize = 0x0005;   // wParam: kSize*; lParam: the client size (width low, height high)
constexpr uint32_t kWmActivate = 0x0006; // wParam: kWaActive or kWaInactive
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmActivateApp = 0x001C; // wParam: 1 activated, 0 deactivated
constexpr uint32_t kWmQuit = 0x0012;
// Key messages: wParam the virtual key; lParam the repeat count (bits 0..15), the scan code (16..23),
// the extended-key bit (24), Alt held (29), the key down before (30) and released (31).
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmTimer = 0x0113;
// First message number free for a program's own use.
constexpr uint32_t kWmUser = 0x0400;

constexpr uint32_t kSizeRestored = 0;
constexpr uint32_t kSizeMinimized = 1;
constexpr uint32_t kSizeMaximized = 2;
constexpr uint32_t kWaInactive = 0;
constexpr uint32_t kWaActive = 1;

// ---- virtual keys ----
constexpr uint32_t kVkMenu = 0x12; // Alt
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkF1 = 0x70;
constexpr uint32_t kVkF4 = 0x73;
constexpr uint32_t kVkF10 = 0x79;
constexpr uint32_t kVkLMenu = 0xA4;
constexpr uint32_t kVkRMenu = 0xA5;

// ---- system menu ----
constexpr uint32_t kScClose = 0xF060;
constexpr uint32_t kMfByCommand = 0x0000;
constexpr uint32_t kMfEnabled = 0x0000;
constexpr uint32_t kMfGrayed = 0x0001;
constexpr uint32_t kMfDisabled = 0x0002;
// EnableMenuItem and GetMenuState answer this for an item the menu does not have.
constexpr uint32_t kMenuItemMissing = 0xFFFFFFFFu;

// ---- styles ----
constexpr uint32_t kWsPopup = 0x80000000u;
constexpr uint32_t kWsChild = 0x40000000u;
constexpr uint32_t kWsClipChildren = 0x02000000u;
constexpr uint32_t kWsCaption = 0x00C00000u;
constexpr uint32_t kWsBorder = 0x00800000u;
constexpr uint32_t kWsSysMenu = 0x00080000u;
constexpr uint32_t kWsThickFrame = 0x00040000u;
constexpr uint32_t kWsMinimizeBox = 0x00020000u;
constexpr uint32_t kWsMaximizeBox = 0x00010000u;
constexpr uint32_t kWsExClientEdge = 0x00000200u;
// Position or size value asking for the system's choice.
constexpr int32_t kCwUseDefault = int32_t(0x80000000u);

// Non-client metrics of a window without a display: the widths of the frame parts, in pixels.
constexpr int32_t kFixedFrameSize = 3;
constexpr int32_t kSizingFrameSize = 4;
constexpr int32_t kBorderSize = 1;
constexpr int32_t kCaptionHeight = 19;
constexpr int32_t kClientEdgeSize = 2;

// ---- peeking, showing, positioning ----
constexpr uint32_t kPmNoRemove = 0x0000;
constexpr uint32_t kPmRemove = 0x0001;
constexpr int32_t kSwHide = 0;
constexpr int32_t kSwShowNormal = 1;
constexpr int32_t kSwMinimize = 6;
constexpr int32_t kSwRestore = 9;
constexpr uint32_t kSwpNoSize = 0x0001;
constexpr uint32_t kSwpNoMove = 0x0002;
constexpr uint32_t kSwpNoZOrder = 0x0004;
constexpr int32_t kSmCxScreen = 0;
constexpr int32_t kSmCyScreen = 1;
constexpr int32_t kGwlpUserData = -21;
// The window procedure (a WindowProc as an integer): replacing it sends later messages to the new one.
constexpr int32_t kGwlpWndProc = -4;
constexpr int32_t kGwlStyle = -16;
constexpr int32_t kGwlExStyle = -20;

// Limits of the fixed tables.
constexpr int kMaxWindows = 32;
constexpr int kMaxWindowClasses = 16;
constexpr int kMaxMessageQueues = 64;
// Posted messages a queue holds; a post to a full queue fails.
constexpr int kMessageQueueCapacity = 512;
constexpr int kMaxClassNameLength = 63;
constexpr int kMaxWindowTitleLength = 127;
// Thread timers one queue holds at a time.
constexpr int kMaxThreadTimers = 16;
// The shortest timer period; shorter requests are raised to it.
constexpr uint32_t kMinimumTimerPeriod = 10;

// The screen windows are centred on when nothing else is configured.
constexpr int32_t kDefaultScreenWidth = 1920;
constexpr int32_t kDefaultScreenHeight = 1080;

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Msg {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// What WM_CREATE's lParam points to.
struct CreateStruct {
    void* createParams = nullptr;
    InstanceHandle instance = nullptr;
    int32_t cy = 0;
    int32_t cx = 0;
    int32_t y = 0;
    int32_t x = 0;
    uint32_t style = 0;
    const char* name = nullptr;
    const char* className = nullptr;
    uint32_t exStyle = 0;
};

// A window class. Icons, cursor and brush are kept as resource and stock numbers only.
struct WindowClassEx {
    uint32_t size = sizeof(WindowClassEx);
    uint32_t style = 0;
    WindowProc windowProc = nullptr;
    InstanceHandle instance = nullptr;
    int32_t iconId = 0;
    int32_t cursorId = 0;
    int32_t brushId = 0;
    const char* className = nullptr;
    int32_t smallIconId = 0;
};
// Stock numbers kept in a class record.
constexpr int32_t kIdcArrow = 32512;
constexpr int32_t kWhiteBrush = 0;

// ---- the executable and the input method ----
// The executable's instance handle; name null means the program itself (other names: null).
InstanceHandle GetModuleHandleA(const char* name);
// Switches the input method editor off for a thread (0: the calling thread). There is none to
// switch here; the call is remembered so start-up can be checked.
bool ImmDisableIME(uint32_t threadId);
bool isImeDisabled(uint32_t threadId);

// ---- the screen and the cursor ----
// Sets the size of the screen windows are placed on (values below 1 are taken as 1).
void setScreenSize(int32_t width, int32_t height);
int32_t GetSystemMetrics(int32_t index);
// Answers the new display count; the cursor shows while it is not negative.
int32_t ShowCursor(bool show);
int32_t getCursorDisplayCount();

// ---- classes ----
// Answers a non-zero class atom, 0 when the name is missing or taken or the table is full.
uint16_t RegisterClassExA(const WindowClassEx* windowClass);
// Fills `windowClass` (className keeps the caller's pointer) and answers true when the class exists.
bool GetClassInfoExA(InstanceHandle instance, const char* className, WindowClassEx* windowClass);
// How many times RegisterClassExA succeeded since the start.
uint32_t getClassRegistrationCount();

// ---- windows ----
// Creates a window on the calling thread (whose queue is created with it) and sends WM_CREATE.
// Null when the class is unknown, the table is full or the procedure answers -1 to WM_CREATE.
WindowHandle CreateWindowExA(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                             int32_t x, int32_t y, int32_t width, int32_t height, WindowHandle parent,
                             void* menu, InstanceHandle instance, void* createParams);
// Sends WM_DESTROY, drops the window's waiting messages and frees its record; false for a window
// that does not exist (or is already being destroyed).
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
bool ShowWindow(WindowHandle window, int32_t command); // answers whether it was visible before
bool IsWindowVisible(WindowHandle window);
// Whether the window is where the user's input goes: false only while the desktop has taken the
// focus from it (its WM_ACTIVATE with WA_INACTIVE) and not given it back. A window that is a
// record only, or whose desktop window never heard of the focus, counts as in the foreground,
// as a program's window shown on Windows is. Devices of the foreground cooperative level read
// nothing while their window is not.
bool isWindowInForeground(WindowHandle window);
bool GetWindowRect(WindowHandle window, Rect* rect);
bool GetClientRect(WindowHandle window, Rect* rect);
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags);
// User data, style and extended style; SetWindowLongPtrA answers the previous value.
intptr_t SetWindowLongPtrA(WindowHandle window, int32_t index, intptr_t value);
intptr_t GetWindowLongPtrA(WindowHandle window, int32_t index);
// Passes a message to a window procedure saved from a replaced one; 0 for a null procedure.
LResult CallWindowProcA(WindowProc procedure, WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// ---- system menu ----
// The window's system menu; null for a window without kWsSysMenu. `revert` is ignored.
MenuHandle GetSystemMenu(WindowHandle window, bool revert);
// Sets an item's state (kMfEnabled, kMfGrayed, kMfDisabled); answers its previous state.
uint32_t EnableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
uint32_t GetMenuState(MenuHandle menu, uint32_t item, uint32_t flags);
// How often the window's menu mode was entered (Alt or F10 reaching default processing).
uint32_t getMenuActivationCount(WindowHandle window);

// ---- device contexts ----
// The window's device context; null for a window that does not exist.
DeviceContext GetDC(WindowHandle window);
// Answers 1 when the context was held and is now released, 0 otherwise.
int32_t ReleaseDC(WindowHandle window, DeviceContext context);
// Device contexts of the window not yet released.
int32_t getHeldDcCount(WindowHandle window);

// ---- messages ----
// Default processing: WM_CLOSE destroys the window; WM_SYSKEYDOWN with Alt or F10 enters the
// menu mode, with F4 sends WM_SYSCOMMAND kScClose; WM_SYSCOMMAND kScClose sends WM_CLOSE unless
// the system menu's Close item is greyed or disabled. Everything else answers 0.
LResult DefWindowProcA(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Calls the window's procedure on the calling thread; 0 for a window that does not exist.
LResult SendMessageA(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Queues a message for the window's thread; window null queues it for the calling thread. False
// when the window does not exist, its thread has no queue any more or the queue is full.
bool PostMessageA(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Queues WM_QUIT with the exit code for the calling thread.
void PostQuitMessage(int32_t exitCode);
// Looks at the calling thread's queue (creating it on first use): the oldest message for the
// window (null: any) whose number lies in [first, last] (both 0: any), removed with kPmRemove.
// A close request from a signal is turned into WM_CLOSE for each window of this thread first.
bool PeekMessageA(Msg* message, WindowHandle window, uint32_t first, uint32_t last, uint32_t remove);
// Takes the oldest message for the window (null: any) in [first, last] from the calling thread's
// queue, waiting until one arrives or a timer falls due. Answers false for WM_QUIT (the message is
// still filled in), true for any other message.
bool GetMessageA(Msg* message, WindowHandle window, uint32_t first, uint32_t last);

// ---- thread timers ----
// Timers belong to the calling thread's queue and are measured on the platform clock (Clock.h):
// a due timer shows as one WM_TIMER (wParam its id) when no posted message comes first, and is
// due again a whole period after it was taken. Only timers without a window are offered: window
// must be null. Answers the new timer's id (the id argument is ignored, as for any windowless
// timer), 0 when window is not null or the queue's timer table is full.
uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMilliseconds, void* callback);
// Removes a timer of the calling thread's queue; false when it has no timer with that id.
bool KillTimer(WindowHandle window, uintptr_t id);

// No character messages are made without a keyboard; answers false.
bool TranslateMessage(const Msg* message);
LResult DispatchMessageA(const Msg* message);
// Messages waiting in the calling thread's queue.
int32_t getQueuedMessageCount();

// ---- message boxes ----
constexpr uint32_t kMbOk = 0x00000000;
constexpr uint32_t kMbIconError = 0x00000010;
constexpr int32_t kIdOk = 1;
// A modal box with an OK button. Caption and text are in the program's ANSI code page (932) and
// shown as UTF-8. On the desktop (desktop windows running) the box is shown by the desktop thread
// and the caller waits until the person closes it; a caller on another thread whose desktop
// thread does not pump within a few seconds falls back to the line below. Without a desktop
// nobody could close a box: one line on standard error says what it would have shown and the
// call answers at once. Answers kIdOk (0 for a null text).
int32_t MessageBoxA(WindowHandle owner, const char* text, const char* caption, uint32_t type);
// Test aids: boxes asked for since the start, and the last one's caption and text as UTF-8.
uint32_t getMessageBoxCount();
std::string getLastMessageBoxCaption();
std::string getLastMessageBoxText();

// ---- tracing ----
// While on, the window layer writes what happens to its windows (created, shown, moved, menu
// state, destroyed) to standard error: what a person would have seen of a real window.
void setWindowTrace(bool enabled);

// ---- desktop windows ----
// While on, each window created afterwards on the desktop thread (the thread of the first such
// window; it must pump its messages) is also an SDL window on the display, made for Vulkan
// surfaces: hidden until shown, its client area where the record's is. The screen is then the
// display's (GetSystemMetrics, and windows at kCwUseDefault), and both sides follow each other:
//   - SetWindowPos, ShowWindow and the style (borders with a caption, resizable with a
//     sizing frame) are carried out on the SDL window;
//   - what the desktop does to the window arrives as posted messages at the desktop thread's
//     PeekMessageA or GetMessageA: moved (kWmMove) and sized (kWmSize, with minimised, maximised
//     and restored) after the record took the new place; focus gained (kWmActivateApp 1,
//     kWmActivate kWaActive, kWmSetFocus) and lost (kWmActivate kWaInactive, kWmActivateApp 0,
//     kWmKillFocus); shown and hidden (the record's visibility); its close button (kWmSysCommand
//     kScClose, so a greyed Close item refuses it, as on the system menu); keys (kWmKeyDown and
//     kWmKeyUp, kWmSysKeyDown and kWmSysKeyUp while Alt is held and for Alt and F10, so Alt+F4
//     closes through default processing);
//   - a quit request of the desktop session counts as a close request (Signals.h).
// When SDL's video cannot start, one line on standard error says so and windows stay records. The
// last desktop window destroyed stops SDL's video and gives the screen its configured size back.
void setDesktopWindows(bool enabled);
bool areDesktopWindowsEnabled();

// Test aids. The SDL window's client area as SDL reports it (position on the screen, size) and
// whether it is shown; false for a window without an SDL window.
bool getDesktopClientRect(WindowHandle window, Rect* rect);
bool isDesktopWindowShown(WindowHandle window);
// Pushes an SDL event for the window as the desktop would send it; a and b are the new position
// or size, or for keys SDL's scancode (the USB usage id) and 1 while Alt is held; `quit` is the
// session's quit request (the window only has to have an SDL window). False without an SDL window
// or when SDL refuses.
enum class DesktopEvent {
    close,
    moved,
    resized,
    minimized,
    maximized,
    restored,
    focusGained,
    focusLost,
    keyDown,
    keyUp,
    quit
};
bool pushDesktopEvent(WindowHandle window, DesktopEvent event, int32_t a = 0, int32_t b = 0);
// Makes a Vulkan instance with the extensions SDL names and a surface on the window's SDL window,
// as the swap chain would, and destroys both again; false with what failed in `problem`.
bool tryDesktopVulkanSurface(WindowHandle window, std::string* problem);

} // namespace platform
