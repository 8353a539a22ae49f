// The shader the effect renderer draws its effects with, handed over by the shader table.
#pragma once

namespace vxgl {
class CShader;
}

namespace ambrix {

// Null (absent) or the shader it already has changes nothing.
void setEffectRendererShader(vxgl::CShader* shader);
vxgl::CShader* getEffectRendererShader();

} // namespace ambrix
