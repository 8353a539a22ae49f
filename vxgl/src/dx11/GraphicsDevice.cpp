// The graphics device: creation of the one device, GPU device and swap-chain creation and reset,
// the window procedure, presenting and the shut-down order.
#include "vxgl/dx11/GraphicsDevice.h"

#include "GraphicsDeviceRecords.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/HeadUpDisplay.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/system/System.h"
#include "platform/system/Library.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vxgl {

namespace devicerecords {

// Keeps one reference-counted device behind g_device and carries it from creation through resets
// to teardown. createGraphicsDevice builds it under the singleton lock, and createDevice makes the
// GPU device on its first run and resizes the existing swap chain on later ones. Both routes start
// by releasing the size-dependent resources and end by rebuilding the back buffer, depth buffer,
// timer queries and context resources. After that, present closes a frame, shows it and drains the
// release queue. The window procedure reaches the device through the same singleton, so
// destroySelf restores the window's old procedure and clears the pointer before the destructor
// runs.
std::mutex g_deviceSingletonLock;
// Read and written under g_deviceSingletonLock. The pointer itself holds no reference; destroySelf
// clears it when the device goes.
CDX11GraphicsDevice* g_device = nullptr;

} // namespace devicerecords

namespace {

using devicerecords::g_device;
using devicerecords::g_deviceSingletonLock;

// Format code shared by the swap chain, the back buffer surface and the recorded colour format, so
// the three agree.
constexpr uint32_t kBackBufferCode = 1;
// Indexed by the multisample setting after clamping to 0..2: setting 1 gives 2 samples, and a
// setting of 5 is clamped to 2 and gives 4.
constexpr uint32_t kSampleCounts[3] = {1, 2, 4};

S_ALLOC_TAG deviceTag() { return {kGraphicsAllocCategory, 0, nullptr}; }

} // namespace

// The bases start with a null GPU device because none exists yet; createDevice hands it to them
// later through adoptGpuContext, setGpuDevice and setTextureGpuDevice.
CDX11GraphicsDevice::CDX11GraphicsDevice(IMemoryAllocator* allocator)
    : CDX11SynergisticGraphicsContext(nullptr), CDX11DeviceServices(allocator, nullptr),
      CDX11TextureFactory(allocator, nullptr), m_deviceAllocator(allocator) {}

CDX11GraphicsDevice::~CDX11GraphicsDevice() {
    if (m_overlay != nullptr)
        m_overlay->forgetDevice(this);
    setOverlay(nullptr);
    releaseSizeDependentResources();
    // Gives back the reference createDeferredContext took for the list. A caller that still holds
    // its own reference keeps the context object alive.
    for (CDX11GraphicsContext* context : m_contextList)
        context->release();
    m_contextList.clear();
    {
        // Declarations may outlive the device. They are detached, not released, because their
        // destroySelf calls back into forgetDeclaration, which takes this same non-recursive lock.
        std::lock_guard guard(m_declarationLock);
        for (CDX11VertexDeclaration* declaration : m_declarations)
            declaration->detachDevice();
        m_declarations.clear();
    }
    if (m_swapChain != nullptr) {
        // DXGI requires a swap chain to leave full-screen mode before its last reference is
        // released.
        m_swapChain->SetFullscreenState(false, nullptr);
        m_swapChain->Release();
    }
    m_swapChain = nullptr;
    // The recording context's destructor runs after this body: its GPU context goes first, and
    // the services it would call go with this object's bases before it (its resources were
    // released above).
    adoptGpuContext(nullptr);
    detachServices();
    if (m_gpuDevice != nullptr)
        m_gpuDevice->Release();
    m_gpuDevice = nullptr;
    setGpuDevice(nullptr);
    setTextureGpuDevice(nullptr);
    if (m_deviceLock != nullptr)
        m_deviceLock->release();
}

// Counterpart of the placement new in createGraphicsDevice: runs the destructor by hand, then
// returns the block to the allocator it came from.
void CDX11GraphicsDevice::destroySelf() {
    // Copied to locals because the members are gone once the destructor has run.
    IMemoryAllocator* allocator = m_deviceAllocator;
    CDX11System* heldSystem = m_heldSystem;
    {
        std::lock_guard guard(g_deviceSingletonLock);
        if (m_savedProc != nullptr && m_procWindow != nullptr)
            platform::SetWindowLongPtrA(m_procWindow, platform::kGwlpWndProc, reinterpret_cast<intptr_t>(m_savedProc));
        m_savedProc = nullptr;
        // Another device may have become the current one through existingDevice; its pointer must
        // be left alone.
        if (g_device == this)
            g_device = nullptr;
    }
    this->~CDX11GraphicsDevice();
    if (allocator != nullptr)
        allocator->free(this);
    // Released last, since the allocator used just above may be the system's own.
    if (heldSystem != nullptr)
        heldSystem->release();
}

