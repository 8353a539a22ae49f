// The display controls' reset, the reported-settings reset and the thread-name reader, which
// only tests use: each fixture starts from the default display controls and an empty report, and
// the thread tests read back the names the program gave.
#include "DisplayRecords.h"
#include "EnvironmentRecords.h"
#include "ThreadRecords.h"
#include "platform/display/GpuDisplay.h"
#include "platform/system/Environment.h"
#include "platform/threads/Threads.h"

namespace platform {

namespace gpu {

void resetDisplayControls() {
    std::lock_guard guard(g_displayLock);
    displayControls() = DisplayControls{};
}

} // namespace gpu

void resetReportedSettings() {
    std::lock_guard guard(g_reportedLock);
    g_reportedCount = 0;
}

std::string GetThreadName(uint32_t threadId) {
    std::lock_guard lock(g_namesMutex);
    auto found = threadNames().find(threadId);
    return found != threadNames().end() ? found->second : std::string();
}

} // namespace platform
