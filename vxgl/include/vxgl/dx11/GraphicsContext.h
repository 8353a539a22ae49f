// The executing graphics context: it wraps one GPU device context (the immediate one, or a
// deferred one per display-list dispatcher), keeps a shadow of the whole pipeline state and calls
// the GPU only for real changes. Render states are set one at a time and packed into keys that
// resolve to cached state objects just before a draw; every constant buffer has a CPU shadow that
// is uploaded only when a draw or dispatch needs it. Stages are numbered in pipeline order
// (0 vertex, 1 hull, 2 domain, 3 geometry, 4 pixel, 5 compute).
//
// Operands come from display lists: undefined codes and out-of-range stages or slots are ignored
// (reported once), and constant writes outside a slot's shadow block are dropped.
#pragma once

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/Primitive2DPrograms.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/StateCache.h"
#include "vxgl/dx11/StateKeys.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/Resource.h"

#include "platform/gpu/Gpu.h"

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <vector>

struct VxglProbe;

namespace vxgl {

class CDX11Buffer;
class CDX11ConstantBuffer;
class CDX11HLComputeShader;
class CDX11HLDomainShader;
class CDX11HLGeometryShader;
class CDX11HLHullShader;
class CDX11HLPixelShader;
class CDX11HLVertexShader;
class CDX11IndexStream;
class CDX11ShaderConstTable;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IOutputStream;
struct S_TEXTURE_DATA;

// The context's caches and render-target stack, in records and entries.
struct S_CONTEXT_CONFIG {
    uint32_t renderTargetStackDepth = 32;
    uint32_t samplerCacheCapacity = 100;
    uint32_t rasterizerCacheCapacity = 100;
    uint32_t blendCacheCapacity = 100;
    uint32_t depthStencilCacheCapacity = 100;
};

// The context's GPU-side resources.
struct S_CONTEXT_RESOURCE_CONFIG {
    // 2D vertices (24 bytes each) of the inline-vertex ring.
    uint32_t vertexCapacity2D = 1024;
    // GPU timestamp queries per frame set; 0 makes none.
    uint32_t timestampQueries = 16;
    // Read only by the recording context and its dispatcher.
    uint32_t recorderWords[8] = {0x400000, 0x40000, 32, 128, 3, 0x10000, 8, 1024};
    uint8_t recorderFlag = 0;
    uint8_t directMode = 0;
    // Do not ask the GPU context for its debug-event interface.
    uint8_t noAnnotation = 0;
};

// Primitive codes of the draws.
enum PrimitiveCode : uint32_t {
    PRIMITIVE_POINT_LIST = 0,
    PRIMITIVE_LINE_LIST = 1,
    PRIMITIVE_LINE_STRIP = 2,
    PRIMITIVE_TRIANGLE_LIST = 3,
    PRIMITIVE_TRIANGLE_STRIP = 4,
    PRIMITIVE_PATCH_LIST = 8,
    PRIMITIVE_NONE = 9,
};

// Kinds of a caller's 2D vertex stream drawn by drawUserPrimitives; any other is a primitive code.
enum PrimitiveStreamKind : uint32_t {
    PRIMITIVE_STREAM_FAN = 5,
    PRIMITIVE_STREAM_QUADS = 6,
    PRIMITIVE_STREAM_QUAD_STRIP = 7,
    PRIMITIVE_STREAM_NOTHING = 8,
};

// A caller's vertex stream of S_PRIMITIVE_VERTEX and how to draw it.
struct S_PRIMITIVE_STREAM {
    CDX11VertexStream* stream;
    uint32_t kind;
};

// Clear flags: any of bits 0-3 colour, bit 4 depth, bit 5 stencil.
enum ClearFlag : uint32_t {
    CLEAR_COLOR = 0x0F,
    CLEAR_DEPTH = 0x10,
    CLEAR_STENCIL = 0x20,
    CLEAR_DEPTH_STENCIL = CLEAR_DEPTH | CLEAR_STENCIL,
    CLEAR_ALL = CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL,
};
// Pop flag: copy the depth target into its copy texture first.
inline constexpr uint32_t kPopCopyDepth = 1u << 30;

class CDX11GraphicsContext : public CSafeResource {
public:
    static constexpr int kStages = 6;
    static constexpr int kConstantSlots = 14;
    static constexpr int kResourceSlots = 128;
    static constexpr int kSamplerSlots = 16;
    static constexpr int kVertexSlots = 32;
    static constexpr int kUavSlots = 8;
    static constexpr int kStreamOutSlots = 4;
    static constexpr int kClipPlanes = 8;
    // Bytes of one unit of the inline-vertex ring.
    static constexpr uint32_t kVertexUnit2D = 24;

