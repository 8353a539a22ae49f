// The effect renderer's shader.
#include "ambrix/render/EffectRendererShader.h"

#include "ambrix/model/AXEffectService.h"
#include "vxgl/effect/EffectShaderBase.h"

namespace ambrix {

namespace {
vxgl::CShader* g_effectShader = nullptr;
}

void setEffectRendererShader(vxgl::CShader* shader) {
    if (shader == nullptr || shader == g_effectShader)
        return;
    g_effectShader = shader;
    // The table hands over the shader part of its effect shader; the effect service draws the
    // display lists with the whole effect shader (and makes its scene copy).
    setEffectShader(dynamic_cast<vxgl::CVXGLEffectShaderBase*>(shader));
}

void clearEffectRendererShader() {
    if (g_effectShader == nullptr)
        return;
    forgetEffectShader(dynamic_cast<vxgl::CVXGLEffectShaderBase*>(g_effectShader));
    g_effectShader = nullptr;
}

vxgl::CShader* getEffectRendererShader() { return g_effectShader; }

} // namespace ambrix
