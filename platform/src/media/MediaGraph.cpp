// The media graph: graph, renderers, controls, surfaces and the scripted test source.
#include "platform/media/MediaGraph.h"
#include "platform/media/MediaGraphTest.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

namespace platform::media {

namespace {

// Plays a media source against a stream clock counted in 100 ns ticks. RenderFile opens the
// source, puts a decoder in front of an audio renderer and readies the stream; Run starts the
// clock. From then on pump hands due frames to the VideoRenderer, which copies them into surfaces
// from the application's allocator and calls its presenter. Pump runs on a streaming thread, or on
// the caller of advanceMediaTime when the graph keeps manual time. The control, seeking and audio
// objects share the graph's Impl and its lock, which is released while a frame is being presented.
std::atomic<int64_t> g_liveMediaObjects{0};
// Null means no factory was installed, and currentSource then falls back to the built-in one.
// Installing null therefore brings the built-in source back.
std::atomic<MediaSourceFactory> g_installedSource{nullptr};
// A graph copies manualTime when it is constructed, so changing it later does not affect that
// graph. intermediateAnswers is read afresh at each state change.
MediaTestControls g_mediaControls;

// Guards both the handle table and the next handle number.
std::mutex g_mediaSharedLock;
// Holds plain pointers without a reference, so an entry must not outlive its surface: ~Surface
// removes it.
std::map<SharedHandle, Surface*> g_mediaSharedSurfaces;
// Counts up for each shared surface and is not wound back when one dies, so a stale handle finds
// nothing instead of a newer surface.
SharedHandle g_mediaNextHandle = 0x1000;

constexpr uint32_t kMediaMaxSurfaces = 16;
constexpr const char16_t* kMediaDefaultAudioRenderer = u"Default DirectSound Device";

// Steady clock in 100 ns ticks, the unit of the graph's times: one second is 10,000,000. Being
// steady, it does not jump when the system time is changed.
int64_t mediaSteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

// Turns each 16-bit unit into one, two or three UTF-8 bytes by its size. The path must be non-null
// and end in a zero unit; an empty path gives an empty string.
std::string mediaNarrowPath(const char16_t* path) {
    std::string out;
    for (const char16_t* at = path; *at != 0; ++at) {
        const uint32_t c = *at;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 + 6 bits: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes carry 4 + 6 + 6 bits: 0x20AC gives 0xE2, 0x82, 0xAC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A filter standing for an audio renderer found by name; it takes what arrives at its input.
class AudioRendererFilter final : public BaseFilter {
public:
    explicit AudioRendererFilter(const std::u16string& name) {
        m_name = name;
        addPin(false);
        g_liveMediaObjects.fetch_add(1);
    }
    ~AudioRendererFilter() override { g_liveMediaObjects.fetch_sub(1); }
};

constexpr std::u16string_view kHiResOutputProperty = u"_HIRESOUTPUT";
// The decoder's usual output: 16-bit samples, at most two channels.
constexpr uint16_t kPlainOutputBits = 16;
constexpr uint16_t kPlainOutputChannels = 2;

// The DMO audio decoder between an audio stream and the audio renderer. Its output carries the
// stream's own format when "_HIRESOUTPUT" was set before it connected, else 16-bit samples on at
// most two channels; a connection keeps the type it was made with.
class AudioDecoderFilter final : public BaseFilter, public PropertyBag {
public:
    // The stream's format is kept whole, whatever the output will be, so that outputType can
    // decide again at each new connection.
    explicit AudioDecoderFilter(const AudioFormat& stream) : m_stream(stream) {
        m_name = u"WMAudio Decoder DMO";
        addPin(false);
        addPin(true);
        g_liveMediaObjects.fetch_add(1);
    }
    ~AudioDecoderFilter() override { g_liveMediaObjects.fetch_sub(1); }

    bool isDmoWrapper() const override { return true; }
    HRESULT QueryPropertyBag(PropertyBag** bag) override {
        if (bag == nullptr)
            return E_POINTER;
        // The bag is this same object under its second base, so the caller's reference is counted
        // on the filter and keeps it alive.
        BaseFilter::AddRef();
        *bag = this;
        return S_OK;
    }
    // Changes the format of the next connection, not of a present one. RenderFile has already
    // connected the decoder with the property unset, so a caller who wants the full format must
    // break both ends, write the property and connect again.
    HRESULT Write(const char16_t* name, const Variant& value) override {
        if (name == nullptr)
            return E_POINTER;
        // The property must arrive as a boolean variant; a number of another variant type is
        // refused, even if it is 1.
        if (name != kHiResOutputProperty || value.vt != kVariantBool)
            return E_INVALIDARG;
        m_hiRes = value.value != 0;
        return S_OK;
    }
    HRESULT Read(const char16_t* name, Variant* value) override {
        if (name == nullptr || value == nullptr)
            return E_POINTER;
        if (name != kHiResOutputProperty)
            return E_INVALIDARG;
        *value = Variant{kVariantBool, m_hiRes ? 1 : 0};
        return S_OK;
    }
    // Both bases declare AddRef and Release. These overrides send either route to the one count in
    // BaseFilter, so a pointer of either type may be released.
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }

protected:
    // Called by connectPins, which stores the answer in both pins. A 6-channel, 24-bit stream is
    // offered as 2 channels of 16 bits, or unchanged once m_hiRes is set; a mono stream stays
    // mono, as min(1, 2) is 1.
    MediaType outputType() const override {
        MediaType type;
        type.majorType = kMajorTypeAudio;
        type.audio = m_stream;
        if (!m_hiRes) {
            type.audio.channels = std::min(m_stream.channels, kPlainOutputChannels);
            type.audio.bitsPerSample = kPlainOutputBits;
        }
        return type;
    }

private:
    AudioFormat m_stream;
    bool m_hiRes = false;
};

} // namespace

// ---- objects ----

uint32_t Object::Release() {
    // fetch_sub answers the count before the subtraction, so 1 is taken off again to get what is
    // left. Using that result, not a second read, lets exactly one thread see zero and delete.
    const uint32_t left = m_refs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

// ---- pins ----

Pin::Pin(BaseFilter* filter, bool output) : m_filter(filter), m_output(output) { g_liveMediaObjects.fetch_add(1); }

Pin::~Pin() { g_liveMediaObjects.fetch_sub(1); }

// Gives the caller a reference on the peer pin. When unconnected, the out pointer is set to null
// before the error is returned.
HRESULT Pin::ConnectedTo(Pin** pin) {
    if (pin == nullptr)
        return E_POINTER;
    *pin = m_peer;
    if (m_peer == nullptr)
        return kErrorNotConnected;
    m_peer->AddRef();
    return S_OK;
}

// The type is written even when the answer is kErrorNotConnected; it is then the empty type, since
// breakPinEnd resets it.
HRESULT Pin::ConnectionMediaType(MediaType* type) {
    if (type == nullptr)
        return E_POINTER;
    *type = m_type;
    return m_peer != nullptr ? S_OK : kErrorNotConnected;
}

namespace {

// Each end of a connection holds a reference on the other end's pin.
void breakPinEnd(Pin*& peer, MediaType& type) {
    if (peer == nullptr)
        return;
    // The pointer is cleared before the reference is dropped, because Release may destroy the
    // other pin and this end must not still point to it.
    Pin* was = peer;
    peer = nullptr;
    type = MediaType{};
    was->Release();
}

} // namespace

// Slot 0 is the input pin and slot 1 the output pin, so a filter has at most one of each. The
// caller must release the pin it gets.
HRESULT BaseFilter::FindPin(bool output, Pin** pin) {
    if (pin == nullptr)
        return E_POINTER;
    *pin = m_pins[output ? 1 : 0];
    if (*pin == nullptr)
        return kErrorNotFound;
    (*pin)->AddRef();
    return S_OK;
}

// Default for filters without properties: the out pointer is cleared if there is one.
// AudioDecoderFilter overrides this.
HRESULT BaseFilter::QueryPropertyBag(PropertyBag** bag) {
    if (bag != nullptr)
        *bag = nullptr;
    return E_NOINTERFACE;
}

// Does nothing when that direction already has a pin, so a repeated call neither leaks nor
// replaces one. The slot holds the filter's own reference on the pin.
void BaseFilter::addPin(bool output) {
    Pin*& pin = m_pins[output ? 1 : 0];
    if (pin == nullptr)
        pin = new Pin(this, output);
}

BaseFilter::~BaseFilter() {
    for (Pin*& pin : m_pins) {
        if (pin == nullptr)
            continue;
        // Break the connection first: the peer holds a reference on this pin and would go on
        // pointing at a pin whose filter is gone.
        GraphBuilder::disconnectBoth(pin);
        // A caller may still hold the pin from FindPin. With the back pointer cleared, connectPins
        // refuses such a pin instead of reaching into a destroyed filter.
        pin->m_filter = nullptr;
        pin->Release();
        pin = nullptr;
    }
}

MediaTestControls& mediaTestControls() { return g_mediaControls; }
void resetMediaTestControls() { g_mediaControls = MediaTestControls{}; }
int64_t liveMediaObjects() { return g_liveMediaObjects.load(); }

void installMediaSource(MediaSourceFactory factory) { g_installedSource.store(factory); }

namespace {

// May still answer null if there is no built-in source either; CreateFilterGraph and RenderFile
// both check for that.
MediaSourceFactory currentSource() {
    MediaSourceFactory factory = g_installedSource.load();
    return factory != nullptr ? factory : builtInMediaSource();
}

} // namespace

// ---- surfaces ----

Surface::~Surface() {
    if (m_texture != nullptr) {
        std::lock_guard guard(g_mediaSharedLock);
        // The table is keyed by handle and the surface does not know its own, so it is looked up
        // by pointer. A surface has at most one entry.
        for (auto it = g_mediaSharedSurfaces.begin(); it != g_mediaSharedSurfaces.end(); ++it) {
            if (it->second == this) {
                g_mediaSharedSurfaces.erase(it);
                break;
            }
        }
        m_texture->Release();
    }
    g_liveMediaObjects.fetch_sub(1);
}

// Pixels live in one of two places: the shared texture's first subresource, or the surface's own
// memory. LockRect, StretchRect and the renderer's frame copy come through here and need not tell
// them apart.
uint8_t* Surface::bits() { return m_texture != nullptr ? m_texture->bytes(0).data() : m_pixels.data(); }

HRESULT Surface::LockRect(bool, uint8_t** bits, uint32_t* pitch) {
    if (bits == nullptr || pitch == nullptr)
        return E_POINTER;
    // The lock is a flag, not a mutex: a second LockRect before UnlockRect fails at once instead
    // of waiting.
    if (m_locked)
        return E_FAIL;
    m_locked = true;
    *bits = this->bits();
    *pitch = this->pitch();
    return S_OK;
}

HRESULT Surface::UnlockRect() {
    if (!m_locked)
        return E_FAIL;
    m_locked = false;
    return S_OK;
}

// The GPU device may be null. Offscreen surfaces still work then, but CreateRenderTarget with a
// handle answers E_INVALIDARG.
SurfaceDevice::SurfaceDevice(gpu::Device* gpu) : m_gpu(gpu) {
    if (m_gpu != nullptr)
        m_gpu->AddRef();
    g_liveMediaObjects.fetch_add(1);
}

SurfaceDevice::~SurfaceDevice() {
    if (m_gpu != nullptr)
        m_gpu->Release();
    g_liveMediaObjects.fetch_sub(1);
}

HRESULT CreateSurfaceDevice(gpu::Device* gpu, SurfaceDevice** device) {
    if (device == nullptr)
        return E_POINTER;
    *device = new SurfaceDevice(gpu);
    return S_OK;
}

HRESULT SurfaceDevice::CreateOffscreenSurface(uint32_t width, uint32_t height, uint32_t format, Surface** surface) {
    if (surface == nullptr)
        return E_POINTER;
    *surface = nullptr;
    if (width == 0 || height == 0 || (format != kFormatA8R8G8B8 && format != kFormatX8R8G8B8))
        return E_INVALIDARG;
    auto* made = new Surface(width, height, format);
    // Four bytes a pixel with no padding between rows, starting zeroed. Widening to size_t before
    // multiplying keeps large sizes from wrapping at 32 bits.
    made->m_pixels.assign(size_t(width) * height * 4, 0);
    // Counted here and in CreateRenderTarget, while ~Surface takes one off, so any further place
    // that makes a Surface must add one too.
    g_liveMediaObjects.fetch_add(1);
    *surface = made;
    return S_OK;
}

// The handle pointer picks the storage: null gives a plain offscreen surface in memory, non-null a
// GPU texture that OpenSharedTexture can find. On failure the handle is left as it was.
HRESULT SurfaceDevice::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, bool, Surface** surface,
                                          SharedHandle* handle) {
    if (handle == nullptr)
        return CreateOffscreenSurface(width, height, format, surface);
    if (surface == nullptr)
        return E_POINTER;
    *surface = nullptr;
    if (m_gpu == nullptr || width == 0 || height == 0 || (format != kFormatA8R8G8B8 && format != kFormatX8R8G8B8))
        return E_INVALIDARG;
    gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    // Both accepted surface formats are backed by this texture format; the difference between them
    // shows in StretchRect, which fills the alpha of X8R8G8B8.
    desc.Format = gpu::kFormatB8G8R8A8Unorm;
    desc.BindFlags = gpu::kBindShaderResource | gpu::kBindRenderTarget;
    gpu::Texture2D* texture = nullptr;
    if (!gpu::succeeded(m_gpu->CreateTexture2D(&desc, nullptr, &texture)))
        return E_OUTOFMEMORY;
    auto* made = new Surface(width, height, format);
    // The surface takes over the reference from CreateTexture2D and drops it in its destructor.
    made->m_texture = texture;
    g_liveMediaObjects.fetch_add(1);
    std::lock_guard guard(g_mediaSharedLock);
    *handle = g_mediaNextHandle++;
    g_mediaSharedSurfaces[*handle] = made;
    *surface = made;
    return S_OK;
}

// Nearest-neighbour scaling over the whole of both surfaces, on the CPU. Rows are addressed as
// width * 4 bytes, so both surfaces must be tightly packed.
HRESULT SurfaceDevice::StretchRect(Surface* source, Surface* destination) {
    if (source == nullptr || destination == nullptr)
        return E_INVALIDARG;
    const uint32_t w = destination->width();
    const uint32_t h = destination->height();
    const uint8_t* from = source->bits();
    uint8_t* to = destination->bits();
    const bool opaque = destination->format() == kFormatX8R8G8B8;
    for (uint32_t y = 0; y < h; ++y) {
        // Maps a destination row to a source row, rounding down: from 1080 rows to 720, row 1
        // reads 1 and row 2 reads 3. The 64-bit product cannot wrap, and the result stays below
        // the source height because y < h.
        const uint32_t sy = uint32_t(uint64_t(y) * source->height() / h);
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t sx = uint32_t(uint64_t(x) * source->width() / w);
            uint8_t* texel = to + (size_t(y) * w + x) * 4;
            std::memcpy(texel, from + (size_t(sy) * source->width() + sx) * 4, 4);
            // The fourth byte of X8R8G8B8 carries no alpha, so it is set to opaque for whoever
            // samples the pixels as BGRA.
            if (opaque)
                texel[3] = 0xFF;
        }
    }
    m_stretches.fetch_add(1);
    return S_OK;
}

// Hands out the very texture behind the surface, with a reference added, rather than a second view
// of it. Writes through either are thus seen by both, and the texture may outlive the surface
// while its handle does not.
HRESULT OpenSharedTexture(gpu::Device* gpu, SharedHandle handle, gpu::Texture2D** texture) {
    if (texture == nullptr)
        return E_POINTER;
    *texture = nullptr;
    // Held until after AddRef: ~Surface takes the same lock before it releases the texture, so the
    // texture cannot go between lookup and AddRef.
    std::lock_guard guard(g_mediaSharedLock);
    const auto found = g_mediaSharedSurfaces.find(handle);
    if (found == g_mediaSharedSurfaces.end() || found->second->m_texture == nullptr)
        return E_INVALIDARG;
    gpu::Texture2D* shared = found->second->m_texture;
    (void)gpu;
    shared->AddRef();
    *texture = shared;
    return S_OK;
}

// Adapter 0 has the one monitor, 1. Other adapters get 0, which SetD3DDevice refuses.
Monitor GetAdapterMonitor(uint32_t adapter) { return adapter == 0 ? Monitor(1) : Monitor(0); }

// ---- video renderer ----

struct VideoRenderer::Impl final : ISurfaceAllocatorNotify {
    VideoRenderer* owner = nullptr;
    // Recursive because present holds it while calling the allocator, and InitializeDevice may
    // call AllocateSurfaceHelper back on the same thread. A plain mutex would block there forever.
    std::recursive_mutex lock;
    uintptr_t userId = 0;
    ISurfaceAllocator* allocator = nullptr;
    IImagePresenter* presenter = nullptr;
    SurfaceDevice* device = nullptr;
    // True between a successful InitializeDevice and dropAllocator; it decides whether
    // TerminateDevice is owed.
    bool initialised = false;
    bool presenting = false;

