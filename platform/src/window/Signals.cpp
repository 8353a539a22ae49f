// SIGINT, SIGTERM, SIGHUP and SIGQUIT as close requests. The handler only bumps lock-free counters;
// the window layer turns the pending count into WM_CLOSE on the thread that pumps messages. The
// first caught signal also arms an alarm: a run that has not taken its handlers down by then (a
// thread that never gets to the close, a shut-down that waits on something that never comes) is
// ended by the signal itself. SIGUSR1, SIGUSR2, SIGPIPE and an alarm nobody armed are ignored.
#include "platform/window/Signals.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<uint32_t> g_pending{0};
std::atomic<uint32_t> g_total{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the signal handler needs a lock-free counter");

// A hang-up (the terminal closed, a session ended) and a quit from the terminal (Ctrl-\) ask to
// stop like SIGTERM: the settings of the run are still written, and no core is dumped.
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCaughtSignalCount = int(sizeof kCaughtSignals / sizeof kCaughtSignals[0]);
// Signals whose default action would end the run with no summary and nothing saved, though
// nobody asked it to stop: a stray user signal, a reader of standard output that went away (the
// write then fails with EPIPE instead). A handler that does nothing, not SIG_IGN, so a program
// the run starts gets the default actions back.
constexpr int kIgnoredSignals[] = {SIGUSR1, SIGUSR2, SIGPIPE};
constexpr int kIgnoredSignalCount = int(sizeof kIgnoredSignals / sizeof kIgnoredSignals[0]);
struct sigaction g_previous[kCaughtSignalCount];
struct sigaction g_previousIgnored[kIgnoredSignalCount];
struct sigaction g_previousAlarm;
bool g_installed = false;

std::atomic<uint32_t> g_graceSeconds{kDefaultCloseGraceSeconds};
// The first signal caught since the handlers went in; 0 while none was.
volatile sig_atomic_t g_firstSignal = 0;
// When the grace of the first request ends (the monotonic clock's seconds); 0 while none runs.
std::atomic<int64_t> g_graceDeadline{0};
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler needs a lock-free deadline");

int64_t monotonicSeconds() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec);
}

void ignoreSignal(int) {}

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
    if (grace != 0) {
        g_graceDeadline.store(monotonicSeconds() + grace);
        ::alarm(grace);
    }
}

// Only async-signal-safe calls: the line, then the first signal again with its default action,
// which ends the process as if no handler had been there. An alarm that comes while no grace
// runs, or before it is over, was not this run's (kill -ALRM): it changes nothing.
void onGraceOver(int) {
    const int64_t deadline = g_graceDeadline.load();
    if (g_firstSignal == 0 || deadline == 0)
        return;
    const int64_t now = monotonicSeconds();
    if (now < deadline) {
        ::alarm(unsigned(deadline - now));
        return;
    }
    const int signal = int(g_firstSignal);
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
    struct sigaction ignoreAction {};
    ignoreAction.sa_handler = &ignoreSignal;
    sigemptyset(&ignoreAction.sa_mask);
    ignoreAction.sa_flags = SA_RESTART;
    g_firstSignal = 0;
    g_graceDeadline.store(0);
    if (sigaction(SIGALRM, &alarmAction, &g_previousAlarm) != 0)
        return false;
    // How many of each list went in: on a failure those are put back, the rest were not changed.
    int caught = 0;
    while (caught < kCaughtSignalCount && sigaction(kCaughtSignals[caught], &action, &g_previous[caught]) == 0)
        ++caught;
    int ignored = 0;
    while (caught == kCaughtSignalCount && ignored < kIgnoredSignalCount &&
           sigaction(kIgnoredSignals[ignored], &ignoreAction, &g_previousIgnored[ignored]) == 0)
        ++ignored;
    if (ignored < kIgnoredSignalCount) {
        for (int j = 0; j < caught; ++j)
            sigaction(kCaughtSignals[j], &g_previous[j], nullptr);
        for (int j = 0; j < ignored; ++j)
            sigaction(kIgnoredSignals[j], &g_previousIgnored[j], nullptr);
        sigaction(SIGALRM, &g_previousAlarm, nullptr);
        return false;
    }
    g_installed = true;
    return true;
}

void removeCloseRequestHandlers() {
    if (!g_installed)
        return;
    for (int i = 0; i < kCaughtSignalCount; ++i)
        sigaction(kCaughtSignals[i], &g_previous[i], nullptr);
    for (int i = 0; i < kIgnoredSignalCount; ++i)
        sigaction(kIgnoredSignals[i], &g_previousIgnored[i], nullptr);
    // The run got to its end: the alarm of a request is called off.
    if (g_firstSignal != 0)
        ::alarm(0);
    sigaction(SIGALRM, &g_previousAlarm, nullptr);
    g_firstSignal = 0;
    g_graceDeadline.store(0);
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
