// Fault injection under the file calls, for tests: every ReadFile and WriteFile is reported to an
// installed hook, which may cut the transfer short, fail it with a Windows error, or hold it
// until released (so a test can cancel a request while its transfer is under way). Flushes and
// replacing moves are reported too, so a test can fail (or stop the process at) the steps that
// make a written file durable. The tests' rule-based hook lives with the test support code.
#pragma once

#include "platform/files/Files.h"

#include <cstdint>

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

} // namespace platform
