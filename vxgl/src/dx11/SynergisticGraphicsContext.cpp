// Recording: the cached setters, binding, render targets, frames, 2D primitives, draws and events
// of the recording context. Each operation makes room for its command first (reserveWords).
#include "vxgl/dx11/SynergisticGraphicsContext.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/file/Stream.h"
#include "vxgl/dx11/GpuBuffers.h"

#include <bit>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vxgl {

namespace {

// Commands are made of 32-bit words, so floats travel as their bit patterns.
inline uint32_t recordFloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Only the address is recorded and no reference is taken here, so an object must stay alive until
// the recorded command has been executed. Null becomes 0.
inline uint64_t recordHandle(const void* object) { return uint64_t(reinterpret_cast<uintptr_t>(object)); }

// Command numbers of the shader commands in command order.
constexpr uint32_t kRecordShaderCommands[6] = {DLCMD_VERTEX_SHADER, DLCMD_PIXEL_SHADER,  DLCMD_GEOMETRY_SHADER,
                                               DLCMD_HULL_SHADER,   DLCMD_DOMAIN_SHADER, DLCMD_COMPUTE_SHADER};

} // namespace

// A setter whose value equals the cached one records nothing, so these values have to match the
// state the executing side starts in.
CDX11SynergisticGraphicsContext::S_RECORD_CACHE::S_RECORD_CACHE() {
    for (int i = 0; i < 8; ++i) {
        // Both source factors have code 1 and everything else is 0: source times one plus
        // destination times zero, which is plain overwriting.
        blendWords[i] = 0x1100;
        writeMask[i] = 0xF;
    }
    for (auto& stage : keys)
        for (uint64_t& key : stage)
            key = kNoSamplerKey;
}

CDX11SynergisticGraphicsContext::CDX11SynergisticGraphicsContext(platform::gpu::DeviceContext* context)
    : CDX11GraphicsContext(context) {}

// The stack came from m_recordAllocator, so it has to go back to that allocator and not to delete.
CDX11SynergisticGraphicsContext::~CDX11SynergisticGraphicsContext() {
    releaseResources();
    if (m_stack != nullptr && m_recordAllocator != nullptr)
        m_recordAllocator->free(m_stack);
    m_stack = nullptr;
}

bool CDX11SynergisticGraphicsContext::initialize(const S_CONTEXT_CONFIG& config, IMemoryAllocator* allocator,
                                                 CDX11CriticalSection* lock) {
    // The recording side creates no GPU state objects: its own caches keep the least they can.
    S_CONTEXT_CONFIG own = config;
    own.samplerCacheCapacity = own.rasterizerCacheCapacity = own.blendCacheCapacity = own.depthStencilCacheCapacity = 1;
    if (!CDX11GraphicsContext::initialize(own, allocator, lock))
        return false;
    // Keeps the caller's configuration, not the reduced copy that was given to the base class.
    m_initConfig = config;
    m_recordAllocator = allocator;
    m_contextLock = lock;
    // A second call keeps the stack that exists. With a configured depth of 0 there is no stack,
    // and pushRenderTargetSet and beginFrame then refuse to work.
    if (m_stack == nullptr && config.renderTargetStackDepth != 0) {
        m_stack = static_cast<S_RENDER_TARGET_SET*>(allocator->allocateZero(
            uint64_t(config.renderTargetStackDepth) * sizeof(S_RENDER_TARGET_SET), {kGraphicsAllocCategory, 0, nullptr}));
        if (m_stack == nullptr)
            return false;
        m_stackDepth = config.renderTargetStackDepth;
    }
    return true;
}

// Without a replay context there is nothing to allocate and that counts as success; otherwise the
// replay context decides.
bool CDX11SynergisticGraphicsContext::allocConstantData(int stage, int slot, uint32_t copyLength, uint32_t size) {
    if (m_replay == nullptr)
        return true;
    return m_replay->allocConstantData(stage, slot, copyLength, size);
}

// Must be called before beginFrame, whose command carries no surface handles: the replay context
// learns the frame targets here, and both sides have to agree on them.
void CDX11SynergisticGraphicsContext::setFrameSurfaces(CDX11Surface* color, CDX11Surface* depth) {
    m_frameColor = color;
    m_frameDepth = depth;
    setFrameTargets(color, depth);
    if (m_replay != nullptr)
        m_replay->setFrameTargets(color, depth);
}

// Counts in words, not bytes, and does no bounds check: the space must have been secured by
// reserveWords.
void CDX11SynergisticGraphicsContext::copyWords(const void* words, uint32_t count) {
    std::memcpy(m_cursor, words, size_t(count) * 4);
    m_cursor += count;
}

// Has to succeed before anything is written at m_cursor. It may close the current segment and so
// move the cursor, which is why an address in the list must be taken after the call and not
// before.
bool CDX11SynergisticGraphicsContext::reserveWords(uint64_t words) {
    if (m_base == nullptr)
        return false;
    // A wrap fence (2 words) and the restore marker (1) must still fit behind any command.
    const uint64_t threshold = m_recorderConfig.recorderWords[WORD_WRAP_THRESHOLD] / 4;
    // The configured threshold is in bytes. At 4096 bytes it is 1024 words, so a command of 1021
    // words is accepted and one of 1022 is dropped and counted.
    if (words + 3 > threshold) {
        ++m_stats.droppedCommands;
        std::fprintf(stderr, "display list: a command of %llu words is larger than the wrap threshold; dropped\n",
                     static_cast<unsigned long long>(words));
        return false;
    }
    // Too little room before the end: closing the segment first keeps the coming command in one
    // piece.
    if (uint64_t(m_end - m_cursor) < words + 3)
        closeSegment(true, false, true);
    return true;
}

// ---- cached setters ----

void CDX11SynergisticGraphicsContext::setDepthWriteEnable(bool on) {
    // The pattern of the cached setters: compare, reserve, write, then update the cache. If the
    // reservation fails the cache keeps its old value, so the next call with the same argument
    // tries again.
    if (on == m_cache.depthWrite || !reserveWords(1))
        return;
    writeWord(DLCMD_DEPTH_WRITE_ENABLE | uint32_t(on) << 16);
    m_cache.depthWrite = on;
}

uint32_t CDX11SynergisticGraphicsContext::setColorWriteMask(uint32_t target, bool red, bool green, bool blue,
                                                            bool alpha) {
    if (target >= 8)
        return target;
    // Red is bit 0, green bit 1, blue bit 2 and alpha bit 3, the order of the Direct3D 11 write
    // mask.
    const auto mask = uint8_t(uint32_t(red) | uint32_t(green) << 1 | uint32_t(blue) << 2 | uint32_t(alpha) << 3);
    if (mask == m_cache.writeMask[target] || !reserveWords(1))
        return target;
    // The colour bits sit at 24 to 26 and alpha apart at bit 28. Target 2 with red and alpha adds
    // 0x11020000 to the command number.
    writeWord(DLCMD_COLOR_WRITE_MASK | target << 16 | uint32_t(mask & 7) << 24 | uint32_t(alpha) << 28);
    m_cache.writeMask[target] = mask;
    return target;
}

void CDX11SynergisticGraphicsContext::setAntialiasedLineEnable(bool on) {
    if (on == m_cache.antialiasedLine || !reserveWords(1))
        return;
    writeWord(DLCMD_ANTIALIASED_LINE_ENABLE | uint32_t(on) << 16);
    m_cache.antialiasedLine = on;
}

void CDX11SynergisticGraphicsContext::setBlendMode(uint32_t word) {
    // One entry can stand for all eight, because this method writes them together and the
    // constructor starts them equal.
    if (word == m_cache.blendWords[0] || !reserveWords(2))
        return;
    // A target field of 255 addresses all targets at once, which is why the whole cached array is
    // updated below.
    writeWords(DLCMD_BLEND_MODE | 255u << 16, word);
    for (uint32_t& stored : m_cache.blendWords)
        stored = word;
}

