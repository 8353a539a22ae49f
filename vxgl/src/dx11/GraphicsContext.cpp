// The executing graphics context: life cycle, frames, constant shadows, debug events and GPU
// timestamps.
#include "vxgl/dx11/GraphicsContext.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vxgl {

namespace {

S_ALLOC_TAG contextAllocTag() {
    S_ALLOC_TAG tag;
    tag.category = kGraphicsAllocCategory;
    return tag;
}

} // namespace

// The caller's reference passes to this object: the pointer is stored without AddRef, yet the
// destructor releases it. Only shadow values are set up here. Caches, lock, services and GPU
// objects come later, through initialize and then createResources.
CDX11GraphicsContext::CDX11GraphicsContext(platform::gpu::DeviceContext* context) : m_context(context) {
    for (int32_t& flag : m_stepFlags)
        flag = 1;
    // With the no-key mark in every slot, the first setTextureView that brings a real key sees a
    // difference and binds its sampler. The mark also tells reapplyState to use the default
    // sampler for that slot.
    for (auto& stage : m_samplerKeys)
        for (uint64_t& key : stage)
            key = kNoSamplerKey;
    setDefaultStates();
}

// releaseResources has to come first, because it still unmaps an open 2D batch through m_context
// and clears the state caches. Only after that are the lock, the GPU context and the cache storage
// given up.
CDX11GraphicsContext::~CDX11GraphicsContext() {
    releaseResources();
    if (m_lock != nullptr)
        m_lock->release();
    if (m_context != nullptr)
        m_context->Release();
    m_samplerCache.destroy();
    m_rasterizerCache.destroy();
    m_blendCache.destroy();
    m_depthStencilCache.destroy();
}

// Ownership works as in the constructor: the old context loses its reference and the new one is
// kept without AddRef. The shadowed bindings are not sent to the new context here; reapplyState
// does that.
void CDX11GraphicsContext::adoptGpuContext(platform::gpu::DeviceContext* context) {
    if (m_context != nullptr)
        m_context->Release();
    m_context = context;
}

void CDX11GraphicsContext::destroySelf() {
    // Contexts over deferred GPU contexts are made with new; the device, which is the immediate
    // context itself, overrides this.
    delete this;
}

// Touches only shadow values and dirty bits, so the constructor can call it before initialize has
// set up the caches. The matching GPU state objects are looked up by prepareDraw when the next
// draw finds the dirty bits.
void CDX11GraphicsContext::setDefaultStates() {
    m_fillCode = 3;
    m_cullCode = 2;
    m_rasterizerKey = {4, 0.0f};
    for (int i = 0; i < 8; ++i) {
        m_blendWords[i] = 0x1100;
        m_colorWrite[i] = 7;
        m_alphaWrite[i] = true;
    }
    for (uint32_t& word : m_blendExtension)
        word = 0x1100;
    m_blendKey = {0xFFFFFFFFu, 0x00080100u, m_blendExtension};
    m_depthStencilKey = {0x3FFFC7u, 0x0E00, 0x0E00};
    m_stencilReference = 0;
    m_alphaTestEnable = false;
    m_alphaFunction = 7;
    m_alphaReference = 0;
    m_clipMask = 0;
    m_pointSize = 1.0f;
    m_pointSpriteEnable = 0;
    // Without these bits prepareDraw would go on drawing with the state objects bound before,
    // since it compares no keys.
    m_stateDirty |= STATE_DIRTY_RASTERIZER | STATE_DIRTY_BLEND | STATE_DIRTY_DEPTH_STENCIL;
}

// Stages are numbered 0 vertex, 1 hull, 2 domain, 3 geometry, 4 pixel and 5 compute, and that
// number indexes all the per-stage tables. A caller that gets false must leave those tables alone.
bool CDX11GraphicsContext::validStage(int stage) const {
    if (stage >= 0 && stage < kStages)
        return true;
    reportIgnoredOnce(IgnoredInput::StageOutOfRange, "stage operand above 5");
    return false;
}

// The slot is unsigned on purpose: a caller that casts a negative number passes a huge one, so -1
// becomes 0xFFFFFFFF and fails the single comparison.
bool CDX11GraphicsContext::validSlot(uint32_t slot, uint32_t limit) const {
    if (slot < limit)
        return true;
    reportIgnoredOnce(IgnoredInput::SlotOutOfRange, "slot operand past its table");
    return false;
}

// Must succeed before render target sets can be pushed, as it makes their stack. When a cache
// fails to initialize, the lock and allocator are already stored but m_config and the stack are
// left as they were.
bool CDX11GraphicsContext::initialize(const S_CONTEXT_CONFIG& config, IMemoryAllocator* allocator,
                                      CDX11CriticalSection* lock) {
    if (lock != nullptr) {
        // The new lock is referenced before the old one is released, so passing the lock already
        // held cannot drop its last reference in between.
        lock->addRef();
        if (m_lock != nullptr)
            m_lock->release();
        m_lock = lock;
    }
    m_allocator = allocator;
    if (!m_samplerCache.init(allocator, config.samplerCacheCapacity, false) ||
        !m_rasterizerCache.init(allocator, config.rasterizerCacheCapacity, false) ||
        !m_blendCache.init(allocator, config.blendCacheCapacity, true) ||
        !m_depthStencilCache.init(allocator, config.depthStencilCacheCapacity, false))
        return false;
    m_config = config;
    m_sets = std::make_unique<S_RENDER_TARGET_SET[]>(config.renderTargetStackDepth);
    // -1 stands for an empty stack. releaseResources drops sets until the index is below zero, and
    // reapplyState applies targets, viewports and scissors only from zero up.
    m_setIndex = -1;
    return true;
}

