// The media graph: a movie-playing filter graph shaped after the calls the graphics library's video
// player makes. A graph renders a movie file through a source backend (FFmpeg when the build has
// it) into a renderless video renderer that hands every frame to the engine's allocator-presenter:
// the renderer asks the presenter for surfaces, copies the decoded A8R8G8B8 frame into one and
// presents it at its time. A surface device stands in for the Direct3D 9Ex device: its shared
// render targets are aliased into GPU-seam textures, so a stretch copy on one side is visible to
// CopyResource on the other. Audio is decoded and dropped (there is no sound card); its volume is
// recorded. Objects are reference-counted COM style. Without a source backend every graph creation
// fails, as no movie can be decoded.
#pragma once

#include "platform/audio/Com.h"
#include "platform/gpu/Gpu.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

// Success codes of state queries and rendering.
constexpr HRESULT kStateIntermediate = HRESULT(0x00040237);
constexpr HRESULT kPartialRender = HRESULT(0x00040242);
constexpr HRESULT kErrorCannotRender = HRESULT(0x80040218u);
// Pin connection errors.
constexpr HRESULT kErrorAlreadyConnected = HRESULT(0x80040204u);
constexpr HRESULT kErrorNotConnected = HRESULT(0x80040209u);
constexpr HRESULT kErrorNotFound = HRESULT(0x80040216u);

enum FilterState : int32_t { kStateStopped = 0, kStatePaused = 1, kStateRunning = 2 };
enum TimeFormat : int32_t { kTimeFormatMediaTime = 0, kTimeFormatByte = 1 };
enum SeekingFlag : uint32_t { kSeekNoPositioning = 0, kSeekAbsolute = 1 };
enum RenderingMode : uint32_t { kRenderingWindowed = 1, kRenderingWindowless = 2, kRenderingRenderless = 4 };
// Surface formats (Direct3D 9 numbers).
enum SurfaceFormat : uint32_t { kFormatA8R8G8B8 = 21, kFormatX8R8G8B8 = 22 };
enum AllocFlag : uint32_t { kAllocOffscreenSurface = 0x2, kAllocTextureSurface = 0x8 };

// Reference counting shared by every object of the graph.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    uint32_t AddRef() { return m_refs.fetch_add(1) + 1; }
    uint32_t Release();

protected:
    Object() = default;
    virtual ~Object() = default;

private:
    std::atomic<uint32_t> m_refs{1};
};

// A plain or shared 32-bit surface. A shared one's pixels are those of a GPU-seam texture.
class Surface final : public Object {
public:
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint32_t format() const { return m_format; }
    uint32_t pitch() const { return m_width * 4; }
    // Read-only or read-write access to the rows; UnlockRect ends it.
    HRESULT LockRect(bool readOnly, uint8_t** bits, uint32_t* pitch);
    HRESULT UnlockRect();
    // The pixels, rows pitch() bytes apart (for tests and the renderer).
    uint8_t* bits();
    bool isShared() const { return m_texture != nullptr; }

private:
    friend class SurfaceDevice;
    friend HRESULT OpenSharedTexture(gpu::Device* gpu, uintptr_t handle, gpu::Texture2D** texture);
    Surface(uint32_t width, uint32_t height, uint32_t format) : m_width(width), m_height(height), m_format(format) {}
    ~Surface() override;
    uint32_t m_width, m_height, m_format;
    std::vector<uint8_t> m_pixels;
    gpu::Texture2D* m_texture = nullptr;
    bool m_locked = false;
};

using SharedHandle = uintptr_t;

// Stand-in for the Direct3D 9Ex device the presenter copies frames with.
class SurfaceDevice final : public Object {
public:
    // A render target of the size and format; with a handle requested it is shared: its pixels
    // live in a texture of the GPU device the surface device was made for.
    HRESULT CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, bool lockable, Surface** surface,
                               SharedHandle* handle);
    HRESULT CreateOffscreenSurface(uint32_t width, uint32_t height, uint32_t format, Surface** surface);
    // Copies source onto the whole destination (nearest texel when the sizes differ).
    HRESULT StretchRect(Surface* source, Surface* destination);
    gpu::Device* gpuDevice() const { return m_gpu; }
    uint64_t stretchCount() const { return m_stretches; }

