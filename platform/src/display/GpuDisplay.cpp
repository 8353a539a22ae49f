// The display side of the GPU seam: outputs, the swap chain with its back buffers, presents paced
// to the configured frame rate, and the PNG dump of the back buffer.
#include "platform/display/GpuDisplay.h"

#include "platform/system/Environment.h"
#include "platform/gpu/GpuTest.h"
#include "platform/system/SystemAllocations.h"

#include "../gpu/GpuInternals.h"
#include "../window/SdlWindow.h"
#include "PresentPacing.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "DisplayRecords.h"

namespace platform::gpu {

std::mutex g_displayLock;

namespace {

DisplayControls g_controls;
// Whether this thread's presents count as frames (setThreadPresentsCounted).
thread_local bool t_presentsCounted = true;
std::atomic<int64_t> g_liveSwapChains{0};

constexpr uint32_t kDefaultFramesPerSecond = 60;

// NERITH_FPS: the frame rate of the refresh sources and of paced presents (0: no pacing).
uint32_t configuredFramesPerSecond() {
    const std::string text = GetEnvironmentVariableA("NERITH_FPS");
    if (text.empty())
        return kDefaultFramesPerSecond;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() && *end == 0 && value >= 0 && value <= 1000)
        return uint32_t(value);
    reportReplacedSetting("NERITH_FPS", text, "a whole number from 0 to 1000",
                          std::to_string(kDefaultFramesPerSecond));
    return kDefaultFramesPerSecond;
}

void configuredScreenSize(uint32_t* width, uint32_t* height) {
    *width = 1920;
    *height = 1080;
    const std::string text = GetEnvironmentVariableA("NERITH_SCREEN");
    int w = 0, h = 0;
    char extra = 0;
    if (!text.empty() && std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) == 2 && w > 0 && h > 0) {
        *width = uint32_t(w);
        *height = uint32_t(h);
    }
}

// NERITH_GPU_DUMP_FRAMES: the presents to dump, as comma-separated whole numbers counted from 1
// (empty: every 60th). A list that does not read is reported and replaced by every 60th.
std::vector<uint64_t> configuredDumpFrames() {
    return presentListSetting("NERITH_GPU_DUMP_FRAMES", "every 60th");
}

// Writes rows of 32-bit B8G8R8A8 or R8G8B8A8 texels as an RGB PNG, as the screen shows them (a
// present ignores the back buffer's alpha); false on any failure.
bool writeDisplayPng(const std::string& path, const uint8_t* texels, uint32_t width, uint32_t height,
                     uint32_t rowPitch, bool bgra) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // A dump is read back once (by the picture tests, or by a person) and then thrown away or
    // packed anew: zlib's fastest level deflates a game frame in about a seventh of the default
    // level's time, into a file about a fifth larger.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows keep their fourth byte: libpng drops it as it writes.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    if (bgra)
        png_set_bgr(png);
    for (uint32_t row = 0; row < height; ++row)
        png_write_row(png, const_cast<png_bytep>(texels + size_t(row) * rowPitch));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

DisplayControls& displayControls() { return g_controls; }

int64_t liveSwapChains() { return g_liveSwapChains.load(); }

bool GetCompositionRefreshRate(Rational* rate) {
    if (g_controls.failComposition || rate == nullptr)
        return false;
    *rate = {configuredFramesPerSecond(), 1};
    return true;
}

bool GetCurrentDisplaySettings(uint32_t* width, uint32_t* height, uint32_t* frequency) {
    if (g_controls.failDisplaySettings)
        return false;
    configuredScreenSize(width, height);
    *frequency = configuredFramesPerSecond();
    return true;
}

Result GetDeviceAdapter(Device* device, Adapter** adapter) {
    if (device == nullptr || adapter == nullptr)
        return kErrorInvalidArg;
    *adapter = new Adapter();
    return kOk;
}

Result GetAdapterFactory(Adapter* adapter, Factory** factory) {
    if (adapter == nullptr || factory == nullptr)
        return kErrorInvalidArg;
    *factory = new Factory();
    return kOk;
}

