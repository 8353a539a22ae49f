// Recording context stand-in.
#include "vxgl/graphics/GraphicsContext.h"

#include "vxgl/system/StandInLog.h"

namespace vxgl {

void CDX11GraphicsContext::resetRenderStates() {
    m_cullMode = m_depthFunc = m_alphaTest = 0;
    standInLog().add("context.resetRenderStates");
}

void CDX11GraphicsContext::setCullMode(int32_t mode) {
    m_cullMode = mode;
    standInLog().add("context.setCullMode(" + std::to_string(mode) + ")");
}

void CDX11GraphicsContext::setDepthFunc(int32_t function) {
    m_depthFunc = function;
    standInLog().add("context.setDepthFunc(" + std::to_string(function) + ")");
}

void CDX11GraphicsContext::setAlphaTestEnable(int32_t value) {
    m_alphaTest = value;
    standInLog().add("context.setAlphaTest(" + std::to_string(value) + ")");
}

void CDX11GraphicsContext::beginEvent(const char* name) {
    ++m_openEvents;
    standInLog().add(std::string("context.beginEvent(") + name + ")");
}

void CDX11GraphicsContext::endEvent() {
    --m_openEvents;
    standInLog().add("context.endEvent");
}

void CDX11GraphicsContext::setShaderProgram(const void*) { standInLog().add("context.setShaderProgram"); }

void CDX11GraphicsContext::setPixelTexture(int32_t slot, const void* texture) {
    if (slot == 0)
        m_pixelTexture = texture;
    standInLog().add("context.setPixelTexture(" + std::to_string(slot) + ")");
}

void CDX11GraphicsContext::fillRect(const float destination[4], const float source[4], uint32_t color, uint32_t) {
    for (int i = 0; i < 4; ++i) {
        m_lastRect.destination[i] = destination[i];
        m_lastRect.source[i] = source[i];
    }
    m_lastRect.color = color;
    m_lastRect.texture = m_pixelTexture;
    standInLog().add("context.fillRect");
}

} // namespace vxgl
