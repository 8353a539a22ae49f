// The marks for allocations made by system libraries (see SystemAllocations.h).
#include "platform/system/SystemAllocations.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {
thread_local int t_systemAllocationDepth = 0;
// 1: one of the program's threads, 0: another, -1: not known yet.
thread_local signed char t_programThread = -1;
std::atomic<bool> g_foreignThreadsSystem{false};
} // namespace

bool systemAllocationsOnThisThread() {
    if (t_systemAllocationDepth > 0)
        return true;
    if (!g_foreignThreadsSystem.load(std::memory_order_relaxed))
        return false;
    if (t_programThread < 0)
        t_programThread = syscall(SYS_gettid) == getpid() ? 1 : 0;
    return t_programThread == 0;
}

SystemAllocationScope::SystemAllocationScope() { ++t_systemAllocationDepth; }

SystemAllocationScope::~SystemAllocationScope() { --t_systemAllocationDepth; }

void markForeignThreadsSystem() { g_foreignThreadsSystem.store(true); }

void markProgramThread() { t_programThread = 1; }

} // namespace platform
