// The timer thread: the one-shot body through both starts, and the periodic body ticking on a
// clock the test moves by hand until the callback answers true (run it under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>

#include "debug/timer/TimerThread.h"
#include "platform/system/Clock.h"
#include "platform/threads/Threads.h"

namespace {

// A hand-moved clock both threads may read while the test moves it.
class SharedClock final : public platform::ClockSource {
public:
    std::atomic<int64_t> milliseconds{0};
    bool counter(int64_t* count) override {
        *count = milliseconds.load();
        return true;
    }
    bool frequency(int64_t* frequency) override {
        *frequency = 1000;
        return true;
    }
    int32_t processClock() override { return int32_t(milliseconds.load()); }
};

struct Work {
    std::atomic<int> calls{0};
    int stopAt = 1;
};

bool countCall(void* data) {
    auto* work = static_cast<Work*>(data);
    return ++work->calls >= work->stopAt;
}

// Waits up to about two seconds of real time for the thread to finish.
bool finishes(const TimerThread& timer) {
    for (int i = 0; i < 2000 && timer.isRunning(); ++i)
        platform::Sleep(1);
    return !timer.isRunning();
}

TEST(TimerThread, TheOneShotBodyRunsOnceThroughEitherStart) {
    for (float interval : {0.0f, 0.5f}) {
        Work work;
        TimerThread timer;
        ASSERT_TRUE(timer.initialize(countCall, &work, interval));
        EXPECT_TRUE(finishes(timer)) << interval;
        timer.join();
        EXPECT_EQ(work.calls.load(), 1) << interval;
        EXPECT_EQ(timer.getInterval(), interval);
        timer.join(); // a second join has nothing to wait for
    }
}

TEST(TimerThread, ThePeriodicBodyTicksUntilTheCallbackAnswersTrue) {
    SharedClock clock;
    platform::setClockSource(&clock);
    Work work;
    work.stopAt = 3;
    TimerThread timer;
    ASSERT_TRUE(timer.initializePeriodic(countCall, &work, 0.1f));
    // Nothing ticks while the clock stands still.
    platform::Sleep(30);
    EXPECT_EQ(work.calls.load(), 0);
    // Each step of one period gives at most one tick (a taken tick is due a whole period later);
    // the steps go on until the tick came, as the thread may set its timer late on a busy machine.
    for (int tick = 1; tick <= 3; ++tick) {
        for (int step = 0; step < 20 && work.calls.load() < tick; ++step) {
            clock.milliseconds += 100;
            for (int i = 0; i < 100 && work.calls.load() < tick; ++i)
                platform::Sleep(1);
        }
        EXPECT_EQ(work.calls.load(), tick);
    }
    EXPECT_TRUE(finishes(timer));
    timer.join();
    // The timer is gone with the body: no further tick calls the callback.
    clock.milliseconds += 1000;
    platform::Sleep(20);
    EXPECT_EQ(work.calls.load(), 3);
    platform::setClockSource(nullptr);
}

} // namespace
