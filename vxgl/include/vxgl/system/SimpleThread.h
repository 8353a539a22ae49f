// An engine thread: a platform thread gated by an auto-reset wake event. The thread holds its own
// reference while it runs, so whichever of its creator's release and its own exit comes last
// destroys it; a creator may therefore drop a thread it never joins.
#pragma once

#include "vxgl/system/Resource.h"

#include "platform/threads/Threads.h"

#include <cstdint>

namespace vxgl {

class CDX11System;
class CDX11SimpleThread;

// Called on the new thread with its own thread object; the result becomes the exit code.
using SimpleThreadEntry = uint32_t (*)(CDX11SimpleThread* thread, void* argument);

class CDX11SimpleThread final : public CSafeResource {
public:
    // flags bit 0: a name is stored after the object.
    static constexpr int32_t kFlagHasName = 1;

    // Lets the thread pass its wake event once; answers true on success.
    bool wake();
    // Sleeps on the wake event until the next wake. Called by the thread on its own object.
    bool waitHandle();
    // Waits for the thread to end and answers its exit code (kStillActive when it cannot be read).
    uint32_t join();

    void destroySelf() override;

    uint32_t getThreadId() const { return m_threadId; }
    platform::Handle getThreadHandle() const { return m_threadHandle; }
    int32_t getFlags() const { return m_flags; }
    void* getArgument() const { return m_argument; }
    // The name, or null for an unnamed thread.
    const char* getName() const;

private:
    friend class CDX11System;

    CDX11SimpleThread(CDX11System* system, SimpleThreadEntry entry, void* argument)
        : m_argument(argument), m_entry(entry), m_system(system) {}
    ~CDX11SimpleThread() override = default;

    // The platform thread's entry: takes the running reference, names the thread, waits for the
    // first wake, runs the entry and drops the running reference.
    static uint32_t run(void* self);

    uint32_t m_threadId = 0;
    platform::Handle m_threadHandle = nullptr;
    platform::Handle m_wakeEvent = nullptr;
    int32_t m_flags = 0;
    void* m_argument;
    SimpleThreadEntry m_entry;
    CDX11System* m_system;
};

} // namespace vxgl
