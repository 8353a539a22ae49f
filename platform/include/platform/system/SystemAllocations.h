// Marks the work that system libraries do on the program's behalf (the Vulkan loader, driver and
// validation layer): their own allocations, which reach the global operator new of a program that
// replaces it, belong to the system allocator and not to the program's heaps, whose sizes are
// planned for the program's own data. Two marks: a scope on a thread while it calls into such a
// library, and, once a library that runs threads of its own is in use, every thread the program
// did not start itself (its threads are the main thread and those the platform layer starts).
#pragma once

namespace platform {

// True while a SystemAllocationScope is open on the calling thread, or when the calling thread is
// not the program's own and foreign threads are marked.
bool systemAllocationsOnThisThread();

class SystemAllocationScope {
public:
    SystemAllocationScope();
    ~SystemAllocationScope();
    SystemAllocationScope(const SystemAllocationScope&) = delete;
    SystemAllocationScope& operator=(const SystemAllocationScope&) = delete;
};

// From now on threads the program did not start allocate as system libraries do (a library that
// starts threads of its own is in use: the Vulkan driver's compiler threads).
void markForeignThreadsSystem();
// The calling thread is one of the program's own (the platform layer's threads call it).
void markProgramThread();

} // namespace platform
