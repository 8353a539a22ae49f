// The device services the contexts and shader objects use, over a GPU device.
#include "vxgl/dx11/DeviceServices.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/InputLayoutSet.h"
#include "vxgl/dx11/Primitive2DPrograms.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/system/Log.h"

#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace vxgl {

// Both pointers are kept as given. The device may be null: the getters and state creators that
// need one test for it and return null. Programs, sampler and declaration are made on first
// request.
CDX11DeviceServices::CDX11DeviceServices(IMemoryAllocator* allocator, platform::gpu::Device* device)
    : m_allocator(allocator), m_device(device) {}

// Releases the built-in objects only; contexts and input layout sets still registered are not
// destroyed here.
CDX11DeviceServices::~CDX11DeviceServices() { releaseBuiltIns(); }

void CDX11DeviceServices::countMissedConstant(const char* program, const char* name) {
    // fetch_add returns the count before this miss, so the first kNamedConstantMisses misses are
    // logged once each even when several threads report at the same time. Later ones are only
    // counted. Relaxed order is enough because no other data depends on the counter.
    const uint64_t before = m_missedConstants.fetch_add(1, std::memory_order_relaxed);
    if (before < kNamedConstantMisses)
        debugPrintf("dx11: constant look-up found nothing: program %s, constant %s\n",
                    program != nullptr && program[0] != '\0' ? program : "unnamed",
                    name != nullptr ? name : "(null)");
}

const char* getDroppedDrawName(DroppedDraw reason) {
    // The names are indexed by the enum's value, so they must stay in its order, and a new reason
    // needs a name here. Values outside the range get the fallback text.
    static constexpr const char* kNames[kDroppedDrawReasons] = {
        "no vertex program", "no input layout", "no index buffer",    "no argument buffer",
        "no topology",       "no vertex data",  "no compute program",
    };
    const int index = int(reason);
    return index >= 0 && index < kDroppedDrawReasons ? kNames[index] : "unknown reason";
}

// Gives back the reference held on each built-in. Each pointer is cleared after its release, so a
// second call does nothing and a getter called later makes the object anew.
void CDX11DeviceServices::releaseBuiltIns() {
    if (m_vertexProgram2D != nullptr)
        m_vertexProgram2D->release();
    m_vertexProgram2D = nullptr;
    // The loop variable is a reference to the array slot; a plain copy would leave a released
    // pointer in the cache.
    for (CDX11HLPixelShader*& program : m_pixelPrograms2D) {
        if (program != nullptr)
            program->release();
        program = nullptr;
    }
    for (CDX11HLPixelShader*& program : m_untestedPixelPrograms2D) {
        if (program != nullptr)
            program->release();
        program = nullptr;
    }
    if (m_alphaMarkPixelProgram2D != nullptr)
        m_alphaMarkPixelProgram2D->release();
    m_alphaMarkPixelProgram2D = nullptr;
    if (m_halfFloatAlphaMarkPixelProgram2D != nullptr)
        m_halfFloatAlphaMarkPixelProgram2D->release();
    m_halfFloatAlphaMarkPixelProgram2D = nullptr;
    if (m_texelCopyPixelProgram2D != nullptr)
        m_texelCopyPixelProgram2D->release();
    m_texelCopyPixelProgram2D = nullptr;
    if (m_packedFloatTexelCopyPixelProgram2D != nullptr)
        m_packedFloatTexelCopyPixelProgram2D->release();
    m_packedFloatTexelCopyPixelProgram2D = nullptr;
    if (m_depthFilteredCopyPixelProgram2D != nullptr)
        m_depthFilteredCopyPixelProgram2D->release();
    m_depthFilteredCopyPixelProgram2D = nullptr;
    if (m_levelSumPixelProgram2D != nullptr)
        m_levelSumPixelProgram2D->release();
    m_levelSumPixelProgram2D = nullptr;
    if (m_reachTilesPixelProgram != nullptr)
        m_reachTilesPixelProgram->release();
    m_reachTilesPixelProgram = nullptr;
    if (m_reachTileVertexProgram != nullptr)
        m_reachTileVertexProgram->release();
    m_reachTileVertexProgram = nullptr;
    if (m_mergeTileVertexProgram != nullptr)
        m_mergeTileVertexProgram->release();
    m_mergeTileVertexProgram = nullptr;
    if (m_declaration2D != nullptr)
        m_declaration2D->release();
    m_declaration2D = nullptr;
    if (m_defaultSampler != nullptr)
        m_defaultSampler->Release();
    m_defaultSampler = nullptr;
}

