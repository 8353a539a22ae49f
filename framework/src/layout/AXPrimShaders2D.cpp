// The 2D primitives' shaders.
#include "ambrix/layout/AXPrimShaders2D.h"

#include "vxgl/shader/Shader.h"

namespace ambrix {

namespace {

// Keeps a table of shaders and, in the same slots, the parameter indices looked up from each, so
// callers can fetch both by PrimShader2D without a search by name.
vxgl::CShader* g_shaders[kPrimShader2DCount] = {};
PrimShaderParams2D g_params[kPrimShader2DCount];

} // namespace

void setPrimShaders2D(vxgl::CShader* textured, vxgl::CShader* texturedHdrOff, vxgl::CShader* untextured) {
    // PrimShader2D values index both tables, so they have to follow this order.
    vxgl::CShader* const shaders[kPrimShader2DCount] = {textured, texturedHdrOff, untextured};
    for (int32_t i = 0; i < kPrimShader2DCount; ++i) {
        g_shaders[i] = shaders[i];
        // Cleared before the null test, so a null shader does not keep indices from an earlier
        // call.
        g_params[i] = {};
        if (shaders[i] == nullptr)
            continue;
        g_params[i].materialColor = shaders[i]->getParamIndex("materialColor");
        g_params[i].maskFlag = shaders[i]->getParamIndex("maskFlag");
        g_params[i].ignoreVtxColorFlag = shaders[i]->getParamIndex("ignoreVtxColorFlag");
    }
}

vxgl::CShader* getPrimShader2D(PrimShader2D which) { return g_shaders[which]; }

const PrimShaderParams2D& getPrimShaderParams2D(PrimShader2D which) { return g_params[which]; }

} // namespace ambrix