void CDX11SynergisticGraphicsContext::setBlendEnable(uint32_t target, bool on) {
    // Unlike the blend mode, the enable flag is recorded and cached for each target by itself;
    // targets past 7 are ignored.
    if (target >= 8 || on == m_cache.blendEnable[target] || !reserveWords(1))
        return;
    writeWord(DLCMD_BLEND_ENABLE | target << 16 | uint32_t(on) << 24);
    m_cache.blendEnable[target] = on;
}

void CDX11SynergisticGraphicsContext::setRenderState12(uint32_t fillMode) {
    // The executing side refuses 1 and values past 3; recording them would part the caches.
    if (fillMode == 1 || fillMode > 3 || fillMode == m_cache.fillMode || !reserveWords(1))
        return;
    writeWord(DLCMD_FILL_MODE | fillMode << 16);
    m_cache.fillMode = fillMode;
}

// The stage is an index into kRecordShaderCommands, 0 to 5, and is not checked. It differs from
// the stage numbers of setTexture: pixel shaders are 1 here, while pixel textures use stage 4
// there.
void CDX11SynergisticGraphicsContext::setStageShader(int commandStage, const void* shader) {
    const uint64_t handle = recordHandle(shader);
    // After kUnknownShader has been stored in the cache, the next real shader differs from it and
    // is recorded.
    if (handle == m_cache.shaders[commandStage] || !reserveWords(3))
        return;
    writeWordAndValue(kRecordShaderCommands[commandStage], handle);
    m_cache.shaders[commandStage] = handle;
}

void CDX11SynergisticGraphicsContext::setParameterDeferral(bool on) {
    // This flag is kept outside m_cache and has one command number for on and another for off,
    // instead of an argument bit.
    if (on == m_parameterDeferral || !reserveWords(1))
        return;
    writeWord(on ? DLCMD_PARAM_DEFER_ON : DLCMD_PARAM_DEFER_OFF);
    m_parameterDeferral = on;
}

void CDX11SynergisticGraphicsContext::setDepthTestEnable(bool on) {
    if (on == m_cache.depthTest || !reserveWords(1))
        return;
    writeWord(DLCMD_DEPTH_TEST_ENABLE | uint32_t(on) << 16);
    m_cache.depthTest = on;
}

void CDX11SynergisticGraphicsContext::setDepthFunc(uint32_t comparison) {
    // Reduced to three bits before the comparison, so the cache holds exactly what the command
    // carries; 9 is treated as 1.
    comparison &= 7;
    if (comparison == m_cache.depthFunc || !reserveWords(1))
        return;
    writeWord(DLCMD_DEPTH_FUNC | comparison << 16);
    m_cache.depthFunc = comparison;
}

void CDX11SynergisticGraphicsContext::setAlphaTestEnable(bool on) {
    if (on == m_cache.alphaTest || !reserveWords(1))
        return;
    writeWord(DLCMD_ALPHA_TEST_ENABLE | uint32_t(on) << 16);
    m_cache.alphaTest = on;
}

void CDX11SynergisticGraphicsContext::setAlphaTestFunc(uint32_t comparison, uint32_t reference) {
    comparison &= 0xFF;
    reference &= 0xFF;
    // Function and reference share one command, so a change to either records both. Function 4
    // with reference 100 gives argument bits 0x64040000.
    if ((comparison == m_cache.alphaFunc && reference == m_cache.alphaReference) || !reserveWords(1))
        return;
    writeWord(DLCMD_ALPHA_TEST_FUNC | comparison << 16 | reference << 24);
    m_cache.alphaFunc = comparison;
    m_cache.alphaReference = reference;
}

// Switches the stencil test on or off; its function, operations and write mask are set by the
// three methods that follow.
void CDX11SynergisticGraphicsContext::setRenderState25(bool stencilOn) {
    if (stencilOn == m_cache.stencil || !reserveWords(1))
        return;
    writeWord(DLCMD_STENCIL_ENABLE | uint32_t(stencilOn) << 16);
    m_cache.stencil = stencilOn;
}

void CDX11SynergisticGraphicsContext::setRenderState26(uint32_t comparison, uint32_t reference, uint32_t readMask) {
    comparison &= 7;
    reference &= 0xFF;
    readMask &= 0xFF;
    if ((comparison == m_cache.stencilFunc && reference == m_cache.stencilReference &&
         readMask == m_cache.stencilReadMask) ||
        !reserveWords(2))
        return;
    // The second word packs the comparison, the reference from bit 8 and the read mask from bit
    // 16: comparison 3, reference 1 and mask 255 give 0xFF0103.
    writeWords(DLCMD_STENCIL_FUNC, comparison | reference << 8 | readMask << 16);
    m_cache.stencilFunc = comparison;
    m_cache.stencilReference = reference;
    m_cache.stencilReadMask = readMask;
}

void CDX11SynergisticGraphicsContext::setRenderState27(uint32_t fail, uint32_t depthFail, uint32_t pass) {
    fail &= 7;
    depthFail &= 7;
    pass &= 7;
    uint32_t* ops = m_cache.stencilOps;
    // The three operations travel together, so the command is skipped only if all of them are
    // unchanged.
    if ((ops[0] == fail && ops[1] == depthFail && ops[2] == pass) || !reserveWords(2))
        return;
    writeWords(DLCMD_STENCIL_OPS, fail | depthFail << 8 | pass << 16);
    ops[0] = fail;
    ops[1] = depthFail;
    ops[2] = pass;
}

void CDX11SynergisticGraphicsContext::setRenderState28(uint32_t writeMask) {
    writeMask &= 0xFF;
    if (writeMask == m_cache.stencilWriteMask || !reserveWords(1))
        return;
    writeWord(DLCMD_STENCIL_WRITE_MASK | writeMask << 16);
    m_cache.stencilWriteMask = writeMask;
}

void CDX11SynergisticGraphicsContext::setCullMode(uint32_t cullMode) {
    // Accepts the codes 1 to 3, those with an entry in the rasterizer's cull table; 0 has no cull
    // mode and is ignored.
    if (cullMode < 1 || cullMode > 3 || cullMode == m_cache.cullMode || !reserveWords(1))
        return;
    writeWord(DLCMD_CULL_MODE | cullMode << 16);
    m_cache.cullMode = cullMode;
}

void CDX11SynergisticGraphicsContext::setScissorEnable(bool on) {
    if (on == m_cache.scissorTest || !reserveWords(1))
        return;
    writeWord(DLCMD_SCISSOR_ENABLE | uint32_t(on) << 16);
    m_cache.scissorTest = on;
}

void CDX11SynergisticGraphicsContext::setDepthBiasEnable(bool on) {
    if (on == m_cache.depthBias || !reserveWords(1))
        return;
    writeWord(DLCMD_DEPTH_BIAS_ENABLE | uint32_t(on) << 16);
    m_cache.depthBias = on;
}

// Values are compared as floats, so -0.0 counts as 0.0, and a NaN never matches and is recorded on
// every call.
void CDX11SynergisticGraphicsContext::setDepthBias(float bias, float slope) {
    // Until the first command has been recorded the cached values mean nothing, so the first call
    // is recorded even for a bias and slope of 0.
    if ((m_cache.depthBiasRecorded && m_cache.depthBiasValue == bias && m_cache.depthBiasSlope == slope) ||
        !reserveWords(3))
        return;
    // The slope goes in front of the bias, the reverse of the parameter order; a reader of the
    // command must follow this.
    writeWords(DLCMD_DEPTH_BIAS, std::bit_cast<uint32_t>(slope), std::bit_cast<uint32_t>(bias));
    m_cache.depthBiasRecorded = true;
    m_cache.depthBiasValue = bias;
    m_cache.depthBiasSlope = slope;
}