// Returns the one device with a reference added for the caller, or null on failure. The lock is
// held from the lookup to the end of initialisation, so two threads calling at once cannot build
// two devices.
CDX11GraphicsDevice* createGraphicsDevice(const S_DEVICE_CONFIG* config, IMemoryAllocator* allocator) {
    std::unique_lock guard(g_deviceSingletonLock);
    // A device supplied by the caller replaces the current pointer, and the rest of the
    // configuration is not read.
    if (config != nullptr && config->existingDevice != nullptr) {
        g_device = config->existingDevice;
        g_device->addRef();
        return g_device;
    }
    // With a device already present, the configuration and allocator arguments have no effect; the
    // call just adds a reference.
    if (g_device != nullptr) {
        g_device->addRef();
        return g_device;
    }
    CDX11System* system = getSystem();
    if (allocator == nullptr && system != nullptr)
        allocator = system->getAllocator();
    // An allocator that does not report itself thread-safe is refused, whether it came from the
    // caller or from the system.
    if (allocator == nullptr || !allocator->isThreadSafe())
        return nullptr;
    const S_DEVICE_CONFIG settings = config != nullptr ? *config : S_DEVICE_CONFIG{};
    CDX11CriticalSection* lock = nullptr;
    // Without a system there is no critical section, and the device is initialised with a null
    // lock.
    if (system != nullptr) {
        lock = createCriticalSection(system);
        if (lock == nullptr)
            return nullptr;
    }
    void* block = allocator->allocateZero(sizeof(CDX11GraphicsDevice), deviceTag());
    if (block == nullptr) {
        if (lock != nullptr)
            lock->release();
        return nullptr;
    }
    auto* device = new (block) CDX11GraphicsDevice(allocator);
    // Published before initialize, while the singleton lock is still held, so getGraphicsDevice on
    // another thread waits until the outcome is known.
    g_device = device;
    device->m_config = settings;
    device->setTextureViewFlags(settings.viewFlags);
    device->setStagingAllocator(settings.textureAllocator);
    device->m_pending = settings.windowParams;
    device->m_deviceLock = lock;
    if (!device->initialize(settings.initConfig, allocator, lock)) {
        // The device was already the one device: it must not stay behind half made.
        g_device = nullptr;
        // destroySelf takes the same non-recursive mutex, so it must be free before that call. The
        // device's destructor then releases the critical section.
        guard.unlock();
        device->destroySelf();
        return nullptr;
    }
    device->addRef();
    // Keeps the system alive as long as the device; destroySelf gives this reference back.
    if (system != nullptr) {
        system->addRef();
        device->m_heldSystem = system;
    }
    return device;
}

// Adds no reference, so the pointer is good only while someone else holds the device. It is null
// before creation and after destroySelf.
CDX11GraphicsDevice* getGraphicsDevice() {
    std::lock_guard guard(g_deviceSingletonLock);
    return g_device;
}

// ---- creation ----

uint32_t CDX11GraphicsDevice::backBufferFormat(int32_t srgb) const {
    // Only the value 1 selects the sRGB format; any other value gives the plain one.
    // makeBackBuffer and setColorSpace use the same test.
    S_FORMAT_INFO info;
    getDefaultFormatInfo(info, kBackBufferCode);
    return srgb == 1 ? info.targetFormatSrgb : info.targetFormat;
}

// Reads the flag back after setting it, so true means the runtime really has protection on.
// createDevice gives up on the new device when protection was asked for and this returns false.
bool CDX11GraphicsDevice::protectImmediateContext(platform::gpu::DeviceContext* immediate) {
    platform::gpu::Multithread* multithread = nullptr;
    if (immediate == nullptr || !platform::gpu::succeeded(immediate->QueryMultithread(&multithread)))
        return false;
    multithread->SetMultithreadProtected(1);
    return multithread->GetMultithreadProtected() != 0;
}