// Needs a GPU context and services that have a device. A false return partway leaves the parts
// made so far in their members and the context registered; releaseResources frees them, since it
// checks each owned pointer for null.
bool CDX11GraphicsContext::createResources(const S_CONTEXT_RESOURCE_CONFIG& config, CDX11DeviceServices* services,
                                           uint32_t frameCount) {
    if (m_context == nullptr || services == nullptr || services->getGpuDevice() == nullptr)
        return false;
    m_services = services;
    // The context type decides later whether beginFrame and endFrame run the frame timer, and
    // whether endFrame has to forget its bindings.
    m_immediate = m_context->GetType() == platform::gpu::kContextImmediate;
    m_resourcesCreated = true;
    services->addContext(this);
    // Shadow blocks of the sizes the programs made so far have asked for (later growth reaches
    // every registered context): without them a context made after its programs drops their
    // constant writes.
    for (int stage = 0; stage < kStages; ++stage)
        for (int slot = 0; slot < kConstantSlots; ++slot)
            if (const uint32_t size = services->getConstantBufferSize(stage, slot);
                size > m_shadowSizes[stage][slot] &&
                !allocConstantData(stage, slot, m_shadowSizes[stage][slot], size))
                return false;
    platform::gpu::Device* device = services->getGpuDevice();
    IMemoryAllocator* deviceAllocator = services->getAllocator();

    // If either count is 0, m_queries stays null, and every timestamp method tests for that and
    // does nothing or returns an empty value.
    if (config.timestampQueries != 0 && frameCount != 0) {
        // One block holds three arrays, widest elements first, so each is aligned without padding.
        // With 64 queries, 3 sets and 8-byte pointers that is 512 bytes of results, 1536 of
        // pointers and 192 of flags, 2240 in all.
        const uint32_t n = config.timestampQueries;
        // Results, then the query pointers, then the issued flags.
        const uint64_t bytes = uint64_t(n) * 8 + uint64_t(frameCount) * n * (sizeof(void*) + 1);
        // The zero fill matters twice: the issued flags start out clear, and when a CreateQuery
        // call fails partway, releaseTimestamps finds null in the entries not yet made and skips
        // them.
        m_timestampBlock = deviceAllocator->allocateAlignedZero(bytes, 16, contextAllocTag());
        if (m_timestampBlock == nullptr)
            return false;
        m_frameCount = frameCount;
        m_queriesPerSet = n;
        m_timestampResults = static_cast<uint64_t*>(m_timestampBlock);
        m_queries = reinterpret_cast<platform::gpu::Query**>(m_timestampResults + n);
        m_issued = reinterpret_cast<uint8_t*>(m_queries + size_t(frameCount) * n);
        for (uint32_t set = 0; set < frameCount; ++set)
            for (uint32_t index = 0; index < n; ++index) {
                platform::gpu::QueryDesc desc;
                desc.Query = platform::gpu::kQueryTimestamp;
                // Queries lie set by set, so index i of set s is at s * n + i. The issued flags
                // and the pass names use the same numbering; with n = 64, index 5 of set 2 is
                // entry 133.
                platform::gpu::Query*& query = m_queries[size_t(set) * n + index];
                if (!platform::gpu::succeeded(device->CreateQuery(&desc, &query)))
                    return false;
                setDebugObjectNamef(query, "TimeStamp[%d][%d]", int(set), int(index));
            }
        m_passNames.assign(size_t(frameCount) * n, {});
        m_passMarks.assign(frameCount, 0);
        // One set's worth is enough, because n marks enclose at most n - 1 passes and the times
        // are rebuilt for a single set at each read.
        m_passTimes.assign(n, {});
        m_passTimeCount = 0;
        m_passSetFrames.assign(frameCount, 0);
        m_passTimeFrame = 0;
    }

    m_defaultSampler = services->getDefaultSampler();
    if (m_defaultSampler == nullptr)
        return false;
    // releaseResources releases this sampler, so the context takes a reference of its own besides
    // the one the services hold.
    m_defaultSampler->AddRef();

    // The capacity counts units of kVertexUnit2D bytes, not vertices of an arbitrary stride.
    // drawInlineVertices therefore converts its data size to these units before it looks for room.
    if (config.vertexCapacity2D != 0) {
        platform::gpu::BufferDesc desc;
        desc.ByteWidth = config.vertexCapacity2D * kVertexUnit2D;
        desc.Usage = platform::gpu::kUsageDynamic;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
        platform::gpu::Buffer* buffer = nullptr;
        if (!platform::gpu::succeeded(device->CreateBuffer(&desc, nullptr, &buffer)))
            return false;
        m_stream2D = new CDX11VertexStream(buffer);
        m_stream2D->addRef();
        // The creation reference is given up here; from now on the buffer lives by the stream's
        // hold on it.
        buffer->Release();
    }
    // A capacity of 3 or less cannot hold one quad, so no index stream is made and m_indices2D
    // stays null.
    if (config.vertexCapacity2D > 3) {
        // Six indices per quad of four vertices; 32-bit once vertex numbers outgrow 16 bits.
        const bool wide = config.vertexCapacity2D > 0x10000;
        // A capacity of 65536 gives 16384 quads and 98304 indices. The highest vertex number is
        // then 65535, which still fits 16 bits, so the wide format begins one vertex later. The
        // product is 64-bit because six indices per quad can outgrow 32 bits once multiplied by
        // the index size.
        const uint64_t indices = uint64_t(config.vertexCapacity2D / 4) * 6;
        platform::gpu::BufferDesc desc;
        desc.ByteWidth = uint32_t(std::min<uint64_t>(indices * (wide ? 4 : 2), 0xFFFFFFF0u));
        desc.Usage = platform::gpu::kUsageDynamic;
        desc.BindFlags = platform::gpu::kBindIndexBuffer;
        desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
        platform::gpu::Buffer* buffer = nullptr;
        if (!platform::gpu::succeeded(device->CreateBuffer(&desc, nullptr, &buffer)))
            return false;
        // Computed back from the byte width and not from the index count, so that after the clamp
        // above the capacity never promises more than the buffer holds. The clamp value is a
        // multiple of 4, so no index is cut in half.
        m_indexCapacity2D = desc.ByteWidth / (wide ? 4 : 2);
        m_indices2D = new CDX11IndexStream(buffer, wide ? 42 : 57, m_indexCapacity2D);
        m_indices2D->addRef();
        buffer->Release();
    }
    m_batchKind2D = 4;

    // When this leaves m_annotation null, or is skipped by the configuration, setEventsEnabled
    // falls back to the marker library.
    if (config.noAnnotation == 0)
        m_context->QueryAnnotation(&m_annotation);
    // Stored only once everything has been made. drawInlineVertices takes the size of its vertex
    // ring from this copy.
    m_resourceConfig = config;
    return true;
}

