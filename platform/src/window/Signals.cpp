// SIGINT, SIGTERM and SIGHUP as close requests. The handler only bumps lock-free counters; the window
// layer turns the pending count into WM_CLOSE on the thread that pumps messages. The first caught
// signal also arms an alarm: a run that has not taken its handlers down by then (a thread that
// never gets to the close, a shut-down that waits on something that never comes) is ended by the
// signal itself.
#include "platform/window/Signals.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<uint32_t> g_pending{0};
std::atomic<uint32_t> g_total{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the signal handler needs a lock-free counter");

// A hang-up (the terminal closed, a session ended) asks to stop like SIGTERM: the settings of
// the run are still written.
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCaughtSignalCount = int(sizeof kCaughtSignals / sizeof kCaughtSignals[0]);
struct sigaction g_previous[kCaughtSignalCount];
struct sigaction g_previousAlarm;
bool g_installed = false;

std::atomic<uint32_t> g_graceSeconds{kDefaultCloseGraceSeconds};
// The first signal caught since the handlers went in; 0 while none was.
volatile sig_atomic_t g_firstSignal = 0;

void writeText(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

void onSignal(int signal) {
    postCloseRequest();
    if (g_firstSignal != 0)
        return;
    g_firstSignal = signal;
    const uint32_t grace = g_graceSeconds.load(std::memory_order_relaxed);
    if (grace != 0)
        ::alarm(grace);
}

// Only async-signal-safe calls: the line, then the first signal again with its default action,
// which ends the process as if no handler had been there.
void onGraceOver(int) {
    const int signal = g_firstSignal != 0 ? int(g_firstSignal) : SIGTERM;
    writeText("nerith: the run did not shut down in time after the request to stop; it is ended now\n");
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace

bool installCloseRequestHandlers() {
    if (g_installed)
        return true;
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction alarmAction {};
    alarmAction.sa_handler = &onGraceOver;
    sigemptyset(&alarmAction.sa_mask);
    g_firstSignal = 0;
    if (sigaction(SIGALRM, &alarmAction, &g_previousAlarm) != 0)
        return false;
    for (int i = 0; i < kCaughtSignalCount; ++i) {
        if (sigaction(kCaughtSignals[i], &action, &g_previous[i]) != 0) {
            for (int j = 0; j < i; ++j)
                sigaction(kCaughtSignals[j], &g_previous[j], nullptr);
            sigaction(SIGALRM, &g_previousAlarm, nullptr);
            return false;
        }
    }
    g_installed = true;
    return true;
}

void removeCloseRequestHandlers() {
    if (!g_installed)
        return;
    for (int i = 0; i < kCaughtSignalCount; ++i)
        sigaction(kCaughtSignals[i], &g_previous[i], nullptr);
    // The run got to its end: the alarm of a request is called off.
    if (g_firstSignal != 0)
        ::alarm(0);
    sigaction(SIGALRM, &g_previousAlarm, nullptr);
    g_firstSignal = 0;
    g_installed = false;
}

void setCloseGraceSeconds(uint32_t seconds) { g_graceSeconds.store(seconds, std::memory_order_relaxed); }

void postCloseRequest() {
    g_pending.fetch_add(1, std::memory_order_relaxed);
    g_total.fetch_add(1, std::memory_order_relaxed);
}

uint32_t takeCloseRequests() { return g_pending.exchange(0, std::memory_order_acq_rel); }

uint32_t getCloseRequestCount() { return g_total.load(std::memory_order_relaxed); }

} // namespace platform