// Finds, for each sample count, a quality index that every format supporting that count accepts,
// by taking the lowest maximum. With reported levels of 17, 0 and 4, the format with 0 is skipped
// and the result is min(16, 3) = 3.
void CDX11GraphicsDevice::queryMultisampleQualities() {
    for (int i = 0; i < 3; ++i) {
        uint32_t quality = 0xFFFFFFFFu;
        for (int32_t code = 0; code < kTextureFormatCodeCount; ++code) {
            S_FORMAT_INFO info;
            getDefaultFormatInfo(info, code);
            uint32_t levels = 0;
            // Levels is a count and the quality an index from zero, hence the subtraction. The
            // test for at least 1 keeps an unsupported format from wrapping 0 - 1 to the largest
            // value.
            if (platform::gpu::succeeded(
                    platform::gpu::CheckMultisampleQualityLevels(m_gpuDevice, info.targetFormat, kSampleCounts[i], &levels)) &&
                levels >= 1)
                quality = std::min(quality, levels - 1);
        }
        // Stays 0xFFFFFFFF when no format reported a level for this sample count.
        m_quality[i] = quality;
    }
}

// Needs m_gpuDevice, m_pending and the qualities from queryMultisampleQualities to be set already.
// Each failure path releases the DXGI objects taken so far and leaves m_swapChain null.
bool CDX11GraphicsDevice::createSwapChain(const S_DISPLAY_MODE& mode) {
    platform::gpu::Adapter* adapter = nullptr;
    // The factory is reached through the device's own adapter because DXGI expects a swap chain to
    // come from the factory family that the device belongs to.
    if (!platform::gpu::succeeded(platform::gpu::GetDeviceAdapter(m_gpuDevice, &adapter)))
        return false;
    platform::gpu::Factory* factory = nullptr;
    if (!platform::gpu::succeeded(platform::gpu::GetAdapterFactory(adapter, &factory))) {
        adapter->Release();
        return false;
    }
    platform::gpu::Output* output = nullptr;
    const platform::gpu::Result enumerated = adapter->EnumOutputs(0, &output);
    adapter->Release();
    if (!platform::gpu::succeeded(enumerated)) {
        factory->Release();
        return false;
    }
    // Refresh rate: the compositor's, else the display's current setting matched to a mode;
    // without either, 60 Hz.
    platform::gpu::Rational rate{60, 1};
    platform::gpu::Rational composed;
    uint32_t screenWidth = 0, screenHeight = 0, frequency = 0;
    if (platform::gpu::GetCompositionRefreshRate(&composed)) {
        rate = composed;
    } else if (platform::gpu::GetCurrentDisplaySettings(&screenWidth, &screenHeight, &frequency)) {
        platform::gpu::ModeDesc wanted;
        wanted.Width = screenWidth;
        wanted.Height = screenHeight;
        // Windows reports 0 or 1 for the hardware's default frequency, which is not a real rate.
        // 0/0 leaves the rate unspecified, so the match is made on size and format.
        wanted.RefreshRate = frequency < 2 ? platform::gpu::Rational{0, 0} : platform::gpu::Rational{frequency, 1};
        wanted.Format = platform::gpu::kFormatR8G8B8A8Unorm;
        platform::gpu::ModeDesc closest;
        if (platform::gpu::succeeded(output->FindClosestMatchingMode(&wanted, &closest, m_gpuDevice)))
            rate = closest.RefreshRate;
    }
    // A zero numerator or denominator would make the division into m_refreshRate meaningless, so
    // it falls back to 60/1.
    if (rate.Numerator == 0 || rate.Denominator == 0)
        rate = {60, 1};

    const uint32_t format = backBufferFormat(mode.srgb);
    uint32_t count = 0;
    // First of two calls: with a null array it just reports how many modes there are, which sizes
    // the vector for the second.
    if (!platform::gpu::succeeded(output->GetDisplayModeList(format, 0, &count, nullptr))) {
        output->Release();
        factory->Release();
        return false;
    }
    // An output without a mode for the format: the back buffer's own format, default ordering.
    platform::gpu::ModeDesc first;
    first.Format = format;
    if (count > 0) {
        std::vector<platform::gpu::ModeDesc> modes(count);
        if (!platform::gpu::succeeded(output->GetDisplayModeList(format, 0, &count, modes.data()))) {
            output->Release();
            factory->Release();
            return false;
        }
        // The second call writes count again, so it is tested once more before the first entry is
        // used.
        if (count > 0)
            first = modes[0];
    }
    output->Release();

    platform::gpu::SwapChainDesc desc;
    desc.BufferDesc.Width = uint32_t(mode.width);
    desc.BufferDesc.Height = uint32_t(mode.height);
    // The rate chosen above is used, not the one in the listed mode; that mode supplies the
    // format, scanline order and scaling.
    desc.BufferDesc.RefreshRate = rate;
    desc.BufferDesc.Format = first.Format;
    desc.BufferDesc.ScanlineOrdering = first.ScanlineOrdering;
    desc.BufferDesc.Scaling = first.Scaling;
    const int32_t sampleIndex = std::clamp(mode.multisample, 0, 2);
    desc.Sample = {kSampleCounts[sampleIndex], m_quality[sampleIndex]};
    desc.BufferUsage = platform::gpu::kUsageShaderInput | platform::gpu::kUsageRenderTargetOutput;
    desc.BufferCount = uint32_t(mode.bufferCount);
    desc.OutputWindow = m_pending.outputWindow;
    desc.Windowed = m_pending.windowed;
    desc.SwapEffect = platform::gpu::kSwapEffectDiscard;
    const platform::gpu::Result made = factory->CreateSwapChain(m_gpuDevice, &desc, &m_swapChain);
    if (!platform::gpu::succeeded(made)) {
        factory->Release();
        m_swapChain = nullptr;
        return false;
    }
    // Stops DXGI from switching to full screen by itself on Alt+Enter, so the switch stays with
    // createDevice and windowProc.
    factory->MakeWindowAssociation(m_pending.outputWindow, platform::gpu::kNoAltEnter);
    factory->Release();
    // Kept as a plain number: 60000/1001 becomes about 59.94.
    m_refreshRate = float(rate.Numerator) / float(rate.Denominator);
    return true;
}

