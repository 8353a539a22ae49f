// Stopwatch over the engine timer.
#include "vxgl/system/Stopwatch.h"

#include "vxgl/system/System.h"

namespace {
constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;
} // namespace

void Stopwatch::clear() {
    m_start = 0;
    m_previous = 0;
    m_current = 0;
    m_running = false;
}

void Stopwatch::start() {
    const int64_t now = vxgl::getTimerCount();
    m_start = now;
    m_current = now;
    m_running = true;
}

int64_t Stopwatch::lap() {
    if (!m_running)
        return 0;
    m_previous = m_current;
    m_current = vxgl::getTimerCount();
    return m_current;
}

uint64_t Stopwatch::elapsedMicroseconds() const {
    const uint64_t frequency = static_cast<uint64_t>(vxgl::getTimerFrequency());
    if (frequency == 0)
        return 0;
    const uint64_t ticks = static_cast<uint64_t>(m_current - m_previous);
    // Whole seconds and the remainder apart: ticks * 10^6 alone would overflow after a few weeks
    // of a nanosecond counter. The result equals the exact quotient.
    return ticks / frequency * kMicrosecondsPerSecond +
           ticks % frequency * kMicrosecondsPerSecond / frequency;
}

float Stopwatch::elapsed(double scale) const {
    return static_cast<float>(static_cast<double>(elapsedMicroseconds()) * scale);
}