// The query pointers live inside the timestamp block, so the queries are released before the block
// is freed, and the two counts that bound the loop are zeroed last. A second call finds null
// pointers and does nothing more.
void CDX11GraphicsContext::releaseTimestamps() {
    if (m_queries != nullptr)
        for (size_t i = 0; i < size_t(m_frameCount) * m_queriesPerSet; ++i)
            if (m_queries[i] != nullptr)
                m_queries[i]->Release();
    if (m_timestampBlock != nullptr && m_services != nullptr)
        m_services->getAllocator()->free(m_timestampBlock);
    m_timestampBlock = nullptr;
    m_queries = nullptr;
    m_issued = nullptr;
    m_timestampResults = nullptr;
    m_passNames.clear();
    m_passMarks.clear();
    m_passTimes.clear();
    m_passTimeCount = 0;
    m_passSetFrames.clear();
    m_passTimeFrame = 0;
    m_frameCount = 0;
    m_queriesPerSet = 0;
}

// Forgets bindings without unbinding them on the GPU context, and frees what createResources and
// the later drawing code made. Each owned pointer is nulled after its release, so an explicit call
// followed by the destructor's call releases nothing twice.
void CDX11GraphicsContext::releaseResources() {
    releaseTimestamps();
    std::fill(std::begin(m_shaders), std::end(m_shaders), nullptr);
    m_declaration = nullptr;
    m_indexStream = nullptr;
    std::fill(std::begin(m_vertexStreams), std::end(m_vertexStreams), nullptr);
    for (int stage = 0; stage < kStages; ++stage) {
        std::fill(std::begin(m_views[stage]), std::end(m_views[stage]), nullptr);
        std::fill(std::begin(m_samplerKeys[stage]), std::end(m_samplerKeys[stage]), kNoSamplerKey);
        for (int slot = 0; slot < kConstantSlots; ++slot) {
            m_boundBuffers[stage][slot] = nullptr;
            // Shadow blocks come from the services' allocator and not from m_allocator, so they
            // have to go back to the same one.
            if (m_shadowData[stage][slot] != nullptr && m_services != nullptr)
                m_services->getAllocator()->free(m_shadowData[stage][slot]);
            m_shadowData[stage][slot] = nullptr;
            m_shadowSizes[stage][slot] = 0;
            m_boundSizes[stage][slot] = 0;
        }
        m_dirtyMasks[stage] = 0;
    }
    std::fill(std::begin(m_computeUavs), std::end(m_computeUavs), nullptr);
    std::fill(std::begin(m_outputUavs), std::end(m_outputUavs), nullptr);
    m_outputUavCount = 0;
    std::fill(std::begin(m_streamOut), std::end(m_streamOut), nullptr);
    if (m_defaultSampler != nullptr)
        m_defaultSampler->Release();
    m_defaultSampler = nullptr;
    // A 2D batch that is still mapped is closed without being drawn. This has to happen while both
    // the GPU context and the streams exist, so it stands before their release.
    if (m_mappedVertices2D != nullptr && m_context != nullptr) {
        m_context->Unmap(m_stream2D->getBuffer(), 0);
        if (m_mappedIndices2D != nullptr)
            m_context->Unmap(m_indices2D->getBuffer(), 0);
    }
    m_mappedVertices2D = nullptr;
    m_mappedIndices2D = nullptr;
    if (m_stream2D != nullptr)
        m_stream2D->release();
    m_stream2D = nullptr;
    // The list holds addresses of the members, so that the loop can null the members themselves
    // and not copies of them.
    for (CDX11IndexStream** indices : {&m_indices2D, &m_quadIndices, &m_fanIndices}) {
        if (*indices != nullptr)
            (*indices)->release();
        *indices = nullptr;
    }
    m_indexCapacity2D = m_quadCoverage = m_fanCoverage = 0;
    m_batchStart2D = m_batchCount2D = m_indexStart2D = m_indexCount2D = m_ringPosition = 0;
    m_mode2D = false;
    m_programs2DFetched = false;
    m_vertexProgram2D = nullptr;
    m_viewportLocation2D = 0;
    std::fill(std::begin(m_pixelPrograms2D), std::end(m_pixelPrograms2D), nullptr);
    std::fill(std::begin(m_untestedPixelPrograms2D), std::end(m_untestedPixelPrograms2D), nullptr);
    m_declaration2D = nullptr;
    m_customPixel2D = nullptr;
    m_vertexOverride2D = nullptr;
    m_savedStream = nullptr;
    m_savedDeclaration = nullptr;
    m_savedIndices = nullptr;
    // The loop ends only because dropRenderTargetSet lowers m_setIndex.
    while (m_setIndex >= 0)
        dropRenderTargetSet();
    m_samplerCache.clear();
    m_rasterizerCache.clear();
    m_blendCache.clear();
    m_depthStencilCache.clear();
    m_annotation = nullptr;
    m_resourceConfig = {};
    // m_services itself is kept, since a later call still needs its allocator.
    if (m_services != nullptr)
        m_services->removeContext(this);
}

