// The display side of the GPU seam, shaped after the DXGI calls the graphics device makes: the
// factory, adapter and output of a device (with a mode list tests can set), multisample quality
// levels, the swap chain with real back buffers, and the two refresh-rate sources.
//
// The swap chain counts presents and, with a sync interval of 1 or more, paces them to the frame
// rate NERITH_FPS gives (60 when unset; 0 does not wait). Presenting completes the GPU work ended
// so far, as a real swap chain's frame does. NERITH_GPU_DUMP=folder writes the back buffer as
// "frame-NNNNNN.png" every 60th present (or at the presents NERITH_GPU_DUMP_FRAMES lists, such as
// "300,540") and at the swap chain's end. On a device whose executor can show frames (the Vulkan
// executor) and whose output window is on the desktop, each present also shows the back buffer in
// the window (through a Vulkan swapchain, FIFO, which waits for the display's refresh and so paces
// the frames; the NERITH_FPS beat sleeps only for presents the window did not show and while the
// display is measured not to wait).
#pragma once

#include "platform/gpu/Gpu.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gpu {

class PresentPacing;
class WindowOutput;

inline constexpr Result kErrorNotFound = int32_t(0x887A0002u);
inline constexpr Result kErrorInvalidCall = int32_t(0x887A0001u);
// Present flag: test whether presenting would work, show nothing.
inline constexpr uint32_t kPresentTest = 0x1;
// MakeWindowAssociation flag: no Alt+Enter switch.
inline constexpr uint32_t kNoAltEnter = 0x2;
inline constexpr uint32_t kUsageShaderInput = 0x10;
inline constexpr uint32_t kUsageRenderTargetOutput = 0x20;
inline constexpr uint32_t kSwapEffectDiscard = 0;

struct Rational {
    uint32_t Numerator = 0;
    uint32_t Denominator = 0;
};
struct ModeDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    Rational RefreshRate;
    uint32_t Format = kFormatUnknown;
    uint32_t ScanlineOrdering = 0;
    uint32_t Scaling = 0;
};
struct SampleDesc {
    uint32_t Count = 1;
    uint32_t Quality = 0;
};
struct SwapChainDesc {
    ModeDesc BufferDesc;
    SampleDesc Sample;
    uint32_t BufferUsage = 0;
    uint32_t BufferCount = 1;
    WindowHandle OutputWindow = nullptr;
    bool Windowed = true;
    uint32_t SwapEffect = kSwapEffectDiscard;
    uint32_t Flags = 0;
};

class Output;
class SwapChain;

// One display output: its mode list (by default one mode per format asked, of the screen size at
// the frame rate) and the closest-mode search.
class Output final : public Object {
public:
    // count receives the number of modes; with modes, up to *count are copied. Fails with
    // kErrorNotFound when modes are being refused.
    Result GetDisplayModeList(uint32_t format, uint32_t flags, uint32_t* count, ModeDesc* modes);
    Result FindClosestMatchingMode(const ModeDesc* mode, ModeDesc* closest, Device* device);

private:
    friend class Adapter;
    Output() : Object(Kind::Device) {}
};

class Adapter final : public Object {
public:
    // Output 0 exists; any other index fails with kErrorNotFound.
    Result EnumOutputs(uint32_t index, Output** output);

private:
    friend Result GetDeviceAdapter(Device* device, Adapter** adapter);
    Adapter() : Object(Kind::Device) {}
};

class Factory final : public Object {
public:
    // A swap chain whose back buffers are textures of the device (render target and shader input).
    Result CreateSwapChain(Device* device, const SwapChainDesc* desc, SwapChain** swapChain);
    Result MakeWindowAssociation(WindowHandle window, uint32_t flags);

private:
    friend Result GetAdapterFactory(Adapter* adapter, Factory** factory);
    Factory() : Object(Kind::Device) {}
};

