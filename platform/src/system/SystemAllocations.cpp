// The thread's mark for allocations made by system libraries (see SystemAllocations.h).
#include "platform/system/SystemAllocations.h"

namespace platform {

namespace {
thread_local int t_systemAllocationDepth = 0;
} // namespace

bool systemAllocationsOnThisThread() { return t_systemAllocationDepth > 0; }

SystemAllocationScope::SystemAllocationScope() { ++t_systemAllocationDepth; }

SystemAllocationScope::~SystemAllocationScope() { --t_systemAllocationDepth; }

} // namespace platform
