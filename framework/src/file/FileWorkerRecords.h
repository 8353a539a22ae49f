// The file worker's state that FileWorker.cpp keeps: the worker thread, the queue lock and the
// eight job slots. Private to the framework: the worker works on it, and the tests' readers
// (tests/support/framework) look at it.
#pragma once

#include "ambrix/file/FileWorker.h"
#include "ambrix/file/FileWorkerThread.h"
#include "vxgl/system/CriticalSection.h"

#include <atomic>

namespace ambrix::fileworkerrecords {

struct FileWorkerState {
    FileWorkerThread thread;
    vxgl::CDX11CriticalSection* queueLock = nullptr;
    FileWorkSlot slots[kFileWorkSlotCount];
    // Written by the game thread; the worker reads only the current job and writes the result
    // before it reports idle.
    std::atomic<bool> busy{false};
    std::atomic<bool> abort{false};
    std::atomic<bool> hold{false};
    std::atomic<FileWorkJob> current{nullptr};
    std::atomic<int32_t> lastResult{kFileWorkNoResult};
};

// The one worker's state, made on first use.
FileWorkerState& worker();

// Holds the queue lock for a scope; without a worker there is no lock and nothing to guard.
class QueueGuard {
public:
    QueueGuard() : m_lock(worker().queueLock) {
        if (m_lock != nullptr)
            m_lock->enter();
    }
    ~QueueGuard() {
        if (m_lock != nullptr)
            m_lock->leave();
    }
    bool locked() const { return m_lock != nullptr; }

private:
    vxgl::CDX11CriticalSection* m_lock;
};

} // namespace ambrix::fileworkerrecords