// Makes the basic 2D set ahead of its first use and reports whether it is complete. It stops at
// the first failure, and what was made by then stays cached. The untested, alpha mark, copy, level
// sum and tile programs are left to their getters.
bool CDX11DeviceServices::makeBuiltIns() {
    if (get2DVertexShader() == nullptr)
        return false;
    for (int role = 0; role < kPrimitivePixelPrograms; ++role)
        if (role != 5 && get2DPixelShader(role) == nullptr)
            return false;
    return get2DDeclaration() != nullptr && getDefaultSampler() != nullptr;
}

// Sends every recorded size through setConstantBufferSize again, skipping slots with size 0. It
// stops at the first slot that fails, leaving the slots after it as they were.
bool CDX11DeviceServices::reissueConstantBufferSizes() {
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        for (int slot = 0; slot < kConstantSlotCount; ++slot) {
            const uint32_t size = m_constantBufferSizes[stage][slot];
            if (size == 0)
                continue;
            // Clearing the record first makes setConstantBufferSize pass an old size of 0, so the
            // contexts are asked to allocate as for a new slot. On failure the size is put back,
            // so the record is not lost.
            m_constantBufferSizes[stage][slot] = 0;
            if (!setConstantBufferSize(stage, slot, size)) {
                m_constantBufferSizes[stage][slot] = size;
                return false;
            }
        }
    return true;
}

// The result of the creation is not tested; when no sampler comes back the member is still null
// and the next call tries again. The caller gets the cached pointer without a reference of its
// own.
platform::gpu::SamplerState* CDX11DeviceServices::getDefaultSampler() {
    if (m_defaultSampler == nullptr && m_device != nullptr) {
        // Linear, clamped, white border, every mip level reachable.
        platform::gpu::SamplerDesc desc;
        std::fill(std::begin(desc.BorderColor), std::end(desc.BorderColor), 1.0f);
        // The lowest finite float. numeric_limits<float>::min() would be the smallest positive
        // normal number, not a negative one.
        desc.MinLOD = -std::numeric_limits<float>::max();
        m_device->CreateSamplerState(&desc, &m_defaultSampler);
    }
    return m_defaultSampler;
}

// The built bytecode is a local that is freed at the end of the block; only the created program
// stays. The pointer returned is the cached one, with no reference added for the caller.
CDX11HLVertexShader* CDX11DeviceServices::get2DVertexShader() {
    if (m_vertexProgram2D == nullptr && m_device != nullptr) {
        const std::vector<uint8_t> program = buildPrimitiveVertexProgram();
        m_vertexProgram2D = createVertexShader(this, program.data(), program.size());
    }
    return m_vertexProgram2D;
}

// A role's 2D pixel program from its cache slot, made by build on first use.
CDX11HLPixelShader* CDX11DeviceServices::rolePixelShader(CDX11HLPixelShader* (&made)[kPrimitivePixelPrograms],
                                                         int role, std::vector<uint8_t> (*build)(int)) {
    // Without a device this returns null even for a role that is already cached. A role with no
    // bytecode also gives null and leaves its slot empty, so the next request builds again.
    if (role < 0 || role >= kPrimitivePixelPrograms || m_device == nullptr)
        return nullptr;
    if (made[role] == nullptr) {
        const std::vector<uint8_t> program = build(role);
        if (program.empty())
            return nullptr;
        made[role] = createPixelShader(this, program.data(), program.size());
    }
    return made[role];
}

CDX11HLPixelShader* CDX11DeviceServices::get2DPixelShader(int role) {
    return rolePixelShader(m_pixelPrograms2D, role, buildPrimitivePixelProgram);
}