private:
    friend HRESULT CreateSurfaceDevice(gpu::Device* gpu, SurfaceDevice** device);
    explicit SurfaceDevice(gpu::Device* gpu);
    ~SurfaceDevice() override;
    gpu::Device* m_gpu;
    std::atomic<uint64_t> m_stretches{0};
};

// A surface device sharing its render targets with the GPU device (one reference on it).
HRESULT CreateSurfaceDevice(gpu::Device* gpu, SurfaceDevice** device);
// The GPU-seam texture behind a shared handle, with one more reference; E_INVALIDARG for a
// handle that names no live shared surface or another GPU device.
HRESULT OpenSharedTexture(gpu::Device* gpu, SharedHandle handle, gpu::Texture2D** texture);

// What the renderer asks surfaces for (40 bytes on the original platform).
struct AllocationInfo {
    uint32_t Flags = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Format = kFormatA8R8G8B8;
    uint32_t Pool = 0;
    uint32_t MinBuffers = 1;
    uint32_t AspectRatio[2] = {};
    uint32_t NativeSize[2] = {};
};

// One frame handed to the presenter; times in 100-ns units.
struct PresentationInfo {
    uint32_t Flags = 0;
    Surface* lpSurf = nullptr;
    int64_t rtStart = 0;
    int64_t rtEnd = 0;
    uint32_t AspectRatio[2] = {};
    uint32_t SourceRect[4] = {};
    uint32_t DestRect[4] = {};
    uint32_t Reserved[3] = {};
};

class ISurfaceAllocatorNotify;

constexpr IID IID_ISurfaceAllocator = {0x8d5148ea, 0x3f5d, 0x46cf, {0x9d, 0xf1, 0xd1, 0xb8, 0x96, 0xee, 0xdb, 0x1f}};
constexpr IID IID_IImagePresenter = {0x69188c61, 0x12a3, 0x40f0, {0x8f, 0xfc, 0x34, 0x2e, 0x7b, 0x43, 0x3f, 0xd7}};

// The presenter's two interfaces, implemented by the engine.
class ISurfaceAllocator : public IUnknown {
public:
    virtual HRESULT InitializeDevice(uintptr_t userId, AllocationInfo* info, uint32_t* buffers) = 0;
    virtual HRESULT TerminateDevice(uintptr_t userId) = 0;
    virtual HRESULT GetSurface(uintptr_t userId, uint32_t index, uint32_t flags, Surface** surface) = 0;
    virtual HRESULT AdviseNotify(ISurfaceAllocatorNotify* notify) = 0;

protected:
    ~ISurfaceAllocator() = default;
};

class IImagePresenter : public IUnknown {
public:
    virtual HRESULT StartPresenting(uintptr_t userId) = 0;
    virtual HRESULT StopPresenting(uintptr_t userId) = 0;
    virtual HRESULT PresentImage(uintptr_t userId, PresentationInfo* info) = 0;

protected:
    ~IImagePresenter() = default;
};

using Monitor = uintptr_t;

// The renderer's side of the presenter connection.
class ISurfaceAllocatorNotify {
public:
    virtual HRESULT AdviseSurfaceAllocator(uintptr_t userId, ISurfaceAllocator* allocator) = 0;
    virtual HRESULT SetD3DDevice(SurfaceDevice* device, Monitor monitor) = 0;
    // Makes *buffers surfaces (at most 16) of the info's size and format.
    virtual HRESULT AllocateSurfaceHelper(AllocationInfo* info, uint32_t* buffers, Surface** surfaces) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~ISurfaceAllocatorNotify() = default;
};

// Monitor of display adapter 0.
Monitor GetAdapterMonitor(uint32_t adapter);

// What a pin connection carries: the major type, and for audio the PCM format.
enum MajorType : uint32_t { kMajorTypeNone = 0, kMajorTypeVideo = 1, kMajorTypeAudio = 2 };
struct AudioFormat {
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0;
    bool operator==(const AudioFormat&) const = default;
};
struct MediaType {
    uint32_t majorType = kMajorTypeNone;
    AudioFormat audio;
};

