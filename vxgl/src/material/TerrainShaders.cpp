// The physically based blend-map terrain shader and the terrain shadow-map record.
#include "vxgl/material/TerrainShaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/terrain/Terrain.h"

namespace vxgl {

namespace {

// Lower bound for the divisors in setTessellationParameters; it caps their reciprocals at about
// 83886 instead of infinity.
constexpr float kTessellationEpsilon = 1.1920929e-05f;

// Chained behind the base shader's rows. The code below addresses them by ROW_TESS index and not
// by name, so their order must stay in step with those constants.
const S_PARAM_ROW_DESC kTessellationRows[] = {
    {"vTessCullParams", 0x0C, PARAM_TYPE_FLOAT4, 0, 0},
    {"fTessFactor", 0x0C, PARAM_TYPE_FLOAT, 0, 0},
    {"vViewZ", 0x0C, PARAM_TYPE_FLOAT4, 0, 0},
    {"vTessDistanceLOD", 0x0C, PARAM_TYPE_FLOAT4, 0, 0},
    {"vTessRecipScreenEdge", 0x0C, PARAM_TYPE_FLOAT2, 0, 0},
    {"nTessSMPosType", 0x0C, PARAM_TYPE_INT, 0, 0},
};
// These rows are looked up by name through getParamIndex, so a shader without one of them simply
// does not get the value.
const S_PARAM_ROW_DESC kTerrainShadowMapRows[] = {
    {"scale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"gMrpRng", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kTerrainShadowMap = chainParamSetDesc(nullptr, kTerrainShadowMapRows);

} // namespace

const S_PARAM_SET_DESC* getTerrainShadowMapParameterDescription() {
    return &kTerrainShadowMap;
}

// Turns off blending and alpha test for the shadow map and brings the first word of the requested
// parameter set to zero.
bool beginTerrainShadowMap(CShader& shader) {
    if (CDX11SynergisticGraphicsContext* context = shader.getContext()) {
        context->setBlendEnable(0, false);
        context->setAlphaTestEnable(false);
    }
    uint8_t* requested = shader.getLiveParameterSet();
    uint32_t word = 0;
    if (requested != nullptr)
        std::memcpy(&word, requested, sizeof word);
    // The edited flag is raised just when the word really changes, so a set that is already at
    // zero does not ask for another commit.
    if (word != 0) {
        std::memset(requested, 0, sizeof word);
        shader.setFlags(shader.getFlags() | CShader::FLAG_PARAMETER_SET_EDITED);
    }
    return true;
}

const S_PARAM_SET_DESC* CPhysicallyBasedBlendMapTerrainShader::getParameterDescription() {
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid.
    static const S_PARAM_SET_DESC description = chainParamSetDesc(
        CPhysicallyBasedShaderBase<CBlendMapTerrainShader>::getParameterDescription(), kTessellationRows);
    return &description;
}

bool CPhysicallyBasedBlendMapTerrainShader::prepareTextureSlots() {
    if (!CPhysicallyBasedShaderBase<CBlendMapTerrainShader>::prepareTextureSlots())
        return false;
    const char* name = getName();
    // Both abilities are read from the shader's name and then steer the blend states, texture
    // slots and tessellation rows in the methods below.
    m_secondTarget = std::strstr(name, "Rtt2") != nullptr;
    m_tessellates = std::strstr(name, "Tss") != nullptr;
    if (m_tessellates)
        setTessellationParameters(kDefaultTessellation);
    return true;
}

// Fills the tessellation rows from a record of at least seven floats. Without a record, or with a
// table that lacks these rows, nothing changes.
void CPhysicallyBasedBlendMapTerrainShader::setTessellationParameters(const float* record) {
    CShaderParamBlock* table = getParameterTable();
    if (record == nullptr || table == nullptr || ROW_TESS_EDGE >= table->rowCount)
        return;
    // The angle in record[5], in radians, is stored as its cosine. The third component is reset to
    // 0 here and filled in by begin(), so values set after begin() lack the cull sign until the
    // next begin().
    const float cull[4] = {std::max(record[2], 0.0f), std::cos(record[5]), 0.0f, 0.0f};
    setRow(ROW_TESS_CULL, cull);
    // 64 is the largest tessellation factor D3D11 accepts, and below 1 there is nothing to
    // subdivide.
    const float factor = std::clamp(record[0], 1.0f, 64.0f);
    // An equal value is not written again, which keeps the row from becoming dirty for nothing.
    if (*reinterpret_cast<const float*>(table->row(ROW_TESS_FACTOR).elements()) != factor)
        table->setFloat(ROW_TESS_FACTOR, factor);
    const float d = std::max(record[1], kTessellationEpsilon);
    // With record[1] = 200 and record[6] = 0.75 the row becomes 200, 0.005, 4, 0. A record[6] of 1
    // would divide by zero without the lower bound.
    const float e = std::clamp(1.0f - record[6], kTessellationEpsilon, 1.0f);
    const float distance[4] = {d, 1.0f / d, 1.0f / e, 0.0f};
    setRow(ROW_TESS_DISTANCE, distance);
    // A term of 0 (or less) is passed as it is, not as an infinite reciprocal.
    const float r3 = record[3] > 0.0f ? 1.0f / record[3] : record[3];
    const float r4 = record[4] > 0.0f ? 1.0f / record[4] : record[4];
    const float* now = reinterpret_cast<const float*>(table->row(ROW_TESS_EDGE).elements());
    if (now[0] != r3 || now[1] != r4)
        table->setFloat2(ROW_TESS_EDGE, r3, r4);
}

bool CPhysicallyBasedBlendMapTerrainShader::begin() {
    if (!CPhysicallyBasedShaderBase<CBlendMapTerrainShader>::begin())
        return false;
    if (CDX11SynergisticGraphicsContext* context = getContext()) {
        // beginPass and beginBatch switch blending on targets 1 and 2; end() puts back what is
        // saved here.
        m_savedBlend1 = context->getRecordCache().blendEnable[1];
        m_savedBlend2 = context->getRecordCache().blendEnable[2];
    }
    CShaderParamBlock* table = getParameterTable();
    if (m_tessellates && table != nullptr && ROW_TESS_EDGE < table->rowCount) {
        const float* cull = reinterpret_cast<const float*>(table->row(ROW_TESS_CULL).elements());
        const uint32_t cullMode = getContext() != nullptr ? getContext()->getRecordCache().cullMode : 0;
        // Cull mode 1 gives 0, mode 2 gives 1 and any other gives -1, as does a missing context,
        // which counts as mode 0.
        const float sign = cullMode == 1 ? 0.0f : (cullMode == 2 ? 1.0f : -1.0f);
        // The first two components are carried over from the row itself, so the thresholds set
        // earlier survive the rewrite.
        const float withSign[4] = {cull[0], cull[1], sign, 0.0f};
        setRow(ROW_TESS_CULL, withSign);
        const S_SHADER_STATE_TABLE* state = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
        if (state != nullptr && state->camera != nullptr) {
            const Matrix4& m = state->camera->view;
            // Translation sits in row 3 of these matrices, so the dot product of a position (w =
            // 1) with this third column is its view-space z, without the full matrix.
            const float column[4] = {m.at(0, 2), m.at(1, 2), m.at(2, 2), m.at(3, 2)};
            setRow(ROW_TESS_VIEW_Z, column);
        }
    }
    return true;
}

void CPhysicallyBasedBlendMapTerrainShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    const uint32_t keyClass = selectedKeyClass();
    // The second external texture belongs to these two key classes. It is entered before the base
    // apply() at the end, so that the base works with the completed entries.
    if (keyClass == 0x2000 || keyClass == 0x3000) {
        const int32_t slot = usageSlot(70);
        // In newer files with a second target the texture sits one slot after that of usage 70:
        // slot 5 leads to 6. Older files, or shaders without the second target, use the slot
        // itself. A missing usage stays negative and binds nothing.
        const int32_t target = !m_oldFile && m_secondTarget ? (slot >= 0 ? slot + 1 : -1) : slot;
        if (target >= 0 && target < int32_t(kSinkSlot))
            setPixelTextureEntry(uint32_t(target), m_external1);
    }
    // The domain stage has its own slots, so its textures are bound separately, and just when the
    // selected key asks for them.
    if ((uint32_t(stateKeyAt(m_selections[6])) & kDomainBindingKeyBit) != 0)
        bindDomainTextures(keyClass == 0x2000 || keyClass == 0x3000);
    CPhysicallyBasedShaderBase<CBlendMapTerrainShader>::apply();
}

void CPhysicallyBasedBlendMapTerrainShader::bindDomainTextures(bool withExternal) {
    CDX11SynergisticGraphicsContext* context = getContext();
    if (context == nullptr || m_file == nullptr)
        return;
    // Usage keys for shader files from "2000" on, and for older ones.
    const bool old = m_oldFile;
    // One key can mean different textures by file age: 131 is the first external texture in old
    // files and m_external2 in newer ones, so the keys must be chosen by m_oldFile.
    const struct {
        int16_t key;
        const S_TEXTURE_DATA* texture;
        bool bound;
    } keys[] = {
        {3, m_batchTextures[TEX_NORMAL0], true},
        {int16_t(old ? 133 : 129), m_batchTextures[TEX_NORMAL1], true},
        {128, m_batchTextures[TEX_SET2], true},
        {int16_t(old ? 131 : 130), m_batchTextures[TEX_EXTERNAL0], withExternal},
        {int16_t(old ? 135 : 131), m_external2, withExternal},
    };
    for (const auto& k : keys) {
        if (!k.bound)
            continue;
        // A key the domain shader does not use has no register slot and is skipped.
        const uint32_t slot = m_file->findRegisterSlot(SHADER_STAGE_DOMAIN, k.key);
        if (slot != CShaderFile::kNoRegisterSlot)
            context->setTexture(kDomainContextStage, slot, k.texture);
    }
}

// Counterpart of begin(): the saved blend states go back before the base class ends.
void CPhysicallyBasedBlendMapTerrainShader::end() {
    if (CDX11SynergisticGraphicsContext* context = getContext()) {
        context->setBlendEnable(1, m_savedBlend1);
        context->setBlendEnable(2, m_savedBlend2);
    }
    CPhysicallyBasedShaderBase<CBlendMapTerrainShader>::end();
}

void CPhysicallyBasedBlendMapTerrainShader::beginPass(CDX11SynergisticGraphicsContext* context, int32_t passKind,
                                                      int32_t passIndex) {
    CBlendMapTerrainShader::beginPass(context, passKind, passIndex);
    // Blending on the extra targets concerns just the pre-render pass of shaders with a second
    // target; the third target joins in when the shader tessellates. beginBatch then adjusts it
    // for each batch.
    if (passKind != TERRAIN_PASS_PRE_RENDER || !m_secondTarget || context == nullptr)
        return;
    context->setBlendEnable(1, true);
    if (m_tessellates)
        context->setBlendEnable(2, true);
}

void CPhysicallyBasedBlendMapTerrainShader::setTerrainParameters(const S_TERRAIN_PARAMETERS* parameters) {
    CBlendMapTerrainShader::setTerrainParameters(parameters);
    // A null pointer leaves the option at its last value.
    if (parameters != nullptr)
        m_option = (parameters->flags() & S_TERRAIN_PARAMETERS::kShaderOption) != 0;
}

void CPhysicallyBasedBlendMapTerrainShader::setBatch(const S_TERRAIN_BATCH* batch, const S_TERRAIN_MATERIAL* material) {
    CBlendMapTerrainShader::setBatch(batch, material);
    // Runs after the base method, so the textures chosen below replace its choice. Cleared
    // batches, forced states and the shadow-map, depth and fourth pass kinds keep what the base
    // has set.
    if (batch == nullptr || m_forcedState >= 0 || m_passKind == TERRAIN_PASS_SHADOW_MAP ||
        m_passKind == TERRAIN_PASS_4 || m_passKind == TERRAIN_PASS_DEPTH_PREPASS)
        return;
    const bool mainKind = m_passKind == TERRAIN_PASS_MAIN || m_passKind == TERRAIN_PASS_FULL_DETAIL ||
                          m_passKind == TERRAIN_PASS_REDUCED || m_passKind == TERRAIN_PASS_MORPH;
    const bool preRender = m_passKind == TERRAIN_PASS_PRE_RENDER && m_secondTarget;
    if (!mainKind && !preRender)
        return;
    // The extra external textures are taken over when the batch is flagged for them; otherwise the
    // members keep their earlier values.
    if (mainKind && (batch->flags & S_TERRAIN_BATCH::kExternalTexture0) != 0 && m_secondTarget) {
        m_external1 = m_external[1];
        if (m_tessellates)
            m_external2 = m_external[2];
    }
    // The layers' normal textures are bound whatever their flags say.
    if (m_layers != nullptr && batch->layerCount > 0) {
        // batch->layers holds indices into m_layers, not the layers themselves. A batch with a
        // single layer leaves the second normal texture as the base method set it.
        m_batchTextures[TEX_NORMAL0] = textureOf(m_textureSet1, m_layers[batch->layers[0]].normalTexture);
        if (batch->layerCount > 1)
            m_batchTextures[TEX_NORMAL1] = textureOf(m_textureSet1, m_layers[batch->layers[1]].normalTexture);
    }
}

bool CPhysicallyBasedBlendMapTerrainShader::beginBatch(CDX11SynergisticGraphicsContext* context,
                                                       const S_TERRAIN_BATCH* batch, uint32_t position) {
    CBlendMapTerrainShader::beginBatch(context, batch, position);
    if (m_passKind == TERRAIN_PASS_PRE_RENDER && m_secondTarget && context != nullptr) {
        // The first batch, at position 0, overwrites the extra targets and later ones blend over
        // it: positions 0, 1, 2 give off, on, on.
        context->setBlendEnable(1, position != 0);
        if (m_tessellates)
            context->setBlendEnable(2, position != 0);
    }
    return true;
}

void setTerrainShadowMapMaterial(CShader& shader, const S_TERRAIN_MATERIAL* material, const Matrix4& world,
                                 float materialScale) {
    if (material == nullptr)
        return;
    // A copy, because the height terms below must not reach the caller's matrix.
    Matrix4 placed = world;
    const CShaderFile* file = shader.getShaderFile();
    // Shader files older than "1000" get the height scale and offset through the world matrix.
    // Scaling row 1 stretches the height axis and the offset is added to the translation unscaled:
    // with an identity world, scale 2 and offset 10, a height of 3 ends at 3 * 2 + 10 = 16.
    if (file != nullptr && file->getSourceVersion() < terrainWord("1000")) {
        for (int c = 0; c < 4; ++c)
            placed.at(1, c) *= material->heightScale;
        placed.at(3, 1) += material->heightOffset;
    }
    shader.setParamRange(0, 1);
    shader.setMatrixParam(0, placed.raw());
    // The index is negative when the shader has no such parameter, and the write is then skipped.
    const int32_t row = shader.getParamIndex("scale");
    if (CShaderParamBlock* table = shader.getParameterTable(); table != nullptr && row >= 0) {
        // The height terms take the second and fourth places; the material scale serves both
        // horizontal axes.
        const float scale[4] = {materialScale, material->heightScale, materialScale, material->heightOffset};
        table->setVector4(uint32_t(row), scale);
    }
}

// Does nothing for a shader without the parameter, so callers need not check for it first.
void setTerrainShadowMapMorphPlane(CShader& shader, const float plane[4]) {
    const int32_t row = shader.getParamIndex("gMrpRng");
    if (CShaderParamBlock* table = shader.getParameterTable(); table != nullptr && row >= 0)
        table->setVector4(uint32_t(row), plane);
}

} // namespace vxgl
