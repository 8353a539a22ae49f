// The recording graphics context as far as the render passes call it: render states, debug
// events and the shader program. Until the device's display lists exist, the context keeps the
// states it was given and logs each call to the stand-in log.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

class CDX11GraphicsContext {
public:
    void resetRenderStates();
    void setCullMode(int32_t mode);
    void setDepthFunc(int32_t function);
    void setAlphaTestEnable(int32_t value);
    void beginEvent(const char* name);
    void endEvent();
    void setShaderProgram(const void* program);

    int32_t getCullMode() const { return m_cullMode; }
    int32_t getDepthFunc() const { return m_depthFunc; }
    int32_t getAlphaTest() const { return m_alphaTest; }
    int32_t getOpenEvents() const { return m_openEvents; }

private:
    int32_t m_cullMode = 0;
    int32_t m_depthFunc = 0;
    int32_t m_alphaTest = 0;
    int32_t m_openEvents = 0;
};

} // namespace vxgl