// IDXGIDevice1::GetAdapter and IDXGIAdapter::GetParent.
Result GetDeviceAdapter(Device* device, Adapter** adapter);
Result GetAdapterFactory(Adapter* adapter, Factory** factory);
// Quality levels of a sample count for a format: 1 for one sample; 2 and 4 samples as set.
Result CheckMultisampleQualityLevels(Device* device, uint32_t format, uint32_t samples, uint32_t* levels);
// ID3D11Device::CheckFormatSupport: the FormatSupport bits of a format. Every format the seam
// stores works for 2D and cube textures; the seam has no volume textures. kErrorInvalidArg (and
// no bits) for a format it does not store.
Result CheckFormatSupport(Device* device, uint32_t format, uint32_t* support);

// Whether the calling thread's presents from now on count as frames (presentCount,
// NERITH_GPU_DUMP_FRAMES, NERITH_GPU_RENDER_FRAMES); they do unless the thread says otherwise. A
// thread that presents as often as the clock says (a loading screen drawing while the frame loop
// stalls) sets false: its pictures are shown but not numbered, so a seeded run numbers its frames
// the same every time.
void setThreadPresentsCounted(bool counted);

class SwapChain final : public Object {
public:
    // Back buffer 0 with one more reference.
    Result GetBuffer(uint32_t index, Texture2D** texture);
    // Refused (kErrorInvalidCall) while a back buffer is referenced outside the swap chain.
    Result ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, uint32_t format, uint32_t flags);
    Result SetFullscreenState(bool fullScreen, Output* output);
    Result Present(uint32_t syncInterval, uint32_t flags);
    const SwapChainDesc& GetDesc() const { return m_desc; }
    bool isFullScreen() const { return m_fullScreen; }
    // The counted presents (setThreadPresentsCounted): the frames NERITH_GPU_DUMP_FRAMES and
    // NERITH_GPU_RENDER_FRAMES name.
    uint64_t presentCount() const { return m_presents; }
    uint32_t lastSyncInterval() const { return m_lastSync; }
    uint32_t lastPresentFlags() const { return m_lastFlags; }

private:
    friend class Factory;
    SwapChain() : Object(Kind::Device) {}
    ~SwapChain() override;
    bool makeBuffers();
    void dump(bool last);
    Device* m_device = nullptr;
    SwapChainDesc m_desc;
    std::vector<Texture2D*> m_buffers;
    bool m_fullScreen = false;
    uint64_t m_presents = 0;
    uint32_t m_lastSync = 0;
    uint32_t m_lastFlags = 0;
    int64_t m_nextPresentNs = 0;
    // When the last present (its sleep included) ended, and how a window's presents are paced.
    int64_t m_lastPresentEndNs = 0;
    // With a window presenter (owned): whether the display or the NERITH_FPS ceiling paces.
    PresentPacing* m_pacing = nullptr;
    std::string m_dumpFolder;
    std::vector<uint64_t> m_dumpFrames; // sorted; empty: every 60th
    // On a device that shows frames in a desktop output window: the window's output (owned).
    WindowOutput* m_presenter = nullptr;
};

// Refresh-rate sources: the compositor's timing (NERITH_FPS as the rate) and the current display
// settings of the output (the screen size of NERITH_SCREEN at NERITH_FPS). Each answers false
// while it is made to fail.
bool GetCompositionRefreshRate(Rational* rate);
bool GetCurrentDisplaySettings(uint32_t* width, uint32_t* height, uint32_t* frequency);

// Test controls of the display side (process-wide).
struct DisplayControls {
    bool failComposition = false;
    bool failDisplaySettings = false;
    bool failClosestMode = false;
    bool refuseModeList = false;
    // Set: the mode list of every format is exactly this list (may be empty).
    bool overrideModes = false;
    std::vector<ModeDesc> modes;
    // Quality levels answered for 2 and 4 samples (0: unsupported).
    uint32_t levels2 = 1;
    uint32_t levels4 = 1;
    // Presents do not wait for the frame rate.
    bool noPacing = false;
    // The flags of the last MakeWindowAssociation.
    uint32_t associationFlags = 0;
};
DisplayControls& displayControls();
// Back to the defaults; only tests reset them (defined by the test-support library
// nerith_platform_controls).
void resetDisplayControls();
// Swap chains alive now (tests check the shut-down).
int64_t liveSwapChains();

} // namespace platform::gpu
