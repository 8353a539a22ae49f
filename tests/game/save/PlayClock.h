// The clock the play time is measured by, driven by hand: the platform's performance counter (and
// its process clock, for a system that does without the counter) routed to a manual clock, at the
// timer frequency the engine reports, so an engine system made before keeps reading it right.
// The machine's clock comes back on scope exit.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/system/Clock.h"
#include "vxgl/system/System.h"

class PlayClock {
public:
    PlayClock() {
        m_clock.ticksPerSecond = vxgl::getTimerFrequency();
        platform::setClockSource(&m_clock);
    }
    ~PlayClock() { platform::setClockSource(nullptr); }
    PlayClock(const PlayClock&) = delete;
    PlayClock& operator=(const PlayClock&) = delete;

    void setSeconds(double seconds) {
        m_clock.ticks = int64_t(std::llround(seconds * double(m_clock.ticksPerSecond)));
        m_clock.processMilliseconds = int32_t(std::llround(seconds * platform::kClocksPerSecond));
    }

private:
    platform::ManualClock m_clock;
};