    // Takes over one reference of the GPU context.
    explicit CDX11GraphicsContext(platform::gpu::DeviceContext* context);
    ~CDX11GraphicsContext() override;

    // Deletes the context (made with new); the device, which is the immediate context, overrides it.
    void destroySelf() override;

    // Caches and the render-target stack; lock may be null (one reference is taken).
    virtual bool initialize(const S_CONTEXT_CONFIG& config, IMemoryAllocator* allocator,
                            CDX11CriticalSection* lock);
    // Timestamp queries, the default sampler, the inline-vertex ring and the debug-event
    // interface. The context registers with the services so its shadow blocks follow the
    // device's constant-buffer sizes.
    virtual bool createResources(const S_CONTEXT_RESOURCE_CONFIG& config, CDX11DeviceServices* services,
                                 uint32_t frameCount);
    virtual void releaseResources();
    // (Re)allocates the shadow block of (stage, slot) with size bytes, keeping copyLength bytes of
    // the old one; on failure the old block stays.
    virtual bool allocConstantData(int stage, int slot, uint32_t copyLength, uint32_t size);

    // Frames: the lock is held from beginFrame to endFrame. beginFrame pushes the frame targets
    // (setFrameTargets) as a whole-target set and clears them; with frame targets set, a full
    // stack or a depth surface that does not fit pushes nothing and answers false.
    bool beginFrame(uint32_t clearFlags = 0, uint32_t clearColor = 0, float clearDepth = 1.0f,
                    uint32_t clearStencil = 0);
    void endFrame(uint32_t popFlags = 0);
    // The back buffer and its depth surface (may be null); the context keeps no reference.
    void setFrameTargets(CDX11Surface* color, CDX11Surface* depth) {
        m_frameColor = color;
        m_frameDepth = depth;
    }

    // Render-target stack. Surfaces are not referenced: callers keep them alive while pushed.
    S_RENDER_TARGET_SET* pushRenderTargetSet(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count);
    bool pushColorTargets(CDX11Surface* const* colors, uint32_t count, bool resetViewport, uint32_t clearFlags,
                          uint32_t color);
    // A null depth surface keeps the current set's.
    bool pushRenderTargets(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count, bool resetViewport,
                           uint32_t clearFlags, uint32_t color, float depthValue, uint32_t stencil);
    bool pushDepthTarget(CDX11Surface* depth, bool resetViewport, uint32_t clearFlags, float depthValue,
                         uint32_t stencil);
    // Display-list form: the targets, then either the whole target or the given rectangles.
    bool pushTargetsWithRects(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count,
                              const S_SURFACE_VIEWPORT* viewport, const S_SURFACE_VIEWPORT* scissor,
                              uint32_t clearFlags, uint32_t color, float depthValue, uint32_t stencil);
    void popRenderTargets(uint32_t flags = 0);
    void dropRenderTargetSet();
    void applyRenderTargets();
    // count 1-16; a larger count is cut to 16.
    void setViewports(uint32_t count, const S_VIEWPORT* viewports);
    void setViewport(const S_VIEWPORT& viewport);
    void setScissorRects(uint32_t count, const S_SURFACE_VIEWPORT* rects);
    void setScissorRect(const S_SURFACE_VIEWPORT& rect);
    void clear(uint32_t flags, uint32_t color, float depth, uint32_t stencil);
    // Rectangles are {left, top, right, bottom}; null means the whole surface. Both are clipped to
    // their surfaces; an empty result copies nothing.
    void copyRenderTarget(uint32_t index, const S_SURFACE_RECT* source, CDX11Surface* destination,
                          const S_SURFACE_RECT* destinationRect);
    // Writes colour target index row by row, each row padded with zeros (or cut) to rowBytes;
    // answers the bytes written, 0 on any failure and on a deferred context.
    uint64_t readRenderTarget(IOutputStream* stream, uint32_t index, uint32_t rowBytes);
    CDX11Surface* getRenderTarget(uint32_t index) const;
    uint32_t getRenderTargetCount() const;
    CDX11Surface* getDepthTarget() const;
    const S_RENDER_TARGET_SET* getCurrentSet() const { return m_setIndex >= 0 ? &m_sets[m_setIndex] : nullptr; }
    int32_t getStackIndex() const { return m_setIndex; }
    // Viewport i of the current set as a record; zeros without a set.
    S_VIEWPORT getViewportAt(uint32_t index) const;
    S_SURFACE_VIEWPORT getScissorAt(uint32_t index) const;

