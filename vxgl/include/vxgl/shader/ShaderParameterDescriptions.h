// The built-in parameter descriptions of the concrete shader classes (the rows each class adds to
// its own parameter table) and the two descriptions of the shared tables scenes hand to shaders,
// with the tests that tell which of those a table was built from.
#pragma once

#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

const S_PARAM_SET_DESC* getWaterBaseParameterDescription();
const S_PARAM_SET_DESC* getCalmWater2ParameterDescription();
const S_PARAM_SET_DESC* getCalmWaterParameterDescription();
const S_PARAM_SET_DESC* getStreamWaterParameterDescription();
const S_PARAM_SET_DESC* getHairParameterDescription();
const S_PARAM_SET_DESC* getEnergyBladeParameterDescription();
const S_PARAM_SET_DESC* getMotionBlurParameterDescription();
const S_PARAM_SET_DESC* getMultiBRDFParameterDescription();
const S_PARAM_SET_DESC* getNDFParameterDescription();
const S_PARAM_SET_DESC* getSkinParameterDescription();
const S_PARAM_SET_DESC* getTwinkleEyeParameterDescription();
const S_PARAM_SET_DESC* getTwinkleEyeTranslucenceParameterDescription();
const S_PARAM_SET_DESC* getWavingAnimationParameterDescription();
// The waving-animation shadow-map shader keeps a copy of its own.
const S_PARAM_SET_DESC* getWavingAnimationShadowMapParameterDescription();
const S_PARAM_SET_DESC* getFurParameterDescription();
const S_PARAM_SET_DESC* getEnvironmentMapParameterDescription();

// Shared tables of a scene: the waving-animation parameters and the water parameters.
const S_PARAM_SET_DESC* getWavingSharedParameterDescription();
const S_PARAM_SET_DESC* getWaterSharedParameterDescription();
bool isWavingParameterTable(const CShaderParamBlock* table);
bool isWaterParameterTable(const CShaderParamBlock* table);

} // namespace vxgl
