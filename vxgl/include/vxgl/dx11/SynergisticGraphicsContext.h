// The recording graphics context: everything the system draws goes through it. Each operation
// compares the request with the recording cache (an image of what the replay context will hold)
// and writes display-list commands only for real changes. Every few draws the open segment is
// closed and posted to a dispatcher thread, which executes it on a replay context over a deferred
// GPU context; segments closed "with a list" (frame end, GPU fences, timestamps, event markers,
// buffer wraps) finish a command list into a completion slot, and the present executes those
// slots in recording order on the immediate context.
//
// Safety over the plain design: every command makes room before it is written (a wrap closes the
// segment and waits for the dispatcher), a command larger than the wrap threshold is dropped with
// a warning, the last completion slot is kept for the frame end, and fence tokens carry the whole
// buffer generation in their upper 32 bits.
#pragma once

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsContext.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <string>

namespace vxgl {

class CDX11ConstantBuffer;
class CDX11Buffer;
class CDX11VertexStream;

// Completion-slot kinds.
enum CompletionKind : uint32_t {
    COMPLETION_COMMAND_LIST = 0,
    COMPLETION_GPU_FENCE = 1,
    COMPLETION_TIMESTAMP = 2,
    COMPLETION_BEGIN_EVENT = 3,
    COMPLETION_END_EVENT = 4,
};

// Value of a list slot whose segment finished without a command list (a failure, or direct mode).
inline constexpr uint64_t kNoCommandList = ~uint64_t(0);

// The filter a sampler stage imposes on what it samples (see setSamplerStageFilter).
struct S_SAMPLER_STAGE_FILTER {
    uint8_t switches = 0;
    uint8_t code = 0;
    bool operator==(const S_SAMPLER_STAGE_FILTER&) const = default;
};

// Display-list statistics of one frame.
struct S_DISPLAY_LIST_STATS {
    uint32_t segmentsClosed = 0;
    uint32_t wraps = 0;
    uint32_t fullRingWaits = 0;
    uint32_t commandListsBegun = 0;
    uint32_t droppedCommands = 0;
    // Draws and compute dispatches recorded.
    uint32_t batches = 0;
};

class CDX11SynergisticGraphicsContext;

// A pass that records its indexed draws later, gathered into fewer draws (the scene voxelisation),
// takes them from the context while it is set, each with the recording cache it would have run
// with.
class IIndexedDrawGatherer {
public:
    virtual ~IIndexedDrawGatherer() = default;
    // Answers how many of the draw's instances the context still records now (0: the gatherer
    // took the draw).
    virtual uint32_t gatherIndexed(const CDX11SynergisticGraphicsContext& context, uint32_t type, uint32_t firstIndex,
                                   uint32_t count, uint32_t instances) = 0;
};

class CDX11SynergisticGraphicsContext : public CDX11GraphicsContext {
public:
    // Recorder configuration words (S_CONTEXT_RESOURCE_CONFIG::recorderWords).
    enum RecorderWord : int {
        WORD_BUFFER_BYTES = 0,
        WORD_WRAP_THRESHOLD = 1,
        WORD_DRAWS_PER_SEGMENT = 2,
        WORD_RING_ENTRIES = 3,
        WORD_PRIORITY = 4,
        WORD_STACK_BYTES = 5,
        WORD_FENCES_PER_ROW = 6,
        WORD_COMPLETION_SLOTS = 7,
    };
    static constexpr int kPixelSlots = 16;
    // Cache value of a shader the executing side may have changed on its own.
    static constexpr uint64_t kUnknownShader = ~uint64_t(0);

    struct S_RING_ENTRY {
        uint32_t* start;
        uint32_t* end;
        CDX11GraphicsContext* replay;
        std::atomic<uint64_t>* completion;
    };
    struct S_COMPLETION_SLOT {
        uint32_t kind;
        std::atomic<uint64_t> value;
    };

    explicit CDX11SynergisticGraphicsContext(platform::gpu::DeviceContext* context);
    ~CDX11SynergisticGraphicsContext() override;

