// SpinLock back-off and exclusion, the interlocked helpers, and Stopwatch on a hand-driven clock.
#include "EngineSystemSupport.h"

#include "vxgl/system/SpinLock.h"
#include "vxgl/system/Stopwatch.h"
#include "vxgl/system/ThreadUtil.h"

#include "platform/system/Clock.h"
#include "platform/threads/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// What the sleep observer saw; only one test at a time installs it.
std::atomic<int> g_sleeps{0};
// The bounds need no reset between tests, because the first sleep after g_sleeps returns to 0
// overwrites both.
std::atomic<int> g_minTries{0};
std::atomic<int> g_maxTries{0};
std::atomic<bool> g_releaseRequested{false};

void observeSleep(SpinLock&, int32_t failedTries) {
    if (g_sleeps++ == 0) {
        g_minTries = failedTries;
        g_maxTries = failedTries;
    }
    if (failedTries < g_minTries)
        g_minTries = failedTries;
    if (failedTries > g_maxTries)
        g_maxTries = failedTries;
    // After the second sleep, ask the holder to let go.
    if (g_sleeps >= 2)
        g_releaseRequested = true;
}

class SpinLockBackOff : public ::testing::Test {
protected:
    void SetUp() override {
        g_sleeps = 0;
        g_releaseRequested = false;
        setSpinLockSleepObserver(&observeSleep);
    }
    void TearDown() override { setSpinLockSleepObserver(nullptr); }

    // Another thread holds the lock until the waiter has slept twice; answers once lock() got it.
    void lockWhileHeldElsewhere(SpinLock& lock) {
        // The waiter may call lock() only after held is true. If it got the lock first, it would
        // join a holder that is still waiting for that same lock, and neither would end.
        std::atomic<bool> held{false};
        std::thread holder([&] {
            lock.lock();
            held = true;
            while (!g_releaseRequested)
                platform::Sleep(1);
            lock.unlock();
        });
        while (!held)
            platform::Sleep(0);
        lock.lock();
        // Joining with the lock held cannot hang, because the holder must have unlocked before
        // lock() above could return.
        holder.join();
        EXPECT_TRUE(lock.isLocked());
        EXPECT_EQ(lock.unlock(), 1);
    }
};

TEST_F(SpinLockBackOff, SleepsAfterSpinCountPlusOneFailedTries) {
    struct Case {
        int32_t spinCount;
        int32_t sleepMilliseconds;
    };
    // With spinCount 3 the fourth failed try is the one that sleeps, so the observer sees 4; with
    // 0 every failed try sleeps and it sees 1. Equal minimum and maximum over two or more sleeps
    // show that the count starts again after each sleep.
    for (const Case& c : {Case{0, 1}, Case{0, 0}, Case{3, 1}, Case{1000, 0}}) {
        SCOPED_TRACE(c.spinCount);
        // A release request left over from the previous case would let the holder go at once, and
        // the waiter might never sleep.
        g_sleeps = 0;
        g_releaseRequested = false;
        SpinLock lock(c.spinCount, c.sleepMilliseconds);
        lockWhileHeldElsewhere(lock);
        EXPECT_GE(g_sleeps, 2);
        EXPECT_EQ(g_minTries, c.spinCount + 1);
        EXPECT_EQ(g_maxTries, c.spinCount + 1);
    }
}

TEST_F(SpinLockBackOff, NegativeSpinCountNeverSleeps) {
    SpinLock lock(-1, 0);
    std::atomic<bool> held{false};
    std::thread holder([&] {
        lock.lock();
        held = true;
        // The hold is long enough for a waiter to fail many tries, so a sleep taken by mistake
        // would reach the observer.
        platform::Sleep(20);
        lock.unlock();
    });
    while (!held)
        platform::Sleep(0);
    lock.lock();
    holder.join();
    EXPECT_EQ(g_sleeps, 0);
    EXPECT_EQ(lock.unlock(), 1);
}

TEST(SpinLock, UnlockAnswersThePreviousWord) {
    SpinLock lock(0, 1);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(lock.unlock(), 0) << "unlocking a free lock changes nothing";
    EXPECT_FALSE(lock.isLocked());
    {
        SpinLockGuard guard(&lock);
        EXPECT_TRUE(lock.isLocked());
    }
    EXPECT_FALSE(lock.isLocked());
}

