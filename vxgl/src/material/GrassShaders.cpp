// Parameter records of the grass shaders.
#include "vxgl/material/GrassShaders.h"

namespace vxgl {

namespace {

const S_PARAM_ROW_DESC kGrassRows[CGrassShader::kRowCount] = {
    {"g_vWindCurrentDir", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_fWindCurrentPower", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_vEyePosition", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_fFarClipBegin", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fFarClipEnd", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fNearClip", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fGrassNearThinOut", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fFarScaleBegin", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fFarScaleEnd", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fWidthScale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fHeightScale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fPhase", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_fOscPhase", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_vAttribute", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_vAttCache0", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_fAttCache1", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"g_vFieldRange", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_vModelSize", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT3, 0, 0},
    {"g_vDisplacementRange", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"g_vPigmentMapScale", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
};
const S_PARAM_SET_DESC kGrass = {nullptr, 0, CGrassShader::kRowCount, kGrassRows};
const S_PARAM_ROW_DESC kGrassColorRows[] = {{"cvColor", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0}};

} // namespace

const S_PARAM_SET_DESC* CGrassShader::getParameterDescription() {
    return &kGrass;
}

const S_PARAM_SET_DESC* AXPhysicallyBasedGrassShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedGrassShader::getParameterDescription(), kGrassColorRows);
    return &description;
}

} // namespace vxgl
