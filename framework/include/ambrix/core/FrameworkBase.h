// Root layer of the framework object: the device parameters record, the engine system inside the
// engine block, the graphics device, the frame-drawn flag and the frame spin lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "ambrix/core/DeviceParams.h"
#include "ambrix/core/GraphicsDevice.h"
#include "ambrix/memory/Heap.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/SpinLock.h"
#include "vxgl/system/System.h"

namespace ambrix {

class AXFrameworkBase {
public:
    // The frame spin lock yields for 1 ms after each failed try.
    static constexpr int32_t kFrameLockSpinCount = 0;
    static constexpr int32_t kFrameLockSleepMilliseconds = 1;

    AXFrameworkBase();
    virtual ~AXFrameworkBase();
    AXFrameworkBase(const AXFrameworkBase&) = delete;
    AXFrameworkBase& operator=(const AXFrameworkBase&) = delete;

    virtual void allocateHeapMemory() {}
    virtual void freeHeapMemory() {}
    // Hook called just before the engine system is created; answers 0.
    virtual int prepareSystem() { return 0; }
    virtual void* getEngineMemory() { return m_engineBlock; }
    virtual bool hasCapability(int32_t capability) { return false; }

    AXDeviceParams* getDeviceParamsRecord() const { return m_deviceParams; }
    vxgl::CDX11System* getSystem() const { return m_system; }
    AXGraphicsDevice* getGraphicsDevice() const { return m_graphicsDevice; }
    uint64_t getEngineBlockSize() const { return m_engineBlockSize; }
    bool wasFrameDrawn() const { return m_frameDrawn.load() != 0; }
    SpinLock& getFrameLock() { return m_frameLock; }
    // The critical section made for heap kind 1 to 6 (the heaps lock with their own spin locks
    // and do not take it); null for other kinds and while it does not exist.
    vxgl::CDX11CriticalSection* getHeapCriticalSection(int kind) const {
        return kind > HEAP_KIND_VXGL_GLOBAL && kind < HEAP_KIND_COUNT ? m_heapSections[kind - 1] : nullptr;
    }

protected:
    AXDeviceParams* m_deviceParams = nullptr;
    vxgl::CDX11System* m_system = nullptr;
    AXGraphicsDevice* m_graphicsDevice = nullptr;
    uint64_t m_engineBlockSize = 0;
    void* m_engineBlock = nullptr;
    // One per heap kind 1 to 6, in kind order.
    vxgl::CDX11CriticalSection* m_heapSections[HEAP_KIND_COUNT - 1] = {};
    std::atomic<uint8_t> m_frameDrawn{0};
    SpinLock m_frameLock{kFrameLockSpinCount, kFrameLockSleepMilliseconds};
};

} // namespace ambrix