// Replaces a slot's shadow block and carries over at most copyLength bytes; the rest reads zero.
// With copyLength 64, an old block of 128 and a new size of 256, 64 bytes are copied and 192 are
// zero. If the allocation fails, the old block and its size stay in use.
bool CDX11GraphicsContext::allocConstantData(int stage, int slot, uint32_t copyLength, uint32_t size) {
    if (!validStage(stage) || !validSlot(uint32_t(slot), kConstantSlots) || m_services == nullptr)
        return false;
    uint8_t* block = static_cast<uint8_t*>(m_services->getAllocator()->allocateAlignedZero(size, 16, contextAllocTag()));
    if (block == nullptr && size != 0)
        return false;
    uint8_t*& old = m_shadowData[stage][slot];
    if (old != nullptr) {
        // The smallest of the three lengths keeps the copy inside both blocks, also when the slot
        // shrinks or the caller names more bytes than the old block had.
        std::memcpy(block, old, std::min({copyLength, size, m_shadowSizes[stage][slot]}));
        m_services->getAllocator()->free(old);
    }
    old = block;
    m_shadowSizes[stage][slot] = size;
    return true;
}

// Where `bytes` bytes at a packed location go in a shadow block; null (write dropped) when the
// slot has no block or the bytes would run past it.
uint8_t* CDX11GraphicsContext::constantTarget(int stage, uint32_t location, uint32_t bytes, uint32_t* slotOut) {
    if (!validStage(stage))
        return nullptr;
    const uint32_t slot = getConstantHandleSlot(location);
    // Held in 64 bits so that adding the byte count cannot wrap and pass the size test. For a
    // shadow of 64 bytes, 16 bytes at offset 48 end exactly at 64 and are accepted; at offset 52
    // they would end at 68 and are dropped.
    const uint64_t offset = getConstantHandleOffset(location);
    if (slot >= uint32_t(kConstantSlots) || m_shadowData[stage][slot] == nullptr ||
        offset + bytes > m_shadowSizes[stage][slot]) {
        reportIgnoredOnce(IgnoredInput::ConstantOutsideShadow, "constant write outside its slot's shadow block");
        return nullptr;
    }
    *slotOut = slot;
    return m_shadowData[stage][slot] + offset;
}

// All constant writes end here. They change only the shadow block in memory; the GPU sees them
// when flushConstantBuffers runs before the next draw or dispatch, so many small writes to a slot
// cost one upload.
void CDX11GraphicsContext::writeConstantBytes(int stage, uint32_t location, const void* data, uint32_t size) {
    uint32_t slot = 0;
    uint8_t* target = constantTarget(stage, location, size, &slot);
    if (target == nullptr || data == nullptr)
        return;
    std::memcpy(target, data, size);
    // The mask has one bit per slot, not per byte range: a 4-byte write makes the slot's whole
    // block go up again, as the upload discards the old buffer contents.
    m_dirtyMasks[stage] |= 1u << slot;
}

