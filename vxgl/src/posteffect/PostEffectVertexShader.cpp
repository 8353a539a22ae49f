// Post-effect vertex shaders: creation by kind, binding, the per-draw constants and the shared
// cache.
#include "vxgl/posteffect/PostEffectVertexShader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/posteffect/PostEffectFile.h"
#include "vxgl/posteffect/PostEffectPrograms.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {


// Builds post-effect vertex shaders in allocator memory and records their constants in the
// context's command words. A kind number selects a table entry with the object's size and
// constructor; creation then makes the device shader and looks up its constant handles, where 0
// means the constant is skipped. The cache keeps one shader per bank and shared kind, while a user
// shader is built anew for each request. Shaders take the cache's quad stream and declaration when
// they are created, so createQuad has to run before acquire. After that, apply binds shader and
// quad, and commitParameters records the constants.
void recordVertexConstant(CDX11SynergisticGraphicsContext* context, uint32_t location, const float value[4]) {
    if (!context->reserveWords(2 + 4))
        return;
    context->writeWords(DLCMD_CONSTANTS_VS | 4u << 16, location);
    context->copyWords(value, 4);
}

// N taps in M = ceil(N / 2) float4 registers, two taps to a register.
template <int N, int M> class CPostEffectVertexShaderSampling : public CPostEffectVertexShader {
    // Ties the register count to the tap count: 5 taps need 3 registers, 4 taps need 2.
    static_assert(M == (N + 1) / 2);

public:
    explicit CPostEffectVertexShaderSampling(int32_t kind) : CPostEffectVertexShader(kind) {}

    // Registers beyond count keep their earlier values, which start as zero. With M = 4, a count
    // of 6 copies 4 registers and a count of 2 leaves the last two as they were.
    void setSamplingOffsets(const float (*offsets)[4], uint32_t count) override {
        // More values than registers: the first M are kept.
        const uint32_t kept = std::min<uint32_t>(count, M);
        if (offsets != nullptr && kept != 0)
            std::memcpy(m_offsets, offsets, kept * sizeof m_offsets[0]);
    }

    void commitParameters(CDX11SynergisticGraphicsContext* context) override {
        CPostEffectVertexShader::commitParameters(context);
        // Space for the whole command, three header words and four per register, is reserved
        // first, so a failed reservation writes no part of it. M = 8 needs 35 words.
        if (m_samplingHandle == 0 || !context->reserveWords(3 + 4 * M))
            return;
        context->writeWords(DLCMD_CONSTANT_ARRAY_VS | 16u << 16, m_samplingHandle, uint32_t(M) << 16);
        context->copyWords(m_offsets, 4 * M);
    }

protected:
    // Runs inside create once m_shader is set, because the handle lookup asks the shader object.
    bool resolveParameters() override {
        static const char* const names[1] = {kPostEffectSamplingOffsetsName};
        return resolveHandles(1, names, &m_samplingHandle);
    }

private:
    uint32_t m_samplingHandle = 0;
    float m_offsets[M][4] = {};
};

// Has no sampling array, so it records just the base class's position and texture constants.
class CPostEffectVertexShaderSampling_1 final : public CPostEffectVertexShader {
public:
    CPostEffectVertexShaderSampling_1() : CPostEffectVertexShader(PE_VS_SAMPLING_1) {}
};
class CPostEffectVertexShaderUser final : public CPostEffectVertexShader {
public:
    CPostEffectVertexShaderUser() : CPostEffectVertexShader(PE_VS_USER) {}
};

// The taps and registers of a kind are the program table's.
template <int32_t Kind> constexpr int kTaps = int(kPostEffectVertexPrograms[Kind].taps);
template <int32_t Kind> constexpr int kRegisters = int(kPostEffectVertexPrograms[Kind].registers);

template <int32_t Kind>
class Sampling final : public CPostEffectVertexShaderSampling<kTaps<Kind>, kRegisters<Kind>> {
    using Base = CPostEffectVertexShaderSampling<kTaps<Kind>, kRegisters<Kind>>;

public:
    Sampling() : Base(Kind) {}
};

// Placement new into memory the caller got from an allocator; such an object ends through
// destroySelf, not through delete.
template <typename T> CPostEffectVertexShader* construct(void* memory) { return new (memory) T(); }

// Lets createOfKind allocate and construct a class that is known only from a run-time kind number.
struct KindEntry {
    size_t size;
    CPostEffectVertexShader* (*construct)(void*);
};

template <typename T> constexpr KindEntry entryOf() { return {sizeof(T), &construct<T>}; }

