// The physically based blend-map terrain shader and the terrain shadow-map record.
#include "vxgl/material/TerrainShaders.h"

#include <cstring>

#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace vxgl {

namespace {

const S_PARAM_ROW_DESC kTessellationRows[] = {
    {"vTessCullParams", 0x0C, PARAM_TYPE_FLOAT4, 0, 0},
    {"fTessFactor", 0x0C, PARAM_TYPE_FLOAT, 0, 0},
    {"vViewZ", 0x0C, PARAM_TYPE_FLOAT4, 0, 0},
    {"vTessDistanceLOD", 0x0C, PARAM_TYPE_FLOAT4, 0, 0},
    {"vTessRecipScreenEdge", 0x0C, PARAM_TYPE_FLOAT2, 0, 0},
    {"nTessSMPosType", 0x0C, PARAM_TYPE_INT, 0, 0},
};
const S_PARAM_ROW_DESC kTerrainShadowMapRows[] = {
    {"scale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"gMrpRng", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kTerrainShadowMap = chainParamSetDesc(nullptr, kTerrainShadowMapRows);

} // namespace

const S_PARAM_SET_DESC* getTerrainShadowMapParameterDescription() {
    return &kTerrainShadowMap;
}

bool beginTerrainShadowMap(CShader& shader) {
    if (CDX11SynergisticGraphicsContext* context = shader.getContext()) {
        context->setBlendEnable(0, false);
        context->setAlphaTestEnable(false);
    }
    uint8_t* requested = shader.getLiveParameterSet();
    uint32_t word = 0;
    if (requested != nullptr)
        std::memcpy(&word, requested, sizeof word);
    if (word != 0) {
        std::memset(requested, 0, sizeof word);
        shader.setFlags(shader.getFlags() | CShader::FLAG_PARAMETER_SET_EDITED);
    }
    return true;
}

const S_PARAM_SET_DESC* CPhysicallyBasedBlendMapTerrainShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = chainParamSetDesc(
        CPhysicallyBasedShaderBase<CBlendMapTerrainShader>::getParameterDescription(), kTessellationRows);
    return &description;
}

bool CPhysicallyBasedBlendMapTerrainShader::prepareTextureSlots() {
    if (!CPhysicallyBasedShaderBase<CBlendMapTerrainShader>::prepareTextureSlots())
        return false;
    const char* name = getName();
    m_secondTarget = std::strstr(name, "Rtt2") != nullptr;
    m_thirdTarget = m_secondTarget && std::strstr(name, "Tss") != nullptr;
    return true;
}

bool CPhysicallyBasedBlendMapTerrainShader::applyLayerState(CDX11SynergisticGraphicsContext* context,
                                                            const void* layer, bool blended) {
    CBlendMapTerrainShader::applyLayerState(context, layer, blended);
    if (getLayerMode() != kBlendedLayerMode || !m_secondTarget || context == nullptr)
        return true;
    context->setBlendEnable(1, blended);
    if (m_thirdTarget)
        context->setBlendEnable(2, blended);
    return true;
}

} // namespace vxgl
