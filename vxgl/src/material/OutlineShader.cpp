// The outline shader's parameter record and its drawing.
#include "vxgl/material/OutlineShader.h"

#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/TextureArray.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

namespace {

// Supplies the outline shader's parameter rows, their defaults and the values that depend on
// viewport or camera. Callers choose behaviour through the words of the live parameter set; apply
// commits them, updates the rows those words call for, binds a vertex-stage texture and the
// outline texture, and then lets the base class finish. The outline texture is held by reference,
// while its binding is a plain pointer beside it. The order of the rows has to agree with the ROW_
// constants used to write them.
const S_PARAM_ROW_DESC kOutlineRows[COutlineShader::kRowCount] = {
    {"vOLIntensity", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT2, 0, 0},
    {"fOLZDecayRatio", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"bOLInvisible", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_BOOL, 0, 0},
    {"fOLThicknessConstantRatio", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"fAdjByAspect", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"fOLLtEfFade", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"vOLAmbEfScaler", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT3, 0, 0},
    {"vOLLPVEfScaler", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT3, 0, 0},
    {"fOLSSTexScaler", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"vOLColorScaler", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT3, 0, 0},
    {"fOLCSatFade", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"vScreenSizeInverse", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT2, 0, 0},
    {"vOLAParams", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT2, 0, 0},
};
const S_PARAM_SET_DESC kOutline = {nullptr, 0, COutlineShader::kRowCount, kOutlineRows};

// Words 0 to 4 and 8 are on/off flags; 5, 6, 7 and 9 keep the number they are given.
constexpr bool kFlagWords[COutlineShader::kWordCount] = {true, true, true, true, true, false, false, false, true, false};
constexpr int kVertexStage = 0;

} // namespace

const S_PARAM_SET_DESC* COutlineShader::getParameterDescription() {
    return &kOutline;
}

// A null array clears the slot by binding null, whereas a null context makes the call do nothing.
void COutlineShader::bindArrayElementToVertexSlot(CDX11SynergisticGraphicsContext* context, uint32_t slot,
                                                  const CTextureArray* array, int32_t n) {
    if (context == nullptr)
        return;
    context->setTexture(kVertexStage, slot, array != nullptr ? array->binding(n) : nullptr);
}

// Only the texture holds a reference; the binding is not owned and is merely forgotten.
COutlineShader::~COutlineShader() {
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = nullptr;
    m_binding = nullptr;
}

// Flags are reduced to 0 or 1, so setWord(8, 7) stores 1, while setWord(5, 2) stores 2, the value
// apply tests for. Because of this, isParameterSetEqual can compare plain bytes. Numbers from
// kWordCount on are ignored.
void COutlineShader::setWord(uint32_t n, int32_t value) {
    if (n >= kWordCount)
        return;
    writeLiveParameterSetWord(n, kFlagWords[n] ? (value != 0 ? 1 : 0) : value);
}

bool COutlineShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    CShaderParamBlock* table = m_ownTable;
    // The defaults are neutral: scalers start at 1 and fades at 0, so they change nothing until
    // set. A table with too few rows is left alone, and preparation still succeeds.
    if (table != nullptr && table->rowCount >= kRowCount) {
        const float ones[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        table->setFloat2(ROW_INTENSITY, 0.0f, 0.0f);
        table->setFloat(ROW_Z_DECAY, 0.0f);
        table->setBool(ROW_INVISIBLE, 0);
        table->setFloat(ROW_THICKNESS_CONSTANT, 0.0f);
        table->setFloat(ROW_ASPECT, 1.0f);
        table->setFloat(ROW_LIGHT_FADE, 0.0f);
        table->setFloat3(ROW_AMBIENT_SCALER, ones[0], ones[1], ones[2]);
        table->setFloat3(ROW_LPV_SCALER, ones[0], ones[1], ones[2]);
        table->setFloat(ROW_SCREEN_SPACE_SCALER, 1.0f);
        table->setFloat3(ROW_COLOR_SCALER, ones[0], ones[1], ones[2]);
        table->setFloat(ROW_SATURATION_FADE, 0.0f);
        table->setFloat2(ROW_SCREEN_SIZE_INVERSE, 1.0f, 1.0f);
        table->setFloat2(ROW_A_PARAMS, 0.0f, 350.0f);
    }
    // Without a shader file there is no vertex texture slot; apply binds one only when the number
    // is at most 15.
    m_vertexSlot = m_file != nullptr ? m_file->findRegisterSlot(kVertexStage, int16_t(kVertexTextureKind))
                                     : kNoVertexSlot;
    return true;
}