uint32_t CDX11SynergisticGraphicsContext::setVertexStream(uint32_t slot, CDX11VertexStream* stream, uint32_t stride,
                                                          uint32_t offset, bool stepZero) {
    if (slot >= uint32_t(kVertexSlots))
        return slot;
    // The stride has eight bits in the command word. It is cut down before the comparison so that
    // the cache matches what is recorded.
    stride &= 0xFF;
    if ((m_cache.streams[slot] == stream && m_cache.strides[slot] == stride && m_cache.offsets[slot] == offset) ||
        !reserveWords(4))
        return slot;
    // Bit 21 lies between the slot field at bit 16 and the stride at bit 24. It stays clear when
    // the slot is being emptied.
    const uint32_t step = stream != nullptr && stepZero ? 1u << 21 : 0;
    writeWord(DLCMD_VERTEX_STREAM | slot << 16 | step | stride << 24);
    writeWords(offset, uint32_t(recordHandle(stream)), uint32_t(recordHandle(stream) >> 32));
    m_cache.streams[slot] = stream;
    m_cache.strides[slot] = stride;
    m_cache.offsets[slot] = offset;
    return slot;
}

void CDX11SynergisticGraphicsContext::setIndexStream(const void* stream) {
    if (recordHandle(stream) == m_cache.indexStream || !reserveWords(3))
        return;
    writeWordAndValue(DLCMD_INDEX_STREAM, recordHandle(stream));
    m_cache.indexStream = recordHandle(stream);
}

void CDX11SynergisticGraphicsContext::setVertexDeclaration(const void* declaration) {
    if (recordHandle(declaration) == m_cache.declaration || !reserveWords(3))
        return;
    writeWordAndValue(DLCMD_VERTEX_DECLARATION, recordHandle(declaration));
    m_cache.declaration = recordHandle(declaration);
}

void CDX11SynergisticGraphicsContext::setShaderProgram(uint32_t kind, const void* program) {
    // The kind and the program form one cached pair: the same program under another kind is
    // recorded again. Kinds above 6 are ignored.
    if (kind > 6 || (kind == m_cache.pixelKind2D && recordHandle(program) == m_cache.pixelProgram2D) ||
        !reserveWords(3))
        return;
    writeWordAndValue(DLCMD_2D_PIXEL_SHADER | kind << 16, recordHandle(program));
    m_cache.pixelKind2D = kind;
    m_cache.pixelProgram2D = recordHandle(program);
}

void CDX11SynergisticGraphicsContext::setPrimitiveVertexShader(const void* shader) {
    if (recordHandle(shader) == m_cache.vertexShader2D || !reserveWords(3))
        return;
    writeWordAndValue(DLCMD_2D_VERTEX_SHADER, recordHandle(shader));
    m_cache.vertexShader2D = recordHandle(shader);
}

void CDX11SynergisticGraphicsContext::setAlphaToCoverage(bool on) {
    if (on == m_cache.alphaToCoverage || !reserveWords(1))
        return;
    writeWord(DLCMD_ALPHA_TO_COVERAGE | uint32_t(on) << 16);
    m_cache.alphaToCoverage = on;
}

// ---- binding ----

uint32_t CDX11SynergisticGraphicsContext::setTexture(int stage, uint32_t slot, const S_TEXTURE_DATA* texture) {
    if (stage < 0 || stage >= kStages || slot >= uint32_t(kPixelSlots))
        return slot;
    // A null texture empties the slot: it is recorded as a null view with kNoSamplerKey.
    platform::gpu::View* view = texture != nullptr ? texture->getSelectedView() : nullptr;
    const uint64_t own = texture != nullptr ? texture->samplerKey : kNoSamplerKey;
    // For stage 4 the slot's sampler filter may override parts of the texture's own key; the other
    // stages use the key as it is.
    const uint64_t key = stage == 4 ? filteredPixelKey(slot, own) : own;
    if (view == m_cache.views[stage][slot] && key == m_cache.keys[stage][slot]) {
        // Two different texture keys can become equal once filtered. Nothing needs recording then,
        // but the unfiltered key must still be remembered for the next filter change.
        if (stage == 4)
            m_pixelTextureKeys[slot] = own;
        return slot;
    }
    if (!reserveWords(5))
        return slot;
    if (stage == 4)
        m_pixelTextureKeys[slot] = own;
    // The layout shared by all shader-resource commands: the command word with stage and slot, two
    // words of sampler key and two of view address, low half first.
    writeWord(DLCMD_SHADER_RESOURCE | uint32_t(stage) << 16 | slot << 24);
    writeWords(uint32_t(key), uint32_t(key >> 32));
    writeWords(uint32_t(recordHandle(view)), uint32_t(recordHandle(view) >> 32));
    m_cache.views[stage][slot] = view;
    m_cache.keys[stage][slot] = key;
    // Remembered so that unbindTexture can find the slot by resource, since a view alone does not
    // tell it which texture it shows.
    m_boundResources[stage][slot] = texture != nullptr ? texture->resource : nullptr;
    return slot;
}

// Binds a texture through a view of another format. If there is no texture, or the format is
// already its own, this is a plain setTexture.
uint32_t CDX11SynergisticGraphicsContext::setTextureAs(int stage, uint32_t slot, S_TEXTURE_DATA* binding,
                                                       uint32_t format) {
    if (binding == nullptr || format == binding->getFormatCode())
        return setTexture(stage, slot, binding);
    if (stage < 0 || stage >= kStages || slot >= uint32_t(kPixelSlots))
        return slot;
    // Each texture keeps a single alternative view. Asking again for the same format reuses it;
    // another format replaces it.
    if (binding->reinterpretView == nullptr || binding->reinterpretFormat != format) {
        platform::gpu::View* view = makeAlternativeView(*binding, format);
        // The new view is made before the old one is released, so a failure leaves the binding and
        // its earlier view as they were.
        if (view == nullptr)
            return slot;
        if (binding->reinterpretView != nullptr)
            binding->reinterpretView->Release();
        binding->reinterpretView = view;
        binding->reinterpretFormat = uint8_t(format);
    }
    // This path does not compare with the cache: a repeated call records the binding again.
    if (!reserveWords(5))
        return slot;
    const uint64_t key = stage == 4 ? filteredPixelKey(slot, binding->samplerKey) : binding->samplerKey;
    if (stage == 4)
        m_pixelTextureKeys[slot] = binding->samplerKey;
    writeWord(DLCMD_SHADER_RESOURCE | uint32_t(stage) << 16 | slot << 24);
    writeWords(uint32_t(key), uint32_t(key >> 32));
    writeWords(uint32_t(recordHandle(binding->reinterpretView)), uint32_t(recordHandle(binding->reinterpretView) >> 32));
    // The slot now shows the reinterpreting view: a later setTexture of the main view must record.
    m_cache.views[stage][slot] = binding->reinterpretView;
    m_cache.keys[stage][slot] = key;
    m_boundResources[stage][slot] = binding->resource;
    return slot;
}

// Replaces the chosen filter fields of a sampler key with the slot's filter code. kNoSamplerKey is
// a marker for an absent sampler, so it is passed on unchanged.
uint64_t CDX11SynergisticGraphicsContext::filteredPixelKey(uint32_t slot, uint64_t key) const {
    const S_SAMPLER_STAGE_FILTER filter = m_cache.samplerFilters[slot];
    if (key == kNoSamplerKey || filter.switches == 0)
        return key;
    for (uint32_t field = 0; field < 3; ++field) {
        if ((filter.switches & (1u << field)) == 0)
            continue;
        // Fields 0, 1 and 2 are bits 10, 12 and 14, the three that describeSamplerState hands to
        // translateSamplerFilter. Switches 5 with code 2 changes fields 0 and 2, so a key of 0
        // becomes 0x8800.
        const uint32_t shift = 10 + 2 * field;
        key = (key & ~(uint64_t(3) << shift)) | uint64_t(filter.code) << shift;
    }
    return key;
}