TEST(SpinLock, ExcludesOtherThreadsForEverySetting) {
    struct Setting {
        int32_t spinCount;
        int32_t sleepMilliseconds;
    };
    // The settings cover a long spin before each sleep, a sleep after every failed try, and
    // spinning with no sleep at all. Two increments that overlapped would lose one and leave the
    // counter below 80000.
    for (const Setting& s : {Setting{1000, 0}, Setting{0, 1}, Setting{-1, 0}}) {
        SCOPED_TRACE(s.spinCount);
        SpinLock lock(s.spinCount, s.sleepMilliseconds);
        int64_t counter = 0; // deliberately not atomic: only the lock protects it
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 20000; ++i) {
                    SpinLockGuard guard(&lock);
                    counter = counter + 1;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(counter, 4 * 20000);
    }
}

TEST(Interlocked, CompareExchangeAnswersThePreviousAndIncrementTheNewValue) {
    std::atomic<int32_t> word{5};
    // The new value comes before the expected one: 9 is stored only if the word holds 4. It holds
    // 5, so it stays.
    EXPECT_EQ(atomicCompareExchange32(&word, 9, 4), 5) << "mismatch answers the value and changes nothing";
    EXPECT_EQ(word, 5);
    // The answer is 5 again although the word is now 9, so a caller detects success by comparing
    // the answer with the value it expected.
    EXPECT_EQ(atomicCompareExchange32(&word, 9, 5), 5);
    EXPECT_EQ(word, 9);
    EXPECT_EQ(atomicIncrement(&word), 10);
    EXPECT_EQ(word, 10);
}

// ---- Stopwatch ----

class StopwatchTest : public enginetest::EngineTest {
protected:
    void SetUp() override { platform::setClockSource(&m_clock); }
    platform::ManualClock m_clock;
};

TEST_F(StopwatchTest, LapOnAClearedStopwatchAnswersZeroAndChangesNothing) {
    Stopwatch watch;
    watch.clear();
    m_clock.ticks = 777;
    EXPECT_EQ(watch.lap(), 0);
    EXPECT_EQ(watch.getStart(), 0);
    EXPECT_EQ(watch.getPrevious(), 0);
    EXPECT_EQ(watch.getCurrent(), 0);
    EXPECT_FALSE(watch.isRunning());
}

TEST_F(StopwatchTest, LapsMeasureInMicrosecondsOfTheCounter) {
    m_clock.ticksPerSecond = 10'000'000;
    m_clock.ticks = 1000;
    Stopwatch watch;
    watch.start();
    EXPECT_EQ(watch.getStart(), 1000);
    EXPECT_EQ(watch.getCurrent(), 1000);
    // 25,000 ticks at ten million a second are 2500 microseconds. The factor 1e-6 passed to
    // elapsed() turns that into 0.0025 seconds.
    m_clock.ticks = 26'000;
    EXPECT_EQ(watch.lap(), 26'000);
    EXPECT_EQ(watch.elapsedMicroseconds(), 2500u);
    EXPECT_FLOAT_EQ(watch.elapsed(1e-6), 0.0025f);
    // Each lap measures from the previous one, so only 7 ticks count here, not the 25,007 since
    // the start.
    m_clock.ticks = 26'007;
    watch.lap();
    EXPECT_EQ(watch.getPrevious(), 26'000);
    EXPECT_EQ(watch.elapsedMicroseconds(), 0u) << "0.7 microseconds round down";
    EXPECT_EQ(watch.getStart(), 1000) << "laps keep the start";
}

TEST_F(StopwatchTest, LongLapDoesNotOverflow) {
    // Thirty days of a nanosecond counter: ticks times a million exceeds 64 bits.
    m_clock.ticksPerSecond = 1'000'000'000;
    m_clock.ticks = 0;
    Stopwatch watch;
    watch.start();
    // The extra 999 ticks are less than one microsecond and must vanish from the result, so the
    // division has to stay exact at this size.
    m_clock.ticks = int64_t(30) * 86'400 * 1'000'000'000 + 999;
    watch.lap();
    EXPECT_EQ(watch.elapsedMicroseconds(), uint64_t(30) * 86'400 * 1'000'000);
}

TEST_F(StopwatchTest, MachineWithoutCounterTimesWithTheProcessClock) {
    // The counter is taken away before the system is created, so the timer choice already finds it
    // missing.
    m_clock.hasCounter = false;
    m_clock.processMilliseconds = 100;
    vxgl::CDX11System* system = createOverBlock();
    ASSERT_NE(system, nullptr);
    Stopwatch watch;
    watch.start();
    m_clock.processMilliseconds = 350;
    // Counts are now milliseconds: 350 - 100 = 250, which is reported as 250,000 microseconds.
    EXPECT_EQ(watch.lap(), 350);
    EXPECT_EQ(watch.elapsedMicroseconds(), 250'000u);
    EXPECT_FLOAT_EQ(watch.elapsed(1e-6), 0.25f);
}

} // namespace
