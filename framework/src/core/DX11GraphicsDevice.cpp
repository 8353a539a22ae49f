// The framework's graphics device over the Direct3D 11 device.
#include "ambrix/core/DX11GraphicsDevice.h"

#include "ambrix/memory/Memory.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"

#include <mutex>

namespace ambrix {

namespace {

// Adapts a vxgl Direct3D 11 device to the framework's device interface. create builds the device
// and then the adapter around it, createDevice tries one display mode at a time, and the frame
// calls forward to the wrapped device. m_inFrame pairs beginFrame with endFrame, so a nested begin
// or a stray end does nothing. release copies the device's counters into a process-wide summary,
// which lets getLastRunSummary answer after the adapter is gone.
std::mutex g_summaryLock;
AXGraphicsRunSummary g_lastSummary;

} // namespace

AXDX11GraphicsDevice* AXDX11GraphicsDevice::create(const AXDeviceParams& params, vxgl::IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    vxgl::S_DEVICE_CONFIG config;
    config.windowParams.outputWindow = params.deviceSettings.window;
    config.windowParams.windowed = params.deviceSettings.windowed != 0;
    config.windowParams.lockImmediateContext = params.deviceSettings.lockImmediateContext != 0;
    config.multithreadProtected = params.deviceSettings.multithreadProtected != 0;
    // Of the caller's options only the framework bit is passed on; other bits are dropped here.
    config.windowFlags = params.deviceSettings.options & AXDeviceSettings::kOptionFrameworkBit;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(&config, allocator);
    if (device == nullptr)
        return nullptr;
    auto* adapter = createObject<AXDX11GraphicsDevice>(allocator, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_ENGINE},
                                                       allocator, device);
    // Without an adapter nothing else holds the device, so it is released here and the caller gets
    // null.
    if (adapter == nullptr)
        device->release();
    return adapter;
}

bool AXDX11GraphicsDevice::createDevice(const AXDeviceParams& params) {
    // Counts failed attempts too, since the framework may call this once per quality level until
    // one succeeds.
    ++m_createAttempts;
    const AXDisplayMode& m = params.displayMode;
    const vxgl::S_DISPLAY_MODE mode(int32_t(m.width), int32_t(m.height), int32_t(m.bufferCount), int32_t(m.colorFormat),
                                    int32_t(m.depthFormat), int32_t(m.syncInterval), m.qualityLevel,
                                    int32_t(m.multisample), int32_t(m.depthWidth), int32_t(m.depthHeight),
                                    m.depthTexture != 0, int32_t(m.srgb));
    // Starts from the parameters given at creation, so lockImmediateContext keeps its value and
    // only the window and its mode are refreshed.
    vxgl::S_WINDOW_PARAMS window = m_device->getConfig().windowParams;
    window.outputWindow = params.deviceSettings.window;
    window.windowed = params.deviceSettings.windowed != 0;
    if (!m_device->createDevice(mode, &window))
        return false;
    // Set only on success, so the summary reports the level that worked and not the last one
    // tried.
    m_createdLevel = m.qualityLevel;
    return true;
}

void AXDX11GraphicsDevice::resetRenderStates() { m_device->resetRenderStates(); }

bool AXDX11GraphicsDevice::beginFrame(uint32_t clearFlags, uint32_t clearColor, float depth, uint8_t stencil) {
    if (!m_device->isDeviceCreated() || m_inFrame)
        return false;
    // A refused begin leaves m_inFrame false, which makes a following endFrame a no-op.
    m_inFrame = m_device->beginFrame(clearFlags, clearColor, depth, stencil);
    return m_inFrame;
}

void AXDX11GraphicsDevice::clear(uint32_t flags, uint32_t color, float depth, uint8_t stencil) {
    m_device->clear(flags, color, depth, stencil);
}

void AXDX11GraphicsDevice::endFrame(int32_t argument) {
    if (!m_inFrame)
        return;
    m_inFrame = false;
    m_device->endFrame(uint32_t(argument));
}

void AXDX11GraphicsDevice::releaseBoundObjects() { m_device->unbindAll(); }

void AXDX11GraphicsDevice::present() {
    if (m_device->isDeviceCreated())
        m_device->present();
}

uint64_t AXDX11GraphicsDevice::insertFence() { return m_device->insertGpuFence(); }

// A fence still in a list is executed and flushed here, so polling makes progress.
bool AXDX11GraphicsDevice::isFencePassed(uint64_t fence) { return m_device->submitGpuFence(fence); }

AXGraphicsRunSummary AXDX11GraphicsDevice::getLastRunSummary() {
    std::lock_guard guard(g_summaryLock);
    return g_lastSummary;
}

void AXDX11GraphicsDevice::release() {
    {
        std::lock_guard guard(g_summaryLock);
        // Clears the previous run's values first; without a GPU device the validation and executor
        // fields would otherwise still show that run.
        g_lastSummary = {};
        g_lastSummary.level = m_createdLevel;
        g_lastSummary.width = uint32_t(m_device->getDisplayMode().width);
        g_lastSummary.height = uint32_t(m_device->getDisplayMode().height);
        g_lastSummary.framesPresented = m_device->getPresentCount();
        g_lastSummary.commandLists = m_device->getExecutedListCount();
        g_lastSummary.displayListPeakBytes = m_device->getPeakFrameBytes();
        g_lastSummary.displayListFaults = m_device->getReplayFaultCount();
        for (int reason = 0; reason < vxgl::kDroppedDrawReasons; ++reason)
            g_lastSummary.droppedDraws[reason] = m_device->getDroppedDrawTotal(vxgl::DroppedDraw(reason));
        if (platform::gpu::Device* gpu = m_device->getGpuDevice()) {
            g_lastSummary.validationErrors = platform::gpu::GpuTest(gpu).validationErrorCount();
            g_lastSummary.vulkan = platform::gpu::deviceExecutor(*gpu) == platform::gpu::Executor::Vulkan;
            g_lastSummary.executor = platform::gpu::executorCounters(*gpu);
        }
    }
    // Must come after the summary, which reads everything from m_device. destroyObject ends this
    // adapter, so no member may be used after it.
    m_device->release();
    destroyObject(this, m_allocator);
}

} // namespace ambrix