    // The recording context keeps no GPU state objects of its own; the configuration goes to the
    // replay context it creates.
    bool initialize(const S_CONTEXT_CONFIG& config, IMemoryAllocator* allocator, CDX11CriticalSection* lock) override;
    // Display-list buffer, ring, completion slots, GPU-fence rows, the dispatcher thread and the
    // replay context; false at the first failure (releaseResources cleans up).
    bool createResources(const S_CONTEXT_RESOURCE_CONFIG& config, CDX11DeviceServices* services,
                         uint32_t frameCount) override;
    // Drains the queued segments, ends the dispatcher and frees everything createResources made.
    void releaseResources() override;
    bool allocConstantData(int stage, int slot, uint32_t copyLength, uint32_t size) override;

    // The back buffer and depth surface beginFrame pushes (on both contexts); not referenced.
    void setFrameSurfaces(CDX11Surface* color, CDX11Surface* depth);
    CDX11Surface* getFrameColor() const { return m_frameColor; }
    CDX11Surface* getFrameDepth() const { return m_frameDepth; }

    // ---- cached setters: a command only when the value differs from the recording cache ----
    void setDepthWriteEnable(bool on);
    uint32_t setColorWriteMask(uint32_t target, bool red, bool green, bool blue, bool alpha);
    uint32_t setColorWriteEnable(uint32_t target, bool color, bool alpha) {
        return setColorWriteMask(target, color, color, color, alpha);
    }
    void setAntialiasedLineEnable(bool on);
    // The word of all eight targets; compared with target 0's only.
    void setBlendMode(uint32_t word);
    void setBlendEnable(uint32_t target, bool on);
    void setRenderState12(uint32_t fillMode);
    void setVertexShader(const void* shader) { setStageShader(0, shader); }
    void setPixelShader(const void* shader) { setStageShader(1, shader); }
    void setGeometryShader(const void* shader) { setStageShader(2, shader); }
    void setHullShader(const void* shader) { setStageShader(3, shader); }
    void setDomainShader(const void* shader) { setStageShader(4, shader); }
    void setComputeShader(const void* shader) { setStageShader(5, shader); }
    void setDepthTestEnable(bool on);
    void setDepthFunc(uint32_t comparison);
    void setAlphaTestEnable(bool on);
    void setAlphaTestFunc(uint32_t comparison, uint32_t reference);
    void setRenderState25(bool stencilOn);
    void setRenderState26(uint32_t comparison, uint32_t reference, uint32_t readMask);
    void setRenderState27(uint32_t fail, uint32_t depthFail, uint32_t pass);
    void setRenderState28(uint32_t writeMask);
    void setCullMode(uint32_t cullMode);
    void setScissorEnable(bool on);
    void setDepthBiasEnable(bool on);
    // The depth bias (constant, slope; command 35, slope in the first operand word as the replay
    // reads it), recorded only when the pair differs from the last one recorded.
    void setDepthBias(float bias, float slope);
    // Answers the slot. stepZero: the stream's instances step (bit 21 of the command).
    uint32_t setVertexStream(uint32_t slot, CDX11VertexStream* stream, uint32_t stride, uint32_t offset,
                             bool stepZero = false);
    void setIndexStream(const void* stream);
    void setVertexDeclaration(const void* declaration);
    void setShaderProgram(uint32_t kind, const void* program);
    void setPrimitiveVertexShader(const void* shader);
    void setAlphaToCoverage(bool on);
    // The parameter-deferral flag of compute passes: command 53 turns it on, 54 off (each recorded
    // only when the flag changes).
    bool isParameterDeferralOn() const { return m_parameterDeferral; }
    void setParameterDeferral(bool on);
    // The render mode shaders pick their texture-layout variant by (0: the first mode).
    uint8_t getRenderModeByte() const { return m_renderMode; }
    void setRenderModeByte(uint8_t mode) { m_renderMode = mode; }

