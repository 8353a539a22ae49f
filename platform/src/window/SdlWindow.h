// Windows on the desktop: with desktop windows switched on (setDesktopWindows), every window the
// window layer creates on the desktop thread also has an SDL window, made for Vulkan, whose client
// area follows the window's record both ways. SDL's window events become the window's messages
// (posted to its queue) at the message pump of the desktop thread: the thread whose window first
// started SDL's video.
//
// For the swap chain: sdlWindowOf, vulkanInstanceExtensions, createVulkanSurface,
// desktopDrawableSize and setDesktopFullScreen below. They may be called from any thread; what
// changes the SDL window is carried out at once on the desktop thread and at its next message
// pump from any other.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <vulkan/vulkan.h>

#include "platform/window/Window.h"

struct SDL_Window;
union SDL_Event;

namespace platform::desktop {

// ---- for the swap chain ----

// The SDL window of a window, valid until the window is destroyed; null when it has none (desktop
// windows off, or the window was made off the desktop thread, or SDL could not make one).
SDL_Window* sdlWindowOf(WindowHandle window);
// The instance extensions a Vulkan instance needs for surfaces on SDL's windows (such as
// VK_KHR_surface and VK_KHR_xlib_surface), appended to `names` (the strings are SDL's and live as
// long as the program). False, with the reason in `error`, while no desktop window made for Vulkan
// exists (SDL loads Vulkan with the first) or SDL fails.
bool vulkanInstanceExtensions(std::vector<const char*>* names, std::string* error);
// Makes a surface for `instance` (made with the extensions above) on the window's SDL window; the
// caller destroys it (vkDestroySurfaceKHR) and then releases it (releaseVulkanSurface). False, with the reason
// in `error`, for a window without an SDL window or when SDL fails.
bool createVulkanSurface(WindowHandle window, VkInstance instance, VkSurfaceKHR* surface, std::string* error);
// A surface made above on `sdl` (sdlWindowOf at the time) was destroyed. Until the last surface on
// an SDL window is released, destroying its window leaves the SDL window (and SDL's video) in
// place; the desktop thread's next pump then destroys it.
void releaseVulkanSurface(SDL_Window* sdl);
// The size in pixels of the window's drawable area (the swap chain's extent); false without an SDL
// window.
bool desktopDrawableSize(WindowHandle window, uint32_t* width, uint32_t* height);
// The refresh rate in hertz of the display the window is on; 0 when it is not known (or the
// window has no SDL window).
int desktopRefreshRate(WindowHandle window);
// Full screen (the display switched to the closest mode of the window's client size) or back to
// a window, as the swap chain's full-screen state says; false without an SDL window.
bool setDesktopFullScreen(WindowHandle window, bool fullScreen);

// ---- message boxes ----

// Shows a modal box (UTF-8 caption and text; an error box for kMbIconError) over the window's SDL
// window, or over none, and answers once it is closed. The desktop thread shows it at once; another
// thread hands it to the desktop thread's next pump and waits. False when SDL's video does not run,
// SDL fails, or the desktop thread has not taken the box within a few seconds (it is not pumping).
bool showDesktopMessageBox(WindowHandle owner, const std::string& caption, const std::string& text, uint32_t type);

// ---- for the window layer ----

// Starts SDL's video on the calling thread (it becomes the desktop thread) unless it runs, and
// sets the screen size to the display's. False, with one line on standard error, when it cannot
// start; windows are then records only.
bool openDesktop();
// Makes the SDL window of a window just created (slot: its table index), hidden, its client area
// at `client` (screen coordinates). Nothing on another thread than the desktop thread; slot -1
// (a window that was not made after all) only stops SDL's video again when no window uses it.
void createDesktopWindow(int slot, WindowHandle window, const char* title, uint32_t style,
                         const Rect& client);
// The SDL window goes with its window; the last one to go stops SDL's video again.
void destroyDesktopWindow(int slot);
// Moves and sizes the SDL window's client area to `client`.
void placeDesktopWindow(int slot, const Rect& client);
// ShowWindow's command: hide, show, minimise or restore.
void showDesktopWindow(int slot, int32_t command);
// A new style: borders follow the caption, a sizing frame makes the window resizable.
void styleDesktopWindow(int slot, uint32_t style);
// The mouse cursor over the desktop's windows shown or hidden, as ShowCursor's display count says
// (shown while it is 0 or more); carried out at once on the desktop thread, else at its next pump,
// and again whenever SDL's video starts.
void showDesktopCursor(bool shown);
// Whether SDL shows the cursor now; true while SDL's video does not run (a test aid).
bool isDesktopCursorShown();
// The desktop thread's pump, at each PeekMessageA and GetMessageA: carries out waiting changes and,
// unless device input takes SDL's events on this thread (and hands them to takeDesktopEvent),
// takes them itself.
void pumpDesktop();
// One SDL event: window events and key events of the desktop windows become their messages, a
// quit request a close request, a display change the new screen size. Others are left alone.
void takeDesktopEvent(const SDL_Event& event);
// Device input says, as it starts on a thread, that it takes SDL's events there and hands the
// desktop windows theirs through takeDesktopEvent (an empty id as it stops); the desktop's pump
// then leaves the queue alone on that thread.
void setDeviceInputPumpThread(std::thread::id thread);

// What the window layer offers the desktop (Window.cpp): the record's client area placed at
// (x, y) and sized (width, height), as the desktop moved or sized it, and its visibility. Neither
// tells the desktop again.
void adoptDesktopPlacement(WindowHandle window, const int32_t* x, const int32_t* y, const int32_t* width,
                           const int32_t* height);
void adoptDesktopVisibility(WindowHandle window, bool visible);
// The desktop gave the window the focus or took it away (isWindowInForeground).
void adoptDesktopActivation(WindowHandle window, bool active);

} // namespace platform::desktop
