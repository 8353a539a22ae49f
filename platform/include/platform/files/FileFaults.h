// Fault injection under the file calls, for tests: every ReadFile and WriteFile is reported to an
// installed hook, which may cut the transfer short, fail it with a Windows error, or hold it
// until released (so a test can cancel a request while its transfer is under way). Flushes and
// replacing moves are reported too, so a test can fail (or stop the process at) the steps that
// make a written file durable.
#pragma once

#include "platform/files/Files.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class FileOperation { Flush, Move };

class IFileFaultHook {
public:
    virtual ~IFileFaultHook() = default;
    // Called before a transfer of *count bytes at offset on the host file hostPath. May lower
    // *count (a short transfer) or answer a Windows error code to fail the call; 0 lets it run.
    virtual uint32_t beforeTransfer(bool write, const char* hostPath, uint64_t offset, uint32_t* count) = 0;
    // Called before FlushFileBuffers on hostPath's file, or before MoveFileW or MoveFileExW moves
    // a file to hostPath. Answer a Windows error code to fail the call; 0 lets it run.
    virtual uint32_t beforeOperation(FileOperation operation, const char* hostPath) { return 0; }
};

// Null removes the hook. The hook must outlive every transfer that may still call it.
void setFileFaultHook(IFileFaultHook* hook);

// A hook with simple rules, applied to files whose host path contains a filter text (all files
// with an empty filter). Transfers are numbered from 1 per direction, counting filtered ones only.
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
