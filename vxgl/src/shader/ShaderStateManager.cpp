// The shader state manager's timer.
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

CShaderStateManager* CShaderStateManager::getInstance() {
    static CShaderStateManager manager;
    return &manager;
}

void CShaderStateManager::advanceTime(float dt) {
    m_timer[0] += dt;
    if (m_timer[2] > 0.0f && m_timer[0] > m_timer[2]) {
        m_timer[0] -= m_timer[2];
        m_timer[1] += 1.0f;
    }
}

void CShaderStateManager::resetTimer() {
    m_timer[0] = 0.0f;
    m_timer[1] = 0.0f;
    m_timer[2] = kDefaultTimerPeriod;
    m_timer[3] = 0.0f;
}

} // namespace vxgl

vxgl::CShaderStateManager* getShaderStateManager(vxgl::CDX11GraphicsDevice*) {
    return vxgl::CShaderStateManager::getInstance();
}
