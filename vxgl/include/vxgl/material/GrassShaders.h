// The grass shaders as far as shader creation needs them: the grass shader's twenty rows (wind,
// eye position, clip and scale distances, phases, attribute caches, field and model ranges), the
// physically based grass shader that adds the family's six ambient rows behind them, and the
// framework's grass shader that adds the material colour. Their drawing behaviour comes with the
// field grass; until then they draw through the shader base.
#pragma once

#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

class CGrassShader : public CShader {
public:
    static constexpr uint32_t kRowCount = 20;
    static const S_PARAM_SET_DESC* getParameterDescription();
};

// Rows 20-25 are the ambient rows of the physically based template.
class CPhysicallyBasedGrassShader : public CPhysicallyBasedShaderBase<CGrassShader> {};

// Row 26: the material colour "cvColor".
class AXPhysicallyBasedGrassShader : public CPhysicallyBasedGrassShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();
};

} // namespace vxgl