static_assert(kPostEffectVertexPrograms[PE_VS_SAMPLING_1].registers == 0);
// Indexed directly by the kind value, so the order of the entries must follow the numbering of the
// PE_VS_SAMPLING constants. A swapped pair would build shaders with the wrong number of taps.
const KindEntry kSharedKinds[kPostEffectSharedKinds] = {
    entryOf<CPostEffectVertexShaderSampling_1>(),
    entryOf<Sampling<PE_VS_SAMPLING_4>>(),
    entryOf<Sampling<PE_VS_SAMPLING_8>>(),
    entryOf<Sampling<PE_VS_SAMPLING_16>>(),
    entryOf<Sampling<PE_VS_SAMPLING_5>>(),
    entryOf<Sampling<PE_VS_SAMPLING_7>>(),
    entryOf<Sampling<PE_VS_SAMPLING_9>>(),
    entryOf<Sampling<PE_VS_SAMPLING_11>>(),
    entryOf<Sampling<PE_VS_SAMPLING_13>>(),
};
const KindEntry kUserKind = entryOf<CPostEffectVertexShaderUser>();

// Screen quad: float4 position at 0, float2 texture coordinate at 16, as a 4-vertex strip.
const S_VERTEX_ELEMENT kQuadElements[2] = {
    {0, 0, VERTEX_TYPE_FLOAT4, 0, VERTEX_USAGE_POSITION, 0},
    {0, 16, VERTEX_TYPE_FLOAT2, 0, VERTEX_USAGE_TEXCOORD, 0},
};
// Each vertex is 6 floats, 24 bytes, matching the element offsets 0 and 16 above. x and y run from
// 0 to 1 and equal the texture coordinate of the same corner.
const float kQuadVertices[kPostEffectQuadVertices][6] = {
    {0, 0, 0.5f, 1, 0, 0},
    {0, 1, 0.5f, 1, 0, 1},
    {1, 0, 0.5f, 1, 1, 0},
    {1, 1, 0.5f, 1, 1, 1},
};

} // namespace

// Returns a shader with one reference that belongs to the caller, or null for an unknown kind, a
// null owner, failed allocation or failed creation.
CPostEffectVertexShader* CPostEffectVertexShader::createOfKind(int32_t kind, IMemoryAllocator* owner,
                                                               CDX11GraphicsDevice* device, const void* bytecode,
                                                               uint32_t length) {
    const KindEntry* entry = kind >= 0 && kind < kPostEffectSharedKinds ? &kSharedKinds[kind]
                             : kind == PE_VS_USER                      ? &kUserKind
                                                                       : nullptr;
    if (entry == nullptr || owner == nullptr)
        return nullptr;
    void* memory = owner->allocateZero(entry->size, kPostEffectAllocTag);
    if (memory == nullptr)
        return nullptr;
    CPostEffectVertexShader* shader = entry->construct(memory);
    shader->m_refCount.store(1, std::memory_order_relaxed);
    // The owner must be stored before create runs: the release on the failure path ends in
    // destroySelf, which gives the memory back through m_owner.
    shader->m_owner = owner;
    if (!shader->create(device, bytecode, length)) {
        shader->release();
        return nullptr;
    }
    return shader;
}

CPostEffectVertexShader::~CPostEffectVertexShader() = default;

bool CPostEffectVertexShader::create(CDX11GraphicsDevice* device, const void* bytecode, uint32_t length) {
    if (device == nullptr || bytecode == nullptr || length == 0)
        return false;
    m_shader = createVertexShader(device, bytecode, length);
    // A shader object made before resolveParameters fails stays in m_shader, and destroySelf drops
    // it.
    if (m_shader == nullptr || !resolveParameters())
        return false;
    static const char* const names[2] = {kPostEffectPositionOffsetName, kPostEffectTextureParameterName};
    uint32_t handles[2] = {};
    // These two constants are optional. A handle of 0 does not fail creation; commitParameters
    // just leaves that constant out.
    resolveHandles(2, names, handles);
    m_positionOffsetHandle = handles[0];
    m_textureParameterHandle = handles[1];
    return true;
}

bool CPostEffectVertexShader::resolveHandles(uint32_t count, const char* const* names, uint32_t* handles) {
    for (uint32_t i = 0; i < count; ++i)
        handles[i] = m_shader != nullptr ? m_shader->requireConstantHandle(names[i]) : 0;
    return true;
}

// The destructor is defaulted and drops no references, so they are released here by hand. The
// owner is copied to a local first because m_owner is gone once the destructor has run.
void CPostEffectVertexShader::destroySelf() {
    if (m_shader != nullptr)
        m_shader->release();
    if (m_stream != nullptr)
        m_stream->release();
    if (m_declaration != nullptr)
        m_declaration->release();
    m_shader = nullptr;
    m_stream = nullptr;
    m_declaration = nullptr;
    IMemoryAllocator* owner = m_owner;
    this->~CPostEffectVertexShader();
    owner->free(this);
}

void CPostEffectVertexShader::setVertexStream(CDX11VertexStream* stream) {
    // The new stream gains its reference before the old one loses its own, so setting the same
    // stream again cannot destroy it in between.
    if (stream != nullptr)
        stream->addRef();
    if (m_stream != nullptr)
        m_stream->release();
    m_stream = stream;
}

