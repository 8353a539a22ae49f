// Spin lock acquire with back-off through sleeping.
#include "vxgl/system/SpinLock.h"

#include "SpinLockRecords.h"

#include "vxgl/system/ThreadUtil.h"

namespace spinlockrecords {

std::atomic<SpinLockSleepObserver> g_sleepObserver{nullptr};

} // namespace spinlockrecords

namespace {

using spinlockrecords::g_sleepObserver;

} // namespace

void SpinLock::lock() {
    if (m_spinCount < 0) {
        while (!tryOnce()) {
        }
        return;
    }
    const int32_t triesPerRound = m_spinCount + 1;
    for (;;) {
        for (int32_t tries = 0; tries < triesPerRound; ++tries) {
            if (tryOnce())
                return;
        }
        if (SpinLockSleepObserver observer = g_sleepObserver.load(std::memory_order_acquire))
            observer(*this, triesPerRound);
        sleepMs(static_cast<uint32_t>(m_sleepMilliseconds < 0 ? 0 : m_sleepMilliseconds));
    }
}

bool SpinLock::tryOnce() {
    // A plain read first: while the word is held, waiters only share its cache line instead of
    // taking it from the holder with a write on every try.
    return m_lockWord.load(std::memory_order_relaxed) == 0 && atomicCompareExchange32(&m_lockWord, 1, 0) == 0;
}

int32_t SpinLock::unlock() {
    return atomicCompareExchange32(&m_lockWord, 0, 1);
}