    // ---- resource binding ----
    // A null texture binds nothing (view 0, no sampler). Answers the slot.
    uint32_t setTexture(int stage, uint32_t slot, const S_TEXTURE_DATA* texture);
    uint32_t setPixelTexture(uint32_t slot, const S_TEXTURE_DATA* texture) { return setTexture(4, slot, texture); }
    uint32_t setPixelTextureBinding(uint32_t slot, const S_TEXTURE_DATA* binding) { return setTexture(4, slot, binding); }
    // Binds the texture through a view of another format code: its own format binds as setTexture;
    // another one makes (once per format change) the record's reinterpreting view and records it
    // with the record's sampler key. Nothing is recorded when that view cannot be made.
    uint32_t setTextureAs(int stage, uint32_t slot, S_TEXTURE_DATA* binding, uint32_t format);
    // Binds a constant buffer to a stage's slot; when its shadow was written since its last upload
    // the shadow travels with the command and counts as uploaded.
    void setConstantBuffer(int stage, uint32_t slot, CDX11ConstantBuffer* buffer);
    // The compute stage's unordered-access view at slot (null unbinds; command 32) and a buffer's
    // shader view at a stage's slot (stages 0 vertex, 4 pixel, 5 compute; null unbinds; command
    // 33). Both are recorded every time: the compute passes bind and unbind around each dispatch.
    void setComputeUnorderedView(uint32_t slot, platform::gpu::View* view);
    // The output stage's unordered-access view at slot, bound beside the colour targets (null
    // unbinds; command 31); recorded every time like the compute views.
    void setOutputUnorderedView(uint32_t slot, platform::gpu::View* view);
    void setShaderResourceBuffer(int stage, uint32_t slot, const CDX11Buffer* buffer);
    // Unbinds every slot that shows the resource, so no surface is a target and a source at once.
    void unbindTexture(const platform::gpu::Resource* resource);

    // ---- sampler-stage filters ----
    // Sampler stage n filters what pixel slot n samples. Switches bits 0, 1 and 2 select the
    // magnification, minification and mip filter fields of the bound texture's sampler word, and
    // each selected field gets the code (0-3) in place of the texture's own; switches 0 leave the
    // texture's word as it is. A change re-records the slot's binding with the new sampler.
    void setSamplerStageFilter(uint32_t stage, uint32_t switches, uint32_t code);
    S_SAMPLER_STAGE_FILTER getSamplerStageFilter(uint32_t stage) const {
        return stage < uint32_t(kPixelSlots) ? m_cache.samplerFilters[stage] : S_SAMPLER_STAGE_FILTER{};
    }