void CDX11SynergisticGraphicsContext::setSamplerStageFilter(uint32_t stage, uint32_t switches, uint32_t code) {
    if (stage >= uint32_t(kPixelSlots))
        return;
    const S_SAMPLER_STAGE_FILTER filter{uint8_t(switches & 7u), uint8_t(code & 3u)};
    if (filter == m_cache.samplerFilters[stage])
        return;
    // Stored even if nothing is bound to the slot yet, because a later setTexture applies it.
    m_cache.samplerFilters[stage] = filter;
    // What the stage samples now takes the new filter: bind it again with the filtered key.
    platform::gpu::View* view = m_cache.views[4][stage];
    // Starts from the texture's unfiltered key. Filtering the cached key instead would pile one
    // filter on another, and switching a filter off could not bring the original fields back.
    const uint64_t key = filteredPixelKey(stage, m_pixelTextureKeys[stage]);
    if (view == nullptr || key == m_cache.keys[4][stage] || !reserveWords(5))
        return;
    writeWord(DLCMD_SHADER_RESOURCE | 4u << 16 | stage << 24);
    writeWords(uint32_t(key), uint32_t(key >> 32));
    writeWords(uint32_t(recordHandle(view)), uint32_t(recordHandle(view) >> 32));
    m_cache.keys[4][stage] = key;
}

// The binding is recorded on every call, without a cache. The first use after the buffer's data
// changed also carries the data inside the command, so later changes to the shadow copy do not
// affect this draw.
void CDX11SynergisticGraphicsContext::setConstantBuffer(int stage, uint32_t slot, CDX11ConstantBuffer* buffer) {
    if (stage < 0 || stage >= kStages || slot >= uint32_t(kConstantSlots))
        return;
    // The replay reads the data length from the object, so it must not change before then.
    const bool upload = buffer != nullptr && !buffer->isUploaded();
    // Rounded up to whole words: 18 bytes need 5 words, four copied directly and a fifth holding
    // the last 2 bytes.
    const uint64_t dataWords = upload ? (buffer->getSize() + 3) / 4 : 0;
    if (!reserveWords(3 + dataWords))
        return;
    // Bit 28 tells the executing side that data words follow the handle.
    writeWord(DLCMD_CONSTANT_BUFFER | slot << 16 | uint32_t(stage) << 24 | (upload ? 1u << 28 : 0));
    writeWords(uint32_t(recordHandle(buffer)), uint32_t(recordHandle(buffer) >> 32));
    if (upload) {
        const uint64_t whole = buffer->getSize() / 4;
        copyWords(buffer->getShadow(), uint32_t(whole));
        if (dataWords != whole) {
            // The last partial word, padded with zeros.
            uint32_t last = 0;
            std::memcpy(&last, static_cast<const uint8_t*>(buffer->getShadow()) + whole * 4, buffer->getSize() % 4);
            writeWord(last);
        }
        // Marked only once the data is in the list, so a dropped command leaves the upload to the
        // next call.
        buffer->markUploaded();
    }
}

// Empties the slots that show a resource about to become a render target, since Direct3D 11 does
// not allow a texture to be read by shaders and written as a target at once.
void CDX11SynergisticGraphicsContext::unbindTexture(const platform::gpu::Resource* resource) {
    // Empty slots hold null in m_boundResources, so a null argument would match every one of them.
    if (resource == nullptr)
        return;
    for (int stage = 0; stage < kStages; ++stage) {
        for (int slot = 0; slot < kPixelSlots; ++slot) {
            if (m_boundResources[stage][slot] != resource)
                continue;
            m_boundResources[stage][slot] = nullptr;
            // The slot already shows nothing on the executing side, so forgetting the resource is
            // enough.
            if (m_cache.views[stage][slot] == nullptr && m_cache.keys[stage][slot] == kNoSamplerKey)
                continue;
            if (!reserveWords(5))
                return;
            writeWord(DLCMD_SHADER_RESOURCE | uint32_t(stage) << 16 | uint32_t(slot) << 24);
            // An emptied slot is recorded as a key of all ones and a null view.
            writeWords(0xFFFFFFFFu, 0xFFFFFFFFu);
            writeWords(0, 0);
            m_cache.views[stage][slot] = nullptr;
            m_cache.keys[stage][slot] = kNoSamplerKey;
        }
    }
}

// ---- render targets ----

bool CDX11SynergisticGraphicsContext::targetsFit(CDX11Surface* const* colors, uint32_t count,
                                                 CDX11Surface* depth) const {
    // Colour and depth targets must agree in size, array size and multisampling with the first
    // colour target, or with the depth target if there are no colours. With neither there is
    // nothing to draw to, and the set is refused.
    const CDX11Surface* reference = count > 0 ? colors[0] : depth;
    if (reference == nullptr)
        return false;
    auto agrees = [reference](const CDX11Surface* surface) {
        return surface == nullptr ||
               (surface->m_width == reference->m_width && surface->m_height == reference->m_height &&
                surface->m_arraySize == reference->m_arraySize &&
                surface->m_multisampleIndex == reference->m_multisampleIndex);
    };
    // A null colour fails although agrees accepts null; only the depth target may be absent.
    for (uint32_t i = 0; i < count; ++i)
        if (colors[i] == nullptr || !agrees(colors[i]))
            return false;
    return agrees(depth);
}

bool CDX11SynergisticGraphicsContext::pushRenderTargetSet(CDX11Surface* const* colors, CDX11Surface* depth,
                                                          uint32_t count, bool wholeTarget, uint32_t clearFlags,
                                                          uint32_t clearColor, float clearDepth, uint32_t stencil) {
    // m_top is the index of the current set and is negative when the stack is empty. With a depth
    // of 4 a push is still accepted at index 2 and refused at index 3.
    if (count > kMaxColorTargets || m_stack == nullptr || m_top + 1 >= int32_t(m_stackDepth))
        return false;
    // Null entries keep the current set's targets at that position.
    const S_RENDER_TARGET_SET* current = getRenderTargetSet();
    CDX11Surface* resolved[kMaxColorTargets] = {};
    for (uint32_t i = 0; i < count; ++i) {
        resolved[i] = colors != nullptr ? colors[i] : nullptr;
        if (resolved[i] == nullptr && current != nullptr && int32_t(i) < current->colorCount)
            resolved[i] = current->colors[i];
    }
    if (!targetsFit(resolved, count, depth))
        return false;
    // Six fixed words (command, flags, colour, depth value and the depth handle), two for each
    // colour target and eight for the two rectangles. Two colours with kept rectangles need 18.
    if (!reserveWords(6 + 2 * uint64_t(count) + (wholeTarget ? 0 : 8)))
        return false;

    // The stack grows only after all checks and the reservation have succeeded, so a refused push
    // leaves it unchanged.
    S_RENDER_TARGET_SET& set = m_stack[++m_top];
    set = {};
    set.colorCount = int32_t(count);
    set.viewportCount = 1;
    set.depth = depth;
    for (uint32_t i = 0; i < count; ++i)
        set.colors[i] = resolved[i];
    set.reference = count > 0 ? resolved[0] : depth;
    // The rectangles live in the reference surface, which remembers the last ones set on it.
    set.viewports = set.reference->m_viewports;
    set.scissors = set.reference->m_scissors;
    const S_SURFACE_VIEWPORT whole{0, 0, set.reference->m_width, set.reference->m_height};
    // Otherwise the surface keeps the rectangles last set on it, and they are recorded below for
    // the executing side.
    if (wholeTarget) {
        set.viewports[0] = whole;
        set.scissors[0] = whole;
    }

    writeWord(DLCMD_PUSH_RENDER_TARGETS);
    writeWords(count | uint32_t(wholeTarget ? 1 : 0) << 8 | (clearFlags & 0xFF) << 16 | (stencil & 0xFF) << 24,
               clearColor, recordFloatBits(clearDepth));
    writeWords(uint32_t(recordHandle(depth)), uint32_t(recordHandle(depth) >> 32));
    for (uint32_t i = 0; i < count; ++i)
        writeWords(uint32_t(recordHandle(resolved[i])), uint32_t(recordHandle(resolved[i]) >> 32));
    if (!wholeTarget) {
        writeRect(set.viewports[0]);
        writeRect(set.scissors[0]);
    }
    // The new targets may still be bound as textures; those slots are emptied by commands that
    // follow the push.
    for (uint32_t i = 0; i < count; ++i)
        unbindTexture(resolved[i]->m_texture);
    if (depth != nullptr)
        unbindTexture(depth->m_texture);

    if (!wholeTarget)
        forgetShadersForPartialClear(clearFlags);
    return true;
}