    // Replaces the allocator, or just removes it when given null. The new one must also offer
    // IImagePresenter; this is checked before the old one is dropped, so a refused call leaves the
    // present allocator working.
    HRESULT AdviseSurfaceAllocator(uintptr_t id, ISurfaceAllocator* newAllocator) override {
        std::lock_guard guard(lock);
        if (newAllocator != nullptr)
            newAllocator->AddRef();
        IImagePresenter* newPresenter = nullptr;
        if (newAllocator != nullptr &&
            FAILED(newAllocator->QueryInterface(IID_IImagePresenter, reinterpret_cast<void**>(&newPresenter)))) {
            newAllocator->Release();
            return E_NOINTERFACE;
        }
        // Must come before the new id is stored, as TerminateDevice has to be called with the id
        // the old allocator was initialised with.
        dropAllocator();
        userId = id;
        allocator = newAllocator;
        presenter = newPresenter;
        return S_OK;
    }
    HRESULT SetD3DDevice(SurfaceDevice* newDevice, Monitor monitor) override {
        std::lock_guard guard(lock);
        if (newDevice == nullptr || monitor == 0)
            return E_POINTER;
        // The new reference is taken before the old one is dropped, so setting the same device
        // again cannot destroy it in between.
        newDevice->AddRef();
        if (device != nullptr)
            device->Release();
        device = newDevice;
        return S_OK;
    }
    // Creates up to kMediaMaxSurfaces surfaces and writes the number made back to buffers: a
    // request for 20 yields 16. The array must have room for them, and the caller owns each one.
    // SetD3DDevice must have been called first.
    HRESULT AllocateSurfaceHelper(AllocationInfo* info, uint32_t* buffers, Surface** surfaces) override {
        std::lock_guard guard(lock);
        if (info == nullptr || buffers == nullptr || surfaces == nullptr)
            return E_POINTER;
        if (device == nullptr)
            return E_FAIL;
        const uint32_t count = std::min(*buffers, kMediaMaxSurfaces);
        for (uint32_t i = 0; i < count; ++i) {
            const HRESULT hr = device->CreateOffscreenSurface(info->Width, info->Height, info->Format, &surfaces[i]);
            if (FAILED(hr)) {
                // All or nothing: if surface 2 fails, surfaces 0 and 1 are released and cleared,
                // and the caller's buffer count stays unchanged.
                for (uint32_t k = 0; k < i; ++k) {
                    surfaces[k]->Release();
                    surfaces[k] = nullptr;
                }
                return hr;
            }
        }
        *buffers = count;
        return S_OK;
    }
    // The notify interface has no count of its own. Holding it keeps the whole renderer alive, and
    // the Impl with it.
    uint32_t AddRef() override { return owner->AddRef(); }
    uint32_t Release() override { return owner->Release(); }

