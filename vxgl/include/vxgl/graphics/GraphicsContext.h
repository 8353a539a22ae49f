// The recording graphics context as far as the render passes call it: render states, debug
// events and the shader program. Until the device's display lists exist, the context keeps the
// states it was given and logs each call to the stand-in log.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

class CDX11SynergisticGraphicsContext {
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
    void setDepthTestEnable(bool on);
    void setDepthWriteEnable(bool on);
    void setBlendEnable(int32_t target, bool on);
    // The packed blend word for all eight targets (operations and factors, four bits each).
    void setBlendMode(uint32_t packed);
    void setVertexDeclaration(const void* declaration);
    void setVertexStream(int32_t slot, const void* stream, uint32_t stride, uint32_t offset);
    // Primitive type 4 is a triangle strip.
    void drawPrimitive(int32_t type, uint32_t first, uint32_t count);
    bool getDepthTest() const { return m_depthTest; }
    bool getDepthWrite() const { return m_depthWrite; }
    bool getBlendEnable() const { return m_blend0; }
    uint32_t getBlendMode() const { return m_blendMode; }
    uint32_t getStreamStride() const { return m_stride; }
    const void* getStream() const { return m_stream; }
    const void* getDeclaration() const { return m_declaration; }
    int32_t getDrawCount() const { return m_draws; }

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
    bool m_depthTest = true;
    bool m_depthWrite = true;
    bool m_blend0 = false;
    uint32_t m_blendMode = 0;
    uint32_t m_stride = 0;
    const void* m_stream = nullptr;
    const void* m_declaration = nullptr;
    int32_t m_draws = 0;
    const void* m_pixelTexture = nullptr;
    Rect m_lastRect{};
};

} // namespace vxgl