bool CDX11GraphicsDevice::makeBackBuffer(const S_DISPLAY_MODE& mode) {
    platform::gpu::Texture2D* texture = nullptr;
    if (!platform::gpu::succeeded(m_swapChain->GetBuffer(0, &texture)))
        return false;
    m_backBuffer = createSurface(uint32_t(mode.width), uint32_t(mode.height), int32_t(kBackBufferCode),
                                 std::clamp(mode.multisample, 0, 2), mode.srgb == 1 ? 1 : 0, texture);
    // Gives back the reference from GetBuffer whether or not the surface was made. A reference
    // left behind would make a later ResizeBuffers fail.
    texture->Release();
    return m_backBuffer != nullptr;
}

bool CDX11GraphicsDevice::makeDepthBuffer(const S_DISPLAY_MODE& mode) {
    const int32_t msaa = std::clamp(mode.multisample, 0, 2);
    if (mode.depthTexture != 0) {
        // A shader-readable depth buffer: a one-level render target whose first surface is drawn to.
        m_depthTexture = createRenderTargetEx(uint32_t(mode.depthWidth), uint32_t(mode.depthHeight), 1,
                                              mode.depthFormat, msaa, 0, false, 0, false);
        if (m_depthTexture == nullptr)
            return false;
        m_depthSurface = m_depthTexture->getSurface(0);
        // The texture and the surface are released separately in releaseSizeDependentResources, so
        // the surface needs a reference of its own, just as one from createDepthSurface has.
        m_depthSurface->addRef();
        return true;
    }
    m_depthSurface = createDepthSurface(uint32_t(mode.depthWidth), uint32_t(mode.depthHeight), mode.depthFormat, msaa, 0);
    return m_depthSurface != nullptr;
}

// Makes three queries per frame set, stored side by side: begin, end, disjoint. The end query of
// set 2 is at index 2 * 3 + 1 = 7.
bool CDX11GraphicsDevice::makeTimerQueries(uint32_t frameCount) {
    m_timerQueries = static_cast<platform::gpu::Query**>(
        m_deviceAllocator->allocateZero(uint64_t(frameCount) * 3 * sizeof(platform::gpu::Query*), deviceTag()));
    if (m_timerQueries == nullptr)
        return false;
    // Set before any query is made. If a creation fails halfway, the release code still walks the
    // whole zeroed array and skips the null entries.
    m_timerSets = frameCount;
    m_timerIssued.assign(frameCount, false);
    m_timerStarted = false;
    // The ring index survives a reset; a smaller ring starts over.
    if (m_timerSet >= frameCount)
        m_timerSet = 0;
    static const char* const kNames[3] = {"Query[%d].Begin", "Query[%d].End", "Query[%d].Disjoint"};
    for (uint32_t set = 0; set < frameCount; ++set) {
        for (uint32_t kind = 0; kind < 3; ++kind) {
            platform::gpu::QueryDesc desc;
            desc.Query = kind == 2 ? platform::gpu::kQueryTimestampDisjoint : platform::gpu::kQueryTimestamp;
            platform::gpu::Query*& query = m_timerQueries[set * 3 + kind];
            if (!platform::gpu::succeeded(m_gpuDevice->CreateQuery(&desc, &query)))
                return false;
            char name[1024];
            std::snprintf(name, sizeof name, kNames[kind], int(set));
            setDebugObjectName(query, name);
        }
    }
    return true;
}

