// The one graphics device of the process. It owns the GPU device, the immediate context, the swap
// chain and the back-buffer and depth surfaces, and it is at the same time the main recording
// context: everything drawn is recorded into its display lists, replayed by its dispatcher and
// executed and presented once per frame. It also serves the contexts (CDX11DeviceServices):
// the allocator, state objects, built-in 2D programs and the constant-buffer size table; and it
// creates textures, texture sets and textures from texture files (CDX11TextureFactory).
//
// The device also keeps the shared vertex declarations.
#pragma once

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/dx11/Texture.h"

#include "platform/display/GpuDisplay.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct VxglProbe;

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11System;
class CHeadUpDisplay;
struct S_DEBUG_CONSOLE;

// The display mode: twelve 32-bit values.
struct S_DISPLAY_MODE {
    int32_t width = 640;
    int32_t height = 480;
    // Values below 1 count as 1.
    int32_t bufferCount = 2;
    // Texture format code of the back buffer; the device always uses code 1.
    int32_t colorFormat = 0;
    // Format code of the depth buffer (5: 24-bit depth, 8-bit stencil).
    int32_t depthFormat = 5;
    int32_t syncInterval = 1;
    // Kept with the mode; the device does not read it.
    int32_t qualityLevel = 9;
    // 0, 1, 2: one, two, four samples.
    int32_t multisample = 0;
    int32_t depthWidth = 640;
    int32_t depthHeight = 480;
    // The depth buffer is a shader-readable texture.
    int32_t depthTexture = 0;
    // 1: the back buffer is written through its sRGB view.
    int32_t srgb = 1;

    S_DISPLAY_MODE() = default;
    S_DISPLAY_MODE(int32_t w, int32_t h, int32_t buffers, int32_t color, int32_t depth, int32_t sync, int32_t quality,
                   int32_t samples, int32_t depthW, int32_t depthH, bool depthTex, int32_t srgbOn)
        : width(w), height(h), bufferCount(buffers), colorFormat(color), depthFormat(depth), syncInterval(sync),
          qualityLevel(quality), multisample(samples), depthWidth(depthW > w ? depthW : w),
          depthHeight(depthH > h ? depthH : h), depthTexture(depthTex ? 1 : 0), srgb(srgbOn) {}
};

struct S_WINDOW_PARAMS {
    platform::WindowHandle outputWindow = nullptr;
    // Buffered frames: GPU timer sets, timestamp sets and GPU-fence rows.
    uint32_t frameCount = 4;
    S_CONTEXT_RESOURCE_CONFIG resources{};
    bool windowed = true;
    // Objects that call the immediate context themselves hold the device lock around it; cleared
    // when multithreadProtected is set.
    bool lockImmediateContext = false;
    platform::gpu::Output* fullScreenOutput = nullptr;
};

struct S_DEVICE_CONFIG {
    uint32_t creationFlags = 0;
    S_CONTEXT_CONFIG initConfig{};
    // A device made elsewhere, adopted as the one device.
    CDX11GraphicsDevice* existingDevice = nullptr;
    IMemoryAllocator* textureAllocator = nullptr;
    // Bit 0: every texture also gets its sRGB view.
    uint32_t viewFlags = 1;
    platform::WindowHandle focusWindow = nullptr;
    // Bit 0: replace the window procedure (activation handling in full screen).
    uint32_t windowFlags = 0;
    bool multithreadProtected = false;
    const uint32_t* featureLevels = nullptr;
    uint32_t featureLevelCount = 0;
    S_WINDOW_PARAMS windowParams{};
    bool presentOverride = false;
    platform::gpu::SwapChain* presentSwapChain = nullptr;
};

// A present target other than the configuration's.
struct S_PRESENT_OVERRIDE {
    bool presentOverride = false;
    platform::gpu::SwapChain* presentSwapChain = nullptr;
};

inline constexpr uint32_t kFeatureLevel11 = 0xB000;

