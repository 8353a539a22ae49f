// Recording context stand-in.
#include "vxgl/graphics/PassContext.h"

#include <cstdarg>
#include <cstdio>

#include "vxgl/system/StandInLog.h"

namespace vxgl {

// Stands in for the GPU by keeping the latest pipeline state in members and writing calls, in
// order, as text to the shared log from standInLog(). Vertex streams, pixel textures and blend
// flags are remembered for slot or target 0 only; other indices show up just in the log. Render
// targets live on a stack that pushRenderTargets grows and popRenderTargets shrinks, with a
// separate bounded history of pushes. Two calls leave no log line: setVertexDeclaration, and
// binding the texture that slot 0 already holds.
void CDX11PassContext::resetRenderStates() {
    // Only these three values go back to zero. The depth test, depth write and blend settings, the
    // vertex stream and the bound texture carry over.
    m_cullMode = m_depthFunc = m_alphaTest = 0;
    standInLog().add("context.resetRenderStates");
}

void CDX11PassContext::setCullMode(int32_t mode) {
    m_cullMode = mode;
    standInLog().add("context.setCullMode(" + std::to_string(mode) + ")");
}

void CDX11PassContext::setDepthTestEnable(bool on) {
    m_depthTest = on;
    standInLog().add(std::string("context.setDepthTestEnable(") + (on ? "1" : "0") + ")");
}

void CDX11PassContext::setDepthWriteEnable(bool on) {
    m_depthWrite = on;
    standInLog().add(std::string("context.setDepthWriteEnable(") + (on ? "1" : "0") + ")");
}

void CDX11PassContext::setBlendEnable(int32_t target, bool on) {
    if (target == 0)
        m_blend0 = on;
    standInLog().add("context.setBlendEnable(" + std::to_string(target) + "," + (on ? "1" : "0") + ")");
}

void CDX11PassContext::setBlendMode(uint32_t packed) {
    m_blendMode = packed;
    standInLog().add("context.setBlendMode(" + std::to_string(packed) + ")");
}

void CDX11PassContext::setVertexDeclaration(const void* declaration) { m_declaration = declaration; }

void CDX11PassContext::setVertexStream(int32_t slot, const void* stream, uint32_t stride, uint32_t offset) {
    // The offset is logged but not stored, so only the log can tell two binds apart that differ in
    // nothing else.
    if (slot == 0) {
        m_stream = stream;
        m_stride = stride;
    }
    standInLog().add("context.setVertexStream(" + std::to_string(slot) + "," + std::to_string(stride) + "," +
                     std::to_string(offset) + ")");
}

void CDX11PassContext::drawPrimitive(int32_t type, uint32_t first, uint32_t count) {
    ++m_draws;
    standInLog().add("context.drawPrimitive(" + std::to_string(type) + "," + std::to_string(first) + "," +
                     std::to_string(count) + ")");
}

void CDX11PassContext::setDepthFunc(int32_t function) {
    m_depthFunc = function;
    standInLog().add("context.setDepthFunc(" + std::to_string(function) + ")");
}

void CDX11PassContext::setAlphaTestEnable(int32_t value) {
    m_alphaTest = value;
    standInLog().add("context.setAlphaTest(" + std::to_string(value) + ")");
}

void CDX11PassContext::beginEvent(const char* name) {
    // Events may nest. The counter is back at its earlier value once each begin has met its
    // endEvent.
    ++m_openEvents;
    standInLog().add(std::string("context.beginEvent(") + name + ")");
}

void CDX11PassContext::endEvent() {
    --m_openEvents;
    standInLog().add("context.endEvent");
}

void CDX11PassContext::setShaderProgram(const void*) { standInLog().add("context.setShaderProgram"); }

void CDX11PassContext::setPixelTexture(int32_t slot, const void* texture) {
    // The early return for a repeated texture skips the log line too, so the log counts real
    // changes on slot 0. Binding null passes through even when null is already bound, and other
    // slots are logged on each call.
    if (slot == 0) {
        // A texture already bound is not bound again.
        if (m_pixelTexture == texture && texture != nullptr)
            return;
        m_pixelTexture = texture;
    }
    standInLog().add("context.setPixelTexture(" + std::to_string(slot) + ")");
}

void CDX11PassContext::fillRect(const float destination[4], const float source[4], uint32_t color, uint32_t) {
    for (int i = 0; i < 4; ++i) {
        m_lastRect.destination[i] = destination[i];
        m_lastRect.source[i] = source[i];
    }
    m_lastRect.color = color;
    // The rectangle keeps the texture bound to slot 0 at this moment, so a later setPixelTexture
    // does not alter what was recorded.
    m_lastRect.texture = m_pixelTexture;
    standInLog().add("context.fillRect");
}

bool CDX11PassContext::pushRenderTargets(CDX11Texture* const* colors, CDX11Texture* depth,
                                                        int32_t count, uint32_t clearFlags, uint32_t clearColor,
                                                        float clearDepth, uint32_t clearStencil) {
    // A push is refused for a count outside 0 to kMaxColorTargets, for a missing array with a
    // positive count, or while requested refusals remain. With m_refusedPushes at 2, the next two
    // pushes return false and the third can succeed. A refusal leaves the stack as it was, so the
    // caller must not pop for it: that pop would take away an earlier set.
    if (count < 0 || count > kMaxColorTargets || (count > 0 && colors == nullptr) || m_refusedPushes > 0) {
        if (m_refusedPushes > 0)
            --m_refusedPushes;
        standInLog().add("context.pushRenderTargets refused");
        return false;
    }
    TargetSet set;
    // The pointers are copied out of the caller's array, which need not outlive the call. No
    // reference is taken here on the textures they point to.
    set.colors.assign(colors, colors + count);
    set.depth = depth;
    set.clearFlags = clearFlags;
    set.clearColor = clearColor;
    set.clearDepth = clearDepth;
    set.clearStencil = clearStencil;
    m_targetStack.push_back(set);
    // The history is a test aid; a long run keeps only its latest pushes.
    constexpr size_t kKeptPushes = 256;
    if (m_pushHistory.size() >= kKeptPushes)
        m_pushHistory.erase(m_pushHistory.begin());
    m_pushHistory.push_back(set);
    standInLog().add("context.pushRenderTargets(" + std::to_string(count) + "," + std::to_string(clearFlags) + ")");
    return true;
}

bool CDX11PassContext::pushColorTargets(CDX11Texture* const* colors, int32_t count,
                                                       uint32_t clearFlags) {
    // Goes through the full push, so the same refusals apply and a success needs its own pop. The
    // set has no depth target, and its clear values are colour 0, depth 1 and stencil 0.
    return pushRenderTargets(colors, nullptr, count, clearFlags, 0, 1.0f, 0);
}

void CDX11PassContext::popRenderTargets(uint32_t flags) {
    // A pop on an empty stack changes nothing but is still logged, which leaves an unbalanced
    // caller visible in the log.
    if (!m_targetStack.empty())
        m_targetStack.pop_back();
    standInLog().add("context.popRenderTargets(" + std::to_string(flags) + ")");
}

void CDX11PassContext::blitToTarget(int32_t target, const float*, const CDX11Texture* source,
                                                   const float*) {
    m_lastBlitSource = source;
    standInLog().add("context.blitToTarget(" + std::to_string(target) + ")");
}

void CDX11PassContext::beginEventf(const char* format, ...) {
    char name[256];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts the text to the buffer and terminates it, so a name longer than 255
    // characters is shortened, not overrun.
    std::vsnprintf(name, sizeof(name), format, arguments);
    va_end(arguments);
    beginEvent(name);
}

} // namespace vxgl