    // ---- render targets ----
    // Pushes exactly the given set: null colour entries take the current set's target at that
    // position, and the depth target is the one given (null pushes the set without depth).
    bool pushRenderTargetSet(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count, bool wholeTarget,
                             uint32_t clearFlags, uint32_t clearColor, float clearDepth, uint32_t stencil);
    // A colour-only set: no depth target is bound, whatever the current set holds, so a colour
    // target of another size than the current depth can be pushed. Draws into it run without
    // depth and stencil tests.
    bool pushColorTargets(CDX11Surface* const* colors, uint32_t count, bool wholeTarget, uint32_t clearFlags,
                          uint32_t color) {
        return pushRenderTargetSet(colors, nullptr, count, wholeTarget, clearFlags, color, 1.0f, 0);
    }
    // A null depth keeps the current set's depth target.
    bool pushRenderTargets(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count, bool wholeTarget,
                           uint32_t clearFlags, uint32_t color, float depthValue, uint32_t stencil) {
        return pushRenderTargetSet(colors, depthOrCurrent(depth), count, wholeTarget, clearFlags, color, depthValue,
                                   stencil);
    }
    bool pushDepthTarget(CDX11Surface* depth, bool wholeTarget, uint32_t clearFlags, float depthValue,
                         uint32_t stencil) {
        return pushRenderTargetSet(nullptr, depthOrCurrent(depth), 0, wholeTarget, clearFlags, 0, depthValue, stencil);
    }
    // Answers the position of the written command (null when no set was pushed).
    uint32_t* popRenderTargets(uint32_t flags = 0);
    CDX11Surface* getRenderTarget(uint32_t index) const;
    const S_RENDER_TARGET_SET* getRenderTargetSet() const { return m_top >= 0 ? &m_stack[m_top] : nullptr; }
    CDX11Surface* depthOrCurrent(CDX11Surface* depth) const {
        const S_RENDER_TARGET_SET* current = getRenderTargetSet();
        return depth != nullptr || current == nullptr ? depth : current->depth;
    }
    bool hasRenderTargets() const { return m_top >= 0; }
    void setViewport(const S_VIEWPORT& viewport) { setViewports(1, &viewport); }
    void setViewports(uint32_t count, const S_VIEWPORT* viewports);
    // Viewport 0 of the current set (an empty rectangle without one) with the depth range last
    // recorded (0 to 1 until a viewport is set).
    S_VIEWPORT getViewport() const;
    void setScissorRect(const S_SURFACE_VIEWPORT& rect) { setScissorRects(1, &rect); }
    void setScissorRects(uint32_t count, const S_SURFACE_VIEWPORT* rects);
    // Clears the current set (flags as ClearFlag); an area smaller than the target is cleared by
    // the executing side's own drawing.
    void clear(uint32_t flags, uint32_t color, float depth, uint32_t stencil);
    // Copies (a rectangle of) colour target index of the current set into the destination surface.
    // A null source rectangle is the whole target, a null destination rectangle the whole surface;
    // nothing is recorded without a target or a destination. Ends one batch.
    void copyRenderTarget(uint32_t index, const S_SURFACE_RECT* source, CDX11Surface* destination,
                          const S_SURFACE_RECT* destinationRect);
    // Copies the whole source resource into the destination, which has its shape, on the GPU
    // (command 80); nothing is recorded without either.
    void copyResource(platform::gpu::Resource* destination, platform::gpu::Resource* source);
    // Waits until the GPU has run everything recorded so far, then writes colour target index of the
    // current set row by row (each row padded with zeros, or cut, to rowBytes); answers the bytes
    // written, 0 on any failure.
    uint64_t readRenderTarget(IOutputStream* stream, uint32_t index, uint32_t rowBytes);

    // ---- frame ----
    bool beginFrame(uint32_t clearFlags = 0, uint32_t clearColor = 0, float clearDepth = 1.0f, uint32_t stencil = 0);
    void endFrame(uint32_t flags = 0);
    // Records the unbinding of every cached object; false (nothing done) while a set is pushed.
    bool unbindAll();

    // ---- 2D mode and primitives ----
    // Enters the 2D mode; false, nothing recorded, when it is on already, no target set is pushed
    // or the command does not fit.
    bool pushRenderState();
    void popRenderState();
    bool isRenderState2D() const { return m_cache.mode2D; }
    // Records the defaults of every cached value that differs from them.
    void resetRenderStates();
    void fillRect(const float destination[4], const float uv[4], uint32_t color, float z);
    void fillQuad(const float corners[8], const float uv[8], uint32_t color, float z);
    void drawQuad(const float corners[8], const float uv[8], const uint32_t colors[4], float z);
    void fillTriangle(const float corners[6], const float uv[6], uint32_t color, float z);
    void drawTriangle(const float corners[6], const float uv[6], const uint32_t colors[3], float z);
    // The same with integer coordinates, converted to floats before recording.
    void fillRectFromRect(const int32_t destination[4], const float uv[4], uint32_t color, float z);
    void fillQuad(const int32_t corners[8], const float uv[8], uint32_t color, float z);
    void drawQuad(const int32_t corners[8], const float uv[8], const uint32_t colors[4], float z);
    void fillTriangle(const int32_t corners[6], const float uv[6], uint32_t color, float z);
    void drawTriangle(const int32_t corners[6], const float uv[6], const uint32_t colors[3], float z);
    // A textured quad of integer corners (top-left, top-right, bottom-left, bottom-right) as
    // command 75, the mode word in the place of the depth.
    void drawTexturedQuad(const int32_t corners[8], const float uv[8], const uint32_t colors[4], uint32_t mode);

