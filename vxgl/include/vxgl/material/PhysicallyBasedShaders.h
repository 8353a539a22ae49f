// The physically based shader family as far as shader creation needs it: the template that makes
// a shader class physically based (its six ambient rows follow the class's own rows), the
// standard shader over the shader base, the deferred shading shader and the merge shader over
// it, and the framework's standard shader that adds the material colour. Their drawing behaviour
// comes with the physically based material shaders; until then they draw through the shader base.
#pragma once

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

// The six ambient rows ("vAmbParam" to "vAmbSpcScl") linked behind parent, starting where the
// parent's rows end (0 without a parent).
S_PARAM_SET_DESC makePhysicallyBasedDescription(const S_PARAM_SET_DESC* parent);

template <class T> class CPhysicallyBasedShaderBase : public T {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() {
        static const S_PARAM_SET_DESC description =
            makePhysicallyBasedDescription(T::getParameterDescription());
        return &description;
    }
};

// The standard shader's record is the template's over the shader base: rows 0-5.
class CPhysicallyBasedStandardShader : public CPhysicallyBasedShaderBase<CShader> {};

// Rows 6 and 7: "mP2W", "mV2W".
class CPhysicallyBasedDeferredShadingShader : public CPhysicallyBasedStandardShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();
};

// Row 8: "vMerge".
class CPhysicallyBasedMergeRLR2Shader : public CPhysicallyBasedDeferredShadingShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();
};

// Row 6: the material colour "cvColor".
class AXPhysicallyBasedStandardShader : public CPhysicallyBasedStandardShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();
};

} // namespace vxgl