    // 2D primitives: a batch of S_PRIMITIVE_VERTEX in the 2D vertex buffer, drawn when the state
    // changes, the buffers fill up or the mode ends.
    bool beginPrimitive2D();
    void endPrimitive2D();
    bool isPrimitive2D() const { return m_mode2D; }
    // Selection 0-4 a built-in pixel program, 5 the custom one given.
    void setPrimitivePixelShader(uint32_t selection, CDX11HLPixelShader* custom);
    // null: the built-in vertex program.
    void setPrimitiveVertexShader(CDX11HLVertexShader* shader);
    void setPrimitiveScale(float x, float y);
    // Corners and texture coordinates as (x, y) pairs: top-left, top-right, bottom-left,
    // bottom-right. Rectangles are (left, top, right, bottom). z is a float's bits.
    void fillRect(const float rect[4], const float uv[4], uint32_t color, uint32_t z);
    void fillQuad(const float corners[8], const float uv[8], uint32_t color, uint32_t z);
    void drawQuad(const float corners[8], const float uv[8], const uint32_t colors[4], uint32_t z);
    void fillTriangle(const float corners[6], const float uv[6], uint32_t color, uint32_t z);
    void drawTriangle(const float corners[6], const float uv[6], const uint32_t colors[3], uint32_t z);
    void drawLine(float x0, float y0, float x1, float y1, uint32_t color, uint32_t z);
    void drawUserPrimitives(const S_PRIMITIVE_STREAM* primitives, uint32_t start, uint32_t count);
    void flushPrimitives();
    uint32_t getBatchDrawCount() const { return m_batchDraws; }
    uint32_t getLastBatchDrawCount() const { return m_lastBatchDraws; }

    void setParameterDeferFlag() { m_parameterDefer = true; }
    void clearParameterDeferFlag() { m_parameterDefer = false; }
    bool getParameterDeferFlag() const { return m_parameterDefer; }
    // Issues the whole shadow to the GPU again (after command lists cleared its state).
    void reapplyState();

    // Debug events.
    bool setEventsEnabled(bool enabled);
    bool areEventsEnabled() const { return m_eventsEnabled; }
    // text is UTF-8; colour is RGBA8.
    bool beginEvent(uint32_t color, const char* text);
    [[gnu::format(printf, 3, 4)]] bool beginEventf(uint32_t color, const char* format, ...);
    [[gnu::format(printf, 3, 0)]] bool beginEventv(uint32_t color, const char* format, va_list arguments);
    void endEvent();

    // GPU timestamps: issue once per frame and index; results arrive frameCount - 1 frames late.
    bool issueTimestamp(uint32_t index);
    // Marks timestamp index of this frame's set issued and answers its query for a caller that
    // ends it elsewhere (a command list); null when already issued or absent.
    platform::gpu::Query* takeTimestampQuery(uint32_t index);
    uint64_t getTimestamp(uint32_t index) const;
    uint64_t getTimestampFrequency() const { return m_timestampFrequency; }
    uint32_t getTimestampSetSize() const { return m_queriesPerSet; }
    // The device's read-back once its frame's disjoint query completed: moves to the next set and
    // reads the queries issued there (0 ticks for a disjoint frame).
    void readTimestamps(bool disjoint, uint64_t frequency);