// A property value; only booleans are used.
enum VariantType : uint16_t { kVariantEmpty = 0, kVariantBool = 11 };
struct Variant {
    uint16_t vt = kVariantEmpty;
    int32_t value = 0;
};

// Named properties of a filter (a decoder's settings).
class PropertyBag {
public:
    // E_INVALIDARG for a name the filter does not know or a value of the wrong type.
    virtual HRESULT Write(const char16_t* name, const Variant& value) = 0;
    virtual HRESULT Read(const char16_t* name, Variant* value) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~PropertyBag() = default;
};

class BaseFilter;

// One end of a connection between two filters. A pin belongs to its filter, which outlives it
// in the graph; a connection is made by the graph (ConnectDirect) and broken one end at a time
// (Disconnect).
class Pin final : public Object {
public:
    bool isOutput() const { return m_output; }
    // The filter the pin belongs to (not counted; null once the filter is gone).
    BaseFilter* filter() const { return m_filter; }
    // The pin at the other end (one more reference); kErrorNotConnected when there is none.
    HRESULT ConnectedTo(Pin** pin);
    HRESULT ConnectionMediaType(MediaType* type);

private:
    friend class BaseFilter;
    friend class GraphBuilder;
    Pin(BaseFilter* filter, bool output);
    ~Pin() override;
    BaseFilter* m_filter;
    bool m_output;
    Pin* m_peer = nullptr;
    MediaType m_type;
};

class BaseFilter : public Object {
public:
    const std::u16string& name() const { return m_name; }
    // True for the video renderer, false for audio renderers.
    virtual bool isVideoRenderer() const { return false; }
    // The filter's input or output pin (one more reference); kErrorNotFound when it has none.
    HRESULT FindPin(bool output, Pin** pin);
    // A filter that wraps a DMO decoder; its property bag holds the decoder's settings.
    virtual bool isDmoWrapper() const { return false; }
    virtual HRESULT QueryPropertyBag(PropertyBag** bag);

protected:
    friend class GraphBuilder;
    ~BaseFilter() override;
    // Gives the filter an input or an output pin.
    void addPin(bool output);
    // The type the filter's output offers when it is connected.
    virtual MediaType outputType() const { return {}; }
    std::u16string m_name;
    Pin* m_pins[2] = {};  // input, output
};

// The renderless video renderer.
class VideoRenderer final : public BaseFilter {
public:
    bool isVideoRenderer() const override { return true; }
    HRESULT SetRenderingMode(uint32_t mode);
    uint32_t renderingMode() const { return m_mode; }
    // Its notify object (one more reference).
    HRESULT QueryNotify(ISurfaceAllocatorNotify** notify);

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    friend HRESULT CreateVideoRenderer(VideoRenderer** renderer);
    VideoRenderer();
    ~VideoRenderer() override;
    uint32_t m_mode = kRenderingWindowed;
    std::unique_ptr<Impl> m_impl;
};
HRESULT CreateVideoRenderer(VideoRenderer** renderer);

// Audio renderers by friendly name: "Default DirectSound Device" and "DirectSound: " plus the name
// of each output device of the audio engine.
std::vector<std::u16string> AudioRendererNames();
HRESULT FindAudioRenderer(const std::u16string& friendlyName, BaseFilter** filter);

class MediaControl;
class MediaSeeking;
class BasicAudio;