void COutlineShader::apply() {
    // Pending word edits are committed before the technique is refreshed, so that the technique
    // follows the new words.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    CShaderParamBlock* table = m_ownTable;
    if (m_workingSet != nullptr && parameterSetBytes() != 0 && table != nullptr && table->rowCount >= kRowCount) {
        // Word 5 decides which row is kept current: 2 updates the inverse screen size, and other
        // values update the aspect correction. The row not chosen keeps its last value.
        if (getWord(5) == 2) {
            if (m_context != nullptr) {
                const S_VIEWPORT viewport = m_context->getViewport();
                // A viewport of 1920 by 1080 gives about 0.00052 and 0.00093. An empty viewport is
                // skipped, which avoids dividing by zero and keeps the previous values.
                if (viewport.width != 0 && viewport.height != 0)
                    table->setFloat2(ROW_SCREEN_SIZE_INVERSE, 1.0f / float(viewport.width),
                                     1.0f / float(viewport.height));
            }
        } else {
            const S_SHADER_STATE_TABLE* state = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
            // A camera whose aspect equals kTunedAspect gives 1, the same as the default, and one
            // twice as wide gives 0.5. An aspect of 0 leaves the row unchanged.
            if (state != nullptr && state->camera != nullptr && state->camera->aspect != 0.0f)
                table->setFloat(ROW_ASPECT, kTunedAspect / state->camera->aspect);
        }
        if (getWord(9) == 1 && m_vertexSlot <= 15 && m_context != nullptr) {
            const S_MATERIAL_TEXTURE_LIST_ENTRY* entry = nullptr;
            // The total is capped at the array's capacity, so a larger total cannot lead the
            // search past the end.
            const uint32_t count = m_textureList.totalCount < S_MATERIAL_TEXTURE_LIST::kMaxEntries
                                       ? m_textureList.totalCount
                                       : S_MATERIAL_TEXTURE_LIST::kMaxEntries;
            for (uint32_t i = 0; i < count && entry == nullptr; ++i)
                if (m_textureList.entries[i].firstCode == kVertexTextureKind)
                    entry = &m_textureList.entries[i];
            // Without a matching entry the vertex slot is left as it is. With an entry whose index
            // lies beyond the texture context, or with no context, null is bound instead.
            if (entry != nullptr) {
                const S_TEXTURE_DATA* texture = nullptr;
                if (m_texContext != nullptr && int32_t(entry->textureIndex) < m_texContext->getCount())
                    texture = m_texContext->getEntries()[entry->textureIndex];
                m_context->setTexture(kVertexStage, m_vertexSlot, texture);
            }
        }
    }
    // This is the pixel-stage slot for the outline texture, separate from the vertex slot above. A
    // null m_binding is passed on as it is.
    const int32_t slot = getRegisterEntry(kOutlineKind);
    if (slot >= 0 && slot < int32_t(kSinkSlot))
        setPixelTextureEntry(uint32_t(slot), m_binding);
    CShader::apply();
}

void COutlineShader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) {
    if (usageKind != kOutlineKind)
        return;
    // The new reference is taken before the old one is dropped; in the other order, setting the
    // same texture again could destroy it in between.
    if (texture != nullptr)
        texture->addRef();
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = texture;
    // The binding is kept only together with a texture, so clearing the texture leaves no pointer
    // to its data behind.
    m_binding = texture != nullptr ? binding : nullptr;
}

void COutlineShader::setTexture(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) {
    if (usageKind == kOutlineKind)
        m_binding = binding;
    else
        setTextureImpl(usageKind, binding, texture);
}

bool COutlineShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Compares at most kWordCount words, and only whole ones: a set of 18 bytes is compared over
    // 16.
    const uint32_t bytes = parameterSetBytes() < 4 * kWordCount ? parameterSetBytes() : 4 * kWordCount;
    return std::memcmp(a, b, bytes & ~3u) == 0;
}

} // namespace vxgl