Result CheckMultisampleQualityLevels(Device* device, uint32_t format, uint32_t samples, uint32_t* levels) {
    if (device == nullptr || levels == nullptr)
        return kErrorInvalidArg;
    *levels = 0;
    if (formatBytes(format) == 0)
        return kOk;
    *levels = samples == 1 ? 1 : samples == 2 ? g_controls.levels2 : samples == 4 ? g_controls.levels4 : 0;
    return kOk;
}

Result CheckFormatSupport(Device* device, uint32_t format, uint32_t* support) {
    if (device == nullptr || support == nullptr)
        return kErrorInvalidArg;
    *support = 0;
    if (formatBytes(format) == 0)
        return kErrorInvalidArg;
    *support = kFormatSupportTexture2D | kFormatSupportTextureCube;
    // Depth formats and the formats that read depth-stencil data make no volumes.
    static constexpr uint32_t kDepthOnly[] = {19, 20, 21, 22, kFormatD32Float, 44, kFormatD24UnormS8Uint, 46, 47,
                                              kFormatD16Unorm};
    if (std::find(std::begin(kDepthOnly), std::end(kDepthOnly), format) == std::end(kDepthOnly))
        *support |= kFormatSupportTexture3D;
    return kOk;
}

Result Adapter::EnumOutputs(uint32_t index, Output** output) {
    if (output == nullptr)
        return kErrorInvalidArg;
    if (index != 0)
        return kErrorNotFound;
    *output = new Output();
    return kOk;
}

Result Output::GetDisplayModeList(uint32_t format, uint32_t, uint32_t* count, ModeDesc* modes) {
    if (count == nullptr)
        return kErrorInvalidArg;
    std::lock_guard guard(g_displayLock);
    if (g_controls.refuseModeList)
        return kErrorNotFound;
    std::vector<ModeDesc> list = g_controls.modes;
    if (!g_controls.overrideModes) {
        ModeDesc mode;
        configuredScreenSize(&mode.Width, &mode.Height);
        mode.RefreshRate = {configuredFramesPerSecond(), 1};
        mode.Format = format;
        list = {mode};
    }
    if (modes == nullptr) {
        *count = uint32_t(list.size());
        return kOk;
    }
    const uint32_t copied = *count < list.size() ? *count : uint32_t(list.size());
    for (uint32_t i = 0; i < copied; ++i)
        modes[i] = list[i];
    *count = copied;
    return kOk;
}

Result Output::FindClosestMatchingMode(const ModeDesc* mode, ModeDesc* closest, Device*) {
    if (mode == nullptr || closest == nullptr)
        return kErrorInvalidArg;
    if (g_controls.failClosestMode)
        return kErrorNotFound;
    *closest = *mode;
    if (closest->RefreshRate.Numerator == 0)
        closest->RefreshRate = {configuredFramesPerSecond(), 1};
    return kOk;
}

void setThreadPresentsCounted(bool counted) {
    t_presentsCounted = counted;
}

Result Factory::CreateSwapChain(Device* device, const SwapChainDesc* desc, SwapChain** swapChain) {
    if (device == nullptr || desc == nullptr || swapChain == nullptr || desc->BufferCount == 0 ||
        desc->BufferDesc.Width == 0 || desc->BufferDesc.Height == 0)
        return kErrorInvalidArg;
    auto* chain = new SwapChain();
    chain->m_device = device;
    device->AddRef();
    chain->m_desc = *desc;
    chain->m_fullScreen = !desc->Windowed;
    chain->m_dumpFolder = GetEnvironmentVariableA("NERITH_GPU_DUMP");
    if (!chain->m_dumpFolder.empty())
        chain->m_dumpFrames = configuredDumpFrames();
    device->internals().timeline->setCompleteOnFlush();
    g_liveSwapChains.fetch_add(1);
    // A window on the desktop goes full screen with a swap chain made full screen.
    if (chain->m_fullScreen && desc->OutputWindow != nullptr)
        desktop::setDesktopFullScreen(desc->OutputWindow, true);
    if (!chain->makeBuffers()) {
        chain->Release();
        return kErrorOutOfMemory;
    }
    // A device whose executor shows frames does so in a window on the desktop; otherwise (and
    // on the recorder) the back buffers are all there is.
    if (desc->OutputWindow != nullptr && desktop::sdlWindowOf(desc->OutputWindow) != nullptr) {
        std::string why;
        chain->m_presenter = device->internals().executor->showIn(desc->OutputWindow, &why).release();
        if (chain->m_presenter != nullptr)
            chain->m_pacing = new PresentPacing();
        else if (!why.empty())
            std::fprintf(stderr, "gpu: the window shows no frames: %s\n", why.c_str());
    }
    *swapChain = chain;
    return kOk;
}

