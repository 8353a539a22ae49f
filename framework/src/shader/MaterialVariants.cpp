// What the framework's general shader variants do beyond the general shader: the blend override
// of the framework's own shader and the two-pass toon shader's outline culling.
#include "ambrix/shader/ShaderTypes.h"

#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace ambrix {

namespace {

constexpr uint32_t kCullBack = 2;
constexpr uint32_t kCullFront = 3;

} // namespace

bool AXShaderBase::begin() {
    if (m_blendOverride != 0 && getContext() != nullptr) {
        getContext()->setBlendEnable(0, m_blendEnable != 0);
        getContext()->setBlendMode(m_blendWord);
    }
    return vxgl::CGeneralShader::begin();
}

// The second pass draws the outline hull, which shows only with its faces culled the other way;
// the cull mode is flipped for it and given back when the pass ends.
bool CCorvaneToonShaderFU_2Pass::setPass(int32_t pass) {
    if (pass == 1 && getPassCount() > 1 && getContext() != nullptr) {
        m_savedCullCode = getContext()->getRecordCache().cullMode;
        m_outlinePass = true;
        getContext()->setCullMode(m_savedCullCode == kCullFront ? kCullBack : kCullFront);
    }
    return vxgl::CGeneralShader::setPass(pass);
}

void CCorvaneToonShaderFU_2Pass::clearPass2() {
    if (getCurrentPass() == 1 && m_outlinePass && getContext() != nullptr) {
        getContext()->setCullMode(m_savedCullCode);
        m_outlinePass = false;
    }
    vxgl::CGeneralShader::clearPass2();
}

} // namespace ambrix
