// Runs a callback on a thread of its own: once, or with the periodic body on every tick of a
// thread timer until the callback answers true. Nothing in the game creates one; the object must
// outlive its thread, and its owner polls isRunning or joins it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/threads/Threads.h"

class TimerThread {
public:
    using Callback = bool (*)(void* userData);

    TimerThread() = default;
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    // Stores the three values, marks the thread running and starts the one-shot body: with
    // interval 0 through startTimerThread, otherwise through startTimerThreadSignalled. When the
    // thread cannot be started it is not running and false is answered.
    bool initialize(Callback callback, void* userData, float interval);
    // The same, starting the periodic body: a timer of interval seconds whose every tick calls the
    // callback, until it answers true.
    bool initializePeriodic(Callback callback, void* userData, float interval);
    // Waits without a time limit for the thread to end, then closes its handle.
    void join();

    bool isRunning() const { return m_running.load(); }
    float getInterval() const { return m_interval; }
    uint32_t getThreadId() const { return m_threadId; }

    // The thread bodies, public so that the starts below can name them.
    static uint32_t timerThreadOnce(void* self);
    static uint32_t timerThreadLoop(void* self);

private:
    friend bool startThread(TimerThread& timer, platform::ThreadEntry body);

    float m_interval = 0.0f;
    Callback m_callback = nullptr;
    void* m_userData = nullptr;
    // Written by the starter (true) and by the thread at its end (false).
    std::atomic<bool> m_running{false};
    platform::Handle m_thread = nullptr;
    uint32_t m_threadId = 0;
};

// Start the one-shot body on a new thread with the default stack.
bool startTimerThread(TimerThread& timer);
// The same start, followed by a manual-reset event created unsignalled, signalled, waited for
// (which returns at once) and closed.
bool startTimerThreadSignalled(TimerThread& timer);
// Start the periodic body.
bool startTimerThreadPeriodic(TimerThread& timer);

// Sleeps seconds x 1000 milliseconds, truncated.
void sleepSeconds(float seconds);
// Gives up the rest of the time slice.
void yieldThread();
void timerThreadNop();