    // ---- draws ----
    void drawPrimitive(uint32_t type, uint32_t firstVertex, uint32_t count);
    void drawIndexedPrimitive(uint32_t type, uint32_t firstIndex, uint32_t count);
    void drawIndexedInstancedPrimitive(uint32_t type, uint32_t firstIndex, uint32_t count, uint32_t instances);
    // Command 49: instances x verticesPerInstance vertices from firstVertex, instance ids from
    // firstInstance.
    void drawInstancedPrimitive(uint32_t type, uint32_t verticesPerInstance, uint32_t instances, uint32_t firstVertex,
                                uint32_t firstInstance);
    // Command 50: an instanced draw whose arguments the GPU reads from the buffer at the byte
    // offset; nothing without a buffer.
    void drawInstancedIndirect(uint32_t type, const CDX11Buffer* arguments, uint32_t offset);
    // While a gatherer is set, the indexed draws go to it first (null: recorded as they come).
    void setIndexedDrawGatherer(IIndexedDrawGatherer* gatherer) { m_gatherer = gatherer; }
    IIndexedDrawGatherer* getIndexedDrawGatherer() const { return m_gatherer; }
    // Command 38: the point-sprite switch the bound programs read; recorded only on a change.
    void setPointSpriteEnable(int32_t enable);
    // Answers the bytes written (0 when the data cannot be recorded).
    uint32_t drawInlineVertices(uint32_t type, uint32_t count, const void* vertices, uint32_t stride);
    void dispatchCompute(uint32_t x, uint32_t y, uint32_t z);
    // Counts one draw; closes the segment when the countdown runs out.
    void endBatch();
    void recordCallback(DisplayListCallback function, uint64_t argument);

    // ---- events ----
    bool setEventMarkersEnabled(bool on);
    bool areEventMarkersEnabled() const { return m_markersOn; }
    void beginEvent(uint32_t color, const char* text);
    [[gnu::format(printf, 2, 3)]] void beginEventf(const char* format, ...);
    [[gnu::format(printf, 3, 4)]] void beginEventColorf(uint32_t color, const char* format, ...);
    void beginEventColorv(uint32_t color, const char* format, va_list arguments);
    void endEvent();

    // ---- display list, dispatcher and fences ----
    void kickDisplayList(bool withList);
    void resetDisplayList(uint32_t index = 0);
    // Executes completion slots until upTo; waitTicks (optional) receives the time spent waiting
    // for the dispatcher.
    void executeCommandLists(uint32_t upTo, bool readTimers, uint64_t* waitTicks);
    uint64_t insertDisplayListFence();
    bool isDisplayListFencePassed(uint64_t token) const;
    bool submitDisplayListFence(uint64_t token);
    void waitDisplayListFence(uint64_t token);
    uint64_t insertGpuFence();
    bool isGpuFenceSignaled(uint64_t token);
    bool submitGpuFence(uint64_t token);
    void waitGpuFence(uint64_t token);
    bool recordTimestamp(uint32_t index);
    // Per-pass device times, while switched on: a pass mark records the next timestamp of the
    // frame's set, named for the pass that starts there (the pass before it ends there); a null
    // name ends the frame's timed passes. The set's last stamp is kept for that end, so a pass
    // that would take it is not timed (false).
    void setPassTimingEnabled(bool on) { m_passTiming = on; }
    bool isPassTimingEnabled() const { return m_passTiming; }
    bool markPass(const char* name);
    bool isDispatcherIdle() const;
    // Returns once the dispatcher has run every segment handed to it (called by the producing
    // thread, which hands it no more meanwhile).
    void waitDispatcherFinished();
    bool isRingFull() const;
    // Runs one ring entry on the calling thread as the dispatcher would.
    void executeSegment(const S_RING_ENTRY& entry);
    // Moves the GPU-fence row forward (once per present) and drains the queries of the new row.
    void advanceFenceRow();
    void lock();
    void unlock();
    // The present's part: closes the frame's last segment with a list, executes every completion
    // slot, takes the frame's statistics and starts the next buffer generation.
    void finishFrame();

