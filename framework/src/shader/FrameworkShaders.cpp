// Parameter records of the framework's shader classes.
#include "ambrix/shader/FrameworkShaders.h"

namespace ambrix {

namespace {

using vxgl::S_PARAM_ROW_DESC;
using vxgl::S_PARAM_SET_DESC;

const S_PARAM_ROW_DESC kColorRows[] = {
    {"cvColor", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 0, 0}};
const S_PARAM_ROW_DESC kHdrRangeRows[] = {
    {"HdrRangeInv", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT, 0, 0}};
const S_PARAM_ROW_DESC kS4SkinRows[] = {
    {"vCamRange", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 0, 0},
    {"uvOffset", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT2, 0, 0},
    {"kernel", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 40, 0},
    {"samplenum", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_INT, 0, 0},
    {"sssWidth", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT, 0, 0},
    {"scnInvScl", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT, 0, 0},
    {"mV2W", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4X4, 0, 0},
    {"vTexcoordOfs", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 0, 0},
};

} // namespace

const S_PARAM_SET_DESC* AXOutlineShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        vxgl::chainParamSetDesc(vxgl::COutlineShader::getParameterDescription(), kColorRows);
    return &description;
}

const S_PARAM_SET_DESC* AXEffectShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = vxgl::chainParamSetDesc(
        vxgl::CVXGLPhysicallyBasedEffectShader::getParameterDescription(), kHdrRangeRows);
    return &description;
}

bool AXEffectShader::prepareTextureSlots() {
    if (!vxgl::CVXGLPhysicallyBasedEffectShader::prepareTextureSlots())
        return false;
    const float one = 1.0f;
    setParameterByName("HdrRangeInv", vxgl::PARAM_TYPE_FLOAT, 1, &one);
    return true;
}

const S_PARAM_SET_DESC* AXEyeTShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description =
        vxgl::chainParamSetDesc(vxgl::CTwinkleEyeTranslucenceShader::getParameterDescription(), kColorRows);
    return &description;
}

const S_PARAM_SET_DESC* AXS4SkinShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = vxgl::chainParamSetDesc(nullptr, kS4SkinRows);
    return &description;
}

} // namespace ambrix
