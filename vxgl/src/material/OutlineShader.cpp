// The outline shader's parameter record.
#include "vxgl/material/OutlineShader.h"

namespace vxgl {

namespace {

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

} // namespace

const S_PARAM_SET_DESC* COutlineShader::getParameterDescription() {
    return &kOutline;
}

} // namespace vxgl
