// The concrete shader classes that consist of the shader base alone: each adds only its built-in
// parameter description (some none) and draws through the base's operations.
#pragma once

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"

namespace vxgl {

class CConstantColorShader : public CShader {};

class CHairShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getHairParameterDescription(); }
};

class CEnergyBladeShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getEnergyBladeParameterDescription(); }
};

class CNDFShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getNDFParameterDescription(); }
};

class CStandardShader : public CShader {};

class CTwinkleEyeShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getTwinkleEyeParameterDescription(); }
};

class CTwinkleEyeTranslucenceShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() {
        return getTwinkleEyeTranslucenceParameterDescription();
    }
};

} // namespace vxgl