void CDX11GraphicsContext::writeConstant32(int stage, uint32_t location, uint32_t value) {
    writeConstantBytes(stage, location, &value, 4);
}

void CDX11GraphicsContext::writeConstant128(int stage, uint32_t location, const void* value) {
    writeConstantBytes(stage, location, value, 16);
}

void CDX11GraphicsContext::writeConstantFloat(int stage, uint32_t location, float value) {
    writeConstantBytes(stage, location, &value, 4);
}

// Writes count registers of 16 bytes, beginning first registers after the location. With location
// offset 0x20, first 3 and count 2, the 32 bytes land at offset 0x50.
void CDX11GraphicsContext::writeConstantRegisters(int stage, uint32_t location, uint32_t first, uint32_t count,
                                                  const void* registers) {
    const uint64_t offset = uint64_t(getConstantHandleOffset(location)) + uint64_t(first) * 16;
    if (count == 0)
        return;
    // The location keeps its offset in the low 16 bits. A larger sum, such as first = 0x1000 from
    // offset 0, would spill into the slot bits and address another slot.
    if (offset > 0xFFFF) {
        reportIgnoredOnce(IgnoredInput::ConstantOutsideShadow, "constant registers past the block");
        return;
    }
    writeConstantBytes(stage, (location & 0xFFFF0000u) | uint32_t(offset), registers, count * 16);
}

// The lock taken here stays held until endFrame, so the two must be called in pairs on one thread.
// When the targets cannot be pushed the lock is given back at once, and endFrame must not follow a
// false return.
bool CDX11GraphicsContext::beginFrame(uint32_t clearFlags, uint32_t clearColor, float clearDepth,
                                      uint32_t clearStencil) {
    if (m_lock != nullptr)
        m_lock->enter();
    m_ownerThread = platform::GetCurrentThreadId();
    if (m_immediate && !m_directReplay && m_services != nullptr)
        m_services->startFrameTimer();
    // Stage 4 is the pixel stage. Filling all its slots agrees with the no-key marks that endFrame
    // leaves in m_samplerKeys, which stand for the default sampler.
    if (m_defaultSampler != nullptr) {
        platform::gpu::SamplerState* samplers[kSamplerSlots];
        std::fill(std::begin(samplers), std::end(samplers), m_defaultSampler);
        m_context->SetSamplers(4, 0, kSamplerSlots, samplers);
    }
    if (!pushFrameTargets(clearFlags, clearColor, clearDepth, clearStencil)) {
        if (m_lock != nullptr)
            m_lock->leave();
        return false;
    }
    return true;
}

void CDX11GraphicsContext::endFrame(uint32_t popFlags) {
    // Pending primitives belong to the targets that are popped next, so they have to be drawn
    // before the pop.
    flushPrimitives();
    popFrameTargets(popFlags);
    if (m_defaultSampler != nullptr) {
        // With the views unbound, a texture sampled in this frame can become a render target in
        // the next without being bound for reading and writing at once. Slots from kSamplerSlots
        // up, which setShaderResource can fill, are not touched by this loop.
        platform::gpu::View* noViews[kSamplerSlots] = {};
        platform::gpu::SamplerState* samplers[kSamplerSlots];
        std::fill(std::begin(samplers), std::end(samplers), m_defaultSampler);
        for (int stage = 0; stage < kStages; ++stage) {
            bool viewBound = false;
            for (int slot = 0; slot < kSamplerSlots; ++slot)
                viewBound = viewBound || m_views[stage][slot] != nullptr;
            if (viewBound)
                flushPrimitive2D();
            m_context->SetShaderResources(stage, 0, kSamplerSlots, noViews);
            m_context->SetSamplers(stage, 0, kSamplerSlots, samplers);
            std::fill(m_views[stage], m_views[stage] + kSamplerSlots, nullptr);
            std::fill(std::begin(m_samplerKeys[stage]), std::end(m_samplerKeys[stage]), kNoSamplerKey);
        }
    }
    // The counts of the finished frame are kept apart so that they stay readable while the next
    // frame counts up from zero.
    m_lastDraws = m_draws;
    m_lastBatchDraws = m_batchDraws;
    m_lastDispatches = m_dispatches;
    m_draws = m_batchDraws = m_dispatches = 0;
    if (m_immediate && !m_directReplay && m_services != nullptr)
        m_services->readFrameTimer();
    if (!m_immediate) {
        // Finishing a command list clears a deferred context's state.
        resetStateShadow();
        m_stateDirty |= STATE_DIRTY_RASTERIZER | STATE_DIRTY_BLEND | STATE_DIRTY_DEPTH_STENCIL;
    }
    // Left last, since everything above still works on state that the lock covers for the length
    // of the frame.
    if (m_lock != nullptr)
        m_lock->leave();
}

