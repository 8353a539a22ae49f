// The layout shader: its parameter table, selectors, parameter writes and variant choice.
#include "screenlayout/LayoutShader.h"

#include <cstring>
#include <new>

#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/shader/ShaderDecorator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl::scl {

namespace {

// Shaders are allocated with this category.
constexpr int16_t kShaderAllocCategory = 6;

constexpr uint32_t rowCode(int32_t kind) { return 2u | uint32_t(kind) << 8; }

const S_SHADER_PARAM_DECL kLayoutShaderRows[CLayoutShader::kParameterCount] = {
    {"BlendTexture1BlendModeOfColor", rowCode(CLayoutShader::KIND_INTEGER)},
    {"BlendTexture1BlendModeOfAlpha", rowCode(CLayoutShader::KIND_INTEGER)},
    {"BlendTexture2BlendModeOfColor", rowCode(CLayoutShader::KIND_INTEGER)},
    {"BlendTexture2BlendModeOfAlpha", rowCode(CLayoutShader::KIND_INTEGER)},
    {"WhiteColorInterpolationRGBA", rowCode(CLayoutShader::KIND_FLOAT4)},
    {"BlackColorInterpolationRGBA", rowCode(CLayoutShader::KIND_FLOAT4)},
    {"ScaleForCalcOfIndirectTexture", rowCode(CLayoutShader::KIND_FLOAT2)},
};

const S_SHADER_EXTRA_DECL kLayoutShaderTable{kLayoutShaderRows, CLayoutShader::kParameterCount, 0, nullptr};

void unpackRgba(uint32_t rgba, float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = float((rgba >> (8 * i)) & 0xFFu) / 255.0f;
}

} // namespace

CLayoutShader* CLayoutShader::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CLayoutShader), 16, prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* shader = new (memory) CLayoutShader();
    shader->setBlockAllocator(allocator);
    return shader;
}

const S_SHADER_EXTRA_DECL& CLayoutShader::getParameterTable() { return kLayoutShaderTable; }

void CLayoutShader::setShaderParametersSelector(int32_t value) {
    if (value == m_working.shaderParameters)
        return;
    m_working.shaderParameters = value;
    markChanged();
}

void CLayoutShader::setInstancedSelector(int32_t value) {
    if (value == m_working.instanced)
        return;
    m_working.instanced = value;
    markChanged();
}

void CLayoutShader::writeParameter(uint32_t index, int32_t kind, const void* value) {
    CShaderParamBlock* table = CShader::getParameterTable();
    if (table == nullptr || table->rowCount <= index) {
        S_LAYOUT_PARAMETER_VALUE& slot = m_handleValues[index];
        slot.kind = kind;
        std::memcpy(slot.floats, value, kind == KIND_FLOAT4 ? 16 : (kind == KIND_FLOAT2 ? 8 : 4));
        return;
    }
    const auto* floats = static_cast<const float*>(value);
    switch (kind) {
    case KIND_INTEGER:
        table->setInt(index, *static_cast<const int32_t*>(value));
        break;
    case KIND_FLOAT4:
        table->setVector4(index, floats);
        break;
    case KIND_FLOAT2:
        table->setFloat2(index, floats[0], floats[1]);
        break;
    default:
        break;
    }
}

void CLayoutShader::setBlackColour(uint32_t rgba) {
    float colour[4];
    unpackRgba(rgba, colour);
    writeParameter(PARAM_BLACK, KIND_FLOAT4, colour);
}

void CLayoutShader::setWhiteColour(uint32_t rgba) {
    float colour[4];
    unpackRgba(rgba, colour);
    writeParameter(PARAM_WHITE, KIND_FLOAT4, colour);
}