Result Factory::MakeWindowAssociation(WindowHandle, uint32_t flags) {
    g_controls.associationFlags = flags;
    return kOk;
}

SwapChain::~SwapChain() {
    if (!m_buffers.empty() && m_presents > 0)
        dump(true);
    if (m_presenter != nullptr && m_pacing != nullptr) {
        // What the window showed, how often its swapchain was made, how far apart its latest
        // pictures came and what paced its presents.
        std::fprintf(stderr, "nerith: window: %llu frames shown, swapchain made %llu times (last %ux%u); %s\n",
                     static_cast<unsigned long long>(m_presenter->presented()),
                     static_cast<unsigned long long>(m_presenter->outputsMade()), m_presenter->width(),
                     m_presenter->height(), m_pacing->describe().c_str());
    }
    delete m_presenter;
    delete m_pacing;
    for (Texture2D* buffer : m_buffers)
        buffer->Release();
    if (m_device != nullptr)
        m_device->Release();
    g_liveSwapChains.fetch_sub(1);
}

bool SwapChain::makeBuffers() {
    Texture2DDesc desc;
    desc.Width = m_desc.BufferDesc.Width;
    desc.Height = m_desc.BufferDesc.Height;
    desc.Format = m_desc.BufferDesc.Format;
    desc.SampleCount = m_desc.Sample.Count;
    desc.BindFlags = kBindRenderTarget | kBindShaderResource;
    for (uint32_t i = 0; i < m_desc.BufferCount; ++i) {
        Texture2D* buffer = nullptr;
        if (!succeeded(m_device->CreateTexture2D(&desc, nullptr, &buffer)))
            return false;
        m_buffers.push_back(buffer);
    }
    return true;
}

Result SwapChain::GetBuffer(uint32_t index, Texture2D** texture) {
    if (texture == nullptr || index >= m_buffers.size())
        return kErrorInvalidArg;
    m_buffers[index]->AddRef();
    *texture = m_buffers[index];
    return kOk;
}

Result SwapChain::ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, uint32_t format, uint32_t) {
    // A back buffer still referenced elsewhere (a view, a surface) cannot be replaced.
    for (Texture2D* buffer : m_buffers) {
        buffer->AddRef();
        if (buffer->Release() > 1)
            return kErrorInvalidCall;
    }
    const SwapChainDesc previous = m_desc;
    if (count != 0)
        m_desc.BufferCount = count;
    if (width != 0)
        m_desc.BufferDesc.Width = width;
    if (height != 0)
        m_desc.BufferDesc.Height = height;
    if (format != kFormatUnknown)
        m_desc.BufferDesc.Format = format;
    for (Texture2D* buffer : m_buffers)
        buffer->Release();
    m_buffers.clear();
    if (!makeBuffers()) {
        for (Texture2D* buffer : m_buffers)
            buffer->Release();
        m_buffers.clear();
        m_desc = previous;
        makeBuffers();
        return kErrorOutOfMemory;
    }
    if (m_presenter != nullptr)
        m_presenter->resized();
    return kOk;
}

Result SwapChain::SetFullscreenState(bool fullScreen, Output*) {
    m_fullScreen = fullScreen;
    m_desc.Windowed = !fullScreen;
    if (m_desc.OutputWindow != nullptr)
        desktop::setDesktopFullScreen(m_desc.OutputWindow, fullScreen);
    if (m_presenter != nullptr)
        m_presenter->resized();
    return kOk;
}