void CPostEffectVertexShader::setVertexDeclaration(CDX11VertexDeclaration* declaration) {
    if (declaration != nullptr)
        declaration->addRef();
    if (m_declaration != nullptr)
        m_declaration->release();
    m_declaration = declaration;
}

void CPostEffectVertexShader::setTextureTransform(float scaleU, float scaleV, float offsetU, float offsetV) {
    m_textureTransform[0] = scaleU;
    m_textureTransform[1] = scaleV;
    m_textureTransform[2] = offsetU;
    m_textureTransform[3] = offsetV;
}

void CPostEffectVertexShader::apply(CDX11SynergisticGraphicsContext* context) {
    context->setVertexShader(m_shader);
    context->setVertexDeclaration(m_declaration);
    context->setVertexStream(0, m_stream, kPostEffectQuadStride, 0);
}

// Reads the size of render target 0 at the time of the call, so the target has to be bound first.
// An offset of 8 on a target 1280 wide is recorded as 0.00625.
void CPostEffectVertexShader::commitParameters(CDX11SynergisticGraphicsContext* context) {
    if (m_positionOffsetHandle != 0) {
        const CDX11Surface* target = context->getRenderTarget(0);
        const float width = target != nullptr ? float(target->getWidth()) : 0.0f;
        const float height = target != nullptr ? float(target->getHeight()) : 0.0f;
        // No target to measure: the offset is not scaled rather than divided by zero.
        const float value[4] = {width > 0.0f ? m_positionOffset[0] / width : 0.0f,
                                height > 0.0f ? m_positionOffset[1] / height : 0.0f, 0.0f, 0.0f};
        recordVertexConstant(context, m_positionOffsetHandle, value);
    }
    if (m_textureParameterHandle != 0)
        recordVertexConstant(context, m_textureParameterHandle, m_textureTransform);
}

// ---- cache ----

bool PostEffectVertexShaderCache::createQuad(CDX11GraphicsDevice* device) {
    if (device == nullptr)
        return false;
    m_declaration = device->getVertexDeclaration(kQuadElements, 2);
    if (m_declaration == nullptr)
        return false;
    // If this fails, the declaration obtained above stays held until clear releases it.
    m_quad = device->createVertexStream(kQuadVertices, sizeof kQuadVertices, 0);
    return m_quad != nullptr;
}

bool PostEffectVertexShaderCache::holds(int32_t profile, int32_t kind) const {
    // Profiles 0 to 3 use bank 1 and profiles from 4 up use bank 0. The user kind lies outside the
    // shared range and is reported as not held.
    return profile >= 0 && kind >= 0 && kind < kPostEffectSharedKinds &&
           m_banks[profile < 4 ? 1 : 0][kind] != nullptr;
}

// The caller owns one reference on the result. For a shared kind whose slot is already filled,
// bytecode, length, device and allocator are ignored and the existing shader is returned.
CPostEffectVertexShader* PostEffectVertexShaderCache::acquire(int32_t profile, int32_t kind, const void* bytecode,
                                                             uint32_t length, CDX11GraphicsDevice* device,
                                                             IMemoryAllocator* allocator) {
    if (profile < 0)
        return nullptr;
    if (kind < 0 || kind >= kPostEffectSharedKinds) {
        if (kind != PE_VS_USER)
            return nullptr;
        // A user shader is not stored in a bank, so its creation reference passes straight to the
        // caller.
        CPostEffectVertexShader* own = CPostEffectVertexShader::createOfKind(kind, allocator, device, bytecode, length);
        if (own != nullptr) {
            own->setVertexStream(m_quad);
            own->setVertexDeclaration(m_declaration);
        }
        return own;
    }
    // A reference to the bank slot itself, so the assignment below fills the cache. After a failed
    // creation the slot is null and the next call tries again.
    CPostEffectVertexShader*& shared = entry(profile, kind);
    if (shared == nullptr) {
        shared = CPostEffectVertexShader::createOfKind(kind, allocator, device, bytecode, length);
        if (shared == nullptr)
            return nullptr;
        shared->setVertexStream(m_quad);
        shared->setVertexDeclaration(m_declaration);
    }
    // The creation reference stays with the cache until clear; this one is the caller's.
    shared->addRef();
    return shared;
}

// Drops only the cache's own references. A shader still held elsewhere lives on, and so do the
// quad and declaration it references.
void PostEffectVertexShaderCache::clear() {
    for (int32_t k = 0; k < kPostEffectSharedKinds; ++k) {
        for (auto& bank : m_banks) {
            if (bank[k] != nullptr)
                bank[k]->release();
            bank[k] = nullptr;
        }
    }
    if (m_quad != nullptr)
        m_quad->release();
    m_quad = nullptr;
    if (m_declaration != nullptr)
        m_declaration->release();
    m_declaration = nullptr;
}

} // namespace vxgl
