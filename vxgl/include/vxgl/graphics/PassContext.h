// The render passes' context: render states, debug events, the shader program and a stack of
// render-target textures. The passes draw into textures that have no GPU surfaces yet, so they
// cannot record through the device's display lists; until they can, this context keeps the
// states and targets it was given for the passes and their tests to read back.
#pragma once

#include "vxgl/dx11/GraphicsContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vxgl {

class CDX11Texture;

class CDX11PassContext {
public:
    static constexpr int32_t kMaxColorTargets = 8;

    // One render-target set as it was pushed.
    struct TargetSet {
        std::vector<const CDX11Texture*> colors;
        const CDX11Texture* depth = nullptr;
        uint32_t clearFlags = 0;
        uint32_t clearColor = 0;
        float clearDepth = 0.0f;
        uint32_t clearStencil = 0;
    };

    // Pushes count colour targets (0 .. 8) and a depth target (null: none), clearing what the
    // flags name; false when refused (the stack is unchanged).
    bool pushRenderTargets(CDX11Texture* const* colors, CDX11Texture* depth, int32_t count, uint32_t clearFlags,
                           uint32_t clearColor, float clearDepth, uint32_t clearStencil);
    // Colour targets only, keeping no depth target; clears colour when the flags say so.
    bool pushColorTargets(CDX11Texture* const* colors, int32_t count, uint32_t clearFlags);
    // Pops the top set; nothing on an empty stack.
    void popRenderTargets(uint32_t flags);
    // Draws source into colour target `target` of the current set; null rectangles mean whole.
    void blitToTarget(int32_t target, const float* sourceRect, const CDX11Texture* source, const float* destinationRect);
    [[gnu::format(printf, 2, 3)]] void beginEventf(const char* format, ...);

    const std::vector<TargetSet>& getTargetStack() const { return m_targetStack; }
    // The sets pushed so far (the latest 256), in order.
    const std::vector<TargetSet>& getPushHistory() const { return m_pushHistory; }
    const CDX11Texture* getLastBlitSource() const { return m_lastBlitSource; }
    const void* getPixelTexture() const { return m_pixelTexture; }
    // The context's own depth target (null until the device gives it one).
    CDX11Texture* getDepthTarget() const { return m_depthTarget; }
    void setDepthTarget(CDX11Texture* depth) { m_depthTarget = depth; }
    // The next `count` pushes are refused (tests).
    void refuseNextPushes(int32_t count) { m_refusedPushes = count; }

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
    std::vector<TargetSet> m_targetStack;
    std::vector<TargetSet> m_pushHistory;
    const CDX11Texture* m_lastBlitSource = nullptr;
    int32_t m_refusedPushes = 0;
    CDX11Texture* m_depthTarget = nullptr;
};

} // namespace vxgl
