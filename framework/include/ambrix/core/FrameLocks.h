// The locks that keep the game thread and the loading-screen thread off the graphics device at
// the same time. Every thread takes them in one order: the framework's frame spin lock, the
// loading screen's own critical section, the render lock, the GPU-wait lock.
#pragma once

#include <cstdint>

#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

namespace ambrix {

// Made at the end of the framework's initialisation (GPU-wait lock, then render lock) and
// released by its finalisation (render lock, then GPU-wait lock). While a lock does not exist,
// entering and leaving it do nothing.
void createFrameLocks(vxgl::CDX11System* system);
void releaseFrameLocks();
bool hasRenderLock();
bool hasGpuWaitLock();

void enterRenderLock();
void leaveRenderLock();
void enterGpuWaitLock();
void leaveGpuWaitLock();

// Milliseconds between two looks at the device's fence.
inline constexpr uint32_t kGpuIdlePollMilliseconds = 10;
// True once the graphics device has finished all work submitted so far; false when there is no
// GPU-wait lock or no device, or when `limit` polls passed without it (a negative limit waits
// without end). Holds the GPU-wait lock while it waits.
bool waitGpuIdle(int32_t limit);

// Called when the field world and the field mode end and after the framework's subsystems have
// ended; there is nothing to do at those points.
void renderLockIdleHook();

// Holds a critical section for its scope; a null section is not entered.
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(vxgl::CDX11CriticalSection* section) : m_section(section) {
        if (m_section != nullptr)
            m_section->enter();
    }
    ~CriticalSectionGuard() {
        if (m_section != nullptr)
            m_section->leave();
    }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    vxgl::CDX11CriticalSection* m_section;
};

} // namespace ambrix
