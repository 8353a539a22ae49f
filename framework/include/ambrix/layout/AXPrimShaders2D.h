// The shaders the 2D primitives draw with (textured, textured without HDR, untextured) and the
// handles of the three parameters they set per draw, looked up when the shaders are handed over.
#pragma once

#include <cstdint>

namespace vxgl {
class CShader;
}

namespace ambrix {

enum PrimShader2D : int32_t { kPrimShaderTextured, kPrimShaderTexturedHdrOff, kPrimShaderUntextured, kPrimShader2DCount };

struct PrimShaderParams2D {
    // -1 where the shader has no such parameter.
    int32_t materialColor = -1;
    int32_t maskFlag = -1;
    int32_t ignoreVtxColorFlag = -1;
};

// Keeps the three shaders (null allowed) and looks up their parameters.
void setPrimShaders2D(vxgl::CShader* textured, vxgl::CShader* texturedHdrOff, vxgl::CShader* untextured);
vxgl::CShader* getPrimShader2D(PrimShader2D which);
const PrimShaderParams2D& getPrimShaderParams2D(PrimShader2D which);

} // namespace ambrix