    // Caller holds the lock. TerminateDevice comes first, while the allocator is still referenced;
    // clearing initialised makes the next allocator get its own InitializeDevice at its first
    // frame.
    void dropAllocator() {
        if (allocator != nullptr && initialised)
            allocator->TerminateDevice(userId);
        initialised = false;
        if (presenter != nullptr)
            presenter->Release();
        if (allocator != nullptr)
            allocator->Release();
        presenter = nullptr;
        allocator = nullptr;
    }

    // Streaming thread: hands one decoded frame to the presenter.
    void present(const DecodedFrame& frame) {
        std::lock_guard guard(lock);
        if (allocator == nullptr || presenter == nullptr || owner->renderingMode() != kRenderingRenderless)
            return;
        // Set-up waits for the first frame because its size is the surface size. If
        // InitializeDevice fails, the flag stays false, the frame is dropped and the next frame
        // tries again.
        if (!initialised) {
            AllocationInfo info;
            info.Flags = kAllocOffscreenSurface;
            info.Width = frame.width;
            info.Height = frame.height;
            info.Format = kFormatA8R8G8B8;
            info.MinBuffers = 3;
            info.NativeSize[0] = frame.width;
            info.NativeSize[1] = frame.height;
            uint32_t buffers = 3;
            if (FAILED(allocator->InitializeDevice(userId, &info, &buffers)))
                return;
            initialised = true;
            presenter->StartPresenting(userId);
        }
        Surface* surface = nullptr;
        if (FAILED(allocator->GetSurface(userId, 0, 0, &surface)) || surface == nullptr)
            return;
        // Copied only when the sizes match and the frame has all its bytes. Otherwise the copy is
        // skipped and the surface is presented with what it already holds.
        if (surface->width() == frame.width && surface->height() == frame.height &&
            frame.pixels.size() >= size_t(frame.width) * frame.height * 4)
            std::memcpy(surface->bits(), frame.pixels.data(), size_t(frame.width) * frame.height * 4);
        PresentationInfo info;
        info.lpSurf = surface;
        info.rtStart = frame.start;
        info.rtEnd = frame.end;
        presenter->PresentImage(userId, &info);
        // Drops the reference that came from GetSurface; a presenter that needs the surface after
        // PresentImage must take its own.
        surface->Release();
    }
};

VideoRenderer::VideoRenderer() : m_impl(std::make_unique<Impl>()) {
    m_impl->owner = this;
    m_name = u"Video Renderer";
    g_liveMediaObjects.fetch_add(1);
}

VideoRenderer::~VideoRenderer() {
    {
        std::lock_guard guard(m_impl->lock);
        m_impl->dropAllocator();
        if (m_impl->device != nullptr)
            m_impl->device->Release();
        m_impl->device = nullptr;
    }
    g_liveMediaObjects.fetch_sub(1);
}

HRESULT CreateVideoRenderer(VideoRenderer** renderer) {
    if (renderer == nullptr)
        return E_POINTER;
    *renderer = new VideoRenderer();
    return S_OK;
}

// Any of the three modes is accepted, but present drops frames unless the mode is renderless.
HRESULT VideoRenderer::SetRenderingMode(uint32_t mode) {
    if (mode != kRenderingWindowed && mode != kRenderingWindowless && mode != kRenderingRenderless)
        return E_INVALIDARG;
    m_mode = mode;
    return S_OK;
}

HRESULT VideoRenderer::QueryNotify(ISurfaceAllocatorNotify** notify) {
    if (notify == nullptr)
        return E_POINTER;
    AddRef();
    *notify = m_impl.get();
    return S_OK;
}

std::vector<std::u16string> AudioRendererNames() {
    return {kMediaDefaultAudioRenderer, u"DirectSound: Software mix (null)", u"DirectSound: Software mix (WAV file)"};
}

// The name must match one from AudioRendererNames exactly, case included.
HRESULT FindAudioRenderer(const std::u16string& friendlyName, BaseFilter** filter) {
    if (filter == nullptr)
        return E_POINTER;
    *filter = nullptr;
    for (const std::u16string& name : AudioRendererNames()) {
        if (name == friendlyName) {
            *filter = new AudioRendererFilter(name);
            return S_OK;
        }
    }
    return E_FAIL;
}

// ---- graph ----

struct GraphBuilder::Impl {
    // Guards the fields below. It is not recursive, so code holding it must not call a public
    // graph or control method that takes it.
    std::mutex lock;
    // wake rouses the streaming thread after a state change, a seek or quit; idle tells waiters
    // that a presentation has ended.
    std::condition_variable wake;
    std::condition_variable idle;
    std::vector<BaseFilter*> filters;
    std::unique_ptr<MediaSource> source;
    bool rendered = false;
    int32_t state = kStateStopped;
    // How many coming GetState calls still answer kStateIntermediate.
    int intermediate = 0;
    // Stream time while not running; while running it is clock - runBase.
    int64_t frozen = 0;
    // Clock value at which stream time was zero. With the clock at 50,000,000 and a start from
    // 10,000,000, it is 40,000,000.
    int64_t runBase = 0;
    int64_t stop = 0;
    // Where the last seek started the stream: presented times count from it.
    int64_t segmentStart = 0;
    bool endOfStream = false;
    // One frame read ahead, valid while hasPending is set. It waits here until it is due, also
    // across a pause.
    DecodedFrame pending;
    bool hasPending = false;
    bool manual = false;
    int64_t manualNow = 0;
    bool presentingNow = false;
    bool quit = false;
    int32_t volume = 0;
    std::thread thread;

