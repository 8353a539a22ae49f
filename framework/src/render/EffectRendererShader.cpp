// The effect renderer's shader.
#include "ambrix/render/EffectRendererShader.h"

namespace ambrix {

namespace {
vxgl::CShader* g_effectShader = nullptr;
}

void setEffectRendererShader(vxgl::CShader* shader) {
    if (shader != nullptr && shader != g_effectShader)
        g_effectShader = shader;
}

vxgl::CShader* getEffectRendererShader() { return g_effectShader; }

} // namespace ambrix
