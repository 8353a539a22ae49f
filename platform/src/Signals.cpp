// SIGINT, SIGTERM and SIGHUP as close requests. The handler only bumps lock-free counters; the window
// layer turns the pending count into WM_CLOSE on the thread that pumps messages.
#include "platform/Signals.h"

#include <atomic>
#include <csignal>

#include <signal.h>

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
bool g_installed = false;

void onSignal(int) { postCloseRequest(); }

} // namespace

bool installCloseRequestHandlers() {
    if (g_installed)
        return true;
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCaughtSignalCount; ++i) {
        if (sigaction(kCaughtSignals[i], &action, &g_previous[i]) != 0) {
            for (int j = 0; j < i; ++j)
                sigaction(kCaughtSignals[j], &g_previous[j], nullptr);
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
    g_installed = false;
}

void postCloseRequest() {
    g_pending.fetch_add(1, std::memory_order_relaxed);
    g_total.fetch_add(1, std::memory_order_relaxed);
}

uint32_t takeCloseRequests() { return g_pending.exchange(0, std::memory_order_acq_rel); }

uint32_t getCloseRequestCount() { return g_total.load(std::memory_order_relaxed); }

} // namespace platform