// Serves both first creation and reset. The new window parameters stay in m_pending while the work
// runs and reach m_config at the end, once everything has succeeded.
bool CDX11GraphicsDevice::createDevice(const S_DISPLAY_MODE& requested, const S_WINDOW_PARAMS* windowParams) {
    // Comes before any check, so a false return leaves the device without frame surfaces until a
    // later call succeeds. The swap chain cannot be resized while its buffers are still
    // referenced.
    releaseSizeDependentResources();
    if (m_deviceAllocator == nullptr)
        return false;
    // Read before m_config is updated, so the reset path can tell whether the windowed state
    // changes.
    const bool windowedBefore = m_config.windowParams.windowed;
    m_pending = windowParams != nullptr ? *windowParams : m_config.windowParams;
    if (m_pending.fullScreenOutput != nullptr)
        m_pending.fullScreenOutput->AddRef();
    if (m_fullScreenOutput != nullptr)
        m_fullScreenOutput->Release();
    m_fullScreenOutput = m_pending.fullScreenOutput;

    S_DISPLAY_MODE mode = requested;
    mode.colorFormat = int32_t(kBackBufferCode);
    mode.bufferCount = std::max(1, mode.bufferCount);
    mode.depthWidth = mode.width;
    mode.depthHeight = mode.height;
    if (mode.width <= 0 || mode.height <= 0)
        return false;

    S_CONTEXT_RESOURCE_CONFIG& resources = m_pending.resources;
    if (resources.directMode != 0) {
        // The dispatcher would drive the immediate context from its own thread.
        if (!m_config.multithreadProtected)
            return false;
        resources.recorderFlag = 0;
    }
    // The runtime already serialises the immediate context in this mode, so lockTextureContext and
    // unlockTextureContext become no-ops.
    if (m_config.multithreadProtected)
        m_pending.lockImmediateContext = false;
    // A count of zero would give an empty timer ring, so at least one frame set is made.
    if (m_pending.frameCount == 0)
        m_pending.frameCount = 1;

    // Reset path: the GPU device and swap chain are kept. Full-screen state is touched only when
    // the windowed setting differs from the last committed one.
    if (m_gpuDevice != nullptr) {
        if (!platform::gpu::succeeded(m_swapChain->ResizeBuffers(uint32_t(mode.bufferCount), uint32_t(mode.width),
                                                                 uint32_t(mode.height), backBufferFormat(mode.srgb), 0)))
            return false;
        if (m_pending.windowed != windowedBefore &&
            !platform::gpu::succeeded(
                m_swapChain->SetFullscreenState(!m_pending.windowed, m_pending.windowed ? nullptr : m_fullScreenOutput)))
            return false;
    } else {
        m_requestedLevels.clear();
        // Without a list from the configuration, feature level 11 alone is requested.
        if (m_config.featureLevels == nullptr || m_config.featureLevelCount == 0)
            m_requestedLevels.push_back(kFeatureLevel11);
        else
            m_requestedLevels.assign(m_config.featureLevels, m_config.featureLevels + m_config.featureLevelCount);
        if (!platform::gpu::succeeded(platform::gpu::CreateDevice(m_config.creationFlags, m_requestedLevels.data(),
                                                                  uint32_t(m_requestedLevels.size()), &m_gpuDevice,
                                                                  nullptr))) {
            m_gpuDevice = nullptr;
            return false;
        }
        platform::gpu::DeviceContext* immediate = nullptr;
        m_gpuDevice->GetImmediateContext(&immediate);
        adoptGpuContext(immediate);
        setGpuDevice(m_gpuDevice);
        setTextureGpuDevice(m_gpuDevice);
        m_multithreadProtected = m_config.multithreadProtected;
        // Other threads lock buffers and textures through the immediate context while frames
        // execute on it: with protection the runtime serialises those calls.
        const bool protectedAsAsked = !m_config.multithreadProtected || protectImmediateContext(immediate);
        if (protectedAsAsked)
            queryMultisampleQualities();
        if (!protectedAsAsked || !createSwapChain(mode)) {
            // Undoes the adoption in all three bases before the device is released. With
            // m_gpuDevice null again, the next call takes the creation path instead of resizing a
            // swap chain that was never made.
            adoptGpuContext(nullptr);
            setGpuDevice(nullptr);
            setTextureGpuDevice(nullptr);
            m_gpuDevice->Release();
            m_gpuDevice = nullptr;
            return false;
        }
        if ((m_config.windowFlags & 1) != 0) {
            platform::WindowHandle window =
                m_config.focusWindow != nullptr ? m_config.focusWindow : m_pending.outputWindow;
            // The null test prevents a second installation, which would save windowProc as its own
            // predecessor and make it call itself without end.
            if (window != nullptr && m_savedProc == nullptr) {
                m_savedProc =
                    reinterpret_cast<platform::WindowProc>(platform::GetWindowLongPtrA(window, platform::kGwlpWndProc));
                // Remembered so destroySelf restores the procedure on this same window, even if
                // the output window has changed since.
                m_procWindow = window;
                platform::SetWindowLongPtrA(window, platform::kGwlpWndProc,
                                            reinterpret_cast<intptr_t>(&CDX11GraphicsDevice::windowProc));
            }
        }
    }
    // Stops at the first failure. Whatever was made by then stays in the members and is freed by
    // the next releaseSizeDependentResources.
    if (!makeBackBuffer(mode) || !makeDepthBuffer(mode) || !makeTimerQueries(m_pending.frameCount) ||
        !makeBuiltIns())
        return false;
    setFrameSurfaces(m_backBuffer, m_depthSurface);
    if (!createResources(resources, this, m_pending.frameCount))
        return false;
    for (CDX11GraphicsContext* context : m_contextList)
        if (!context->createResources(resources, this, m_pending.frameCount))
            return false;
    // The contexts gave up their shadow blocks with their resources; shaders made before a reset
    // still write constants of the sizes they registered.
    if (!reissueConstantBufferSizes())
        return false;
    setFrameSurfaces(m_backBuffer, m_depthSurface);
    m_mode = mode;
    m_config.windowParams = m_pending;
    // Restarts the frame clock, so the first CPU frame time after a reset does not include the
    // reset.
    m_presentEndTick = getTimerCount();
    setBackBuffer(uint32_t(mode.width), uint32_t(mode.height), mode.colorFormat);
    return true;
}