    // Per-pass device times. A pass mark is a timestamp of this frame's set with the name of the
    // pass that starts there (an empty name ends the passes before it); the read-back of a set
    // turns each named mark and the mark after it into that pass's time.
    static constexpr uint32_t kPassNameBytes = 24;
    struct S_PASS_TIME {
        char name[kPassNameBytes] = {};
        // Device milliseconds; 0 with readable false when a stamp of the pair had no result.
        float ms = 0.0f;
        bool readable = false;
    };
    // Names the mark just issued at index of this frame's set; the next mark takes the index after.
    void notePassMark(uint32_t index, const char* name);
    // The next free mark index of this frame's set (the queries per set once it is full).
    uint32_t getNextPassMark() const;
    // The frame the marks noted from now on belong to, in the caller's own numbering (0: none).
    // A set's read-back gives back the number its marks were noted under, so a caller can match
    // results that arrive frames late to the frame that drew them.
    void setPassFrame(uint64_t frame) { m_passFrame = frame; }
    // The caller's number of the frame the last read-back's passes were marked in (0: none).
    uint64_t getPassTimeFrame() const { return m_passTimeFrame; }
    // The passes of the set the last read-back read, in the order they were marked.
    uint32_t getPassTimeCount() const { return m_passTimeCount; }
    const S_PASS_TIME* getPassTime(uint32_t index) const {
        return index < m_passTimeCount ? &m_passTimes[index] : nullptr;
    }

    // Constant shadow writers at a packed location; each marks the slot dirty.
    void writeConstant32(int stage, uint32_t location, uint32_t value);
    void writeConstant128(int stage, uint32_t location, const void* value);
    void writeConstantFloat(int stage, uint32_t location, float value);
    // count 16-byte registers from first registers after the location.
    void writeConstantRegisters(int stage, uint32_t location, uint32_t first, uint32_t count, const void* registers);
    // Copies size bytes (the payload of a constant-data command).
    void writeConstantBytes(int stage, uint32_t location, const void* data, uint32_t size);
    void writeVertexVector(uint32_t location, const float value[4]) { writeConstant128(0, location, value); }

    // Render states, one value at a time.
    void setFillMode(uint32_t code);
    void setCullMode(uint32_t code);
    void setMultisampleEnable(bool enable);
    void setAntialiasedLineEnable(bool enable);
    void setScissorEnable(bool enable);
    void setDepthBiasEnable(bool enable);
    void setDepthBias(float slope, float bias);
    void setBlendFunc(uint32_t word);
    void setBlendFuncAt(uint32_t target, uint32_t word);
    void setBlendEnable(uint32_t target, bool enable);
    void setColorWriteMask(uint32_t target, bool red, bool green, bool blue, bool alpha);
    void setAlphaToCoverageEnable(bool enable);
    void setDepthEnable(bool enable);
    void setDepthWriteEnable(bool enable);
    void setDepthFunc(uint32_t code);
    void setStencilEnable(bool enable);
    void setStencilFunc(uint32_t code, uint32_t reference, uint32_t readMask);
    void setStencilOps(uint32_t fail, uint32_t depthFail, uint32_t pass);
    void setStencilWriteMask(uint32_t mask);
    void setAlphaTestEnable(bool enable);
    void setAlphaFunc(uint32_t code, uint32_t reference);
    void setClipPlaneMask(uint32_t mask);
    void setClipPlane(uint32_t index, const float plane[4]);
    void setPointSpriteEnable(int32_t enable);
    void setPointSize(float size);
    void beginSamplerUpdate(int stage);
    void endSamplerUpdate(int stage);
    void setSamplerAddress(int stage, uint32_t u, uint32_t v, uint32_t w);
    void setSamplerFilter(int stage, uint32_t magnification, uint32_t minification, uint32_t mip);
    void setSamplerLodBias(int stage, float bias);
    void setSamplerMinLod(int stage, uint32_t level);
    void setSamplerAnisotropy(int stage, uint32_t code);
    // Recomputes the integer depth bias for a depth surface of formatCode (-1: none); the
    // render-target stack calls it when it pushes a set.
    void updateDepthBias(int32_t depthFormatCode);
    // Viewport 0's size, fed to geometry programs as (1 / width, 1 / height); the render-target
    // stack calls it when it applies viewports. A size of 0 means no current set.
    void setViewportSize(float width, float height);

    // State objects of keys, made on a miss; null when the device refuses one.
    platform::gpu::RasterizerState* findRasterizerState(uint64_t key);
    platform::gpu::BlendState* findBlendState(const S_BLEND_KEY& key);
    platform::gpu::DepthStencilState* findDepthStencilState(uint64_t key);
    platform::gpu::SamplerState* findSamplerState(uint64_t key);