class CDX11GraphicsDevice : public CDX11SynergisticGraphicsContext,
                            public CDX11DeviceServices,
                            public CDX11TextureFactory {
public:
    static constexpr uint32_t kMaxVertexElements = 32;

    // A device before createDevice: no GPU device, no swap chain. allocator may be null for a
    // device that only keeps declarations and streams.
    explicit CDX11GraphicsDevice(IMemoryAllocator* allocator = nullptr);
    ~CDX11GraphicsDevice() override;
    CDX11GraphicsDevice(const CDX11GraphicsDevice&) = delete;
    CDX11GraphicsDevice& operator=(const CDX11GraphicsDevice&) = delete;

    // Releases everything the device made and frees its block (when the last reference goes).
    void destroySelf() override;

    // Creates (first call) or resets the GPU device and swap chain for the mode; false on the
    // first failure, after which a retry starts from a clean state.
    bool createDevice(const S_DISPLAY_MODE& mode, const S_WINDOW_PARAMS* windowParams = nullptr);
    void releaseSizeDependentResources();
    void present(const S_PRESENT_OVERRIDE* override = nullptr);
    bool setSyncInterval(int32_t interval);
    bool setColorSpace(int32_t srgb);
    const S_DISPLAY_MODE& getDisplayMode() const { return m_mode; }
    CDX11GraphicsContext* createDeferredContext(const S_CONTEXT_CONFIG& initConfig,
                                                const S_CONTEXT_RESOURCE_CONFIG& resourceConfig, bool keepOutOfList);
    // The marker library's two debug-event functions: loaded on the first call that finds the
    // library (a failed load is tried again on the next call); false, both null, without it.
    bool getPerfEventFunctions(void** begin, void** end);
    bool loadEventMarkers(EventMarkerBegin& begin, EventMarkerEnd& end) override;

    // The window procedure installed with windowFlags bit 0.
    static platform::LResult windowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);

    // Observers.
    const S_DEVICE_CONFIG& getConfig() const { return m_config; }
    const S_WINDOW_PARAMS& getPendingWindowParams() const { return m_pending; }
    platform::gpu::SwapChain* getSwapChain() const { return m_swapChain; }
    CDX11Surface* getBackBuffer() const { return m_backBuffer; }
    CDX11Surface* getDepthSurface() const { return m_depthSurface; }
    float getRefreshRate() const { return m_refreshRate; }
    uint32_t getMultisampleQuality(int32_t index) const { return index >= 0 && index < 3 ? m_quality[index] : 0; }
    const std::vector<uint32_t>& getRequestedFeatureLevels() const { return m_requestedLevels; }
    bool isMultithreadProtected() const { return m_multithreadProtected; }
    uint64_t getPresentCount() const { return m_presents; }
    uint32_t getFrameNumber() const override { return m_frameNumber; }
    bool isDeviceCreated() const { return m_gpuDevice != nullptr; }
    platform::gpu::Device* getGpuDevice() const { return m_gpuDevice; }

    // ---- frame timing and the information overlay ----
    // Bracket the execution of a frame's command lists: the GPU timer set of the frame, read back
    // frameCount - 1 frames later with the contexts' timestamps and the GPU fences.
    void startGpuTimer();
    void readGpuTimer();
    // Prints the banner and, by level, the frame figures through the console (none set: nothing).
    void drawInfo();
    // Level 0: the banner line only; 1: also the frame lines; 2 and above: also the platform lines.
    void setInfoPrinter(S_DEBUG_CONSOLE* console, int32_t level);
    void setShowListInfo(bool on) { m_showListInfo = on; }
    // Takes a reference to the new overlay object and drops the old one's.
    void setOverlay(CHeadUpDisplay* overlay);
    CHeadUpDisplay* getOverlay() const { return m_overlay; }
    S_DEBUG_CONSOLE* getInfoConsole() const { return m_console; }
    int32_t getInfoLevel() const { return m_infoLevel; }
    float getCpuFrameTime() const { return m_cpuFrameMs; }
    float getGpuFrameTime() const { return m_gpuFrameMs; }
    uint64_t getPresentDuration() const { return m_presentDuration; }
    uint32_t getTimerSetIndex() const { return m_timerSet; }
    // The draw calls the last overlay counted: 2D batches and other draws.
    uint32_t getInfoDraws2D() const { return m_infoDraws2D; }
    uint32_t getInfoDraws3D() const { return m_infoDraws3D; }

    // ---- declarations, streams and pass textures ----
    // A declaration with the caller's reference: an existing one with the same elements, or a new
    // one. Null when count is 0, above 32, or elements is null.
    CDX11VertexDeclaration* getVertexDeclaration(const S_VERTEX_ELEMENT* elements, uint32_t count);
    // The declaration of the given one's elements followed by count more (at most 32 in all, else
    // null), shared as getVertexDeclaration shares it.
    CDX11VertexDeclaration* extendVertexDeclaration(const CDX11VertexDeclaration* declaration,
                                                    const S_VERTEX_ELEMENT* elements, uint32_t count);
    // Called by a declaration as its last reference goes.
    void forgetDeclaration(CDX11VertexDeclaration* declaration);
    // ---- release queue ----
    // Objects whose destruction waits for the next present. Kinds 4 (texture set), 14 (vertex
    // declaration) and 15 (input-layout set) leave their device list at once; 5 is a surface; other
    // kinds up to 18 are destroyed as they are; higher kinds are dropped unreleased.
    enum ReleaseKind : int32_t {
        RELEASE_TEXTURE_SET = 4,
        RELEASE_SURFACE = 5,
        RELEASE_VERTEX_DECLARATION = 14,
        RELEASE_INPUT_LAYOUT_SET = 15,
        RELEASE_KIND_LAST = 18,
    };
    void releaseLater(int32_t kind, CResource* object);
    // Destroys every queued object (run by present and releaseSizeDependentResources).
    void processReleaseQueue();

    // ---- buffers ----
    // Vertex streams: usage 0 default, 1 dynamic and CPU-writable; initialData may be null. Null
    // for size 0, another usage or when the GPU refuses the buffer. Stream-output streams can also
    // be written by the geometry stage.
    CDX11VertexStream* createVertexStream(const void* initialData, uint32_t size, int32_t usage);
    CDX11VertexStream* createStreamOutStream(const void* initialData, uint32_t size, int32_t usage);
    // A stream set of count 24-byte 2D vertices; usage 0 fills it through staging copies, 1 maps the
    // dynamic stream itself.
    CDX112DStreamset* create2DStreamset(int32_t kind, uint32_t count, int32_t usage);
    // Index formats: 1 sixteen-bit, 2 thirty-two-bit; usage 0 default, 1 dynamic. Null for another
    // format or usage (nothing is made) or when the GPU refuses the buffer.
    CDX11IndexStream* createIndexStream(const void* initialData, uint32_t size, int32_t format, int32_t usage);
    // A larger index stream of indexCount indices in the format and usage of stream: its indices
    // first, then the added ones from tail (indexCount minus its count indices) or zeros when tail
    // is null. Null, the old stream untouched, when indexCount is not larger, the old stream
    // cannot be read or the GPU refuses the buffer.
    CDX11IndexStream* growIndexStream(CDX11IndexStream* stream, uint32_t indexCount, const void* tail);
    // A dynamic constant buffer of size bytes (the GPU buffer rounded up to 16) with a size-byte CPU
    // shadow; null for size 0 or when the GPU refuses it.
    CDX11ConstantBuffer* createConstantBuffer(uint32_t size);
    // General buffers; usage index 0 default, 1 immutable, 2 dynamic, 3 staging. Views are made
    // for the shader-resource and unordered-access bind flags.
    CDX11Buffer* createTypedBuffer(const void* initialData, uint32_t size, int32_t formatIndex, int32_t usage,
                                   uint32_t bindFlags, bool indirectArgs);
    // A second buffer record over the same GPU buffer with typed views of formatIndex: view flags
    // 8 make a shader view, 0x80 an unordered-access view. Null when a view cannot be made.
    static constexpr uint32_t kAliasShaderView = 8;
    static constexpr uint32_t kAliasUnorderedView = 0x80;
    CDX11Buffer* createTypedBufferAlias(CDX11Buffer* existing, int32_t formatIndex, uint32_t viewFlags);
    CDX11Buffer* createRawBuffer(const void* initialData, uint32_t size, int32_t usage, uint32_t bindFlags,
                                 bool indirectArgs);
    CDX11Buffer* createStructuredBuffer(const void* initialData, uint32_t size, uint32_t stride, int32_t usage,
                                        uint32_t bindFlags);

    // The shader-readable depth buffer (a mode with depthTexture), or null.
    CDX11Texture* getDepthTexture() const { return m_depthTexture; }
    // Texture locks go through the immediate context, under the device lock when asked for.
    platform::gpu::DeviceContext* getTextureContext() override;
    void lockTextureContext() override;
    void unlockTextureContext() override;
    uint32_t getBackBufferWidth() const { return m_backBufferWidth; }
    uint32_t getBackBufferHeight() const { return m_backBufferHeight; }
    int32_t getBackBufferFormat() const { return m_backBufferFormat; }
    void setBackBuffer(uint32_t width, uint32_t height, int32_t format) {
        m_backBufferWidth = width;
        m_backBufferHeight = height;
        m_backBufferFormat = format;
    }

