// Termination requests from outside the program (Ctrl-C, a service manager's stop, a hang-up). They reach
// the program the way a user closing the main window does: the next PeekMessageA on a thread that
// owns windows turns a pending request into WM_CLOSE for each of them, so shut-down runs in order.
#pragma once

#include <cstdint>

namespace platform {

// The seconds a run has, after the first caught signal, to take the handlers down again: long
// enough for an orderly shut-down on a busy two-core machine (a few seconds when idle).
constexpr uint32_t kDefaultCloseGraceSeconds = 30;

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT as close requests, and ignores SIGUSR1, SIGUSR2 and
// SIGPIPE. Answers false when a handler could not be installed. The first request caught also
// starts the grace (SIGALRM): when the handlers are still in when it is over, one line says so on
// standard error and that signal ends the process with its default action, so a run ends
// whatever state it is in. A SIGALRM from elsewhere (no grace running, or before it is over)
// changes nothing.
bool installCloseRequestHandlers();
// Puts the previous handlers back and calls off a grace that runs.
void removeCloseRequestHandlers();
// The grace after the first signal (0: none, the run is only asked to close).
void setCloseGraceSeconds(uint32_t seconds);

// Records one close request, as the handlers do (safe inside a signal handler).
void postCloseRequest();
// Takes every pending request; answers how many there were.
uint32_t takeCloseRequests();
// Requests that arrived since the start (taken or not).
uint32_t getCloseRequestCount();

} // namespace platform