void CLayoutShader::setStageBlendModes(const S_TEXTURE_STAGE_SETTINGS* stage1, const S_TEXTURE_STAGE_SETTINGS* stage2) {
    if (stage1 != nullptr) {
        const int32_t colour = stage1->colourBlendMode;
        const int32_t alpha = stage1->alphaBlendMode;
        writeParameter(PARAM_BLEND1_COLOUR, KIND_INTEGER, &colour);
        writeParameter(PARAM_BLEND1_ALPHA, KIND_INTEGER, &alpha);
    }
    if (stage2 != nullptr) {
        const int32_t colour = stage2->colourBlendMode;
        const int32_t alpha = stage2->alphaBlendMode;
        writeParameter(PARAM_BLEND2_COLOUR, KIND_INTEGER, &colour);
        writeParameter(PARAM_BLEND2_ALPHA, KIND_INTEGER, &alpha);
    }
}

void CLayoutShader::setIndirectTextureScale(float x, float y) {
    const float scale[2] = {x, y};
    writeParameter(PARAM_INDIRECT_SCALE, KIND_FLOAT2, scale);
}

void CLayoutShader::setParameterSets(const S_LAYOUT_PARAMETER_SET* sets, uint32_t count) {
    m_sets = sets;
    m_setCount = sets != nullptr ? count : 0;
    m_selectedSet = -1;
}

bool CLayoutShader::isParameterSetEqual(const S_LAYOUT_PARAMETER_SET& set) const {
    return set.shaderParameters == m_working.shaderParameters && set.instanced == m_working.instanced;
}

void CLayoutShader::commitParameterSet() {
    setFlags(getFlags() & ~kFlagParameterSetChanged);
    if (m_selectedSet >= 0 && isParameterSetEqual(m_committed))
        return;
    for (uint32_t i = 0; i < m_setCount; ++i) {
        if (!isParameterSetEqual(m_sets[i]))
            continue;
        if (m_selectedSet != int32_t(i)) {
            m_selectedSet = int32_t(i);
            m_committed = m_sets[i];
        }
        return;
    }
    ++m_unmatchedCommits;
    m_working = m_committed;
}

bool CLayoutShader::begin() {
    if (!m_drawable)
        return false;
    m_begun = true;
    return true;
}

uint32_t CLayoutShader::getPassCountCommitted() {
    if (isParameterSetChanged())
        commitParameterSet();
    return uint32_t(m_passCount);
}

bool CLayoutShader::setPass(int32_t pass) {
    if (!m_begun || pass < 0 || pass >= m_passCount)
        return false;
    m_pass = pass;
    return true;
}

void CLayoutShader::apply() {
    if (isParameterSetChanged())
        commitParameterSet();
    if (m_stateManager != nullptr)
        m_stateManager->commit();
    ++m_applies;
}

void CLayoutShader::selectFormatVariant(uint32_t mask, const float colour[4]) {
    m_formatMask = mask;
    if (colour != nullptr)
        std::memcpy(m_formatColour, colour, sizeof(m_formatColour));
}

void CLayoutShader::setSceneContext(const S_LAYOUT_TEXTURE_ASSIGNMENT& assignment,
                                    const S_LAYOUT_TEXTURE_SLOTS* textures) {
    m_assignment = assignment;
    m_textures = textures;
}

CLayoutShader* createDecoratedLayoutShader(IMemoryAllocator* allocator) {
    using Decorated = CShaderDecorator<CLayoutShader>;
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kShaderAllocCategory;
    const uint64_t bytes = sizeof(Decorated) + shaderParameterStorageSize(CLayoutShader::kParameterCount);
    void* memory = allocator->allocateAlignedZero(bytes, 16, tag);
    if (memory == nullptr)
        return nullptr;
    auto* shader = new (memory) Decorated();
    shader->setBlockAllocator(allocator);
    return shader;
}

CDX11Texture* CLayoutShader::getAssignedTexture(int32_t stage) const {
    if (m_textures == nullptr || stage < 0 || stage >= m_assignment.stageCount)
        return nullptr;
    const int32_t slot = m_assignment.stages[stage].slot;
    return slot >= 0 && slot < m_textures->count ? m_textures->slots[slot] : nullptr;
}

} // namespace vxgl::scl