protected:
    CDX11GraphicsContext* createReplayContext(const S_CONTEXT_CONFIG& config,
                                              const S_CONTEXT_RESOURCE_CONFIG& resources) override;
    void readGpuTimers() override { readGpuTimer(); }
    void startGpuFrameTimer() override { startGpuTimer(); }
    void startFrameTimer() override { startGpuTimer(); }
    void readFrameTimer() override { readGpuTimer(); }
    void recordFrameOverlay() override { drawInfo(); }
    platform::gpu::View* makeAlternativeView(const S_TEXTURE_DATA& record, uint32_t format) override {
        return makeReinterpretView(record, int32_t(format));
    }

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    friend CDX11GraphicsDevice* createGraphicsDevice(const S_DEVICE_CONFIG* config, IMemoryAllocator* allocator);

    bool createSwapChain(const S_DISPLAY_MODE& mode);
    void queryMultisampleQualities();
    // Switches the runtime's multithread protection of the immediate context on; false when the
    // interface is refused or the setting does not hold.
    bool protectImmediateContext(platform::gpu::DeviceContext* immediate);
    bool makeBackBuffer(const S_DISPLAY_MODE& mode);
    bool makeDepthBuffer(const S_DISPLAY_MODE& mode);
    bool makeTimerQueries(uint32_t frameCount);
    CDX11VertexStream* makeVertexStream(const void* initialData, uint32_t size, int32_t usage, uint32_t bindFlags);
    uint32_t backBufferFormat(int32_t srgb) const;

    IMemoryAllocator* m_deviceAllocator;
    // The engine system the device holds a reference on, so that its lock outlives the device.
    CDX11System* m_heldSystem = nullptr;
    // The marker library and its two functions, null until a call finds them.
    void* m_markerLibrary = nullptr;
    void* m_markerBegin = nullptr;
    void* m_markerEnd = nullptr;
    S_DEVICE_CONFIG m_config{};
    S_WINDOW_PARAMS m_pending{};
    S_DISPLAY_MODE m_mode{};
    platform::gpu::Device* m_gpuDevice = nullptr;
    platform::gpu::SwapChain* m_swapChain = nullptr;
    platform::gpu::Output* m_fullScreenOutput = nullptr;
    // Deferred contexts created into the device's list (the device itself heads it).
    std::vector<CDX11GraphicsContext*> m_contextList;
    float m_refreshRate = 60.0f;
    uint32_t m_quality[3] = {};
    platform::WindowProc m_savedProc = nullptr;
    platform::WindowHandle m_procWindow = nullptr;
    CDX11Surface* m_backBuffer = nullptr;
    CDX11Surface* m_depthSurface = nullptr;
    CDX11Texture* m_depthTexture = nullptr;
    platform::gpu::Query** m_timerQueries = nullptr;
    uint32_t m_timerSets = 0;
    // Sets whose queries were ended since they were made (the others cannot be waited for).
    std::vector<bool> m_timerIssued;
    uint32_t m_timerSet = 0;
    // Set by the start (on the dispatcher thread in direct mode), cleared by the read-back.
    std::atomic<bool> m_timerStarted = false;
    float m_gpuFrameMs = 0.0f;
    float m_cpuFrameMs = 0.0f;
    uint64_t m_presentDuration = 0;
    S_DEBUG_CONSOLE* m_console = nullptr;
    int32_t m_infoLevel = 0;
    bool m_showListInfo = true;
    uint64_t m_lastInfoTick = 0;
    CHeadUpDisplay* m_overlay = nullptr;
    uint32_t m_infoDraws2D = 0;
    uint32_t m_infoDraws3D = 0;
    bool m_multithreadProtected = false;
    std::vector<uint32_t> m_requestedLevels;
    uint64_t m_presents = 0;
    uint32_t m_frameNumber = 0;
    int64_t m_presentEndTick = 0;
    CDX11CriticalSection* m_deviceLock = nullptr;

    struct S_RELEASE_ENTRY {
        int32_t kind;
        CResource* object;
    };
    std::mutex m_releaseLock;
    std::vector<S_RELEASE_ENTRY> m_releaseQueue;
    std::mutex m_declarationLock;
    std::vector<CDX11VertexDeclaration*> m_declarations;
    uint32_t m_backBufferWidth = 1280;
    uint32_t m_backBufferHeight = 720;
    // The device's format code of the back buffer: 1, four 8-bit channels (B8G8R8A8). Code 28
    // would be B5G6R5, which the targets made in the back buffer's format would band with.
    int32_t m_backBufferFormat = 1;
};

// The one device: created on the first call (one reference for the caller); later calls add a
// reference to it. Null when the allocator is missing or not thread-safe, or creation fails.
CDX11GraphicsDevice* createGraphicsDevice(const S_DEVICE_CONFIG* config = nullptr,
                                          IMemoryAllocator* allocator = nullptr);
// The one device, or null; no reference is added.
CDX11GraphicsDevice* getGraphicsDevice();
// Installs a device made elsewhere as the one device (null clears it), as existingDevice does.
void setGraphicsDevice(CDX11GraphicsDevice* device);

} // namespace vxgl
