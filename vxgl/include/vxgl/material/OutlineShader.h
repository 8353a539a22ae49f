// The outline shader as far as shader creation needs it: its thirteen parameter rows, which the
// framework's outline shader continues at row 13. Its drawing behaviour (thickness, outline
// texture, defaults) comes with the outline material; until then it draws through the shader base.
#pragma once

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class COutlineShader : public CShader {
public:
    static constexpr uint32_t kRowCount = 13;
    static const S_PARAM_SET_DESC* getParameterDescription();
};

} // namespace vxgl