// Has its own cache, so one role can have both this program and the one from get2DPixelShader
// alive at once.
CDX11HLPixelShader* CDX11DeviceServices::get2DUntestedPixelShader(int role) {
    return rolePixelShader(m_untestedPixelPrograms2D, role, buildPrimitiveUntestedPixelProgram);
}

// Empty bytecode or a failed creation leaves the member null, so each later call repeats the
// attempt; callers must be ready for null.
CDX11HLPixelShader* CDX11DeviceServices::get2DAlphaMarkPixelShader() {
    if (m_alphaMarkPixelProgram2D == nullptr && m_device != nullptr) {
        const std::vector<uint8_t> program = buildPrimitiveAlphaMarkPixelProgram();
        if (!program.empty())
            m_alphaMarkPixelProgram2D = createPixelShader(this, program.data(), program.size());
    }
    return m_alphaMarkPixelProgram2D;
}

CDX11HLPixelShader* CDX11DeviceServices::get2DHalfFloatAlphaMarkPixelShader() {
    if (m_halfFloatAlphaMarkPixelProgram2D == nullptr && m_device != nullptr) {
        const std::vector<uint8_t> program = buildPrimitiveHalfFloatAlphaMarkPixelProgram();
        if (!program.empty())
            m_halfFloatAlphaMarkPixelProgram2D = createPixelShader(this, program.data(), program.size());
    }
    return m_halfFloatAlphaMarkPixelProgram2D;
}

// Picks the half-float program only when texture, view and sampler all meet its conditions, and
// otherwise the general one. The result can still be null when the general program cannot be made.
CDX11HLPixelShader* CDX11DeviceServices::alphaMarkPixelShaderFor(const platform::gpu::Texture2D& source,
                                                                 const platform::gpu::View* view,
                                                                 uint64_t samplerKey) {
    const platform::gpu::Texture2DDesc& desc = source.GetDesc();
    const uint32_t viewFormat = view != nullptr ? view->desc().Format : uint32_t(platform::gpu::kFormatUnknown);
    // The format the view reads (render targets are made without a type and read through a view of
    // the float format), which the storage image's view takes too.
    const uint32_t readFormat = viewFormat != platform::gpu::kFormatUnknown ? viewFormat : desc.Format;
    // The special path needs a single-sampled texture that can be bound as a storage image, and a
    // view that starts at mip 0. With no view, the texture's own format decides.
    const bool halfFloat = readFormat == platform::gpu::kFormatR16G16B16A16Float &&
                           (view == nullptr || view->desc().MostDetailedMip == 0) &&
                           (source.bindFlags() & platform::gpu::kBindUnorderedAccess) != 0 && desc.SampleCount <= 1;
    // The sampler word: U and V clamped (code 1), magnified linearly (1); no filter code 2
    // (anisotropic) or 3 (every filter point), no comparison (key bit 19).
    const auto word = uint32_t(samplerKey & 0xFFFFu);
    const uint32_t magnification = word >> 10 & 3, minification = word >> 12 & 3, mip = word >> 14 & 3;
    // For example, key 0x5405 passes: U and V are 1, and magnification, minification and mip are
    // 1. Key 0x6405 differs only in a minification code of 2 and is refused, as is 0x5405 with bit
    // 19 set.
    const bool linearClamped = (word & 3) == 1 && (word >> 2 & 3) == 1 && magnification == 1 && minification < 2 &&
                               mip < 3 && (samplerKey >> 19 & 1) == 0;
    // When the half-float program cannot be made, control falls through to the general program
    // instead of returning null.
    if (halfFloat && linearClamped)
        if (CDX11HLPixelShader* program = get2DHalfFloatAlphaMarkPixelShader(); program != nullptr)
            return program;
    return get2DAlphaMarkPixelShader();
}