    int64_t clock() const { return manual ? manualNow : mediaSteadyNow(); }
    // Caller holds the lock. Capped at stop, so the reported position does not run past the end
    // while the state is still running.
    int64_t streamTime() const {
        return state == kStateRunning ? std::min(clock() - runBase, stop) : frozen;
    }
    // Caller holds the lock. Entering the running state moves runBase so that time goes on from
    // frozen; leaving it stores the time reached, which must be done before state changes, as
    // streamTime looks at state. Stop does not rewind, and running again after the end shows
    // nothing until a seek clears endOfStream.
    void changeState(int32_t to) {
        if (to == kStateRunning && state != kStateRunning)
            runBase = clock() - frozen;
        else if (to != kStateRunning && state == kStateRunning)
            frozen = streamTime();
        state = to;
        intermediate = g_mediaControls.intermediateAnswers;
        wake.notify_all();
    }
    VideoRenderer* renderer() const {
        for (BaseFilter* filter : filters)
            if (filter->isVideoRenderer())
                return static_cast<VideoRenderer*>(filter);
        return nullptr;
    }

    // Presents the frames that are due; answers the clock time of the next one (or -1).
    int64_t pump() {
        for (;;) {
            std::unique_lock guard(lock);
            // Checked again for every frame, since a pause, seek or removal may have happened
            // while the lock was free for the last one.
            if (state != kStateRunning || endOfStream || source == nullptr)
                return -1;
            if (!hasPending) {
                if (!source->nextFrame(pending)) {
                    endOfStream = true;
                    idle.notify_all();
                    return -1;
                }
                hasPending = true;
            }
            // The frame stays pending, so if SetPositions later moves stop further out, it is
            // shown and not lost.
            if (pending.start >= stop) {
                endOfStream = true;
                return -1;
            }
            const int64_t now = clock() - runBase;
            // Turns stream time back into clock time: runBase 40,000,000 and a frame at 10,400,000
            // give 50,400,000.
            if (pending.start > now)
                return runBase + pending.start;
            DecodedFrame frame = std::move(pending);
            hasPending = false;
            // After a seek to 10,000,000, a frame at 10,400,000 is presented as 400,000. Must
            // follow the due check, which needs the unshifted time.
            frame.start -= segmentStart;
            frame.end -= segmentStart;
            VideoRenderer* video = renderer();
            // Without a video renderer the frame is consumed at its time and dropped, so the
            // stream still reaches its end.
            if (video == nullptr)
                continue;
            // The reference keeps the renderer alive while the lock is free, when the graph's own
            // reference might be dropped.
            video->AddRef();
            presentingNow = true;
            // The presenter is application code and may ask the graph for its position or state;
            // with the lock held, that call would block. presentingNow marks the gap for waitIdle.
            guard.unlock();
            video->impl().present(frame);
            video->Release();
            guard.lock();
            presentingNow = false;
            idle.notify_all();
        }
    }