Result SwapChain::Present(uint32_t syncInterval, uint32_t flags) {
    m_lastSync = syncInterval;
    m_lastFlags = flags;
    if ((flags & kPresentTest) != 0)
        return kOk;
    const bool counted = t_presentsCounted;
    if (counted) {
        ++m_presents;
        m_device->internals().countedPresents.fetch_add(1, std::memory_order_relaxed);
    }
    // The frame reaches the screen only after the GPU has done its work: the executor ends the
    // frame (a Vulkan device submits it; its back buffer is read back only when it is dumped), and
    // the GPU work ended so far completes.
    m_device->internals().executor->present(counted);
    // A window's swapchain shows the frame and waits for the display's refresh (FIFO), which then
    // paces the frames. The NERITH_FPS beat below sleeps only where that does not happen: without
    // a window, for a present the window did not show, and while the presentation engine is
    // measured not to wait (PresentPacing).
    using Clock = std::chrono::steady_clock;
    auto nowNs = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    };
    bool shown = false;
    if (m_presenter != nullptr && !m_buffers.empty())
        shown = m_presenter->present(*m_buffers[0]);
    const uint32_t fps = configuredFramesPerSecond();
    const int64_t interval = syncInterval >= 1 && fps > 0 ? 1000000000ll * syncInterval / fps : 0;
    bool paced = interval > 0 && !g_controls.noPacing;
    // The time since the last present ended: this frame's own, before any sleep of the ceiling's.
    const int64_t work = m_lastPresentEndNs == 0 ? -1 : nowNs() - m_lastPresentEndNs;
    if (paced && m_presenter != nullptr && m_pacing != nullptr)
        paced =
            m_pacing->ceilingApplies(shown, work, m_presenter->refreshIntervalNs() * syncInterval, interval);
    if (paced) {
        const int64_t now = nowNs();
        // A present late by a whole interval starts a new beat.
        if (m_nextPresentNs == 0 || now - m_nextPresentNs > interval)
            m_nextPresentNs = now;
        if (m_nextPresentNs > now)
            std::this_thread::sleep_for(std::chrono::nanoseconds(m_nextPresentNs - now));
        m_nextPresentNs += interval;
    } else {
        m_nextPresentNs = 0;
    }
    const int64_t end = nowNs();
    if (shown && m_pacing != nullptr)
        m_pacing->recordShown(m_lastPresentEndNs == 0 ? -1 : end - m_lastPresentEndNs, work);
    m_lastPresentEndNs = end;
    const bool chosen =
        counted &&
        (m_dumpFrames.empty() ? m_presents % 60 == 0
                              : std::binary_search(m_dumpFrames.begin(), m_dumpFrames.end(), m_presents));
    if (chosen)
        dump(false);
    return kOk;
}

void SwapChain::dump(bool last) {
    if (m_dumpFolder.empty() || m_buffers.empty())
        return;
    Texture2D* buffer = m_buffers[0];
    const uint32_t format = buffer->GetDesc().Format;
    const bool bgra = format == kFormatB8G8R8A8Unorm || format == kFormatB8G8R8A8UnormSrgb;
    if (!bgra && format != kFormatR8G8B8A8Unorm && format != kFormatR8G8B8A8UnormSrgb)
        return;
    // The dump is the platform layer's own diagnostic: the frame read back and its PNG come from the
    // system allocator, not from the program's heaps, whose sizes are planned for the program's
    // data (a frame's bytes are larger than the largest block a long run's heap may have left).
    platform::SystemAllocationScope scope;
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%06llu%s.png", static_cast<unsigned long long>(m_presents),
                  last ? "-last" : "");
    GpuTest test(m_device);
    const std::vector<uint8_t> texels = test.subresourceBytes(buffer, 0);
    const uint32_t pitch = buffer->rowPitch(0);
    if (texels.size() < size_t(pitch) * buffer->GetDesc().Height ||
        !writeDisplayPng(m_dumpFolder + name, texels.data(), buffer->GetDesc().Width, buffer->GetDesc().Height, pitch,
                         bgra))
        std::fprintf(stderr, "gpu: could not write the back buffer to %s%s\n", m_dumpFolder.c_str(), name);
}

} // namespace platform::gpu