// The bytecode is looked up by name among the stored shader programs instead of being built, and a
// name that is not found gives null.
CDX11HLPixelShader* CDX11DeviceServices::getReachTilesPixelShader() {
    if (m_reachTilesPixelProgram == nullptr && m_device != nullptr) {
        const std::span<const uint8_t> program = shaderprograms::findProgram(kReachTilesPixelProgramName);
        if (!program.empty())
            m_reachTilesPixelProgram = createPixelShader(this, program.data(), program.size());
    }
    return m_reachTilesPixelProgram;
}

CDX11HLVertexShader* CDX11DeviceServices::getReachTileVertexShader() {
    if (m_reachTileVertexProgram == nullptr && m_device != nullptr) {
        const std::span<const uint8_t> program = shaderprograms::findProgram(kReachTileVertexProgramName);
        if (!program.empty())
            m_reachTileVertexProgram = createVertexShader(this, program.data(), program.size());
    }
    return m_reachTileVertexProgram;
}

// Gives the tile program only in place of the one known screen program, recognised by its bytecode
// and not by its address. Null means either that another program was passed or that the tile
// program could not be made, so the caller has to go on with its own program.
CDX11HLVertexShader* CDX11DeviceServices::mergeTileVertexShaderFor(const CDX11HLVertexShader& screenProgram) {
    const std::span<const uint8_t> screen = shaderprograms::findProgram(kMergeScreenVertexProgramName);
    // The lengths are compared before memcmp, which would otherwise read past the end of the
    // shorter program.
    if (screen.empty() || screenProgram.getBytecode() == nullptr || screenProgram.getBytecodeLength() != screen.size() ||
        std::memcmp(screenProgram.getBytecode(), screen.data(), screen.size()) != 0)
        return nullptr;
    // Reached only after a match, so the tile program is not made for a caller that never uses the
    // screen program.
    if (m_mergeTileVertexProgram == nullptr && m_device != nullptr) {
        const std::span<const uint8_t> program = shaderprograms::findProgram(kMergeTileVertexProgramName);
        if (!program.empty())
            m_mergeTileVertexProgram = createVertexShader(this, program.data(), program.size());
    }
    return m_mergeTileVertexProgram;
}

CDX11HLPixelShader* CDX11DeviceServices::get2DTexelCopyPixelShader() {
    if (m_texelCopyPixelProgram2D == nullptr && m_device != nullptr) {
        const std::vector<uint8_t> program = buildPrimitiveTexelCopyPixelProgram();
        if (!program.empty())
            m_texelCopyPixelProgram2D = createPixelShader(this, program.data(), program.size());
    }
    return m_texelCopyPixelProgram2D;
}

// May return null; texelCopyPixelShaderFor then turns to the general copy program.
CDX11HLPixelShader* CDX11DeviceServices::get2DPackedFloatTexelCopyPixelShader() {
    if (m_packedFloatTexelCopyPixelProgram2D == nullptr && m_device != nullptr) {
        const std::vector<uint8_t> program = buildPrimitivePackedFloatTexelCopyPixelProgram();
        if (!program.empty())
            m_packedFloatTexelCopyPixelProgram2D = createPixelShader(this, program.data(), program.size());
    }
    return m_packedFloatTexelCopyPixelProgram2D;
}

CDX11HLPixelShader* CDX11DeviceServices::get2DDepthFilteredCopyPixelShader() {
    if (m_depthFilteredCopyPixelProgram2D == nullptr && m_device != nullptr) {
        const std::vector<uint8_t> program = buildPrimitiveDepthFilteredCopyPixelProgram();
        if (!program.empty())
            m_depthFilteredCopyPixelProgram2D = createPixelShader(this, program.data(), program.size());
    }
    return m_depthFilteredCopyPixelProgram2D;
}

// Cached like the other single programs: made at the first call with a device, and dropped by
// releaseBuiltIns.
CDX11HLPixelShader* CDX11DeviceServices::get2DLevelSumPixelShader() {
    if (m_levelSumPixelProgram2D == nullptr && m_device != nullptr) {
        const std::vector<uint8_t> program = buildPrimitiveLevelSumPixelProgram();
        if (!program.empty())
            m_levelSumPixelProgram2D = createPixelShader(this, program.data(), program.size());
    }
    return m_levelSumPixelProgram2D;
}

