// The framework's graphics device over the one Direct3D 11 device: device creation from the
// device parameters, frames recorded into the device's display lists, presents, and GPU fences
// for waiting until the device is idle.
#pragma once

#include <cstdint>

#include "ambrix/core/GraphicsDevice.h"
#include "platform/gpu/GpuExecutor.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace ambrix {

// What a run did with the device, kept when the device goes (the headless summary prints it).
struct AXGraphicsRunSummary {
    int32_t level = -1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t framesPresented = 0;
    uint64_t commandLists = 0;
    uint64_t displayListPeakBytes = 0;
    uint64_t validationErrors = 0;
    // Display-list faults the replay met (each also a "display list:" line on standard error).
    uint64_t displayListFaults = 0;
    // Draws and dispatches the device's contexts left out, by reason (each reason's first also a
    // "dx11: draw dropped" line on standard error).
    uint64_t droppedDraws[vxgl::kDroppedDrawReasons] = {};
    // Required constant and sampler look-ups that found nothing in their program (the first ones
    // also "dx11: constant look-up found nothing" lines on standard error).
    uint64_t missedConstants = 0;
    // A device on the Vulkan executor (NERITH_GPU=vulkan), and what that executor ran.
    bool vulkan = false;
    platform::gpu::ExecutorCounters executor;
};

class AXDX11GraphicsDevice final : public AXGraphicsDevice {
public:
    // The adapter in `allocator` over the one device (created on first use with the multithread
    // flags of the settings); null when the device cannot be made.
    static AXDX11GraphicsDevice* create(const AXDeviceParams& params, vxgl::IMemoryAllocator* allocator);

    bool createDevice(const AXDeviceParams& params) override;
    void resetRenderStates() override;
    bool beginFrame(uint32_t clearFlags, uint32_t clearColor, float depth, uint8_t stencil) override;
    void clear(uint32_t flags, uint32_t color, float depth, uint8_t stencil) override;
    void endFrame(int32_t argument) override;
    void releaseBoundObjects() override;
    void present() override;
    uint64_t insertFence() override;
    bool isFencePassed(uint64_t fence) override;
    void release() override;

    vxgl::CDX11GraphicsDevice* getDevice() const { return m_device; }
    vxgl::CDX11GraphicsDevice* getEngineDevice() override { return m_device; }
    int32_t getCreatedLevel() const { return m_createdLevel; }
    uint32_t getCreateAttempts() const { return m_createAttempts; }
    // The summary of the last device released in this process.
    static AXGraphicsRunSummary getLastRunSummary();

    AXDX11GraphicsDevice(vxgl::IMemoryAllocator* allocator, vxgl::CDX11GraphicsDevice* device)
        : m_allocator(allocator), m_device(device) {}

private:
    vxgl::IMemoryAllocator* m_allocator;
    vxgl::CDX11GraphicsDevice* m_device;
    int32_t m_createdLevel = -1;
    uint32_t m_createAttempts = 0;
    bool m_inFrame = false;
};

} // namespace ambrix
