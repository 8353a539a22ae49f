// The engine thread's wake gate, join and entry.
#include "vxgl/system/SimpleThread.h"

#include "vxgl/system/System.h"

namespace vxgl {

namespace {
// Thread id that names the calling thread.
constexpr uint32_t kCallingThread = 0xFFFFFFFFu;
} // namespace

const char* CDX11SimpleThread::getName() const {
    return (m_flags & kFlagHasName) != 0 ? reinterpret_cast<const char*>(this + 1) : nullptr;
}

bool CDX11SimpleThread::wake() {
    return platform::SetEvent(m_wakeEvent);
}

bool CDX11SimpleThread::waitHandle() {
    return platform::WaitForSingleObject(m_wakeEvent, platform::kInfinite) == platform::kWaitObject0;
}

uint32_t CDX11SimpleThread::join() {
    platform::WaitForSingleObject(m_threadHandle, platform::kInfinite);
    uint32_t exitCode = platform::kStillActive;
    if (!platform::GetExitCodeThread(m_threadHandle, &exitCode))
        return platform::kStillActive;
    return exitCode;
}

void CDX11SimpleThread::destroySelf() {
    m_system->destroyThread(this);
}

uint32_t CDX11SimpleThread::run(void* self) {
    auto* thread = static_cast<CDX11SimpleThread*>(self);
    // The running reference was taken by createThread before the thread was resumed.
    if (const char* name = thread->getName())
        platform::SetThreadName(kCallingThread, name);
    thread->waitHandle();
    const uint32_t exitCode = thread->m_entry(thread, thread->m_argument);
    thread->release();
    return exitCode;
}

} // namespace vxgl