// Called at the start of createDevice and by the destructor. Every pointer is nulled after its
// release, so running it twice in a row is harmless.
void CDX11GraphicsDevice::releaseSizeDependentResources() {
    // What waits in the release queue may still be named by segments the dispatcher is running.
    waitDispatcherFinished();
    processReleaseQueue();
    releaseResources();
    for (CDX11GraphicsContext* context : m_contextList)
        context->releaseResources();
    releaseBuiltIns();
    if (m_timerQueries != nullptr) {
        for (uint32_t i = 0; i < m_timerSets * 3; ++i)
            if (m_timerQueries[i] != nullptr)
                m_timerQueries[i]->Release();
        m_deviceAllocator->free(m_timerQueries);
    }
    m_timerQueries = nullptr;
    m_timerSets = 0;
    m_timerIssued.clear();
    // The recording side must let go of the frame surfaces before they are released below.
    setFrameSurfaces(nullptr, nullptr);
    if (m_backBuffer != nullptr)
        m_backBuffer->release();
    if (m_depthSurface != nullptr)
        m_depthSurface->release();
    m_backBuffer = m_depthSurface = nullptr;
    if (m_depthTexture != nullptr)
        m_depthTexture->release();
    m_depthTexture = nullptr;
    if (m_fullScreenOutput != nullptr)
        m_fullScreenOutput->Release();
    m_fullScreenOutput = nullptr;
}

CDX11GraphicsContext* CDX11GraphicsDevice::createReplayContext(const S_CONTEXT_CONFIG& config,
                                                               const S_CONTEXT_RESOURCE_CONFIG& resources) {
    // Kept out of m_contextList, so a device reset neither releases nor rebuilds this context's
    // resources; that is left to its owner.
    CDX11GraphicsContext* replay = createDeferredContext(config, resources, true);
    if (replay == nullptr || resources.directMode == 0)
        return replay;
    // Direct mode: the replay context drives the immediate context itself.
    replay->release();
    return CDX11SynergisticGraphicsContext::createReplayContext(config, resources);
}

