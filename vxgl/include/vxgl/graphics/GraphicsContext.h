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
    void setPixelTexture(int32_t slot, const void* texture);
    // Destination and source rectangles (left, top, right, bottom), a 32-bit colour and flags.
    void fillRect(const float destination[4], const float source[4], uint32_t color, uint32_t flags);

    struct Rect {
        float destination[4];
        float source[4];
        uint32_t color;
        const void* texture;
    };
    const Rect& getLastRect() const { return m_lastRect; }

    int32_t getCullMode() const { return m_cullMode; }
    int32_t getDepthFunc() const { return m_depthFunc; }
    int32_t getAlphaTest() const { return m_alphaTest; }
    int32_t getOpenEvents() const { return m_openEvents; }

private:
    int32_t m_cullMode = 0;
    int32_t m_depthFunc = 0;
    int32_t m_alphaTest = 0;
    int32_t m_openEvents = 0;
    const void* m_pixelTexture = nullptr;
    Rect m_lastRect{};
};

} // namespace vxgl