void CDX11SynergisticGraphicsContext::forgetShadersForPartialClear(uint32_t clearFlags) {
    // A clear that does not cover the whole target is drawn with the executing side's own
    // shaders; the next shader requests must be recorded again.
    const S_RENDER_TARGET_SET* set = getRenderTargetSet();
    if (clearFlags == 0 || set == nullptr || m_cache.mode2D)
        return;
    // The area depends on the set's rectangles and on whether the scissor test is on, so both must
    // be up to date in the cache when a clear is recorded.
    const S_SURFACE_VIEWPORT area = clearAreaOf(*set, m_cache.scissorTest);
    // An empty area draws nothing there.
    if (area.width <= 0 || area.height <= 0)
        return;
    // On a 1280 by 720 target, an area of 640 by 720 is a partial clear, and the cached vertex and
    // pixel shaders no longer hold.
    if (area.x > 0 || area.y > 0 || area.width < set->reference->m_width || area.height < set->reference->m_height) {
        m_cache.shaders[0] = kUnknownShader;
        m_cache.shaders[1] = kUnknownShader;
    }
}

void CDX11SynergisticGraphicsContext::clear(uint32_t flags, uint32_t color, float depth, uint32_t stencil) {
    // Only the low eight flag bits fit in the command; if none of them is set there is nothing to
    // clear.
    if ((flags & 0xFF) == 0 || !reserveWords(3))
        return;
    writeWords(DLCMD_CLEAR | (flags & 0xFF) << 16 | (stencil & 0xFF) << 24, color, recordFloatBits(depth));
    forgetShadersForPartialClear(flags);
}

// Writes four words without reserving them; the caller counts them in its own reservation.
// Negative positions keep their bit pattern.
void CDX11SynergisticGraphicsContext::writeRect(const S_SURFACE_VIEWPORT& rect) {
    writeWords(uint32_t(rect.x), uint32_t(rect.y));
    writeWords(uint32_t(rect.width), uint32_t(rect.height));
}

// Removes the top set and returns the address of the recorded command, or null if the stack is
// empty or the command finds no room.
uint32_t* CDX11SynergisticGraphicsContext::popRenderTargets(uint32_t flags) {
    if (m_top < 0 || !reserveWords(2))
        return nullptr;
    --m_top;
    if (m_top >= 0) {
        S_RENDER_TARGET_SET& set = m_stack[m_top];
        set.viewportCount = 1;
        // The set below becomes current again. Its surfaces may have been bound as textures in the
        // meantime, so they are unbound before they are drawn to.
        for (int32_t i = 0; i < set.colorCount; ++i)
            unbindTexture(set.colors[i]->m_texture);
        if (set.depth != nullptr)
            unbindTexture(set.depth->m_texture);
    }
    // Taken after the unbinding above, which writes commands of its own, so the address is that of
    // the pop command itself.
    uint32_t* at = m_cursor;
    writeWords(DLCMD_POP_RENDER_TARGETS, flags);
    return at;
}

void CDX11SynergisticGraphicsContext::copyRenderTarget(uint32_t index, const S_SURFACE_RECT* source,
                                                       CDX11Surface* destination,
                                                       const S_SURFACE_RECT* destinationRect) {
    CDX11Surface* target = getRenderTarget(index);
    // The index has 16 bits in the command word. An index beyond the current set gives no target,
    // and nothing is recorded.
    if (target == nullptr || destination == nullptr || index > 0xFFFF || !reserveWords(11))
        return;
    // A missing rectangle means the whole surface. Rectangles are recorded as left, top, right and
    // bottom, unlike viewports, which carry width and height.
    const S_SURFACE_RECT from = source != nullptr ? *source : S_SURFACE_RECT{0, 0, target->getWidth(), target->getHeight()};
    const S_SURFACE_RECT to =
        destinationRect != nullptr ? *destinationRect
                                   : S_SURFACE_RECT{0, 0, destination->getWidth(), destination->getHeight()};
    writeWord(DLCMD_COPY_RENDER_TARGET | index << 16);
    writeWords(uint32_t(from.left), uint32_t(from.top));
    writeWords(uint32_t(from.right), uint32_t(from.bottom));
    writeWords(uint32_t(to.left), uint32_t(to.top));
    writeWords(uint32_t(to.right), uint32_t(to.bottom));
    writeWords(uint32_t(recordHandle(destination)), uint32_t(recordHandle(destination) >> 32));
    endBatch();
}

void CDX11SynergisticGraphicsContext::copyResource(platform::gpu::Resource* destination,
                                                   platform::gpu::Resource* source) {
    if (destination == nullptr || source == nullptr || !reserveWords(5))
        return;
    const uint64_t from = recordHandle(source);
    // The destination handle comes first, then the source.
    writeWordAndValue(DLCMD_COPY_RESOURCE, recordHandle(destination));
    writeWords(uint32_t(from), uint32_t(from >> 32));
}

// Reads back at once instead of recording a command, and returns the number of bytes written, or 0
// if a target, stream, device or GPU context is lacking.
uint64_t CDX11SynergisticGraphicsContext::readRenderTarget(IOutputStream* stream, uint32_t index, uint32_t rowBytes) {
    CDX11Surface* target = getRenderTarget(index);
    CDX11DeviceServices* services = getServices();
    platform::gpu::DeviceContext* gpu = getGpuContext();
    if (stream == nullptr || target == nullptr || target->m_texture == nullptr || services == nullptr ||
        gpu == nullptr)
        return 0;
    // The texels are read straight through the GPU context, so everything recorded so far has to
    // be executed first; otherwise the copy would show an older picture.
    waitGpuFence(insertGpuFence());
    return readSurfaceTexels(services->getGpuDevice(), gpu, *target, stream, rowBytes);
}

CDX11Surface* CDX11SynergisticGraphicsContext::getRenderTarget(uint32_t index) const {
    const S_RENDER_TARGET_SET* set = getRenderTargetSet();
    return set != nullptr && int32_t(index) < set->colorCount ? set->colors[index] : nullptr;
}

void CDX11SynergisticGraphicsContext::setViewports(uint32_t count, const S_VIEWPORT* viewports) {
    if (count == 0 || viewports == nullptr)
        return;
    if (count > kMaxViewports)
        count = kMaxViewports;
    // Six words for each viewport after the command word: two viewports take 13.
    if (!reserveWords(1 + 6 * uint64_t(count)))
        return;
    S_RENDER_TARGET_SET* set = m_top >= 0 ? &m_stack[m_top] : nullptr;
    writeWord(DLCMD_SET_VIEWPORTS | count << 16);
    for (uint32_t i = 0; i < count; ++i) {
        const S_VIEWPORT& v = viewports[i];
        writeWords(uint32_t(v.x), uint32_t(v.y), uint32_t(v.width));
        writeWords(uint32_t(v.height), recordFloatBits(v.minDepth), recordFloatBits(v.maxDepth));
        if (set != nullptr) {
            set->viewports[i] = {v.x, v.y, v.width, v.height};
            // Setting viewports also resets the matching scissor rectangles, so a caller that
            // wants smaller scissors must call setScissorRects afterwards.
            set->scissors[i] = set->viewports[i];
        }
    }
    if (set != nullptr)
        set->viewportCount = count;
    // Only the first viewport's depth range is kept, for getViewport; the surfaces store
    // rectangles without depth.
    m_viewportDepth[0] = viewports[0].minDepth;
    m_viewportDepth[1] = viewports[0].maxDepth;
}