// Makes no GPU calls: it only records that nothing is bound. That is true only after the GPU
// context's own state was cleared; otherwise the setters would compare against a shadow that no
// longer matches the GPU.
void CDX11GraphicsContext::resetStateShadow() {
    for (int stage = 0; stage < kStages; ++stage) {
        std::fill(std::begin(m_views[stage]), std::end(m_views[stage]), nullptr);
        std::fill(std::begin(m_samplerKeys[stage]), std::end(m_samplerKeys[stage]), kNoSamplerKey);
        std::fill(std::begin(m_boundBuffers[stage]), std::end(m_boundBuffers[stage]), nullptr);
        // The shadow data survives although the dirty bits go. A bound size of 0 is smaller than
        // any real block, so checkConstantBufferSizes marks the slots dirty again when a program
        // is next bound, and the kept constants are uploaded.
        std::fill(std::begin(m_boundSizes[stage]), std::end(m_boundSizes[stage]), 0u);
        m_dirtyMasks[stage] = 0;
    }
    std::fill(std::begin(m_computeUavs), std::end(m_computeUavs), nullptr);
    std::fill(std::begin(m_outputUavs), std::end(m_outputUavs), nullptr);
    m_outputUavCount = 0;
    std::fill(std::begin(m_streamOut), std::end(m_streamOut), nullptr);
    std::fill(std::begin(m_streamOutOffsets), std::end(m_streamOutOffsets), 0u);
    m_indexStream = nullptr;
    m_declaration = nullptr;
    std::fill(std::begin(m_shaders), std::end(m_shaders), nullptr);
    std::fill(std::begin(m_vertexStreams), std::end(m_vertexStreams), nullptr);
    std::fill(std::begin(m_vertexStrides), std::end(m_vertexStrides), 0u);
    std::fill(std::begin(m_vertexOffsets), std::end(m_vertexOffsets), 0u);
    m_controlPoints = 0;
    m_batchStart2D = m_batchCount2D = m_indexStart2D = m_indexCount2D = m_ringPosition = 0;
    // No drawable code equals this value, so the next prepareDraw sets the topology again.
    m_primitiveCode = PRIMITIVE_NONE;
}

// The counterpart of resetStateShadow: the shadow is taken as right and sent to the GPU context.
// Null entries are mostly skipped and not unbound, so those slots keep what the GPU context has in
// them.
void CDX11GraphicsContext::reapplyState() {
    flushPrimitives();
    for (int stage = 0; stage < kStages; ++stage) {
        for (uint32_t slot = 0; slot < uint32_t(kResourceSlots); ++slot)
            if (m_views[stage][slot] != nullptr)
                m_context->SetShaderResources(stage, slot, 1, &m_views[stage][slot]);
        platform::gpu::SamplerState* samplers[kSamplerSlots];
        for (int slot = 0; slot < kSamplerSlots; ++slot) {
            const uint64_t key = m_samplerKeys[stage][slot];
            samplers[slot] = key == kNoSamplerKey ? m_defaultSampler : findSamplerState(key);
        }
        m_context->SetSamplers(stage, 0, kSamplerSlots, samplers);
    }
    for (uint32_t slot = 0; slot < uint32_t(kUavSlots); ++slot)
        if (m_computeUavs[slot] != nullptr)
            m_context->CSSetUnorderedAccessViews(slot, 1, &m_computeUavs[slot], nullptr);
    for (int stage = 0; stage < kStages; ++stage) {
        for (int slot = 0; slot < kConstantSlots; ++slot) {
            platform::gpu::Buffer* buffer = m_boundBuffers[stage][slot];
            if (buffer == nullptr)
                continue;
            // Pending constants go into the buffer bound at the slot, which may be a caller's
            // buffer of another size. The copy therefore stops at the shortest length: with 256
            // bytes bound and a shadow of 128, 128 bytes are copied.
            if ((m_dirtyMasks[stage] & (1u << slot)) != 0 && m_shadowData[stage][slot] != nullptr) {
                platform::gpu::MappedSubresource mapped;
                if (platform::gpu::succeeded(
                        m_context->Map(buffer, 0, platform::gpu::kMapWriteDiscard, 0, &mapped))) {
                    std::memcpy(mapped.pData, m_shadowData[stage][slot],
                                std::min({m_boundSizes[stage][slot], m_shadowSizes[stage][slot],
                                          uint32_t(buffer->GetDesc().ByteWidth)}));
                    m_context->Unmap(buffer, 0);
                }
            }
            m_context->SetConstantBuffers(stage, uint32_t(slot), 1, &buffer);
        }
        m_dirtyMasks[stage] = 0;
    }
    // The GPU call replaces all stream output slots together, so the whole table is sent once if
    // any entry is set.
    bool anyStreamOut = false;
    for (platform::gpu::Buffer* buffer : m_streamOut)
        anyStreamOut = anyStreamOut || buffer != nullptr;
    if (anyStreamOut)
        m_context->SOSetTargets(kStreamOutSlots, m_streamOut, m_streamOutOffsets);
    if (m_indexStream != nullptr)
        m_context->IASetIndexBuffer(m_indexStream->getBuffer(), m_indexStream->getFormat(), 0);
    auto shaderOf = [this](int stage) { return m_shaders[stage] ? m_shaders[stage]->getShader() : nullptr; };
    m_context->SetShader(0, shaderOf(0));
    // The input layout is not sent here, because it depends on the program, declaration and step
    // flags together; prepareDraw looks it up at the next draw.
    m_stateDirty |= STATE_DIRTY_VERTEX_DECLARATION;
    m_context->SetShader(4, shaderOf(4));
    // The 2D mode draws without hull, domain and geometry programs; they come back when it ends.
    if (!m_mode2D)
        for (int stage : {1, 2, 3})
            m_context->SetShader(stage, shaderOf(stage));
    m_context->SetShader(5, shaderOf(5));
    for (uint32_t slot = 0; slot < uint32_t(kVertexSlots); ++slot)
        if (m_vertexStreams[slot] != nullptr) {
            platform::gpu::Buffer* buffer = m_vertexStreams[slot]->getBuffer();
            m_context->IASetVertexBuffers(slot, 1, &buffer, &m_vertexStrides[slot], &m_vertexOffsets[slot]);
        }
    m_primitiveCode = PRIMITIVE_NONE;
    m_controlPoints = 0;
    m_batchStart2D = m_batchCount2D = m_indexStart2D = m_indexCount2D = m_ringPosition = 0;
    if (m_setIndex >= 0) {
        applyRenderTargets();
        applyViewports();
        applyScissors();
    }
    m_stateDirty |= STATE_DIRTY_RASTERIZER | STATE_DIRTY_BLEND | STATE_DIRTY_DEPTH_STENCIL;
}

