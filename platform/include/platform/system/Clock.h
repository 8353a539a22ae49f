// The high-resolution performance counter and the runtime library's process clock. Tests swap
// in a ClockSource to drive time by hand, including a machine without a performance counter.
#pragma once

#include <cstdint>

namespace platform {

// Ticks per second of clock(): the runtime library counts milliseconds.
constexpr int32_t kClocksPerSecond = 1000;

bool QueryPerformanceCounter(int64_t* count);
bool QueryPerformanceFrequency(int64_t* frequency);
// Milliseconds since the process started.
int32_t clock();

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual bool counter(int64_t* count) = 0;
    virtual bool frequency(int64_t* frequency) = 0;
    virtual int32_t processClock() = 0;
};

// A clock that moves only when told to; hasCounter false models a machine whose performance
// counter query fails.
class ManualClock final : public ClockSource {
public:
    int64_t ticks = 0;
    int64_t ticksPerSecond = 10'000'000;
    bool hasCounter = true;
    int32_t processMilliseconds = 0;

    bool counter(int64_t* count) override;
    bool frequency(int64_t* frequency) override;
    int32_t processClock() override { return processMilliseconds; }
};

// Routes the three calls above to source; null restores the machine's clock.
void setClockSource(ClockSource* source);

} // namespace platform
