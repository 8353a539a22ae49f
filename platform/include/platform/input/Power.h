// The system's idle timers: input tells the system that the user is active, so the display and
// the system stay awake. There is no power management to tell here; the calls are counted so the
// input code's part of the bargain can be seen.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint32_t kEsSystemRequired = 0x00000001u;
constexpr uint32_t kEsDisplayRequired = 0x00000002u;
constexpr uint32_t kEsContinuous = 0x80000000u;

// Sets the calling process's execution state; answers the previous one (0 when `flags` is not a
// valid state: neither continuous nor a required bit). A call holding a required bit counts as
// one report of user activity.
uint32_t SetThreadExecutionState(uint32_t flags);

// Number of activity reports since the start (or the last reset).
uint64_t userActivityCount();
void resetUserActivityCount();

} // namespace platform
