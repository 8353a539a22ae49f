// Recording context stand-in.
#include "vxgl/graphics/GraphicsContext.h"

#include "vxgl/system/StandInLog.h"

namespace vxgl {

// Records drawing calls instead of carrying them out: methods keep recent values in members and
// most append a line of text to standInLog(), so the order of calls can be read back. State set by
// one call can feed a later one, as when fillRect picks up the texture from setPixelTexture.
// Resetting zeroes only the cull mode, depth function and alpha test; depth test, depth write and
// blend values stay as they were.
void CDX11SynergisticGraphicsContext::resetRenderStates() {
    m_cullMode = m_depthFunc = m_alphaTest = 0;
    standInLog().add("context.resetRenderStates");
}

void CDX11SynergisticGraphicsContext::setCullMode(int32_t mode) {
    m_cullMode = mode;
    standInLog().add("context.setCullMode(" + std::to_string(mode) + ")");
}

void CDX11SynergisticGraphicsContext::setDepthTestEnable(bool on) {
    m_depthTest = on;
    standInLog().add(std::string("context.setDepthTestEnable(") + (on ? "1" : "0") + ")");
}

void CDX11SynergisticGraphicsContext::setDepthWriteEnable(bool on) {
    m_depthWrite = on;
    standInLog().add(std::string("context.setDepthWriteEnable(") + (on ? "1" : "0") + ")");
}

// Only target 0 is remembered; calls for other targets show up in the log alone.
void CDX11SynergisticGraphicsContext::setBlendEnable(int32_t target, bool on) {
    if (target == 0)
        m_blend0 = on;
    standInLog().add("context.setBlendEnable(" + std::to_string(target) + "," + (on ? "1" : "0") + ")");
}

void CDX11SynergisticGraphicsContext::setBlendMode(uint32_t packed) {
    m_blendMode = packed;
    standInLog().add("context.setBlendMode(" + std::to_string(packed) + ")");
}

// Keeps the bare pointer and, unlike the neighbouring setters, adds no log line. The declaration
// must outlive any use of the stored pointer.
void CDX11SynergisticGraphicsContext::setVertexDeclaration(const void* declaration) { m_declaration = declaration; }

// Slot 0 alone updates the stored stream and stride, and offset is never stored. A call with slot
// 1, stride 16 and offset 0 logs "context.setVertexStream(1,16,0)" and leaves both members alone.
void CDX11SynergisticGraphicsContext::setVertexStream(int32_t slot, const void* stream, uint32_t stride, uint32_t offset) {
    if (slot == 0) {
        m_stream = stream;
        m_stride = stride;
    }
    standInLog().add("context.setVertexStream(" + std::to_string(slot) + "," + std::to_string(stride) + "," +
                     std::to_string(offset) + ")");
}

// m_draws counts calls, not primitives, so a draw with a count of 0 still adds one.
void CDX11SynergisticGraphicsContext::drawPrimitive(int32_t type, uint32_t first, uint32_t count) {
    ++m_draws;
    standInLog().add("context.drawPrimitive(" + std::to_string(type) + "," + std::to_string(first) + "," +
                     std::to_string(count) + ")");
}

void CDX11SynergisticGraphicsContext::setDepthFunc(int32_t function) {
    m_depthFunc = function;
    standInLog().add("context.setDepthFunc(" + std::to_string(function) + ")");
}

// The logged name is context.setAlphaTest, shorter than the method name, which matters to code
// that compares log text.
void CDX11SynergisticGraphicsContext::setAlphaTestEnable(int32_t value) {
    m_alphaTest = value;
    standInLog().add("context.setAlphaTest(" + std::to_string(value) + ")");
}

// name must not be null, since it is appended to a std::string. m_openEvents rises here and falls
// in endEvent, so matched pairs bring it back to its earlier value.
void CDX11SynergisticGraphicsContext::beginEvent(const char* name) {
    ++m_openEvents;
    standInLog().add(std::string("context.beginEvent(") + name + ")");
}

void CDX11SynergisticGraphicsContext::endEvent() {
    --m_openEvents;
    standInLog().add("context.endEvent");
}

void CDX11SynergisticGraphicsContext::setShaderProgram(const void*) { standInLog().add("context.setShaderProgram"); }

// The slot 0 texture is held for the next fillRect; for other slots only the slot number is
// logged.
void CDX11SynergisticGraphicsContext::setPixelTexture(int32_t slot, const void* texture) {
    if (slot == 0)
        m_pixelTexture = texture;
    standInLog().add("context.setPixelTexture(" + std::to_string(slot) + ")");
}

// Both arrays must hold four floats, as the parameters are plain pointers and the sizes are not
// enforced. Only the latest rectangle is kept, and the log line carries no coordinates.
void CDX11SynergisticGraphicsContext::fillRect(const float destination[4], const float source[4], uint32_t color, uint32_t) {
    for (int i = 0; i < 4; ++i) {
        m_lastRect.destination[i] = destination[i];
        m_lastRect.source[i] = source[i];
    }
    m_lastRect.color = color;
    // Copies the texture pointer set at this moment, so a later setPixelTexture does not alter the
    // recorded rectangle.
    m_lastRect.texture = m_pixelTexture;
    standInLog().add("context.fillRect");
}

} // namespace vxgl
