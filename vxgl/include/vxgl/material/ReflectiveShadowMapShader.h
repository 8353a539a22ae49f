// The reflective-shadow-map shader: a shadow-map shader drawn into the light-propagation passes'
// reflective shadow map, which does not take part in the layout-aware drawing its base asks for.
// It draws through the shader base's apply: the material's textures are bound as any material's,
// and its parameter set does not follow the format of the first texture.
#pragma once

#include "vxgl/material/ShadowMapShader.h"

namespace vxgl {

// Row 0: the model colour "cvColor", which the material shaders multiply into the albedo and the
// flux written into the map takes likewise. A draw's model parameter set writes it; until one
// does it is white.
class CReflectiveShadowMapShader : public CShadowMapShader {
public:
    CReflectiveShadowMapShader() { m_flags &= ~FLAG_LAYOUT_AWARE; }
    static const S_PARAM_SET_DESC* getParameterDescription();
    bool prepareTextureSlots() override;
    void apply() override { CShader::apply(); }
};

} // namespace vxgl