// Answers from the recording side's own copy, without asking the GPU. With no current set the
// rectangle is all zeros, but the last recorded depth range is still returned.
S_VIEWPORT CDX11SynergisticGraphicsContext::getViewport() const {
    const S_RENDER_TARGET_SET* set = getRenderTargetSet();
    const S_SURFACE_VIEWPORT rect = set != nullptr ? set->viewports[0] : S_SURFACE_VIEWPORT{};
    return {rect.width, rect.height, rect.x, rect.y, m_viewportDepth[0], m_viewportDepth[1]};
}

void CDX11SynergisticGraphicsContext::setScissorRects(uint32_t count, const S_SURFACE_VIEWPORT* rects) {
    if (count == 0 || rects == nullptr)
        return;
    if (count > kMaxViewports)
        count = kMaxViewports;
    // Four words for each rectangle, as written by writeRect. The viewports stay as they are.
    if (!reserveWords(1 + 4 * uint64_t(count)))
        return;
    writeWord(DLCMD_SET_SCISSOR_RECTS | count << 16);
    for (uint32_t i = 0; i < count; ++i) {
        writeRect(rects[i]);
        if (m_top >= 0)
            m_stack[m_top].scissors[i] = rects[i];
    }
}

// ---- frame ----

bool CDX11SynergisticGraphicsContext::beginFrame(uint32_t clearFlags, uint32_t clearColor, float clearDepth,
                                                 uint32_t stencil) {
    // Needs the surfaces from setFrameSurfaces and a free stack entry. Every check comes before
    // the push, so a false result changes nothing.
    if (m_frameColor == nullptr || m_stack == nullptr || m_top + 1 >= int32_t(m_stackDepth) ||
        !targetsFit(&m_frameColor, 1, m_frameDepth) || !reserveWords(3))
        return false;
    S_RENDER_TARGET_SET& set = m_stack[++m_top];
    set = {};
    set.colorCount = 1;
    set.viewportCount = 1;
    set.colors[0] = m_frameColor;
    set.depth = m_frameDepth;
    set.reference = m_frameColor;
    set.viewports = m_frameColor->m_viewports;
    set.scissors = m_frameColor->m_scissors;
    // A frame starts with the whole colour surface as viewport and scissor, whatever was last set
    // on it.
    set.viewports[0] = set.scissors[0] = {0, 0, m_frameColor->m_width, m_frameColor->m_height};
    writeWords(DLCMD_BEGIN_FRAME | (clearFlags & 0xFF) << 16 | (stencil & 0xFF) << 24, clearColor,
               recordFloatBits(clearDepth));
    return true;
}

// Closes what beginFrame opened: overlay, set, statistics, end command and forgotten bindings, in
// that order, and then closes the segment.
void CDX11SynergisticGraphicsContext::endFrame(uint32_t flags) {
    // Recorded while the frame's target set is still on the stack.
    recordFrameOverlay();
    if (m_top >= 0)
        --m_top;
    // The finished frame's counters are kept for reading and new ones begin. This comes before the
    // end command, so if that command were dropped it would count for the next frame.
    m_lastStats = m_stats;
    m_stats = {};
    if (reserveWords(2))
        writeWords(DLCMD_END_FRAME, flags);
    forgetBindings();
    closeSegment(true, true, false);
}

// Brings the cache in line with a context that has nothing bound, so the next frame records its
// bindings anew. Render states such as blending, depth and culling stay cached.
void CDX11SynergisticGraphicsContext::forgetBindings() {
    for (auto& stage : m_cache.views)
        for (platform::gpu::View*& view : stage)
            view = nullptr;
    for (auto& stage : m_cache.keys)
        for (uint64_t& key : stage)
            key = kNoSamplerKey;
    for (uint64_t& shader : m_cache.shaders)
        shader = 0;
    for (int i = 0; i < kVertexSlots; ++i) {
        m_cache.streams[i] = nullptr;
        m_cache.strides[i] = m_cache.offsets[i] = 0;
    }
    // The replay context's frame end forgets its declaration with the streams.
    m_cache.indexStream = 0;
    m_cache.declaration = 0;
    std::memset(m_boundResources, 0, sizeof m_boundResources);
}

bool CDX11SynergisticGraphicsContext::unbindAll() {
    // Refused while a target set is pushed, so it has to be called outside a frame.
    if (m_top >= 0)
        return false;
    // All of this goes through the cached setters, so slots that are already empty cost no
    // commands.
    setPrimitiveVertexShader(nullptr);
    setShaderProgram(m_cache.pixelKind2D, nullptr);
    for (int stage = 0; stage < 6; ++stage)
        setStageShader(stage, nullptr);
    setIndexStream(nullptr);
    for (uint32_t slot = 0; slot < uint32_t(kPixelSlots); ++slot)
        setTexture(4, slot, nullptr);
    setVertexDeclaration(nullptr);
    for (uint32_t slot = 0; slot < uint32_t(kVertexSlots); ++slot)
        setVertexStream(slot, nullptr, 0, 0);
    return true;
}

// ---- 2D ----

bool CDX11SynergisticGraphicsContext::pushRenderState() {
    // The executing side enters 2D mode only over a pushed render-target set, and only once.
    if (m_cache.mode2D || m_top < 0 || !reserveWords(1))
        return false;
    S_RECORD_CACHE& c = m_cache;
    // The executing side brings back its earlier state when 2D mode ends. These copies let
    // popRenderState return the cache to the same point.
    c.savedDepthTest = c.depthTest;
    c.savedCull = c.cullMode;
    c.savedStream = c.streams[0];
    c.savedStride = c.strides[0];
    c.savedOffset = c.offsets[0];
    c.savedDeclaration = c.declaration;
    c.savedIndexStream = c.indexStream;
    // 2D mode runs without a depth test and with cull code 1. Noting this in the cache makes a
    // caller's different choice get recorded.
    c.depthTest = false;
    c.cullMode = 1;
    // The executing side binds its 2D shaders and declaration; their identity is not ours.
    c.shaders[0] = kUnknownShader;
    c.shaders[1] = kUnknownShader;
    // An address no real declaration has, so the next setVertexDeclaration is recorded whatever it
    // passes.
    c.declaration = ~uint64_t(0);
    c.mode2D = true;
    writeWord(DLCMD_PUSH_RENDER_STATE);
    return true;
}

void CDX11SynergisticGraphicsContext::popRenderState() {
    if (!m_cache.mode2D || !reserveWords(1))
        return;
    S_RECORD_CACHE& c = m_cache;
    // Only the cache is written here; the single pop command stands for all these changes on the
    // executing side.
    c.depthTest = c.savedDepthTest;
    c.cullMode = c.savedCull;
    c.streams[0] = c.savedStream;
    c.strides[0] = c.savedStride;
    c.offsets[0] = c.savedOffset;
    c.declaration = c.savedDeclaration;
    c.indexStream = c.savedIndexStream;
    // A handle of 0 means no shader bound, so the next real shader is recorded again.
    c.shaders[0] = 0;
    c.shaders[1] = 0;
    c.mode2D = false;
    writeWord(DLCMD_POP_RENDER_STATE);
}

// Sets a fixed starting state through the cached setters; only the states that differ from it are
// recorded.
void CDX11SynergisticGraphicsContext::resetRenderStates() {
    setBlendEnable(0, true);
    // In the layout isBlendWordDefined checks, source factors of code 4 and destination factors of
    // code 5: source alpha and one minus source alpha, the usual transparency.
    setBlendMode(0x00554400);
    setAlphaTestEnable(false);
    setAlphaTestFunc(4, 100);
    setDepthTestEnable(true);
    // Comparison code 3 is the GPU value 4, less or equal, so geometry at an equal depth still
    // passes.
    setDepthFunc(3);
    setRenderState25(false);
    setRenderState12(3);
    setCullMode(1);
    setColorWriteMask(0, true, true, true, true);
    setDepthWriteEnable(true);
    setShaderProgram(4, nullptr);
}

