// Execution state: kept and counted; the host's power management is not asked.
#include "platform/input/Power.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<uint32_t> g_executionState{kEsContinuous};
std::atomic<uint64_t> g_activity{0};

} // namespace

uint32_t SetThreadExecutionState(uint32_t flags) {
    const uint32_t known = kEsContinuous | kEsSystemRequired | kEsDisplayRequired;
    if (flags == 0 || (flags & ~known) != 0)
        return 0;
    if (flags & (kEsSystemRequired | kEsDisplayRequired))
        g_activity.fetch_add(1);
    // A continuous call replaces the lasting state; a one-off call only resets the idle timers.
    if (flags & kEsContinuous)
        return g_executionState.exchange(flags);
    return g_executionState.load();
}

uint64_t userActivityCount() { return g_activity.load(); }
void resetUserActivityCount() { g_activity.store(0); }

} // namespace platform
