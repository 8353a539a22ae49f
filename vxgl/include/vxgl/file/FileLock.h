// The lock of the file device and its records. It is taken and released several times for every
// file opened, read and closed, and is almost never contended: the owner's own thread re-enters it
// without an atomic step, a free lock costs one compare-exchange to take and one exchange to give
// back, and a thread that finds it held spins briefly before it sleeps, since the holder may be in
// a system call.
#pragma once

#include <atomic>
#include <cstdint>

namespace vxgl {

class CFileLock {
public:
    CFileLock() = default;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    [[gnu::hot]] void lock() {
        const void* self = ownerToken();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return;
        }
        uint32_t expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            lockContended();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }

    [[gnu::hot]] void unlock() {
        if (--m_depth != 0)
            return;
        m_owner.store(nullptr, std::memory_order_relaxed);
        if (m_state.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
            m_state.notify_one();
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kHeldWithSleepers = 2;

    // One address per thread: its owner mark.
    static const void* ownerToken() {
        static thread_local char token;
        return &token;
    }
    void lockContended();

    std::atomic<uint32_t> m_state{kFree};
    // The holding thread's token; only the holder writes it, so a thread finds its own token here
    // exactly when it holds the lock.
    std::atomic<const void*> m_owner{nullptr};
    int32_t m_depth = 0;
};

} // namespace vxgl