void CDX11SynergisticGraphicsContext::write2D(uint32_t command, const float* values, uint32_t floatCount,
                                              const uint32_t* colors, uint32_t colorCount, float z) {
    // One word each for the command and z, plus the floats and colours: a rectangle takes 2 + 8 +
    // 1 = 11 words. The order is command, floats, colours, z.
    if (!reserveWords(2 + uint64_t(floatCount) + colorCount))
        return;
    writeWord(command);
    copyWords(values, floatCount);
    copyWords(colors, colorCount);
    writeWord(recordFloatBits(z));
    endBatch();
}

void CDX11SynergisticGraphicsContext::fillRect(const float destination[4], const float uv[4], uint32_t color,
                                               float z) {
    float values[8];
    // Four floats of position and then four of texture coordinates, joined because write2D takes
    // one run of floats.
    std::memcpy(values, destination, 16);
    std::memcpy(values + 4, uv, 16);
    write2D(DLCMD_2D_RECT, values, 8, &color, 1, z);
}

void CDX11SynergisticGraphicsContext::fillQuad(const float corners[8], const float uv[8], uint32_t color, float z) {
    float values[16];
    std::memcpy(values, corners, 32);
    std::memcpy(values + 8, uv, 32);
    write2D(DLCMD_2D_QUAD, values, 16, &color, 1, z);
}

void CDX11SynergisticGraphicsContext::drawQuad(const float corners[8], const float uv[8], const uint32_t colors[4],
                                               float z) {
    // The same 16 floats as the single-colour quad, but with one colour for each corner, hence the
    // separate command: 22 words instead of 19.
    float values[16];
    std::memcpy(values, corners, 32);
    std::memcpy(values + 8, uv, 32);
    write2D(DLCMD_2D_QUAD_COLORS, values, 16, colors, 4, z);
}

void CDX11SynergisticGraphicsContext::fillTriangle(const float corners[6], const float uv[6], uint32_t color,
                                                   float z) {
    // Three corners and three texture coordinates of two floats each, 12 in all.
    float values[12];
    std::memcpy(values, corners, 24);
    std::memcpy(values + 6, uv, 24);
    write2D(DLCMD_2D_TRIANGLE, values, 12, &color, 1, z);
}

void CDX11SynergisticGraphicsContext::drawTriangle(const float corners[6], const float uv[6],
                                                   const uint32_t colors[3], float z) {
    float values[12];
    std::memcpy(values, corners, 24);
    std::memcpy(values + 6, uv, 24);
    write2D(DLCMD_2D_TRIANGLE_COLORS, values, 12, colors, 3, z);
}

namespace {

// The count comes from the size of the output array, so the source must have at least as many
// integers. Values up to 2^24 in size convert to float exactly.
template <size_t N>
void recordIntegerCorners(const int32_t* corners, float (&out)[N]) {
    for (size_t i = 0; i < N; ++i)
        out[i] = float(corners[i]);
}

} // namespace

// The integer versions convert their corners and pass them to the float versions, so both record
// the same commands.
void CDX11SynergisticGraphicsContext::fillRectFromRect(const int32_t destination[4], const float uv[4],
                                                       uint32_t color, float z) {
    float corners[4];
    recordIntegerCorners(destination, corners);
    fillRect(corners, uv, color, z);
}

void CDX11SynergisticGraphicsContext::fillQuad(const int32_t corners[8], const float uv[8], uint32_t color,
                                               float z) {
    float values[8];
    recordIntegerCorners(corners, values);
    fillQuad(values, uv, color, z);
}

void CDX11SynergisticGraphicsContext::drawQuad(const int32_t corners[8], const float uv[8],
                                               const uint32_t colors[4], float z) {
    float values[8];
    recordIntegerCorners(corners, values);
    drawQuad(values, uv, colors, z);
}

void CDX11SynergisticGraphicsContext::drawTexturedQuad(const int32_t corners[8], const float uv[8],
                                                       const uint32_t colors[4], uint32_t mode) {
    // The length of a DLCMD_2D_QUAD_COLORS command: 1 + 8 + 8 + 4 + 1 words, as drawQuad writes
    // it.
    if (!reserveWords(22))
        return;
    float values[8];
    recordIntegerCorners(corners, values);
    writeWord(DLCMD_2D_QUAD_COLORS);
    copyWords(values, 8);
    copyWords(uv, 8);
    copyWords(colors, 4);
    // The raw bits of mode take the last word, the place where write2D puts the bits of z.
    writeWord(mode);
    endBatch();
}

void CDX11SynergisticGraphicsContext::fillTriangle(const int32_t corners[6], const float uv[6], uint32_t color,
                                                   float z) {
    float values[6];
    recordIntegerCorners(corners, values);
    fillTriangle(values, uv, color, z);
}

void CDX11SynergisticGraphicsContext::drawTriangle(const int32_t corners[6], const float uv[6],
                                                   const uint32_t colors[3], float z) {
    float values[6];
    recordIntegerCorners(corners, values);
    drawTriangle(values, uv, colors, z);
}

// ---- draws ----

void CDX11SynergisticGraphicsContext::drawPrimitive(uint32_t type, uint32_t firstVertex, uint32_t count) {
    if (!reserveWords(3))
        return;
    writeWords(DLCMD_DRAW | type << 16, firstVertex, count);
    // Comes after the whole command, because endBatch may kick the list and a half-written command
    // must not be in it.
    endBatch();
}

void CDX11SynergisticGraphicsContext::drawInstancedIndirect(uint32_t type, const CDX11Buffer* arguments,
                                                            uint32_t offset) {
    if (arguments == nullptr || !reserveWords(4))
        return;
    const uint64_t handle = recordHandle(arguments);
    // The vertex and instance counts are not in the command; the GPU takes them from the arguments
    // buffer at this offset.
    writeWords(DLCMD_DRAW_INSTANCED_INDIRECT | type << 16, offset);
    writeWords(uint32_t(handle), uint32_t(handle >> 32));
    endBatch();
}

void CDX11SynergisticGraphicsContext::drawIndexedPrimitive(uint32_t type, uint32_t firstIndex, uint32_t count) {
    // The gatherer is offered the draw first, as one instance. A result of 0 means that nothing is
    // left to record here.
    if (m_gatherer != nullptr && m_gatherer->gatherIndexed(*this, type, firstIndex, count, 1) == 0)
        return;
    if (!reserveWords(3))
        return;
    writeWords(DLCMD_DRAW_INDEXED | type << 16, firstIndex, count);
    endBatch();
}

void CDX11SynergisticGraphicsContext::drawIndexedInstancedPrimitive(uint32_t type, uint32_t firstIndex,
                                                                     uint32_t count, uint32_t instances) {
    // The gatherer's answer replaces the instance count, so the command below draws only what it
    // left over.
    if (m_gatherer != nullptr && (instances = m_gatherer->gatherIndexed(*this, type, firstIndex, count, instances)) == 0)
        return;
    if (!reserveWords(4))
        return;
    writeWords(DLCMD_DRAW_INDEXED_INSTANCED | type << 16, firstIndex, count);
    writeWord(instances);
    endBatch();
}

void CDX11SynergisticGraphicsContext::drawInstancedPrimitive(uint32_t type, uint32_t verticesPerInstance,
                                                             uint32_t instances, uint32_t firstVertex,
                                                             uint32_t firstInstance) {
    if (!reserveWords(5))
        return;
    writeWords(DLCMD_DRAW_INSTANCED | type << 16, verticesPerInstance, instances);
    writeWords(firstVertex, firstInstance);
    endBatch();
}