    // ---- word writers (no checks of their own; recording operations make room first) ----
    uint32_t* getCursor() const { return m_cursor; }
    void writeWord(uint32_t word) { *m_cursor++ = word; }
    void writeWords(uint32_t a, uint32_t b) {
        m_cursor[0] = a;
        m_cursor[1] = b;
        m_cursor += 2;
    }
    void writeWords(uint32_t a, uint32_t b, uint32_t c) {
        m_cursor[0] = a;
        m_cursor[1] = b;
        m_cursor[2] = c;
        m_cursor += 3;
    }
    void writeWordAndValue(uint32_t word, uint64_t value) {
        m_cursor[0] = word;
        m_cursor[1] = uint32_t(value);
        m_cursor[2] = uint32_t(value >> 32);
        m_cursor += 3;
    }
    void copyWords(const void* words, uint32_t count);
    void advanceCommand(uint32_t words) { m_cursor += words; }
    // Makes room for a command of `words` words; false (the command is dropped and counted) when
    // it can never fit between two closes.
    bool reserveWords(uint64_t words);

    // ---- observers ----
    CDX11GraphicsContext* getReplayContext() const { return m_replay; }
    uint32_t* getDisplayListBase() const { return m_base; }
    uint64_t getDisplayListBytes() const { return uint64_t(m_end - m_base) * 4; }
    uint32_t* getSegmentStart() const { return m_segmentStart; }
    uint32_t getUsedSlots() const { return m_usedSlots; }
    uint32_t getExecutedSlots() const { return m_executedSlots; }
    const S_COMPLETION_SLOT* getCompletionSlot(uint32_t index) const { return &m_slots[index]; }
    uint32_t getProducedCount() const { return m_produced.load(std::memory_order_acquire); }
    uint32_t getConsumedCount() const { return m_consumed.load(std::memory_order_acquire); }
    int32_t getDrawCountdown() const { return m_countdown; }
    uint64_t getGeneration() const { return m_generation; }
    uint64_t getFrameGeneration() const { return m_frameGeneration; }
    uint32_t getFenceRow() const { return m_fenceRow; }
    const S_DISPLAY_LIST_STATS& getFrameStats() const { return m_stats; }
    const S_DISPLAY_LIST_STATS& getLastFrameStats() const { return m_lastStats; }
    uint64_t getLastWaitTicks() const { return m_lastWaitTicks; }
    uint64_t getLastFrameBytes() const { return m_lastFrameBytes; }
    // The bytes the frame being recorded has written into the display list so far.
    uint64_t getFrameBytesSoFar() const;
    uint64_t getPeakFrameBytes() const { return m_peakFrameBytes; }
    // Command lists executed on the immediate context since creation.
    uint64_t getExecutedListCount() const { return m_executedLists; }
    // Display-list faults met replaying this context's lists, over every replay context it has
    // had, and executing lists on this context itself. A list's faults are counted once the
    // dispatcher has replayed it (after the present that executes it at the latest).
    uint64_t getReplayFaultCount() const;
    bool isDirectMode() const { return m_directMode; }
    bool isEventMode() const { return m_eventMode; }
    uint32_t getStackDepth() const { return m_stackDepth; }