CDX11GraphicsContext* CDX11GraphicsDevice::createDeferredContext(const S_CONTEXT_CONFIG& initConfig,
                                                                 const S_CONTEXT_RESOURCE_CONFIG& resourceConfig,
                                                                 bool keepOutOfList) {
    if (m_gpuDevice == nullptr)
        return nullptr;
    platform::gpu::DeviceContext* deferred = nullptr;
    if (!platform::gpu::succeeded(m_gpuDevice->CreateDeferredContext(0, &deferred)))
        return nullptr;
    auto* context = new (std::nothrow) CDX11GraphicsContext(deferred);
    if (context == nullptr) {
        // Nothing has taken over the GPU context when the allocation fails, so it is released
        // here.
        deferred->Release();
        return nullptr;
    }
    context->addRef();
    if (!context->initialize(initConfig, m_deviceAllocator, nullptr) ||
        !context->createResources(resourceConfig, this, m_pending.frameCount)) {
        context->release();
        return nullptr;
    }
    if (!keepOutOfList) {
        // A second reference for the list, next to the caller's. The destructor releases it.
        context->addRef();
        m_contextList.push_back(context);
    }
    return context;
}

// ---- frames ----

void CDX11GraphicsDevice::present(const S_PRESENT_OVERRIDE* override) {
    const int64_t presentStart = getTimerCount();
    finishFrame();
    ++m_frameNumber;
    lock();
    if (platform::gpu::DeviceContext* immediate = getGpuContext())
        immediate->Flush();
    // A non-null override argument replaces both configured values together; the two sources are
    // never mixed.
    const bool useOverride = override != nullptr ? override->presentOverride : m_config.presentOverride;
    platform::gpu::SwapChain* target = override != nullptr ? override->presentSwapChain : m_config.presentSwapChain;
    if (!useOverride) {
        if (m_swapChain != nullptr)
            m_swapChain->Present(uint32_t(m_mode.syncInterval), 0);
    } else if (target != nullptr) {
        target->Present(0, 0);
    } else if (m_swapChain != nullptr) {
        // With an override but no target swap chain, the test flag makes DXGI report its status
        // without showing a frame.
        m_swapChain->Present(0, platform::gpu::kPresentTest);
    }
    unlock();
    // The frame's command lists have run: what waited for them can go.
    processReleaseQueue();
    ++m_presents;
    const int64_t presentEnd = getTimerCount();
    const int64_t frequency = std::max<int64_t>(getTimerFrequency(), 1);
    m_presentDuration = uint64_t(presentEnd - presentStart);
    // Milliseconds from the end of the previous present to the start of this one. At 10,000,000
    // ticks per second, 160,000 ticks give 16 ms. m_presentDuration stays in raw ticks and
    // includes finishFrame.
    m_cpuFrameMs = float(double(presentStart - m_presentEndTick) * 1000.0 / double(frequency));
    m_presentEndTick = presentEnd;
}

bool CDX11GraphicsDevice::setSyncInterval(int32_t interval) {
    // Negative values become 0, which presents without waiting for vertical sync. The value is
    // read at the next present.
    m_mode.syncInterval = interval < 0 ? 0 : interval;
    return true;
}

bool CDX11GraphicsDevice::setColorSpace(int32_t srgb) {
    if (m_backBuffer == nullptr || m_gpuDevice == nullptr)
        return false;
    // Both sides are reduced to sRGB or not, so going from 0 to 2 rebuilds nothing. The mode is
    // updated only after the view was replaced successfully.
    if ((m_backBuffer->m_viewVariant == 1) != (srgb == 1)) {
        // The dispatcher may still be drawing into the old view.
        waitDisplayListFence(insertDisplayListFence());
        if (!recreateSurfaceView(m_backBuffer, srgb == 1 ? 1 : 0))
            return false;
    }
    m_mode.srgb = srgb;
    return true;
}

bool CDX11GraphicsDevice::getPerfEventFunctions(void** begin, void** end) {
    // Loaded on first use and kept. A failed load leaves the handle null, so the next call tries
    // again.
    if (m_markerLibrary == nullptr) {
        m_markerLibrary = platform::LoadLibraryA("d3d9.dll");
        if (m_markerLibrary != nullptr) {
            m_markerBegin = platform::GetProcAddress(m_markerLibrary, "D3DPERF_BeginEvent");
            m_markerEnd = platform::GetProcAddress(m_markerLibrary, "D3DPERF_EndEvent");
        }
    }
    if (begin != nullptr)
        *begin = m_markerBegin;
    if (end != nullptr)
        *end = m_markerEnd;
    // Reports that the library is loaded, not that both functions were found; loadEventMarkers
    // checks the pointers as well.
    return m_markerLibrary != nullptr;
}

