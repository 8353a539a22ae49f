// The performance counter (the host's monotonic clock in nanoseconds) and the process clock.
#include "platform/system/Clock.h"

#include <atomic>
#include <chrono>

#include <time.h>

namespace platform {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

const int64_t g_processStart = monotonicNanoseconds();
std::atomic<ClockSource*> g_source{nullptr};

} // namespace

bool QueryPerformanceCounter(int64_t* count) {
    if (ClockSource* source = g_source.load())
        return source->counter(count);
    *count = monotonicNanoseconds();
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    if (ClockSource* source = g_source.load())
        return source->frequency(frequency);
    *frequency = kNanosecondsPerSecond;
    return true;
}

int32_t clock() {
    if (ClockSource* source = g_source.load())
        return source->processClock();
    return int32_t((monotonicNanoseconds() - g_processStart) / (kNanosecondsPerSecond / kClocksPerSecond));
}

bool ManualClock::counter(int64_t* count) {
    if (!hasCounter)
        return false;
    *count = ticks;
    return true;
}

bool ManualClock::frequency(int64_t* frequency) {
    if (!hasCounter)
        return false;
    *frequency = ticksPerSecond;
    return true;
}

void setClockSource(ClockSource* source) { g_source.store(source); }

} // namespace platform