    void streamingLoop() {
        std::unique_lock guard(lock);
        while (!quit) {
            if (state != kStateRunning || endOfStream || source == nullptr) {
                wake.wait(guard);
                continue;
            }
            // pump takes the lock itself, so it must be free here.
            guard.unlock();
            const int64_t due = pump();
            guard.lock();
            if (quit)
                break;
            if (due < 0) {
                // pump may have found nothing to do just before a Run or seek came in with the
                // lock free. Its notify would then be missed, so the conditions are tested again
                // before an untimed wait.
                if (state == kStateRunning && !endOfStream && source != nullptr)
                    continue;
                wake.wait(guard);
            } else {
                // due and clock are in 100 ns ticks, hence the factor 100: 400,000 ticks are 40
                // ms. A frame already late gives 0. A wake-up ends the wait early, and pump then
                // works out the due time anew.
                const int64_t wait = std::max<int64_t>(due - clock(), 0);
                wake.wait_for(guard, std::chrono::nanoseconds(wait * 100));
            }
        }
    }

    // Waits until the streaming thread is outside the presenter.
    void waitIdle(std::unique_lock<std::mutex>& guard) {
        // Releases the lock while waiting, so graph state may change before it returns. Calling it
        // from inside a presenter callback would wait for that same callback to end.
        idle.wait(guard, [this] { return !presentingNow; });
    }
};

GraphBuilder::GraphBuilder() : m_impl(std::make_shared<Impl>()) {
    m_impl->manual = g_mediaControls.manualTime;
    g_liveMediaObjects.fetch_add(1);
}

GraphBuilder::~GraphBuilder() {
    {
        // quit is set under the lock so that the streaming loop cannot test it and then go to
        // sleep past the notify.
        std::lock_guard guard(m_impl->lock);
        m_impl->quit = true;
        m_impl->wake.notify_all();
    }
    // The thread uses the Impl by raw pointer and calls into the renderer, so it must have ended
    // before the filters are released.
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    for (BaseFilter* filter : m_impl->filters)
        filter->Release();
    // Control objects may still share the Impl after the graph is gone; the emptied list leaves
    // them no dangling filters.
    m_impl->filters.clear();
    g_liveMediaObjects.fetch_sub(1);
}

HRESULT CreateFilterGraph(GraphBuilder** graph) {
    if (graph == nullptr)
        return E_POINTER;
    *graph = nullptr;
    if (currentSource() == nullptr)
        return REGDB_E_CLASSNOTREG;
    *graph = new GraphBuilder();
    return S_OK;
}

// The graph takes its own reference. A filter already in the graph is refused, and a null name
// leaves the filter's name as it is.
HRESULT GraphBuilder::AddFilter(BaseFilter* filter, const char16_t* name) {
    if (filter == nullptr)
        return E_POINTER;
    std::lock_guard guard(m_impl->lock);
    if (std::find(m_impl->filters.begin(), m_impl->filters.end(), filter) != m_impl->filters.end())
        return E_INVALIDARG;
    if (name != nullptr)
        filter->m_name = name;
    filter->AddRef();
    m_impl->filters.push_back(filter);
    return S_OK;
}

void GraphBuilder::disconnectBoth(Pin* pin) {
    if (pin == nullptr)
        return;
    // The far end goes first, while this pin's reference still keeps the peer alive. The check
    // that the peer points back matters because Disconnect may have broken just one end, and the
    // peer may since be joined to another pin.
    if (Pin* peer = pin->m_peer; peer != nullptr && peer->m_peer == pin)
        breakPinEnd(peer->m_peer, peer->m_type);
    breakPinEnd(pin->m_peer, pin->m_type);
}

// Caller holds the graph lock. Both filters must be in this graph and both pins free. The filter's
// outputType decides the format; a given type is compared by major type alone.
HRESULT GraphBuilder::connectPins(Pin* output, Pin* input, const MediaType* type) {
    if (output == nullptr || input == nullptr)
        return E_POINTER;
    if (!output->m_output || input->m_output)
        return E_INVALIDARG;
    const auto inGraph = [this](const BaseFilter* filter) {
        return filter != nullptr &&
               std::find(m_impl->filters.begin(), m_impl->filters.end(), filter) != m_impl->filters.end();
    };
    if (!inGraph(output->m_filter) || !inGraph(input->m_filter))
        return kErrorNotFound;
    if (output->m_peer != nullptr || input->m_peer != nullptr)
        return kErrorAlreadyConnected;
    const MediaType offered = output->m_filter->outputType();
    if (offered.majorType == kMajorTypeNone || (type != nullptr && type->majorType != offered.majorType))
        return kErrorCannotRender;
    // Each end takes a reference on the other, which breakPinEnd gives back. The type is copied to
    // both pins, so later changes in the filter leave this connection alone.
    output->m_peer = input;
    input->AddRef();
    input->m_peer = output;
    output->AddRef();
    output->m_type = offered;
    input->m_type = offered;
    return S_OK;
}

HRESULT GraphBuilder::ConnectDirect(Pin* output, Pin* input, const MediaType* type) {
    std::lock_guard guard(m_impl->lock);
    return connectPins(output, input, type);
}

// Breaks this pin's end alone; the peer still counts as connected until it is disconnected as
// well. Reconnecting the pair therefore takes two calls. A pin with no peer answers S_FALSE.
HRESULT GraphBuilder::Disconnect(Pin* pin) {
    if (pin == nullptr)
        return E_POINTER;
    std::lock_guard guard(m_impl->lock);
    if (pin->m_peer == nullptr)
        return S_FALSE;
    breakPinEnd(pin->m_peer, pin->m_type);
    return S_OK;
}

HRESULT GraphBuilder::RemoveFilter(BaseFilter* filter) {
    std::unique_lock guard(m_impl->lock);
    const auto found = std::find(m_impl->filters.begin(), m_impl->filters.end(), filter);
    if (found == m_impl->filters.end())
        return E_FAIL;
    m_impl->waitIdle(guard);
    m_impl->filters.erase(found);
    // A filter leaves the graph with its connections broken at both ends.
    for (Pin* pin : filter->m_pins)
        disconnectBoth(pin);
    // Taking out the video renderer also ends the rendered file: Run and Pause fail until
    // RenderFile is called again.
    if (filter->isVideoRenderer()) {
        m_impl->source.reset();
        m_impl->rendered = false;
    }
    // The last Release may destroy the renderer, which calls the allocator's TerminateDevice. With
    // the lock still held, a call from there into the graph would block.
    guard.unlock();
    filter->Release();
    return S_OK;
}

// Each filter returned carries a reference for the caller. With 3 filters and a capacity of 2, it
// returns 2 of them and S_FALSE.
HRESULT GraphBuilder::EnumFilters(BaseFilter** filters, uint32_t capacity, uint32_t* count) {
    if (filters == nullptr || count == nullptr)
        return E_POINTER;
    std::lock_guard guard(m_impl->lock);
    const uint32_t n = std::min<uint32_t>(capacity, uint32_t(m_impl->filters.size()));
    for (uint32_t i = 0; i < n; ++i) {
        filters[i] = m_impl->filters[i];
        filters[i]->AddRef();
    }
    *count = n;
    return n < m_impl->filters.size() ? S_FALSE : S_OK;
}

HRESULT GraphBuilder::RenderFile(const char16_t* path) {
    if (path == nullptr)
        return E_POINTER;
    // The source is opened and checked before the lock is taken, so a bad path leaves the file
    // already rendered untouched and opening does not hold up the streaming thread.
    MediaSourceFactory factory = currentSource();
    std::unique_ptr<MediaSource> source = factory != nullptr ? factory(mediaNarrowPath(path)) : nullptr;
    if (source == nullptr)
        return HRESULT(0x80070002u); // file not found
    if (!source->hasVideo() && !source->hasAudio())
        return kErrorCannotRender;
    const bool partial = !source->allStreamsDecodable();
    {
        std::lock_guard guard(m_impl->lock);
        // A graph renders one file: the decoders of an earlier one leave with their connections.
        for (auto it = m_impl->filters.begin(); it != m_impl->filters.end();) {
            if (!(*it)->isDmoWrapper()) {
                ++it;
                continue;
            }
            for (Pin* pin : (*it)->m_pins)
                disconnectBoth(pin);
            (*it)->Release();
            it = m_impl->filters.erase(it);
        }
        // Reuses the first filter that is not a video renderer, such as one the caller added from
        // FindAudioRenderer; otherwise the default is made. The decoders were removed above, so
        // none can be picked by mistake.
        if (source->hasAudio()) {
            BaseFilter* audioRenderer = nullptr;
            for (BaseFilter* filter : m_impl->filters)
                if (audioRenderer == nullptr && !filter->isVideoRenderer())
                    audioRenderer = filter;
            if (audioRenderer == nullptr) {
                audioRenderer = new AudioRendererFilter(kMediaDefaultAudioRenderer);
                m_impl->filters.push_back(audioRenderer);
            }
            // Neither new filter gets an AddRef: the graph keeps the reference it was created
            // with.
            auto* decoder = new AudioDecoderFilter(source->audioFormat());
            m_impl->filters.push_back(decoder);
            // The renderer's input may still be joined to something, and connectPins would then
            // refuse it as already connected.
            disconnectBoth(audioRenderer->m_pins[0]);
            connectPins(decoder->m_pins[1], audioRenderer->m_pins[0], nullptr);
        }
        m_impl->source = std::move(source);
        m_impl->rendered = true;
        m_impl->state = kStateStopped;
        m_impl->frozen = 0;
        m_impl->segmentStart = 0;
        // Plays to the end of the file unless SetPositions sets an earlier stop.
        m_impl->stop = m_impl->source->duration();
        m_impl->endOfStream = false;
        m_impl->hasPending = false;
        // One thread serves the graph for its whole life, also for later files. With manual time
        // there is none, and frames move when advanceMediaTime pumps.
        if (!m_impl->manual && !m_impl->thread.joinable()) {
            Impl* impl = m_impl.get();
            m_impl->thread = std::thread([impl] { impl->streamingLoop(); });
        }
    }
    return partial ? kPartialRender : S_OK;
}

// Each call makes a new object on the shared Impl, so it stays usable after the graph is released.
// The live count is raised here and lowered in the object's destructor; seeking and audio do the
// same.
HRESULT GraphBuilder::QueryMediaControl(MediaControl** control) {
    if (control == nullptr)
        return E_POINTER;
    *control = new MediaControl(m_impl);
    g_liveMediaObjects.fetch_add(1);
    return S_OK;
}

HRESULT GraphBuilder::QueryMediaSeeking(MediaSeeking** seeking) {
    if (seeking == nullptr)
        return E_POINTER;
    *seeking = new MediaSeeking(m_impl);
    g_liveMediaObjects.fetch_add(1);
    return S_OK;
}

HRESULT GraphBuilder::QueryBasicAudio(BasicAudio** audio) {
    if (audio == nullptr)
        return E_POINTER;
    *audio = new BasicAudio(m_impl);
    g_liveMediaObjects.fetch_add(1);
    return S_OK;
}

// Moves manual time on and presents what has become due on the calling thread, before returning.
// The lock is released first because pump takes it itself.
void advanceMediaTime(GraphBuilder* graph, int64_t ticks) {
    if (graph == nullptr)
        return;
    {
        std::lock_guard guard(graph->impl().lock);
        graph->impl().manualNow += ticks;
    }
    graph->impl().pump();
}

// ---- controls ----

MediaControl::~MediaControl() { g_liveMediaObjects.fetch_sub(1); }
MediaSeeking::~MediaSeeking() { g_liveMediaObjects.fetch_sub(1); }
BasicAudio::~BasicAudio() { g_liveMediaObjects.fetch_sub(1); }

HRESULT MediaControl::Run() {
    std::lock_guard guard(m_graph->lock);
    if (!m_graph->rendered)
        return kErrorCannotRender;
    m_graph->changeState(kStateRunning);
    return S_OK;
}

HRESULT MediaControl::Pause() {
    std::lock_guard guard(m_graph->lock);
    if (!m_graph->rendered)
        return kErrorCannotRender;
    m_graph->changeState(kStatePaused);
    return S_OK;
}

// Unlike Run and Pause, works with no file rendered. On return the presenter is no longer being
// called, so its owner may take down its surfaces.
HRESULT MediaControl::Stop() {
    std::unique_lock guard(m_graph->lock);
    m_graph->changeState(kStateStopped);
    m_graph->waitIdle(guard);
    return S_OK;
}

HRESULT MediaControl::StopWhenReady() { return Stop(); }

// The timeout is ignored. With intermediateAnswers at 2, the two calls after a state change answer
// kStateIntermediate and the third S_OK; the state written is the new one each time.
HRESULT MediaControl::GetState(uint32_t, int32_t* state) {
    if (state == nullptr)
        return E_POINTER;
    std::lock_guard guard(m_graph->lock);
    *state = m_graph->state;
    if (m_graph->intermediate > 0) {
        --m_graph->intermediate;
        return kStateIntermediate;
    }
    return S_OK;
}

HRESULT MediaSeeking::SetTimeFormat(int32_t format) {
    return format == kTimeFormatMediaTime ? S_OK : E_NOTIMPL;
}

// Either pointer may be null, and a value without the absolute flag is ignored though the call
// still succeeds. Values are clamped to 0..duration, so a seek past the end lands on the end.
HRESULT MediaSeeking::SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags) {
    std::lock_guard guard(m_graph->lock);
    if (m_graph->source == nullptr)
        return E_FAIL;
    const int64_t duration = m_graph->source->duration();
    if (stop != nullptr && (stopFlags & kSeekAbsolute) != 0)
        m_graph->stop = std::clamp<int64_t>(*stop, 0, duration);
    if (current != nullptr && (currentFlags & kSeekAbsolute) != 0) {
        const int64_t at = std::clamp<int64_t>(*current, 0, duration);
        m_graph->source->seek(at);
        // The frame read ahead belongs to the old position and would be shown after the seek if
        // kept.
        m_graph->hasPending = false;
        // Both forms of the time are set so that the seek holds in any state: frozen is read while
        // stopped or paused, runBase while running.
        m_graph->frozen = at;
        m_graph->segmentStart = at;
        m_graph->runBase = m_graph->clock() - at;
    }
    // Lets a stream that had ended go on; the notify then wakes the streaming thread, which may be
    // in an untimed wait.
    m_graph->endOfStream = false;
    m_graph->wake.notify_all();
    return S_OK;
}

