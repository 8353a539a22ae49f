// The effect shaders as far as shader creation needs them. An effect shader is an effect
// interface first and a shader second: the interface part starts the object and the shader part
// (vxgl::CShader) is its second base, so code that holds the shader converts back with a
// dynamic_cast. The effect shader declares eleven rows; its physically based form adds the
// family's six ambient rows behind them. The effect interface and its base are in
// vxgl/effect/EffectShaderBase.h.
#pragma once

#include "vxgl/effect/EffectShaderBase.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

class CVXGLEffectShader : public CVXGLEffectShaderBase {
public:
    static constexpr uint32_t kRowCount = 11;
    static const S_PARAM_SET_DESC* getParameterDescription();
};

// Rows 11-16 are the ambient rows of the physically based template.
class CVXGLPhysicallyBasedEffectShader : public CPhysicallyBasedShaderBase<CVXGLEffectShader> {};

} // namespace vxgl
