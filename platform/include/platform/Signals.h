// Termination requests from outside the program (Ctrl-C, a service manager's stop, a hang-up). They reach
// the program the way a user closing the main window does: the next PeekMessageA on a thread that
// owns windows turns a pending request into WM_CLOSE for each of them, so shut-down runs in order.
#pragma once

#include <cstdint>

namespace platform {

// Catches SIGINT, SIGTERM and SIGHUP. Answers false when a handler could not be installed.
bool installCloseRequestHandlers();
// Puts the previous handlers back.
void removeCloseRequestHandlers();

// Records one close request, as the handlers do (safe inside a signal handler).
void postCloseRequest();
// Takes every pending request; answers how many there were.
uint32_t takeCloseRequests();
// Requests that arrived since the start (taken or not).
uint32_t getCloseRequestCount();

} // namespace platform
