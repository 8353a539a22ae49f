// The lock of a display list or a job queue manager: a counted critical section of the engine
// system, released under the system lock; a process without an engine system (tools, tests of the
// layout library alone) gets a section of the object's own. Also the busy word that hands a queue
// or a master to one party at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/threads/Threads.h"

namespace vxgl {
class CDX11CriticalSection;
}

namespace vxgl::scl::prvt {

class CLayoutLock {
public:
    CLayoutLock() = default;
    ~CLayoutLock() { destroy(); }
    CLayoutLock(const CLayoutLock&) = delete;
    CLayoutLock& operator=(const CLayoutLock&) = delete;

    bool create();
    void destroy();
    bool isCreated() const { return m_shared != nullptr || m_ownCreated; }
    void enter();
    void leave();

private:
    CDX11CriticalSection* m_shared = nullptr;
    platform::CRITICAL_SECTION m_own;
    bool m_ownCreated = false;
};

// Interlocked compare-exchange 0 -> 1 (take) and 1 -> 0 (give back).
inline bool takeBusyWord(std::atomic<int32_t>& word) {
    int32_t expected = 0;
    return word.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
}
inline bool giveBusyWord(std::atomic<int32_t>& word) {
    int32_t expected = 1;
    return word.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

} // namespace vxgl::scl::prvt