bool CDX11GraphicsDevice::loadEventMarkers(EventMarkerBegin& begin, EventMarkerEnd& end) {
    void* beginAddress = nullptr;
    void* endAddress = nullptr;
    const bool found = getPerfEventFunctions(&beginAddress, &endAddress);
    begin = reinterpret_cast<EventMarkerBegin>(beginAddress);
    end = reinterpret_cast<EventMarkerEnd>(endAddress);
    return found && begin != nullptr && end != nullptr;
}

platform::LResult CDX11GraphicsDevice::windowProc(platform::WindowHandle window, uint32_t message,
                                                  platform::WParam wParam, platform::LParam lParam) {
    CDX11GraphicsDevice* device = getGraphicsDevice();
    if (device == nullptr)
        return 0;
    // Acts only for a full-screen device with the flag that installed this procedure. Activation
    // restores the window and takes the output back; deactivation minimises it. The message still
    // goes on to the saved procedure.
    if (message == platform::kWmActivateApp && (device->m_config.windowFlags & 1) != 0 &&
        !device->m_config.windowParams.windowed) {
        if ((wParam & 0xFFFF) != 0) {
            platform::ShowWindow(window, platform::kSwRestore);
            if (device->m_swapChain != nullptr)
                device->m_swapChain->SetFullscreenState(true, device->m_fullScreenOutput);
        } else {
            platform::ShowWindow(window, platform::kSwMinimize);
        }
    }
    return platform::CallWindowProcA(device->m_savedProc, window, message, wParam, lParam);
}

// ---- declarations, streams and pass textures ----

CDX11VertexDeclaration* CDX11GraphicsDevice::getVertexDeclaration(const S_VERTEX_ELEMENT* elements, uint32_t count) {
    if (elements == nullptr || count == 0 || count > kMaxVertexElements)
        return nullptr;
    const int32_t hash = hashVertexElements(elements, count);
    std::lock_guard guard(m_declarationLock);
    for (CDX11VertexDeclaration* declaration : m_declarations) {
        // The hash and count reject most candidates cheaply; the byte comparison decides, since
        // different lists can share a hash.
        if (declaration->getHash() == hash && declaration->getElementCount() == count &&
            std::memcmp(declaration->getElements(), elements, count * sizeof(S_VERTEX_ELEMENT)) == 0) {
            declaration->addRef();
            return declaration;
        }
    }
    auto* declaration = new CDX11VertexDeclaration(this, elements, count, hash);
    // This reference belongs to the caller. The list takes none, so a declaration can die while
    // listed and removes itself in destroySelf.
    declaration->addRef();
    m_declarations.push_back(declaration);
    return declaration;
}

CDX11VertexDeclaration*
CDX11GraphicsDevice::extendVertexDeclaration(const CDX11VertexDeclaration* declaration,
                                             const S_VERTEX_ELEMENT* elements, uint32_t count) {
    if (declaration == nullptr || (elements == nullptr && count != 0))
        return nullptr;
    const uint32_t own = declaration->getElementCount();
    // Added in 64 bits so a huge count cannot wrap: 4 + 0xFFFFFFFF stays above the limit, where 32
    // bits would give 3 and let the copy overrun the array.
    if (own + uint64_t(count) > kMaxVertexElements)
        return nullptr;
    S_VERTEX_ELEMENT joined[kMaxVertexElements];
    declaration->copyElements(joined);
    if (count != 0)
        std::memcpy(joined + own, elements, count * sizeof(S_VERTEX_ELEMENT));
    // Goes through the shared lookup, so extending by zero elements finds an equal declaration
    // already listed.
    return getVertexDeclaration(joined, own + count);
}

void CDX11VertexDeclaration::destroySelf() {
    // The device is null once its destructor has detached the declaration. Otherwise the list
    // entry and the layouts made for this declaration must go before the memory does.
    if (m_device != nullptr) {
        m_device->forgetDeclaration(this);
        m_device->dropDeclarationLayouts(this);
    }
    delete this;
}

void CDX11GraphicsDevice::forgetDeclaration(CDX11VertexDeclaration* declaration) {
    std::lock_guard guard(m_declarationLock);
    m_declarations.erase(std::remove(m_declarations.begin(), m_declarations.end(), declaration), m_declarations.end());
}

platform::gpu::DeviceContext* CDX11GraphicsDevice::getTextureContext() { return getGpuContext(); }

void CDX11GraphicsDevice::lockTextureContext() {
    // Tests the same flag as unlockTextureContext, so the flag must not change between the two
    // calls of a pair.
    if (m_pending.lockImmediateContext)
        lock();
}

void CDX11GraphicsDevice::unlockTextureContext() {
    if (m_pending.lockImmediateContext)
        unlock();
}

} // namespace vxgl
