// The framework's spin lock: a word taken with compare-exchange. A non-negative spin count tries
// that many times plus one, then sleeps and tries again (sleep 0 gives up the time slice); a
// negative count busy-waits and is meant for sections of a few instructions.
#pragma once

#include <atomic>
#include <cstdint>

class SpinLock {
public:
    SpinLock(int32_t spinCount, int32_t sleepMilliseconds)
        : m_spinCount(spinCount), m_sleepMilliseconds(sleepMilliseconds) {}
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock();
    // Answers the previous lock word (1 when it was held).
    int32_t unlock();

    int32_t getSpinCount() const { return m_spinCount; }
    int32_t getSleepMilliseconds() const { return m_sleepMilliseconds; }
    bool isLocked() const { return m_lockWord.load(std::memory_order_relaxed) != 0; }

private:
    // One try: read the word, and exchange it from 0 to 1 only when it looked free.
    bool tryOnce();

    int32_t m_spinCount;
    int32_t m_sleepMilliseconds;
    std::atomic<int32_t> m_lockWord{0};
};

class SpinLockGuard {
public:
    explicit SpinLockGuard(SpinLock* lock) : m_lock(lock) { m_lock->lock(); }
    ~SpinLockGuard() { m_lock->unlock(); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    SpinLock* m_lock;
};

// Told before each sleep of a contended lock, with the number of failed tries since the last
// sleep; lets diagnostics and tests watch the back-off. Null (the default) removes it.
using SpinLockSleepObserver = void (*)(SpinLock& lock, int32_t failedTries);
void setSpinLockSleepObserver(SpinLockSleepObserver observer);
