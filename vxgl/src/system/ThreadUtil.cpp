// Interlocked helpers, sleeping and the run-one-thread-per-item helper.
#include "vxgl/system/ThreadUtil.h"

#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <vector>

// The by-value expected doubles as the result: on failure compare_exchange_strong overwrites it
// with the value found. With the word at 5 and expected 5, newValue is stored and 5 returned; with
// the word at 6, nothing is stored and 6 returned.
int32_t atomicCompareExchange32(std::atomic<int32_t>* word, int32_t newValue, int32_t expected) {
    word->compare_exchange_strong(expected, newValue, std::memory_order_acq_rel, std::memory_order_acquire);
    return expected;
}

int32_t atomicIncrement(std::atomic<int32_t>* word) {
    return word->fetch_add(1, std::memory_order_acq_rel) + 1;
}

void sleepMs(uint32_t milliseconds) {
    platform::Sleep(milliseconds);
}

// Returns how many items got no thread, which is the full item count when there is no system.
int32_t runThreadsAndJoin(vxgl::SimpleThreadEntry entry, std::span<void* const> items) {
    vxgl::CDX11System* system = vxgl::getSystem();
    std::vector<vxgl::CDX11SimpleThread*> threads;
    threads.reserve(items.size());
    int32_t notRun = 0;
    for (void* item : items) {
        vxgl::CDX11SimpleThread* thread = system != nullptr
                                              ? system->createThread(entry, item, kRunThreadStackSize,
                                                                     kRunThreadPriorityIndex, kRunThreadName)
                                              : nullptr;
        if (thread == nullptr) {
            ++notRun;
            continue;
        }
        thread->wake();
        threads.push_back(thread);
    }
    sleepMs(kRunThreadSettleMilliseconds);
    // Joining starts after the loop above has woken its threads, so the items can run side by
    // side.
    for (vxgl::CDX11SimpleThread* thread : threads) {
        thread->join();
        thread->release();
    }
    return notRun;
}
