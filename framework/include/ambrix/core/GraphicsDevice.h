// The calls the framework makes on the graphics device: creating it at a device level, one frame
// (begin with a clear, end, release of bound objects, present), and fences for waiting until the
// device is idle. The Direct3D 11 device implements it; without one, a headless device does.
#pragma once

#include <cstdint>

#include "ambrix/core/DeviceParams.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace ambrix {

class AXGraphicsDevice {
public:
    // Clear flags of a frame the frame loop begins, and of the clear the loading screen records.
    static constexpr uint32_t kFrameClearFlags = 15;
    static constexpr uint32_t kLoadingClearFlags = 63;

    virtual ~AXGraphicsDevice() = default;

    // One try at creating the device and its swap chain from the record, at the level written
    // into its display mode.
    virtual bool createDevice(const AXDeviceParams& params) = 0;
    // Forgets the cached render states after creation.
    virtual void resetRenderStates() = 0;
    // Starts recording a frame; false when the device cannot draw now (then nothing is recorded).
    virtual bool beginFrame(uint32_t clearFlags, uint32_t clearColor, float depth, uint8_t stencil) = 0;
    virtual void clear(uint32_t flags, uint32_t color, float depth, uint8_t stencil) = 0;
    virtual void endFrame(int32_t argument) = 0;
    // Records the release of every object bound while drawing.
    virtual void releaseBoundObjects() = 0;
    // Executes the recorded command lists, flushes, presents and records the frame timers.
    virtual void present() = 0;
    // A fence after all work submitted so far, and whether the device has passed it.
    virtual uint64_t insertFence() = 0;
    virtual bool isFencePassed(uint64_t fence) = 0;
    // Gives the device up; the object is gone afterwards.
    virtual void release() = 0;
    // The engine device the frame records into (null for a device without one, such as the
    // headless one).
    virtual vxgl::CDX11GraphicsDevice* getEngineDevice() { return nullptr; }
};

} // namespace ambrix
