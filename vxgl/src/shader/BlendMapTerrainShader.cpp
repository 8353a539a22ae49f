// Stand-in of the terrain subsystem's blend-map shader.
#include "vxgl/shader/BlendMapTerrainShader.h"

#include <algorithm>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/StandInLog.h"

namespace vxgl {

namespace {

bool g_blendMapPrepareResult = true;

// Stage masks 0x0B and 0x0E also reach the tessellation stages (bits 2 and 3).
const S_PARAM_ROW_DESC kTerrainRows[CBlendMapTerrainShader::kRowCount] = {
    {"scale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"gMrpRng", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"texsize0", 0x0B, PARAM_TYPE_FLOAT4, 0, 0},
    {"texsize1", 0x0B, PARAM_TYPE_FLOAT2, 0, 0},
    {"bmsize", 0x0B, PARAM_TYPE_FLOAT4, 0, 0},
    {"clipToRTT", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"spec0", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"spec1", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"texsizeFar", 0x0B, PARAM_TYPE_FLOAT4, 0, 0},
    {"mNormalL2V", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 3, 0},
    {"heightmapScale", 0x0E, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kTerrain = {nullptr, 0, CBlendMapTerrainShader::kRowCount, kTerrainRows};

} // namespace

const S_PARAM_SET_DESC* CBlendMapTerrainShader::getParameterDescription() {
    return &kTerrain;
}

void CBlendMapTerrainShader::setPrepareResult(bool result) {
    g_blendMapPrepareResult = result;
}

bool CBlendMapTerrainShader::begin() {
    standInLog().add("terrain.begin");
    m_layerMode = kNoLayerMode;
    m_stateSwitch = 0;
    return CShader::begin();
}

void CBlendMapTerrainShader::end() {
    standInLog().add("terrain.end");
    m_layerMode = kNoLayerMode;
    m_stateSwitch = 0;
    CShader::end();
}

void CBlendMapTerrainShader::apply() {
    standInLog().add("terrain.apply");
    CShader::apply();
}

bool CBlendMapTerrainShader::prepareTextureSlots() {
    standInLog().add("terrain.prepareTextureSlots");
    m_layerMode = kNoLayerMode;
    return g_blendMapPrepareResult && CShader::prepareTextureSlots();
}

bool CBlendMapTerrainShader::applyLayerState(CDX11SynergisticGraphicsContext* context, const void*, bool blended) {
    if (m_layerMode != kBlendedLayerMode)
        return true;
    if (context != nullptr) {
        context->setAlphaTestEnable(blended);
        context->setBlendEnable(0, blended);
        context->setDepthWriteEnable(!blended);
    }
    setStateSwitch(blended ? 0 : 1);
    return true;
}

void CBlendMapTerrainShader::setStateSwitch(uint8_t value) {
    if (value != m_stateSwitch) {
        const S_SHADER_STATE_TABLE* table = m_stateTables[value != 0 ? 0 : 1];
        if (table != nullptr && m_manager != nullptr)
            m_manager->setStateTable(table);
    }
    m_stateSwitch = value;
}

bool CBlendMapTerrainShader::setupTerrain(CDX11SynergisticGraphicsContext* context,
                                          IMemoryAllocator* allocator, CShaderFile* file,
                                          const S_SHADER_EXTRA_DECL* extra, uint32_t valueCount,
                                          const uint32_t* values, CStageProgramBinding** const* bindings,
                                          void* parameterSetMemory) {
    standInLog().add("terrain.setup");
    m_extra = extra;
    m_valueCount = std::min(valueCount, kMaxValues);
    std::copy(values, values + m_valueCount, m_values);
    return setup(context, allocator, file, nullptr, nullptr, 0, nullptr, bindings, parameterSetMemory,
                 nullptr);
}

} // namespace vxgl