class GraphBuilder final : public Object {
public:
    HRESULT AddFilter(BaseFilter* filter, const char16_t* name);
    HRESULT RemoveFilter(BaseFilter* filter);
    // Up to capacity filters with one reference each; the number through count.
    HRESULT EnumFilters(BaseFilter** filters, uint32_t capacity, uint32_t* count);
    // Opens the file and connects its streams: video to the graph's video renderer (or a null
    // renderer), audio through a DMO audio decoder to its audio renderer (a default one is added).
    // The decoder's output is 16-bit with at most two channels unless its "_HIRESOUTPUT" property
    // is set when it connects; then it carries the stream's own format. S_OK when every stream was
    // rendered, kPartialRender when one could not be, an error when the file cannot be opened.
    HRESULT RenderFile(const char16_t* path);
    // Connects an output pin to an input pin of filters in the graph with the type the output's
    // filter offers (type, when given, must have the same major type); kErrorAlreadyConnected when
    // either end is connected.
    HRESULT ConnectDirect(Pin* output, Pin* input, const MediaType* type);
    // Breaks the connection at this end only; S_FALSE when it was not connected.
    HRESULT Disconnect(Pin* pin);
    HRESULT QueryMediaControl(MediaControl** control);
    HRESULT QueryMediaSeeking(MediaSeeking** seeking);
    // The volume is recorded whether or not the file has sound.
    HRESULT QueryBasicAudio(BasicAudio** audio);

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    friend class BaseFilter;
    friend HRESULT CreateFilterGraph(GraphBuilder** graph);
    GraphBuilder();
    ~GraphBuilder() override;
    // Under the graph's lock.
    HRESULT connectPins(Pin* output, Pin* input, const MediaType* type);
    // Breaks the connection at this pin and, when the other end still points here, there too.
    static void disconnectBoth(Pin* pin);
    std::shared_ptr<Impl> m_impl;
};
// REGDB_E_CLASSNOTREG when no source backend is available.
HRESULT CreateFilterGraph(GraphBuilder** graph);

class MediaControl final : public Object {
public:
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    HRESULT StopWhenReady();
    // S_OK for a settled state, kStateIntermediate while a change is on its way.
    HRESULT GetState(uint32_t timeoutMs, int32_t* state);

private:
    friend class GraphBuilder;
    explicit MediaControl(std::shared_ptr<GraphBuilder::Impl> graph) : m_graph(std::move(graph)) {}
    ~MediaControl() override;
    std::shared_ptr<GraphBuilder::Impl> m_graph;
};

class MediaSeeking final : public Object {
public:
    // The byte format is refused (E_NOTIMPL): positions are media time, 100-ns units.
    HRESULT SetTimeFormat(int32_t format);
    HRESULT SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags);
    HRESULT GetPositions(int64_t* current, int64_t* stop);
    HRESULT GetDuration(int64_t* duration);

private:
    friend class GraphBuilder;
    explicit MediaSeeking(std::shared_ptr<GraphBuilder::Impl> graph) : m_graph(std::move(graph)) {}
    ~MediaSeeking() override;
    std::shared_ptr<GraphBuilder::Impl> m_graph;
};

class BasicAudio final : public Object {
public:
    // Hundredths of a decibel, -10000 to 0.
    HRESULT put_Volume(int32_t volume);
    HRESULT get_Volume(int32_t* volume);

private:
    friend class GraphBuilder;
    explicit BasicAudio(std::shared_ptr<GraphBuilder::Impl> graph) : m_graph(std::move(graph)) {}
    ~BasicAudio() override;
    std::shared_ptr<GraphBuilder::Impl> m_graph;
};

// ---- source backends ----

// One decoded picture: BGRA rows (A8R8G8B8 in memory order), times in 100-ns units.
struct DecodedFrame {
    int64_t start = 0;
    int64_t end = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// A demultiplexer and decoders for one file.
class MediaSource {
public:
    virtual ~MediaSource() = default;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    // 100-ns units.
    virtual int64_t duration() const = 0;
    virtual bool hasVideo() const = 0;
    virtual bool hasAudio() const = 0;
    // False when a stream of the file cannot be decoded (RenderFile then answers kPartialRender).
    virtual bool allStreamsDecodable() const { return true; }
    // The audio stream's own format (channels, rate, bits per sample of its samples).
    virtual AudioFormat audioFormat() const { return AudioFormat{2, 48000, 16}; }
    // The next frame starts at or after time.
    virtual bool seek(int64_t time) = 0;
    // The next picture in presentation order (audio met on the way is decoded and dropped);
    // false at the end of the stream.
    virtual bool nextFrame(DecodedFrame& frame) = 0;
};

// Opens a host path; null when the file cannot be opened.
using MediaSourceFactory = std::unique_ptr<MediaSource> (*)(const std::string& hostPath);

// The backend built in (FFmpeg), or null when the build has none.
MediaSourceFactory builtInMediaSource();
// Replaces the backend of graphs created from now on (null: the built-in one).
void installMediaSource(MediaSourceFactory factory);

} // namespace platform::media