// Chooses between the two texel copy programs, with the general one as the fallback when the
// packed-float one cannot be made.
CDX11HLPixelShader* CDX11DeviceServices::texelCopyPixelShaderFor(const platform::gpu::Texture2D& source,
                                                                  const platform::gpu::View* view) {
    const platform::gpu::Texture2DDesc& desc = source.GetDesc();
    const uint32_t viewFormat = view != nullptr ? view->desc().Format : uint32_t(platform::gpu::kFormatUnknown);
    // The texture itself must have the packed format, and a view may not read it as another one.
    // This differs from alphaMarkPixelShaderFor, where the view's format takes precedence over the
    // texture's. The view's first mip is not tested here.
    const bool packedFloat = desc.Format == platform::gpu::kFormatR11G11B10Float &&
                             (viewFormat == platform::gpu::kFormatUnknown || viewFormat == desc.Format) &&
                             (source.bindFlags() & platform::gpu::kBindUnorderedAccess) != 0 && desc.SampleCount <= 1;
    if (packedFloat)
        if (CDX11HLPixelShader* program = get2DPackedFloatTexelCopyPixelShader(); program != nullptr)
            return program;
    return get2DTexelCopyPixelShader();
}

// Needs no device, since the declaration only describes the vertex elements.
const CDX11VertexDeclaration* CDX11DeviceServices::get2DDeclaration() {
    if (m_declaration2D == nullptr) {
        m_declaration2D = new CDX11VertexDeclaration(nullptr, kPrimitiveElements, kPrimitiveElementCount,
                                                     hashVertexElements(kPrimitiveElements, kPrimitiveElementCount));
        // Takes the reference that releaseBuiltIns gives back; without it that release would have
        // no matching count.
        m_declaration2D->addRef();
    }
    return m_declaration2D;
}

// A result of 0 means either a stage or slot out of range or a slot with no size recorded.
uint32_t CDX11DeviceServices::getConstantBufferSize(int stage, int slot) const {
    if (stage < 0 || stage >= kShaderStageCount || slot < 0 || slot >= kConstantSlotCount)
        return 0;
    return m_constantBufferSizes[stage][slot];
}

// Each registered context is asked to change its storage from the old size to the new one, and the
// size is recorded only after all have agreed. With no contexts registered the size is simply
// recorded.
bool CDX11DeviceServices::setConstantBufferSize(int stage, int slot, uint32_t size) {
    if (stage < 0 || stage >= kShaderStageCount || slot < 0 || slot >= kConstantSlotCount)
        return false;
    const uint32_t old = m_constantBufferSizes[stage][slot];
    for (CDX11GraphicsContext* context : m_contexts)
        if (!context->allocConstantData(stage, slot, old, size))
            return false;
    m_constantBufferSizes[stage][slot] = size;
    return true;
}

// Null and duplicates are ignored; a context listed twice would get each size change twice. Sizes
// recorded earlier are not sent to the new context here.
void CDX11DeviceServices::addContext(CDX11GraphicsContext* context) {
    if (context != nullptr && std::find(m_contexts.begin(), m_contexts.end(), context) == m_contexts.end())
        m_contexts.push_back(context);
}

// The list holds plain pointers that setConstantBufferSize follows, so a context has to be removed
// before it is destroyed. Removing one that is not listed changes nothing.
void CDX11DeviceServices::removeContext(CDX11GraphicsContext* context) {
    m_contexts.erase(std::remove(m_contexts.begin(), m_contexts.end(), context), m_contexts.end());
}

// Decodes the key into a description and makes a new state object on each call; nothing is cached
// here, so equal keys are not merged at this level. No device or a failed creation gives null. The
// blend, depth-stencil and rasterizer versions work the same way.
platform::gpu::SamplerState* CDX11DeviceServices::createSamplerState(uint64_t key) {
    const platform::gpu::SamplerDesc desc = describeSamplerState(key);
    platform::gpu::SamplerState* state = nullptr;
    return m_device && platform::gpu::succeeded(m_device->CreateSamplerState(&desc, &state)) ? state : nullptr;
}

