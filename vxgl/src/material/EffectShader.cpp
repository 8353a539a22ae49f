// The effect shader's parameter record.
#include "vxgl/material/EffectShader.h"

namespace vxgl {

namespace {

const S_PARAM_ROW_DESC kEffectRows[CVXGLEffectShader::kRowCount] = {
    {"mV2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"envscale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"vDDot", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"zbias", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"bZReverse", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_BOOL, 0, 0},
    {"vDPort", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSPort", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"fxdof", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
    {"bShadingCorrection", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_BOOL, 0, 0},
    {"vColorScale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vFxTimer", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kEffect = {nullptr, 0, CVXGLEffectShader::kRowCount, kEffectRows};

} // namespace

const S_PARAM_SET_DESC* CVXGLEffectShader::getParameterDescription() {
    return &kEffect;
}

} // namespace vxgl
