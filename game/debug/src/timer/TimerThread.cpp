// The timer thread: its starts and its two bodies on the platform's threads, events, timers and
// message queue.
#include "debug/timer/TimerThread.h"

#include "platform/window/Window.h"

bool startThread(TimerThread& timer, platform::ThreadEntry body) {
    timer.m_thread = platform::BeginThreadEx(0, body, &timer, false, &timer.m_threadId);
    if (timer.m_thread == nullptr) {
        // Nothing will ever clear the flag: the thread does not exist.
        timer.m_running.store(false);
        return false;
    }
    return true;
}

bool startTimerThread(TimerThread& timer) { return startThread(timer, &TimerThread::timerThreadOnce); }

bool startTimerThreadSignalled(TimerThread& timer) {
    const bool started = startThread(timer, &TimerThread::timerThreadOnce);
    platform::Handle exitEvent = platform::CreateEvent(true, false);
    platform::SetEvent(exitEvent);
    platform::WaitForSingleObject(exitEvent, platform::kInfinite);
    platform::CloseHandle(exitEvent);
    return started;
}

bool startTimerThreadPeriodic(TimerThread& timer) { return startThread(timer, &TimerThread::timerThreadLoop); }

bool TimerThread::initialize(Callback callback, void* userData, float interval) {
    m_interval = interval;
    m_callback = callback;
    m_userData = userData;
    m_running.store(true);
    return interval == 0.0f ? startTimerThread(*this) : startTimerThreadSignalled(*this);
}

bool TimerThread::initializePeriodic(Callback callback, void* userData, float interval) {
    m_interval = interval;
    m_callback = callback;
    m_userData = userData;
    m_running.store(true);
    return startTimerThreadPeriodic(*this);
}

void TimerThread::join() {
    if (m_thread == nullptr)
        return;
    platform::WaitForSingleObject(m_thread, platform::kInfinite);
    platform::CloseHandle(m_thread);
    m_thread = nullptr;
}

uint32_t TimerThread::timerThreadOnce(void* self) {
    auto* timer = static_cast<TimerThread*>(self);
    timer->m_callback(timer->m_userData);
    timer->m_running.store(false);
    return 0;
}

uint32_t TimerThread::timerThreadLoop(void* self) {
    auto* timer = static_cast<TimerThread*>(self);
    const uintptr_t id = platform::SetTimer(nullptr, 1, uint32_t(timer->m_interval * 1000.0f), nullptr);
    // Without a timer no tick would ever come: the body ends instead of waiting for ever.
    if (id != 0) {
        for (;;) {
            platform::Msg message;
            // Sleeps until the next message or tick; a quit message is taken and ignored.
            platform::GetMessageA(&message, nullptr, 0, 0);
            if (message.message == platform::kWmTimer && timer->m_callback(timer->m_userData))
                break;
        }
        platform::KillTimer(nullptr, id);
    }
    timer->m_running.store(false);
    return 0;
}

void sleepSeconds(float seconds) { platform::Sleep(uint32_t(seconds * 1000.0f)); }

void yieldThread() { platform::Sleep(0); }

void timerThreadNop() {}