// The marker library is loaded only when events are first wanted and there is no annotation
// interface. A failed load leaves events as they were and is tried again at the next call, as
// m_markersLoaded stays false.
bool CDX11GraphicsContext::setEventsEnabled(bool enabled) {
    if (enabled == m_eventsEnabled)
        return true;
    if (enabled && m_annotation == nullptr && !m_markersLoaded) {
        m_markersLoaded = m_services != nullptr && m_services->loadEventMarkers(m_markerBegin, m_markerEnd) &&
                          m_markerBegin != nullptr && m_markerEnd != nullptr;
        if (!m_markersLoaded)
            return false;
    }
    m_eventsEnabled = enabled;
    return true;
}

bool CDX11GraphicsContext::beginEvent(uint32_t color, const char* text) {
    if (!m_eventsEnabled)
        return false;
    // Batched 2D primitives were issued before the event, so they are drawn first; otherwise they
    // would show up inside it.
    flushPrimitive2D();
    const std::u16string name = convertEventText(text);
    if (m_annotation != nullptr) {
        m_annotation->BeginEvent(name.c_str());
    } else if (m_markerBegin != nullptr) {
        // RGBA8 to the marker library's order: the first and third bytes change places.
        const uint32_t swapped = (color & 0xFF00FF00u) | (color & 0xFFu) << 16 | (color >> 16 & 0xFFu);
        // The colour goes only to the marker library, as the annotation interface takes just a
        // name. For example 0x11223344 is passed on as 0x11443322.
        m_markerBegin(swapped, name.c_str());
    }
    return true;
}

bool CDX11GraphicsContext::beginEventf(uint32_t color, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool begun = beginEventv(color, format, arguments);
    va_end(arguments);
    return begun;
}

bool CDX11GraphicsContext::beginEventv(uint32_t color, const char* format, va_list arguments) {
    if (!m_eventsEnabled || format == nullptr)
        return false;
    // Longer text is cut to 1023 characters and the terminator. The test above comes first, so
    // nothing is formatted while events are off.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    return beginEvent(color, text);
}

// An end is sent only while events are enabled. Switching them off between a begin and its end
// leaves that event open, so the switch belongs outside any event.
void CDX11GraphicsContext::endEvent() {
    if (!m_eventsEnabled)
        return;
    flushPrimitive2D();
    if (m_annotation != nullptr)
        m_annotation->EndEvent();
    else if (m_markerEnd != nullptr)
        m_markerEnd();
}

// Each index can be stamped once per set; a second try returns false until readTimestamps has come
// round to the set and cleared its flag. A timestamp query has no begin, so End alone requests the
// stamp.
bool CDX11GraphicsContext::issueTimestamp(uint32_t index) {
    if (m_queries == nullptr || !validSlot(index, m_queriesPerSet))
        return false;
    const size_t at = size_t(m_timestampSet) * m_queriesPerSet + index;
    if (m_issued[at] != 0)
        return false;
    m_context->End(m_queries[at]);
    m_issued[at] = 1;
    return true;
}

// For callers that end the query themselves. The index already counts as issued on return, so the
// caller has to call End on it. The pointer is lent without a reference.
platform::gpu::Query* CDX11GraphicsContext::takeTimestampQuery(uint32_t index) {
    if (m_queries == nullptr || index >= m_queriesPerSet)
        return nullptr;
    const size_t at = size_t(m_timestampSet) * m_queriesPerSet + index;
    if (m_issued[at] != 0)
        return nullptr;
    m_issued[at] = 1;
    return m_queries[at];
}