void CDX11SynergisticGraphicsContext::setPointSpriteEnable(int32_t enable) {
    // The value has 16 bits in the command word, so negative values and those above 0xFFFF are
    // ignored.
    if (enable == m_cache.pointSprite || enable < 0 || enable > 0xFFFF || !reserveWords(1))
        return;
    writeWord(DLCMD_GEOMETRY_INT | uint32_t(enable) << 16);
    m_cache.pointSprite = enable;
}

// Copies the vertices into the list, so the caller may reuse its memory at once. Returns the bytes
// taken, or 0 if nothing was recorded.
uint32_t CDX11SynergisticGraphicsContext::drawInlineVertices(uint32_t type, uint32_t count, const void* vertices,
                                                             uint32_t stride) {
    // The stride and the type each have eight bits in the command word; larger values are refused
    // rather than cut.
    if (vertices == nullptr || count == 0 || stride == 0 || stride > 0xFF || type > 0xFF)
        return 0;
    const uint64_t bytes = uint64_t(count) * stride;
    const uint64_t words = (bytes + 3) / 4;
    if (!reserveWords(2 + words))
        return 0;
    writeWords(DLCMD_DRAW_INLINE | type << 16 | stride << 24, count);
    // Clears the last word before the copy so that its unused bytes are zero. Three vertices of 6
    // bytes are 18 bytes in 5 words, which leaves 2 bytes of padding.
    m_cursor[words - 1] = 0;
    std::memcpy(m_cursor, vertices, size_t(bytes));
    m_cursor += words;
    endBatch();
    return uint32_t(bytes);
}

void CDX11SynergisticGraphicsContext::setComputeUnorderedView(uint32_t slot, platform::gpu::View* view) {
    // Views bound this way are not cached, so each call records a command, even one that repeats
    // the last.
    if (slot > 0xFFFF || !reserveWords(3))
        return;
    writeWordAndValue(DLCMD_COMPUTE_UAV | slot << 16, uint64_t(reinterpret_cast<uintptr_t>(view)));
}

void CDX11SynergisticGraphicsContext::setOutputUnorderedView(uint32_t slot, platform::gpu::View* view) {
    if (slot > 0xFFFF || !reserveWords(3))
        return;
    writeWordAndValue(DLCMD_PIXEL_UAV | slot << 16, uint64_t(reinterpret_cast<uintptr_t>(view)));
}

void CDX11SynergisticGraphicsContext::setShaderResourceBuffer(int stage, uint32_t slot, const CDX11Buffer* buffer) {
    // Stage and slot have eight bits each in the command word. This binding carries no sampler
    // key, and it is not entered in the table unbindTexture searches.
    if (stage < 0 || stage > 0xFF || slot > 0xFF || !reserveWords(3))
        return;
    writeWordAndValue(DLCMD_SHADER_RESOURCE_OBJECT | uint32_t(stage) << 16 | slot << 24,
                      uint64_t(reinterpret_cast<uintptr_t>(buffer)));
}

void CDX11SynergisticGraphicsContext::dispatchCompute(uint32_t x, uint32_t y, uint32_t z) {
    if (!reserveWords(4))
        return;
    writeWord(DLCMD_DISPATCH);
    writeWords(x, y, z);
    // A dispatch counts as a batch just like a draw.
    endBatch();
}

uint64_t CDX11SynergisticGraphicsContext::getFrameBytesSoFar() const {
    if (m_base == nullptr)
        return 0;
    // Each wrap counts as one full buffer, plus what lies before the cursor now. With a buffer of
    // 1000 words, two wraps and the cursor at word 100, the result is 400 + 8000 = 8400 bytes.
    return uint64_t(m_cursor - m_base) * 4 + uint64_t(m_end - m_base) * 4 * m_wrapsThisBuffer;
}

void CDX11SynergisticGraphicsContext::endBatch() {
    ++m_stats.batches;
    // Compares the value before the decrement: with a countdown of 3, the third batch from now
    // kicks the list.
    if (m_countdown-- == 1)
        kickDisplayList(false);
}

void CDX11SynergisticGraphicsContext::recordCallback(DisplayListCallback function, uint64_t argument) {
    if (!reserveWords(5))
        return;
    // Function and argument take two words each. Whatever the argument points to must still exist
    // when the callback is executed, not just when it is recorded.
    writeWordAndValue(DLCMD_CALLBACK, uint64_t(reinterpret_cast<uintptr_t>(function)));
    writeWords(uint32_t(argument), uint32_t(argument >> 32));
}

// ---- events ----

bool CDX11SynergisticGraphicsContext::setEventMarkersEnabled(bool on) {
    // The base class may refuse, and then nothing is recorded. m_markersOn changes only after the
    // command is in the list, so both sides agree on whether events follow.
    if (!CDX11GraphicsContext::setEventsEnabled(on))
        return false;
    if (!reserveWords(1))
        return false;
    writeWord(DLCMD_EVENT_MARKERS_ENABLE | uint32_t(on) << 16);
    m_markersOn = on;
    return true;
}

void CDX11SynergisticGraphicsContext::beginEvent(uint32_t color, const char* text) {
    if (!m_markersOn)
        return;
    if (text == nullptr)
        text = "";
    // Counts the terminating zero: a text of 6 characters has length 7 and takes 2 words.
    const size_t length = std::strlen(text) + 1;
    const uint64_t words = (length + 3) / 4;
    // The completion slot path needs at least two free slots; otherwise the event becomes an
    // ordinary command in the list.
    if (m_eventMode && m_usedSlots + 1 < m_slotCapacity) {
        // The text is kept apart: a wrap may overwrite the display list before the present.
        if (!reserveWords(2 + words))
            return;
        // The skip count covers the colour word and the text, so the executing side steps over
        // them.
        writeWords(DLCMD_SKIP | uint32_t(1 + words) << 16, color);
        m_cursor[words - 1] = 0;
        std::memcpy(m_cursor, text, length);
        m_cursor += words;
        // Closing the segment here makes the slot fall between the commands recorded before the
        // event and those after it.
        closeSegment(true, false, false);
        // The first four bytes hold the colour, the text follows.
        std::string& kept = m_eventTexts.emplace_back(4, '\0');
        std::memcpy(kept.data(), &color, 4);
        kept.append(text);
        // The address is taken after append, which may move the characters. The slot keeps just
        // this address, so the string must stay in place until the slot has been handled.
        takeCompletionSlot(COMPLETION_BEGIN_EVENT, recordHandle(kept.data()), false);
        return;
    }
    if (!reserveWords(2 + words))
        return;
    writeWords(DLCMD_BEGIN_EVENT | uint32_t(words) << 16, color);
    // Zeroes the last word first, so the bytes after the terminator are defined.
    m_cursor[words - 1] = 0;
    std::memcpy(m_cursor, text, length);
    m_cursor += words;
}

void CDX11SynergisticGraphicsContext::beginEventColorv(uint32_t color, const char* format, va_list arguments) {
    // Checked before formatting, so a disabled marker costs no text work.
    if (!m_markersOn)
        return;
    char text[1024];
    // Longer texts are cut to 1023 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    beginEvent(color, text);
}

void CDX11SynergisticGraphicsContext::beginEventf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Events without a colour of their own are recorded with colour 0.
    beginEventColorv(0, format, arguments);
    va_end(arguments);
}

void CDX11SynergisticGraphicsContext::beginEventColorf(uint32_t color, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    beginEventColorv(color, format, arguments);
    va_end(arguments);
}

void CDX11SynergisticGraphicsContext::endEvent() {
    if (!m_markersOn)
        return;
    if (m_eventMode && m_usedSlots + 1 < m_slotCapacity) {
        // As in beginEvent, the segment is closed first so that the end mark comes after
        // everything drawn inside the event.
        closeSegment(true, false, false);
        takeCompletionSlot(COMPLETION_END_EVENT, 0, false);
        return;
    }
    if (reserveWords(1))
        writeWord(DLCMD_END_EVENT);
}

} // namespace vxgl
