// The reflective-shadow-map shader: a shadow-map shader drawn into the light-propagation passes'
// reflective shadow map, which does not take part in the layout-aware drawing its base asks for.
#pragma once

#include "vxgl/material/ShadowMapShader.h"

namespace vxgl {

class CReflectiveShadowMapShader : public CShadowMapShader {
public:
    CReflectiveShadowMapShader() { m_flags &= ~FLAG_LAYOUT_AWARE; }
};

} // namespace vxgl