    // The recording cache, as tests compare it with the replay context.
    struct S_RECORD_CACHE {
        uint32_t fillMode = 3;
        uint32_t cullMode = 2;
        bool antialiasedLine = false;
        bool alphaToCoverage = false;
        uint32_t blendWords[8];
        bool blendEnable[8] = {};
        uint8_t writeMask[8];
        bool depthTest = true;
        bool depthWrite = true;
        uint32_t depthFunc = 1;
        bool alphaTest = false;
        uint32_t alphaFunc = 7;
        uint32_t alphaReference = 0;
        bool stencil = false;
        uint32_t stencilFunc = 7;
        uint32_t stencilReference = 0;
        uint32_t stencilReadMask = 0xFF;
        uint32_t stencilOps[3] = {};
        uint32_t stencilWriteMask = 0xFF;
        bool scissorTest = false;
        // Nothing records these three: they stay the executing context's defaults, which every
        // display-list reset hands the replay context again.
        bool multisample = false;
        uint32_t clipPlaneMask = 0;
        float clipPlanes[8][4] = {};
        bool depthBias = false;
        // The last depth-bias pair recorded (none yet: the first call records).
        bool depthBiasRecorded = false;
        float depthBiasValue = 0.0f;
        float depthBiasSlope = 0.0f;
        // Command order: vertex, pixel, geometry, hull, domain, compute.
        uint64_t shaders[6] = {};
        CDX11VertexStream* streams[kVertexSlots] = {};
        uint32_t strides[kVertexSlots] = {};
        uint32_t offsets[kVertexSlots] = {};
        uint64_t indexStream = 0;
        uint64_t declaration = 0;
        uint32_t pixelKind2D = 4;
        uint64_t pixelProgram2D = 0;
        uint64_t vertexShader2D = 0;
        platform::gpu::View* views[kStages][kPixelSlots] = {};
        uint64_t keys[kStages][kPixelSlots];
        S_SAMPLER_STAGE_FILTER samplerFilters[kPixelSlots] = {};
        bool mode2D = false;
        // Saved by pushRenderState.
        bool savedDepthTest = true;
        uint32_t savedCull = 2;
        CDX11VertexStream* savedStream = nullptr;
        uint32_t savedStride = 0;
        uint32_t savedOffset = 0;
        uint64_t savedDeclaration = 0;
        uint64_t savedIndexStream = 0;
        int32_t pointSprite = 0;
        S_RECORD_CACHE();
    };
    const S_RECORD_CACHE& getRecordCache() const { return m_cache; }

protected:
    // Hooks of the device: the end-of-frame overlay and the GPU frame timer.
    virtual void recordFrameOverlay() {}
    // A view of the record's resource in another format code (the device makes it); none here.
    virtual platform::gpu::View* makeAlternativeView(const S_TEXTURE_DATA&, uint32_t) { return nullptr; }
    virtual void startGpuFrameTimer() {}
    virtual void readGpuTimers() {}
    // The device's frame number, for the replay context's timer row.
    virtual uint32_t getFrameNumber() const { return 0; }
    // A new deferred context for the dispatcher (the device links none of these into its list).
    virtual CDX11GraphicsContext* createReplayContext(const S_CONTEXT_CONFIG& config,
                                                      const S_CONTEXT_RESOURCE_CONFIG& resources);
    // Pushes the recording cache into the replay context (it then starts from what we believe).
    void pushCacheToReplay();
    CDX11CriticalSection* getContextLock() const { return m_contextLock; }

private:
    static uint32_t dispatcherEntry(void* argument);
    void dispatcherLoop();
    void setStageShader(int commandStage, const void* shader);
    int32_t takeCompletionSlot(uint32_t kind, uint64_t value, bool frameEnd);
    void closeSegment(bool withList, bool frameEnd, bool forceWrap);
    bool targetsFit(CDX11Surface* const* colors, uint32_t count, CDX11Surface* depth) const;
    void forgetBindings();
    // The key a pixel slot binds for a texture's own key, after the slot's stage filter.
    uint64_t filteredPixelKey(uint32_t slot, uint64_t key) const;
    // Forgets the vertex and pixel shaders when a clear of the current set will be drawn.
    void forgetShadersForPartialClear(uint32_t clearFlags);
    bool fenceQueryDone(platform::gpu::Query* query);
    bool gpuFencePending(uint64_t token) const;
    platform::gpu::Query* gpuFenceQuery(uint64_t token) const;
    void writeRect(const S_SURFACE_VIEWPORT& rect);
    void write2D(uint32_t command, const float* values, uint32_t floatCount, const uint32_t* colors,
                 uint32_t colorCount, float z);
    void releaseSlotLists();
    void destroyReplay();