    // Binding.
    void setVertexShader(CDX11HLVertexShader* shader);
    void setPixelShader(CDX11HLPixelShader* shader);
    void setGeometryShader(CDX11HLGeometryShader* shader);
    void setHullShader(CDX11HLHullShader* shader);
    void setDomainShader(CDX11HLDomainShader* shader);
    void setComputeShader(CDX11HLComputeShader* shader);
    void setTexture(int stage, uint32_t slot, const S_TEXTURE_DATA* texture);
    // Binds a view with a sampler key, as the texture command carries them.
    void setTextureView(int stage, uint32_t slot, platform::gpu::View* view, uint64_t samplerKey);
    void setOutputUAV(uint32_t slot, platform::gpu::View* view);
    void setComputeUAV(uint32_t slot, platform::gpu::View* view);
    void setShaderResource(int stage, uint32_t slot, const CDX11Buffer* buffer);
    void setVertexBuffer(uint32_t slot, CDX11VertexStream* stream, uint32_t stride, uint32_t offset, int32_t stepFlag);
    void setIndexBuffer(CDX11IndexStream* stream);
    void setVertexDeclaration(const CDX11VertexDeclaration* declaration);
    void setStreamOutputTarget(uint32_t index, platform::gpu::Buffer* buffer, uint32_t offset);
    // data, when given, is the buffer's content (its size in bytes), uploaded before binding.
    void setConstantBuffer(int stage, uint32_t slot, CDX11ConstantBuffer* buffer, const void* data = nullptr);
    void unbindAll();

    // Draws and dispatch. A draw or dispatch that cannot be made is left out and counted by reason
    // (here and in the services); the first of each reason on a context writes a line naming it
    // and the programs bound. A vertex program that reads only system values (or nothing) draws
    // with no input layout, with or without a declaration.
    bool prepareDraw(uint32_t code);
    void draw(uint32_t code, uint32_t startVertex, uint32_t vertexCount);
    void drawIndexed(uint32_t code, uint32_t startIndex, uint32_t indexCount);
    void drawIndexedInstancedAll(uint32_t code, uint32_t instanceCount);
    void drawIndexedInstanced(uint32_t code, uint32_t startIndex, uint32_t indexCount, uint32_t instanceCount);
    void drawInstanced(uint32_t code, uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance);
    void drawInstancedIndirect(uint32_t code, const CDX11Buffer* arguments, uint32_t offset);
    void drawAuto(uint32_t code);
    void drawInlineVertices(uint32_t code, uint32_t count, const void* data, uint32_t stride);
    void dispatch(uint32_t x, uint32_t y, uint32_t z);
    void copyResource(platform::gpu::Resource* destination, platform::gpu::Resource* source);

    // Observers.
    platform::gpu::DeviceContext* getGpuContext() const { return m_context; }
    CDX11DeviceServices* getServices() const { return m_services; }
    IMemoryAllocator* getDeviceAllocator() const { return m_services ? m_services->getAllocator() : nullptr; }
    bool isImmediate() const { return m_immediate; }
    // The replay context of direct mode: it drives the immediate context, yet the frame timer is
    // started by its command 0 and read by the present's execution step, as for any replay
    // context, so its own beginFrame and endFrame leave the timer alone.
    bool isDirectReplay() const { return m_directReplay; }
    void setDirectReplay(bool on) { m_directReplay = on; }
    bool isDeferred() const { return !m_immediate; }
    uint32_t getOwnerThread() const { return m_ownerThread; }
    uint32_t getStateDirty() const { return m_stateDirty; }
    uint32_t getPrimitiveCode() const { return m_primitiveCode; }
    uint32_t getControlPointCount() const { return m_controlPoints; }
    const S_RASTERIZER_KEY& getRasterizerKey() const { return m_rasterizerKey; }
    // The depth-bias values as set (the key holds them only while the bias is on over a depth target).
    float getSlopeBias() const { return m_slopeBias; }
    bool isMultisampleEnabled() const { return m_multisample; }
    uint32_t getClipPlaneMask() const { return m_clipMask; }
    // Plane index (0-7) as set, whether the mask uses it or not; null out of range.
    const float* getClipPlane(uint32_t index) const { return index < uint32_t(kClipPlanes) ? m_clipPlanes[index] : nullptr; }
    float getDepthBias() const { return m_depthBias; }
    const S_BLEND_KEY& getBlendKey() const { return m_blendKey; }
    const uint32_t* getBlendExtension() const { return m_blendExtension; }
    const S_DEPTH_STENCIL_KEY& getDepthStencilKey() const { return m_depthStencilKey; }
    uint32_t getStencilReference() const { return m_stencilReference; }
    uint32_t getOutputUavCount() const { return m_outputUavCount; }
    uint32_t getCacheCount(int group) const;
    // Draws, 2D batch draws and dispatches of the last finished frame.
    uint32_t getLastDrawCount() const { return m_lastDraws; }
    uint32_t getLastDispatchCount() const { return m_lastDispatches; }
    uint32_t getDrawCount() const { return m_draws; }
    // Draws and dispatches this context left out for the reason.
    uint64_t getDroppedDrawCount(DroppedDraw reason) const {
        return m_droppedDraws[int(reason)].load(std::memory_order_relaxed);
    }

