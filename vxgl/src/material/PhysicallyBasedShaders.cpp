// Parameter records of the physically based shader family.
#include "vxgl/material/PhysicallyBasedShaders.h"

namespace vxgl {

namespace {

const S_PARAM_ROW_DESC kAmbientRows[] = {
    {"vAmbParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vAmbOccRat", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vAmbSpcWgt", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 2, 0},
    {"nAmbSpcNum", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 0, 0},
    {"vAmbDifScl", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vAmbSpcScl", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_ROW_DESC kDeferredRows[] = {
    {"mP2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mV2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
};
const S_PARAM_ROW_DESC kMergeRows[] = {{"vMerge", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0}};
const S_PARAM_ROW_DESC kColorRows[] = {{"cvColor", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0}};

} // namespace

S_PARAM_SET_DESC makePhysicallyBasedDescription(const S_PARAM_SET_DESC* parent) {
    return chainParamSetDesc(parent, kAmbientRows);
}

const S_PARAM_SET_DESC* CPhysicallyBasedDeferredShadingShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedStandardShader::getParameterDescription(), kDeferredRows);
    return &description;
}

const S_PARAM_SET_DESC* CPhysicallyBasedMergeRLR2Shader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedDeferredShadingShader::getParameterDescription(), kMergeRows);
    return &description;
}

const S_PARAM_SET_DESC* AXPhysicallyBasedStandardShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedStandardShader::getParameterDescription(), kColorRows);
    return &description;
}

} // namespace vxgl