    S_CONTEXT_CONFIG m_initConfig{};
    S_CONTEXT_RESOURCE_CONFIG m_recorderConfig{};
    IMemoryAllocator* m_recordAllocator = nullptr;
    bool m_parameterDeferral = false;
    uint8_t m_renderMode = 0;
    CDX11CriticalSection* m_contextLock = nullptr;
    CDX11DeviceServices* m_recordServices = nullptr;
    uint32_t m_frameCount = 0;
    bool m_directMode = false;
    bool m_eventMode = false;

    // Dispatcher.
    void* m_thread = nullptr;
    void* m_semaphore = nullptr;
    uint32_t m_bufferIndex = 0;
    CDX11GraphicsContext* m_replay = nullptr;

    // Display list.
    uint32_t* m_base = nullptr;
    uint32_t* m_end = nullptr;
    uint32_t* m_segmentStart = nullptr;
    uint32_t* m_cursor = nullptr;
    uint32_t* m_lastRestore = nullptr;
    int32_t m_countdown = -1;
    // Buffer generation: a reset or a wrap starts a new one, so fence tokens of older ones pass.
    uint64_t m_generation = 0;
    // Frame generation: GPU-fence tokens of older frames count as signalled.
    uint64_t m_frameGeneration = 0;
    S_COMPLETION_SLOT* m_slots = nullptr;
    uint32_t m_slotCapacity = 0;
    uint32_t m_usedSlots = 0;
    uint32_t m_executedSlots = 0;
    S_RING_ENTRY* m_ring = nullptr;
    uint32_t m_ringSize = 0;
    std::atomic<uint32_t> m_produced{0};
    std::atomic<uint32_t> m_consumed{0};
    // Segments whose execution has finished; waiters block on it.
    std::atomic<uint32_t> m_finished{0};
    std::deque<std::string> m_eventTexts;

    // GPU-fence rows: frameCount x fencesPerRow queries, the used count of each row, and in
    // direct mode the display-list fence of each query.
    platform::gpu::Query** m_fenceQueries = nullptr;
    uint32_t* m_fenceUsed = nullptr;
    uint64_t* m_fenceTokens = nullptr;
    uint32_t m_fencesPerRow = 0;
    uint32_t m_fenceRow = 0;

    // Render-target stack of the recording side.
    S_RENDER_TARGET_SET* m_stack = nullptr;
    uint32_t m_stackDepth = 0;
    int32_t m_top = -1;
    CDX11Surface* m_frameColor = nullptr;
    CDX11Surface* m_frameDepth = nullptr;
    // The GPU resource last bound at each stage and slot.
    const platform::gpu::Resource* m_boundResources[kStages][kPixelSlots] = {};
    // The sampler key of the texture bound at each pixel slot, before its stage's filter.
    uint64_t m_pixelTextureKeys[kPixelSlots] = {};

    S_RECORD_CACHE m_cache;
    IIndexedDrawGatherer* m_gatherer = nullptr;
    float m_viewportDepth[2] = {0.0f, 1.0f};
    bool m_markersOn = false;
    bool m_passTiming = false;

    S_DISPLAY_LIST_STATS m_stats;
    S_DISPLAY_LIST_STATS m_lastStats;
    uint64_t m_lastWaitTicks = 0;
    uint64_t m_lastFrameBytes = 0;
    uint64_t m_peakFrameBytes = 0;
    uint64_t m_executedLists = 0;
    uint64_t m_releasedReplayFaults = 0;
    // Wraps since the last reset: the bytes-used statistic counts the whole buffer for each.
    uint32_t m_wrapsThisBuffer = 0;
};

} // namespace vxgl
