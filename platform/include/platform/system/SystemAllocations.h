// Marks the stretches of a thread's work where system libraries run on the program's behalf (the
// Vulkan loader, driver and validation layer): their own allocations, which reach the global
// operator new of a program that replaces it, belong to the system allocator and not to the
// program's heaps, whose sizes are planned for the program's own data.
#pragma once

namespace platform {

// True while a SystemAllocationScope is open on the calling thread.
bool systemAllocationsOnThisThread();

class SystemAllocationScope {
public:
    SystemAllocationScope();
    ~SystemAllocationScope();
    SystemAllocationScope(const SystemAllocationScope&) = delete;
    SystemAllocationScope& operator=(const SystemAllocationScope&) = delete;
};

} // namespace platform