HRESULT MediaSeeking::GetPositions(int64_t* current, int64_t* stop) {
    std::lock_guard guard(m_graph->lock);
    if (current != nullptr)
        *current = m_graph->streamTime();
    if (stop != nullptr)
        *stop = m_graph->stop;
    return S_OK;
}

// Without a source the duration is 0 and the call still succeeds.
HRESULT MediaSeeking::GetDuration(int64_t* duration) {
    if (duration == nullptr)
        return E_POINTER;
    std::lock_guard guard(m_graph->lock);
    *duration = m_graph->source != nullptr ? m_graph->source->duration() : 0;
    return S_OK;
}

// Hundredths of a decibel, as in DirectShow: 0 is full volume and -10000 silence. A value out of
// range is refused, not clamped. It is kept in the Impl, so every BasicAudio of the graph reads
// the same one.
HRESULT BasicAudio::put_Volume(int32_t volume) {
    if (volume < -10000 || volume > 0)
        return E_INVALIDARG;
    std::lock_guard guard(m_graph->lock);
    m_graph->volume = volume;
    return S_OK;
}

HRESULT BasicAudio::get_Volume(int32_t* volume) {
    if (volume == nullptr)
        return E_POINTER;
    std::lock_guard guard(m_graph->lock);
    *volume = m_graph->volume;
    return S_OK;
}

} // namespace platform::media