platform::gpu::BlendState* CDX11DeviceServices::createBlendState(const S_BLEND_KEY& key) {
    const platform::gpu::BlendDesc desc = describeBlendState(key);
    platform::gpu::BlendState* state = nullptr;
    return m_device && platform::gpu::succeeded(m_device->CreateBlendState(&desc, &state)) ? state : nullptr;
}

// The key is decoded before the device is tested, so a missing device costs only the decoding.
platform::gpu::DepthStencilState* CDX11DeviceServices::createDepthStencilState(uint64_t key) {
    const platform::gpu::DepthStencilDesc desc = describeDepthStencilState(key);
    platform::gpu::DepthStencilState* state = nullptr;
    return m_device && platform::gpu::succeeded(m_device->CreateDepthStencilState(&desc, &state)) ? state : nullptr;
}

platform::gpu::RasterizerState* CDX11DeviceServices::createRasterizerState(uint64_t key) {
    const platform::gpu::RasterizerDesc desc = describeRasterizerState(key);
    platform::gpu::RasterizerState* state = nullptr;
    return m_device && platform::gpu::succeeded(m_device->CreateRasterizerState(&desc, &state)) ? state : nullptr;
}

// Puts the set at the head of the list without taking a reference. Being listed therefore does not
// keep a set alive, and it must be unlinked before its memory goes. The set must not be null.
void CDX11DeviceServices::addInputLayoutSet(CDX11InputLayoutSet* set) {
    std::lock_guard guard(m_inputLayoutSetLock);
    set->setNext(m_inputLayoutSets);
    m_inputLayoutSets = set;
}

// Lets shaders with the same input signature use one set. Null means no listed set matches, and
// nothing is created in that case.
CDX11InputLayoutSet* CDX11DeviceServices::shareInputLayoutSet(platform::gpu::ShaderReflection* reflection) {
    std::lock_guard guard(m_inputLayoutSetLock);
    for (CDX11InputLayoutSet* set = m_inputLayoutSets; set != nullptr; set = set->getNext())
        if (set->matchesSignature(reflection)) {
            // The reference is added while the lock is held, and it belongs to the caller, who has
            // to release it.
            set->addRef();
            return set;
        }
    return nullptr;
}

// Visits every listed set, because a declaration may have layouts in several of them.
void CDX11DeviceServices::dropDeclarationLayouts(const CDX11VertexDeclaration* declaration) {
    std::lock_guard guard(m_inputLayoutSetLock);
    for (CDX11InputLayoutSet* set = m_inputLayoutSets; set != nullptr; set = set->getNext())
        set->removeDeclaration(declaration);
}

// The list is linked one way, so the head is handled apart and any other set is found through the
// one before it. A set that is not in the list leaves the list unchanged.
void CDX11DeviceServices::unlinkInputLayoutSet(CDX11InputLayoutSet* set) {
    std::lock_guard guard(m_inputLayoutSetLock);
    if (m_inputLayoutSets == set)
        m_inputLayoutSets = set->getNext();
    else
        for (CDX11InputLayoutSet* at = m_inputLayoutSets; at != nullptr; at = at->getNext())
            if (at->getNext() == set) {
                at->setNext(set->getNext());
                break;
            }
}

// Unlinking comes first, so that another thread walking the list under the lock cannot reach a set
// whose destructor has run.
void CDX11DeviceServices::destroyInputLayoutSet(CDX11InputLayoutSet* set) {
    unlinkInputLayoutSet(set);
    // The memory goes back to the allocator, so the destructor is called by hand and delete is not
    // used. The allocator must therefore still exist when the last set or shader is destroyed.
    set->~CDX11InputLayoutSet();
    m_allocator->free(set);
}

// Shaders are in no list here, so destruction is just the destructor and the free. The pointer is
// handed to the allocator as it is and so has to be the address the allocator gave out.
void CDX11DeviceServices::destroyShaderObject(CDX11ShaderConstTable* shader) {
    shader->~CDX11ShaderConstTable();
    m_allocator->free(shader);
}

} // namespace vxgl