    CDX11GraphicsContext* getNext() const { return m_next; }
    void setNext(CDX11GraphicsContext* next) { m_next = next; }

    // Faults met while display lists were executed on this context (undefined commands, commands
    // running past their segment, refused or cut operands). The dispatcher thread counts them; any
    // thread may read the count.
    uint64_t getDisplayListFaultCount() const { return m_displayListFaults.load(std::memory_order_relaxed); }
    void countDisplayListFault() { m_displayListFaults.fetch_add(1, std::memory_order_relaxed); }

protected:
    // Takes over one reference of a new GPU context (the device's immediate one once it exists),
    // releasing the previous one.
    void adoptGpuContext(platform::gpu::DeviceContext* context);
    // Forgets the services after releaseResources, for an owner whose services are destroyed
    // before this context's own destructor runs (a device that serves itself).
    void detachServices() { m_services = nullptr; }
    // Draws a pending 2D batch before a change that would alter it.
    void flushPrimitive2D() { flushPrimitives(); }

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    struct StageShadow;

    bool validStage(int stage) const;
    // Counts a draw or dispatch left out; the first of its reason on this context is logged.
    void dropDraw(DroppedDraw reason);
    bool validSlot(uint32_t slot, uint32_t limit) const;
    uint8_t* constantTarget(int stage, uint32_t location, uint32_t bytes, uint32_t* slotOut);
    void setDefaultStates();
    void resetStateShadow();
    void checkConstantBufferSizes(int stage, const CDX11ShaderConstTable* shader);
    void flushConstantBuffers(int stage, const CDX11ShaderConstTable* shader);
    void bindShader(int stage, CDX11ShaderConstTable* shader);
    void writeAlphaTest();
    void writeClipPlanes(int stage);
    void writePointSprite(bool size, bool enable, bool scale);
    void rebuildBlendControl(uint32_t word);
    void updateBlendIndependence(uint32_t word);
    void recomputeDepthBias();
    void modifySamplers(int stage, uint32_t mask, uint32_t value, uint64_t highMask, uint64_t highValue);
    void bindSampler(int stage, uint32_t slot, uint64_t key);
    void releaseTimestamps();
    bool pushFrameTargets(uint32_t clearFlags, uint32_t color, float depth, uint32_t stencil);
    void popFrameTargets(uint32_t flags);
    bool pushWithDefaults(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count, bool fillColors);
    void finishPush(bool resetViewport, uint32_t clearFlags, uint32_t color, float depth, uint32_t stencil);
    void applyViewports();
    void applyScissors();
    void unbindTargetTexture(platform::gpu::Resource* resource);
    void drawPartialClear(const S_SURFACE_VIEWPORT& area, uint32_t flags, uint32_t color, float depth,
                          uint32_t stencil);
    void writePrimitiveTransform();
    void bindPrimitivePrograms();
    CDX11HLPixelShader* selectedPixelProgram() const;
    // After an alpha-test change in 2D mode: a role's program that is bound gives way to the one
    // selectedPixelProgram now names (its twin without the test, or back).
    void reselectPrimitivePixelProgram();
    S_PRIMITIVE_VERTEX* reservePrimitive(uint32_t kind, uint32_t vertices, uint32_t indices, uint32_t** indexOut,
                                         uint32_t* base);
    CDX11IndexStream* growSharedIndices(bool fan, uint32_t needed);
    bool fetchPrimitivePrograms();
    platform::gpu::DeviceContext* m_context;
    IMemoryAllocator* m_allocator = nullptr;
    CDX11DeviceServices* m_services = nullptr;
    CDX11GraphicsContext* m_next = nullptr;
    std::atomic<uint64_t> m_displayListFaults{0};
    std::atomic<uint64_t> m_droppedDraws[kDroppedDrawReasons] = {};
    bool m_immediate = false;
    bool m_directReplay = false;
    CDX11CriticalSection* m_lock = nullptr;
    S_CONTEXT_CONFIG m_config{};
    S_CONTEXT_RESOURCE_CONFIG m_resourceConfig{};
    bool m_resourcesCreated = false;
    uint32_t m_ownerThread = 0xFFFFFFFFu;

