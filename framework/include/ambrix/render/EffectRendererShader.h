// The shader the effect renderer draws its effects with, handed over by the shader table.
#pragma once

namespace vxgl {
class CShader;
}

namespace ambrix {

// Null (absent) or the shader it already has changes nothing. An effect shader also becomes the
// effect service's shader, which the effect display lists are drawn with.
void setEffectRendererShader(vxgl::CShader* shader);
// Forgets the shader (the shader table is going): the effect service drops it too, so no display
// list is drawn with a shader that no longer exists.
void clearEffectRendererShader();
vxgl::CShader* getEffectRendererShader();

} // namespace ambrix
