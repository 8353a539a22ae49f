// Parameter descriptors of the framework's shader types that add parameters at start-up: the
// outline, effect and terrain shaders.
#pragma once

#include "vxgl/shader/ShaderParameterDescriptor.h"

namespace ambrix {

const vxgl::ShaderParameterDescriptor& outlineShaderParameters();
const vxgl::ShaderParameterDescriptor& effectShaderParameters();
const vxgl::ShaderParameterDescriptor& terrainShaderParameters();

} // namespace ambrix