    // Binding shadow.
    CDX11ShaderConstTable* m_shaders[kStages] = {};
    const CDX11IndexStream* m_indexStream = nullptr;
    const CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_vertexStreams[kVertexSlots] = {};
    uint32_t m_vertexStrides[kVertexSlots] = {};
    uint32_t m_vertexOffsets[kVertexSlots] = {};
    int32_t m_stepFlags[kVertexSlots];
    platform::gpu::View* m_views[kStages][kResourceSlots] = {};
    uint64_t m_samplerKeys[kStages][kSamplerSlots];
    uint32_t m_samplerNesting[kStages] = {};
    uint32_t m_samplerDirty[kStages] = {};
    platform::gpu::View* m_computeUavs[kUavSlots] = {};
    platform::gpu::View* m_outputUavs[kUavSlots] = {};
    uint32_t m_outputUavCount = 0;
    platform::gpu::Buffer* m_streamOut[kStreamOutSlots] = {};
    uint32_t m_streamOutOffsets[kStreamOutSlots] = {};
    uint32_t m_controlPoints = 0;
    uint32_t m_stateDirty = 0;
    uint32_t m_primitiveCode = PRIMITIVE_NONE;

    // Render-state shadow.
    uint32_t m_fillCode = 3;
    uint32_t m_cullCode = 2;
    bool m_multisample = false;
    bool m_depthBiasEnable = false;
    float m_depthBias = 0;
    float m_slopeBias = 0;
    int32_t m_depthFormatCode = -1;
    uint32_t m_blendWords[8];
    uint32_t m_colorWrite[8];
    bool m_alphaWrite[8];
    uint32_t m_stencilReference = 0;
    bool m_alphaTestEnable = false;
    uint32_t m_alphaFunction = 7;
    uint32_t m_alphaReference = 0;
    uint32_t m_clipMask = 0;
    float m_clipPlanes[kClipPlanes][4] = {};
    float m_pointSize = 1.0f;
    int32_t m_pointSpriteEnable = 0;
    float m_viewportWidth = 0;
    float m_viewportHeight = 0;
    S_RASTERIZER_KEY m_rasterizerKey{};
    S_BLEND_KEY m_blendKey{};
    uint32_t m_blendExtension[kBlendExtensionWords];
    S_DEPTH_STENCIL_KEY m_depthStencilKey{};

    // Constant shadow.
    platform::gpu::Buffer* m_boundBuffers[kStages][kConstantSlots] = {};
    uint32_t m_boundSizes[kStages][kConstantSlots] = {};
    uint8_t* m_shadowData[kStages][kConstantSlots] = {};
    uint32_t m_shadowSizes[kStages][kConstantSlots] = {};
    uint32_t m_dirtyMasks[kStages] = {};

    platform::gpu::SamplerState* m_defaultSampler = nullptr;
    CDX11StateCache<platform::gpu::SamplerState> m_samplerCache;
    CDX11StateCache<platform::gpu::RasterizerState> m_rasterizerCache;
    CDX11StateCache<platform::gpu::BlendState> m_blendCache;
    CDX11StateCache<platform::gpu::DepthStencilState> m_depthStencilCache;

