// The render lock and the GPU-wait lock, and waiting for the graphics device to go idle.
#include "ambrix/core/FrameLocks.h"

#include <atomic>

#include "ambrix/core/Framework.h"
#include "platform/threads/Threads.h"

namespace ambrix {

namespace {

// Keeps two process-wide critical sections that live from createFrameLocks to releaseFrameLocks.
// Outside that span entering and leaving them does nothing, and waitGpuIdle returns false at once.
// The render lock is for drawing, while waitGpuIdle holds the other one for its whole wait.
std::atomic<vxgl::CDX11CriticalSection*> g_renderLock{nullptr};
std::atomic<vxgl::CDX11CriticalSection*> g_gpuWaitLock{nullptr};

void enter(const std::atomic<vxgl::CDX11CriticalSection*>& lock) {
    if (vxgl::CDX11CriticalSection* section = lock.load(std::memory_order_acquire))
        section->enter();
}

void leave(const std::atomic<vxgl::CDX11CriticalSection*>& lock) {
    if (vxgl::CDX11CriticalSection* section = lock.load(std::memory_order_acquire))
        section->leave();
}

void release(std::atomic<vxgl::CDX11CriticalSection*>& lock) {
    // The pointer is swapped out before the release, so a second call finds null and does not
    // release the section twice.
    if (vxgl::CDX11CriticalSection* section = lock.exchange(nullptr, std::memory_order_acq_rel))
        section->release();
}

} // namespace

void createFrameLocks(vxgl::CDX11System* system) {
    if (system == nullptr)
        return;
    g_gpuWaitLock.store(vxgl::createCriticalSection(system), std::memory_order_release);
    g_renderLock.store(vxgl::createCriticalSection(system), std::memory_order_release);
}

void releaseFrameLocks() {
    release(g_renderLock);
    release(g_gpuWaitLock);
}

bool hasRenderLock() { return g_renderLock.load() != nullptr; }
bool hasGpuWaitLock() { return g_gpuWaitLock.load() != nullptr; }

void enterRenderLock() { enter(g_renderLock); }
void leaveRenderLock() { leave(g_renderLock); }
void enterGpuWaitLock() { enter(g_gpuWaitLock); }
void leaveGpuWaitLock() { leave(g_gpuWaitLock); }

// The limit counts polls, not milliseconds: 3 gives three checks, each followed by a sleep, then
// false. Both 0 and 1 give a single check, and a negative limit waits until the fence passes.
bool waitGpuIdle(int32_t limit) {
    vxgl::CDX11CriticalSection* lock = g_gpuWaitLock.load(std::memory_order_acquire);
    if (lock == nullptr)
        return false;
    CriticalSectionGuard guard(lock);
    AXFramework* framework = AXFramework::getInstance();
    AXGraphicsDevice* device = framework != nullptr ? framework->getGraphicsDevice() : nullptr;
    if (device == nullptr)
        return false;
    // One fence is inserted before the loop and polled throughout; a new one per pass would keep
    // moving the target.
    const uint64_t fence = device->insertFence();
    for (;;) {
        if (device->isFencePassed(fence))
            return true;
        platform::Sleep(kGpuIdlePollMilliseconds);
        if (limit >= 0 && --limit <= 0)
            return false;
    }
}

void renderLockIdleHook() {}

} // namespace ambrix
