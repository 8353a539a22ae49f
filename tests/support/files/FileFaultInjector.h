// A file fault hook with simple rules for tests, applied to files whose host path contains a
// filter text (all files with an empty filter). Transfers are numbered from 1 per direction,
// counting filtered ones only. Install it with platform::setFileFaultHook.
#pragma once

#include "platform/files/FileFaults.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class FileFaultInjector final : public IFileFaultHook {
public:
    struct Transfer {
        bool write;
        uint64_t offset;
        uint32_t count;
    };

    void setPathFilter(const std::string& text);
    // Read number n moves at most bytes.
    void shortenRead(int n, uint32_t bytes);
    // Write number n moves at most bytes.
    void shortenWrite(int n, uint32_t bytes);
    // Every write from number n on fails with error.
    void failWritesFrom(int n, uint32_t error);
    // Read number n fails with error.
    void failRead(int n, uint32_t error);
    // Operation number n of that kind (and every later one) fails with error.
    void failOperationsFrom(FileOperation operation, int n, uint32_t error);
    // Read number n blocks before moving anything until release.
    void holdRead(int n);
    // Waits until the held read has arrived; false after a generous limit.
    bool waitUntilHeld();
    void release();
    // Every filtered transfer seen so far, in order.
    std::vector<Transfer> transfers();

    uint32_t beforeTransfer(bool write, const char* hostPath, uint64_t offset, uint32_t* count) override;
    uint32_t beforeOperation(FileOperation operation, const char* hostPath) override;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_filter;
    std::vector<Transfer> m_transfers;
    int m_reads = 0;
    int m_writes = 0;
    int m_shortRead = 0;
    uint32_t m_shortBytes = 0;
    int m_failRead = 0;
    uint32_t m_failReadError = 0;
    int m_shortWrite = 0;
    uint32_t m_shortWriteBytes = 0;
    int m_failWritesFrom = 0;
    uint32_t m_failWriteError = 0;
    struct OperationRule {
        int seen = 0;
        int failFrom = 0;
        uint32_t error = 0;
    };
    OperationRule m_operations[2];
    int m_holdRead = 0;
    bool m_held = false;
    bool m_released = false;
};

} // namespace platform