void CDX11GraphicsContext::readTimestamps(bool disjoint, uint64_t frequency) {
    if (m_queries == nullptr)
        return;
    // Moves on to the set filled longest ago, reads it, and then leaves it current for new stamps.
    // With 3 sets and set 1 just filled, set 2 is read and reused, which gives the GPU time to
    // finish its stamps.
    m_timestampSet = (m_timestampSet + 1) % m_frameCount;
    for (uint32_t index = 0; index < m_queriesPerSet; ++index) {
        const size_t at = size_t(m_timestampSet) * m_queriesPerSet + index;
        // An index the set never issued has no stamp: it reads 0, not an older set's value.
        if (m_issued[at] == 0) {
            m_timestampResults[index] = 0;
            continue;
        }
        // Read once and never waited for: a result that is not there yet counts as 0.
        uint64_t ticks = 0;
        if (!disjoint) {
            if (m_context->GetData(m_queries[at], &ticks, sizeof ticks, kQueryDoNotFlush) != platform::gpu::kOk)
                ticks = 0;
        } else {
            // Stamps from a disjoint interval cannot be compared, so no value is fetched and the
            // result stays 0.
            m_context->GetData(m_queries[at], nullptr, 0, kQueryDoNotFlush);
        }
        m_issued[at] = 0;
        m_timestampResults[index] = ticks;
    }
    m_timestampFrequency = frequency;

    // The set's pass marks become pass times: each named mark to the mark after it. A pair with
    // a stamp that had no result (or a clock that went back) is kept, unreadable, so the list
    // still names every pass in its order.
    const uint32_t marks = std::min(m_passMarks[m_timestampSet], m_queriesPerSet);
    const size_t names = size_t(m_timestampSet) * m_queriesPerSet;
    m_passTimeCount = 0;
    // The frame number belongs to the set that was read, not to the current frame; 0 goes with a
    // set that had no marks.
    m_passTimeFrame = marks != 0 ? m_passSetFrames[m_timestampSet] : 0;
    m_passSetFrames[m_timestampSet] = 0;
    // The last mark only closes the pass before it, so 4 marks give at most 3 passes. Writing the
    // test as mark + 1 < marks also keeps it right for 0 marks, where marks - 1 would wrap.
    for (uint32_t mark = 0; mark + 1 < marks; ++mark) {
        const std::array<char, kPassNameBytes>& name = m_passNames[names + mark];
        // An unnamed mark ends the pass before it but starts none, which leaves a gap that no pass
        // is charged for.
        if (name[0] == '\0')
            continue;
        S_PASS_TIME& pass = m_passTimes[m_passTimeCount++];
        std::memcpy(pass.name, name.data(), kPassNameBytes);
        const uint64_t begin = m_timestampResults[mark];
        const uint64_t end = m_timestampResults[mark + 1];
        pass.readable = !disjoint && begin != 0 && end != 0 && end >= begin;
        // Stamps 1000000 and 1025000 at 10000000 ticks per second give 25000 ticks, or 2.5 ms. The
        // lower bound of 1 keeps a frequency of 0 from dividing by zero.
        pass.ms = pass.readable ? float(double(end - begin) * 1000.0 / double(std::max<uint64_t>(frequency, 1))) : 0.0f;
    }
    m_passMarks[m_timestampSet] = 0;
}

// Records only the name; the stamp itself comes from issueTimestamp or takeTimestampQuery with the
// same index while the same set is current. A null name makes an unnamed mark.
void CDX11GraphicsContext::notePassMark(uint32_t index, const char* name) {
    if (m_queries == nullptr || index >= m_queriesPerSet)
        return;
    std::array<char, kPassNameBytes>& kept = m_passNames[size_t(m_timestampSet) * m_queriesPerSet + index];
    // Cleared first, so the last byte stays zero and a name cut by strncpy is still terminated.
    kept.fill('\0');
    if (name != nullptr)
        std::strncpy(kept.data(), name, kPassNameBytes - 1);
    // Kept as the highest index plus one, not as a count of calls: marks 0 and 3 alone give 4.
    m_passMarks[m_timestampSet] = std::max(m_passMarks[m_timestampSet], index + 1);
    m_passSetFrames[m_timestampSet] = m_passFrame;
}

// Gives the first index after the marks noted in the current set. When the set is full this is
// m_queriesPerSet, which issueTimestamp refuses.
uint32_t CDX11GraphicsContext::getNextPassMark() const {
    return m_queries != nullptr ? std::min(m_passMarks[m_timestampSet], m_queriesPerSet) : 0;
}

// Returns raw ticks from the last readTimestamps. 0 stands for an index out of range, never
// issued, not ready in time or disjoint.
uint64_t CDX11GraphicsContext::getTimestamp(uint32_t index) const {
    return m_timestampResults != nullptr && index < m_queriesPerSet ? m_timestampResults[index] : 0;
}

uint32_t CDX11GraphicsContext::getCacheCount(int group) const {
    switch (group) {
    case 0:
        return m_samplerCache.getCount();
    case 1:
        return m_rasterizerCache.getCount();
    case 2:
        return m_blendCache.getCount();
    default:
        return m_depthStencilCache.getCount();
    }
}

} // namespace vxgl