    // Render-target stack.
    std::unique_ptr<S_RENDER_TARGET_SET[]> m_sets;
    int32_t m_setIndex = -1;
    float m_minDepths[kMaxViewports] = {};
    float m_maxDepths[kMaxViewports] = {1.0f};
    CDX11Surface* m_frameColor = nullptr;
    CDX11Surface* m_frameDepth = nullptr;

    // Inline-vertex ring and 2D batch (the 2D vertex buffer and its index buffer).
    CDX11VertexStream* m_stream2D = nullptr;
    CDX11IndexStream* m_indices2D = nullptr;
    uint32_t m_ringPosition = 0;
    uint32_t m_batchStart2D = 0;
    uint32_t m_batchCount2D = 0;
    uint32_t m_indexStart2D = 0;
    uint32_t m_indexCount2D = 0;
    uint32_t m_indexCapacity2D = 0;
    uint32_t m_batchKind2D = 4;
    uint8_t* m_mappedVertices2D = nullptr;
    uint8_t* m_mappedIndices2D = nullptr;
    CDX11IndexStream* m_quadIndices = nullptr;
    uint32_t m_quadCoverage = 0;
    CDX11IndexStream* m_fanIndices = nullptr;
    uint32_t m_fanCoverage = 0;

    // 2D mode.
    bool m_mode2D = false;
    bool m_programs2DFetched = false;
    CDX11HLVertexShader* m_vertexProgram2D = nullptr;
    uint32_t m_viewportLocation2D = 0;
    CDX11HLPixelShader* m_pixelPrograms2D[kPrimitivePixelPrograms] = {};
    CDX11HLPixelShader* m_untestedPixelPrograms2D[kPrimitivePixelPrograms] = {};
    const CDX11VertexDeclaration* m_declaration2D = nullptr;
    uint32_t m_pixelSelection2D = 4;
    CDX11HLPixelShader* m_customPixel2D = nullptr;
    CDX11HLVertexShader* m_vertexOverride2D = nullptr;
    float m_scale2D[2] = {1.0f, 1.0f};
    bool m_savedDepthEnable = false;
    uint32_t m_savedCull = 2;
    uint32_t m_savedClipMask = 0;
    CDX11VertexStream* m_savedStream = nullptr;
    uint32_t m_savedStride = 0;
    uint32_t m_savedOffset = 0;
    int32_t m_savedStep = 1;
    const CDX11VertexDeclaration* m_savedDeclaration = nullptr;
    const CDX11IndexStream* m_savedIndices = nullptr;

    bool m_parameterDefer = false;

    // Timestamps.
    uint32_t m_frameCount = 0;
    uint32_t m_timestampSet = 0;
    uint32_t m_queriesPerSet = 0;
    platform::gpu::Query** m_queries = nullptr; // frameCount x queriesPerSet
    uint8_t* m_issued = nullptr;
    uint64_t* m_timestampResults = nullptr;
    void* m_timestampBlock = nullptr;
    uint64_t m_timestampFrequency = 1;
    // Pass marks: frameCount x queriesPerSet names, the marks used per set, the last read passes.
    std::vector<std::array<char, kPassNameBytes>> m_passNames;
    std::vector<uint32_t> m_passMarks;
    std::vector<S_PASS_TIME> m_passTimes;
    uint32_t m_passTimeCount = 0;
    // The caller's frame number now, each set's number as its marks were noted, the last read's.
    uint64_t m_passFrame = 0;
    std::vector<uint64_t> m_passSetFrames;
    uint64_t m_passTimeFrame = 0;

    // Statistics.
    uint32_t m_draws = 0;
    uint32_t m_batchDraws = 0;
    uint32_t m_dispatches = 0;
    uint32_t m_lastDraws = 0;
    uint32_t m_lastBatchDraws = 0;
    uint32_t m_lastDispatches = 0;

    // Debug events.
    bool m_eventsEnabled = false;
    bool m_markersLoaded = false;
    // The marker library's functions, used for events when there is no annotation interface.
    CDX11DeviceServices::EventMarkerBegin m_markerBegin = nullptr;
    CDX11DeviceServices::EventMarkerEnd m_markerEnd = nullptr;
    platform::gpu::Annotation* m_annotation = nullptr;
};

} // namespace vxgl
