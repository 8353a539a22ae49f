// Interval timing on the engine timer (the performance counter, or the process clock).
#pragma once

#include <cstdint>

class Stopwatch {
public:
    Stopwatch() = default;

    void clear();
    // Reads the timer once into both the start and the current tick and runs.
    void start();
    // Moves the current tick to previous, reads the timer and answers it; 0 when not running.
    int64_t lap();
    // The last lap in microseconds.
    uint64_t elapsedMicroseconds() const;
    // The last lap's microseconds times scale (1e-6 gives seconds).
    float elapsed(double scale) const;

    bool isRunning() const { return m_running; }
    int64_t getStart() const { return m_start; }
    int64_t getPrevious() const { return m_previous; }
    int64_t getCurrent() const { return m_current; }

private:
    int64_t m_start = 0;
    int64_t m_previous = 0;
    int64_t m_current = 0;
    bool m_running = false;
};
