// The executing context's render-target stack: pushing and popping target sets with their
// viewports and scissor rectangles, clears (whole targets on the GPU, parts drawn as a quad),
// copies of a colour target into another surface and the read-back of a target into a stream.
#include "vxgl/dx11/GraphicsContext.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/file/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vxgl {

namespace {

// Sampler keys of drawn copies: clamped, point-sampled for equal sizes, linear when scaling.
constexpr uint64_t kCopySamplerPoint = 0x300015;
// Uses the layout of the sampler setters: 0x15 is address code 1 for u, v and w, and 0x1400 is
// filter code 1 for magnification and minification with mip at 0. The point key has all three
// filter codes at 0.
constexpr uint64_t kCopySamplerLinear = 0x301415;
// About 1/255, so a colour byte of 255 becomes 1.0 and 128 becomes about 0.502.
constexpr float kByteToUnit = 0.003921569f;

// A {left, top, right, bottom} rectangle clipped to a surface of width x height.
S_SURFACE_RECT clipTargetRect(const S_SURFACE_RECT* rect, int32_t width, int32_t height) {
    // A missing rectangle means the whole surface. Each edge is clamped on its own, so {-10, 0,
    // 50, 40} on 32 x 32 becomes {0, 0, 32, 32}, and one fully outside collapses to zero width or
    // height.
    S_SURFACE_RECT out = rect ? *rect : S_SURFACE_RECT{0, 0, width, height};
    out.left = std::clamp(out.left, 0, width);
    out.right = std::clamp(out.right, 0, width);
    out.top = std::clamp(out.top, 0, height);
    out.bottom = std::clamp(out.bottom, 0, height);
    return out;
}

// Inverted rectangles count as empty too, since clamping does not swap their edges.
bool isEmptyTargetRect(const S_SURFACE_RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

} // namespace

// Without a frame colour nothing is pushed and the result is still true. popFrameTargets tests the
// same pointer, so the pair stays balanced as long as the frame surface is not changed in between.
bool CDX11GraphicsContext::pushFrameTargets(uint32_t clearFlags, uint32_t color, float depth, uint32_t stencil) {
    if (m_frameColor == nullptr)
        return true;
    CDX11Surface* colors[1] = {m_frameColor};
    return pushTargetsWithRects(colors, m_frameDepth, 1, nullptr, nullptr, clearFlags, color, depth, stencil);
}

void CDX11GraphicsContext::popFrameTargets(uint32_t flags) {
    if (m_frameColor != nullptr && m_setIndex >= 0)
        popRenderTargets(flags);
}

// Validates the surfaces and fills the next stack entry without touching the device. Every refusal
// comes before the index moves, so a null result leaves the stack as it was. The callers bind the
// set through finishPush.
S_RENDER_TARGET_SET* CDX11GraphicsContext::pushRenderTargetSet(CDX11Surface* const* colors, CDX11Surface* depth,
                                                               uint32_t count) {
    if (m_sets == nullptr || m_setIndex + 1 >= int32_t(m_config.renderTargetStackDepth))
        return nullptr;
    if (count > kMaxColorTargets) {
        reportIgnoredOnce(IgnoredInput::SlotOutOfRange, "more than 8 colour targets");
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (colors[i] == nullptr)
            return nullptr;
    // The first colour target sets the size, array size and multisample index the others must
    // match. In a depth-only set the depth surface takes that role, and a set with neither is
    // refused.
    CDX11Surface* reference = count > 0 ? colors[0] : depth;
    if (reference == nullptr)
        return nullptr;
    auto fits = [reference](const CDX11Surface* surface) {
        return surface->m_width == reference->m_width && surface->m_height == reference->m_height &&
               surface->m_arraySize == reference->m_arraySize &&
               surface->m_multisampleIndex == reference->m_multisampleIndex;
    };
    for (uint32_t i = 1; i < count; ++i)
        if (!fits(colors[i]))
            return nullptr;
    if (depth != nullptr && !fits(depth))
        return nullptr;
    S_RENDER_TARGET_SET& set = m_sets[++m_setIndex];
    set.colorCount = int32_t(count);
    set.viewportCount = 1;
    set.depth = depth;
    std::fill(std::begin(set.colors), std::end(set.colors), nullptr);
    // With a count of 0 the colors pointer may be null, as pushDepthTarget passes it; the range is
    // then empty.
    std::copy(colors, colors + count, set.colors);
    set.reference = reference;
    // On the immediate context the rectangles live on the reference surface, so they persist from
    // one push to the next and are shared by all sets that use that surface. Other contexts keep
    // them in the set itself and leave the surface untouched.
    if (m_immediate) {
        set.scissors = reference->m_scissors;
        set.viewports = reference->m_viewports;
    } else {
        set.scissors = set.storage[0];
        set.viewports = set.storage[1];
    }
    return &set;
}

// Copies the list and, if asked, replaces null entries with the target at the same index in the
// current set. A gap with no counterpart there fails the push.
bool CDX11GraphicsContext::pushWithDefaults(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count,
                                            bool fillColors) {
    CDX11Surface* chosen[kMaxColorTargets] = {};
    // Checked before the loop, because the local array has room for kMaxColorTargets entries only.
    if (count > kMaxColorTargets)
        return false;
    const S_RENDER_TARGET_SET* current = getCurrentSet();
    for (uint32_t i = 0; i < count; ++i) {
        chosen[i] = colors ? colors[i] : nullptr;
        if (chosen[i] == nullptr && fillColors) {
            if (current == nullptr || int32_t(i) >= current->colorCount)
                return false;
            chosen[i] = current->colors[i];
        }
    }
    return pushRenderTargetSet(chosen, depth, count) != nullptr;
}

// Common end of the push methods; the new set must already be on top. Targets are bound first,
// then the rectangles are set and applied, and the clear comes last because it takes its area from
// them.
void CDX11GraphicsContext::finishPush(bool resetViewport, uint32_t clearFlags, uint32_t color, float depth,
                                      uint32_t stencil) {
    S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    applyRenderTargets();
    // A set without depth passes -1, which makes the depth bias zero.
    updateDepthBias(set.depth ? set.depth->m_formatCode : -1);
    if (resetViewport) {
        set.viewports[0] = {0, 0, set.reference->m_width, set.reference->m_height};
        set.scissors[0] = set.viewports[0];
    }
    // A set starts with one active viewport, even if the reference surface kept rectangles for
    // more.
    set.viewportCount = 1;
    applyViewports();
    applyScissors();
    clear(clearFlags, color, depth, stencil);
}

bool CDX11GraphicsContext::pushColorTargets(CDX11Surface* const* colors, uint32_t count, bool resetViewport,
                                            uint32_t clearFlags, uint32_t color) {
    // Pending 2D primitives belong to the old targets and must be drawn before the stack changes.
    flushPrimitive2D();
    if (!pushWithDefaults(colors, nullptr, count, true))
        return false;
    // There is no depth surface in this set, so the depth and stencil values are only
    // placeholders.
    finishPush(resetViewport, clearFlags, color, 1.0f, 0);
    return true;
}

bool CDX11GraphicsContext::pushRenderTargets(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count,
                                             bool resetViewport, uint32_t clearFlags, uint32_t color, float depthValue,
                                             uint32_t stencil) {
    flushPrimitive2D();
    // A null depth means "keep the current one", which may itself be null. Without a current set
    // the push fails, even when all colours are given.
    if (depth == nullptr) {
        const S_RENDER_TARGET_SET* current = getCurrentSet();
        if (current == nullptr)
            return false;
        depth = current->depth;
    }
    if (!pushWithDefaults(colors, depth, count, true))
        return false;
    finishPush(resetViewport, clearFlags, color, depthValue, stencil);
    return true;
}

bool CDX11GraphicsContext::pushDepthTarget(CDX11Surface* depth, bool resetViewport, uint32_t clearFlags,
                                           float depthValue, uint32_t stencil) {
    flushPrimitive2D();
    if (depth == nullptr) {
        const S_RENDER_TARGET_SET* current = getCurrentSet();
        if (current == nullptr)
            return false;
        // If the current set has no depth either, this stays null and pushRenderTargetSet refuses
        // it, as there is no surface left to take the size from.
        depth = current->depth;
    }
    if (pushRenderTargetSet(nullptr, depth, 0) == nullptr)
        return false;
    finishPush(resetViewport, clearFlags, 0, depthValue, stencil);
    return true;
}

bool CDX11GraphicsContext::pushTargetsWithRects(CDX11Surface* const* colors, CDX11Surface* depth, uint32_t count,
                                                const S_SURFACE_VIEWPORT* viewport, const S_SURFACE_VIEWPORT* scissor,
                                                uint32_t clearFlags, uint32_t color, float depthValue,
                                                uint32_t stencil) {
    flushPrimitive2D();
    // Unlike the other colour pushes this one inherits nothing: a null colour is refused, and a
    // null depth means no depth.
    if (pushRenderTargetSet(colors, depth, count) == nullptr)
        return false;
    S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    // The two rectangles work only as a pair. With just one of them given, both are ignored and
    // finishPush resets to the full surface.
    if (viewport != nullptr && scissor != nullptr) {
        set.viewports[0] = *viewport;
        set.scissors[0] = *scissor;
    }
    finishPush(viewport == nullptr || scissor == nullptr, clearFlags, color, depthValue, stencil);
    return true;
}

// Removes the top set and binds the one below. With kPopCopyDepth it first copies the depth
// surface into its second resource, while the set still names that surface.
void CDX11GraphicsContext::popRenderTargets(uint32_t flags) {
    if (m_setIndex < 0) {
        reportIgnoredOnce(IgnoredInput::SlotOutOfRange, "pop of an empty render-target stack");
        return;
    }
    flushPrimitive2D();
    S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    CDX11Surface* depth = set.depth;
    if ((flags & kPopCopyDepth) != 0 && depth != nullptr && depth->m_secondResource != nullptr &&
        depth->m_texture != nullptr) {
        // The mip count is needed for the subresource index, which is mip + slice * mips. With 3
        // mips, slice 2 of mip 0 is subresource 6. A buffer counts as one mip.
        const uint32_t mips = depth->m_secondResource->isBuffer()
                                  ? 1
                                  : static_cast<platform::gpu::Texture2D*>(depth->m_secondResource)->GetDesc().MipLevels;
        const uint32_t slices = depth->m_arraySize >= 2 ? uint32_t(depth->m_arraySize) : 1;
        for (uint32_t slice = 0; slice < slices; ++slice) {
            const uint32_t subresource = slices > 1 ? slice * mips + uint32_t(depth->m_subresource)
                                                    : uint32_t(depth->m_subresource);
            // The same index addresses source and destination, so both resources need the same mip
            // and slice layout.
            m_context->CopySubresourceRegion(depth->m_secondResource, subresource, 0, 0, 0, depth->m_texture,
                                             subresource, nullptr);
        }
    }
    // Clearing the entry drops its surface pointers, so nothing stale is left above the new top.
    set = S_RENDER_TARGET_SET{};
    --m_setIndex;
    if (m_setIndex >= 0) {
        applyRenderTargets();
        // Only the first viewport and scissor come back; a caller that had set more has to set
        // them again.
        m_sets[m_setIndex].viewportCount = 1;
        applyViewports();
        applyScissors();
    } else {
        // No viewport is left. Zero keeps writePointSprite from computing a scale from the old
        // size.
        setViewportSize(0, 0);
    }
}

// Takes the top set off the stack without a flush, a depth copy or any binding. The device keeps
// its targets until the next push or pop binds others.
void CDX11GraphicsContext::dropRenderTargetSet() {
    if (m_setIndex < 0)
        return;
    m_sets[m_setIndex] = S_RENDER_TARGET_SET{};
    --m_setIndex;
}

// Clears each shader slot, in all stages, that views the given resource. D3D11 does not allow a
// subresource to be read and written as a target at once and would drop the view by itself,
// leaving m_views out of step.
void CDX11GraphicsContext::unbindTargetTexture(platform::gpu::Resource* resource) {
    if (resource == nullptr)
        return;
    for (int stage = 0; stage < kStages; ++stage)
        for (uint32_t slot = 0; slot < uint32_t(kSamplerSlots); ++slot) {
            platform::gpu::View* view = m_views[stage][slot];
            // Compares resources and not views, so another view of the same texture is found as
            // well. The slot loses its sampler key along with the view.
            if (view != nullptr && view->resource() == resource)
                setTextureView(stage, slot, nullptr, kNoSamplerKey);
        }
}

// Binds the top set. The textures are taken out of the shader slots first, as the device would
// otherwise see them as input and output at once.
void CDX11GraphicsContext::applyRenderTargets() {
    if (m_setIndex < 0)
        return;
    const S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    platform::gpu::View* views[kMaxColorTargets] = {};
    for (int32_t i = 0; i < set.colorCount; ++i) {
        views[i] = set.colors[i]->m_view;
        unbindTargetTexture(set.colors[i]->m_texture);
    }
    platform::gpu::View* depthView = nullptr;
    if (set.depth != nullptr) {
        depthView = set.depth->m_view;
        unbindTargetTexture(set.depth->m_texture);
    }
    const uint32_t count = uint32_t(set.colorCount);
    // Render targets and output UAVs share one slot range in D3D11, with the UAVs after the
    // targets. With 2 colours and a UAV count of 4, slots 2 and 3 are bound from entries 2 and 3.
    if (m_outputUavCount > count)
        m_context->OMSetRenderTargetsAndUnorderedAccessViews(count, views, depthView, count, m_outputUavCount - count,
                                                             m_outputUavs + count, nullptr);
    else
        m_context->OMSetRenderTargets(count, views, depthView);
    // Multisampling takes effect only if requested and if the targets have a multisample index
    // other than 0. m_multisample keeps the request, so a later multisampled set gets the bit
    // back.
    const bool multisample = m_multisample && set.reference->m_multisampleIndex != 0;
    m_rasterizerKey.bits = multisample ? m_rasterizerKey.bits | 16u : m_rasterizerKey.bits & ~16u;
    m_stateDirty |= STATE_DIRTY_RASTERIZER;
}

// Sends the active viewports of the top set, which must exist. The depth ranges come from the
// context and not from the set, so they carry over pushes and pops.
void CDX11GraphicsContext::applyViewports() {
    const S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    platform::gpu::Viewport viewports[kMaxViewports];
    for (uint32_t i = 0; i < set.viewportCount; ++i) {
        const S_SURFACE_VIEWPORT& rect = set.viewports[i];
        viewports[i] = {float(rect.x), float(rect.y), float(rect.width), float(rect.height), m_minDepths[i],
                        m_maxDepths[i]};
    }
    m_context->RSSetViewports(set.viewportCount, viewports);
    // The point scale follows the first viewport only.
    setViewportSize(float(set.viewports[0].width), float(set.viewports[0].height));
}

// Sends as many scissor rectangles as there are active viewports, no matter how many
// setScissorRects stored.
void CDX11GraphicsContext::applyScissors() {
    const S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    platform::gpu::Rect rects[kMaxViewports];
    for (uint32_t i = 0; i < set.viewportCount; ++i) {
        const S_SURFACE_VIEWPORT& rect = set.scissors[i];
        // The device wants edges rather than a size: {10, 20, 100, 50} becomes {10, 20, 110, 70}.
        rects[i] = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    }
    m_context->RSSetScissorRects(set.viewportCount, rects);
}

// Replaces the viewports of the top set. Does nothing without a set or with a count of 0.
void CDX11GraphicsContext::setViewports(uint32_t count, const S_VIEWPORT* viewports) {
    if (m_setIndex < 0 || viewports == nullptr || count == 0)
        return;
    if (count > kMaxViewports) {
        reportIgnoredOnce(IgnoredInput::SlotOutOfRange, "more than 16 viewports; the rest is ignored");
        count = kMaxViewports;
    }
    flushPrimitive2D();
    S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    for (uint32_t i = 0; i < count; ++i) {
        const S_VIEWPORT& viewport = viewports[i];
        set.viewports[i] = {viewport.x, viewport.y, viewport.width, viewport.height};
        // Each viewport also resets its scissor to the same area. A caller that wants a different
        // scissor has to set it after the viewport.
        set.scissors[i] = set.viewports[i];
        m_minDepths[i] = viewport.minDepth;
        m_maxDepths[i] = viewport.maxDepth;
    }
    set.viewportCount = count;
    applyViewports();
    applyScissors();
    // 2D drawing has its own transform, which is written again here while 2D mode is on.
    if (m_mode2D)
        writePrimitiveTransform();
}

void CDX11GraphicsContext::setViewport(const S_VIEWPORT& viewport) { setViewports(1, &viewport); }

void CDX11GraphicsContext::setScissorRects(uint32_t count, const S_SURFACE_VIEWPORT* rects) {
    if (m_setIndex < 0 || rects == nullptr)
        return;
    if (count > kMaxViewports) {
        reportIgnoredOnce(IgnoredInput::SlotOutOfRange, "more than 16 scissor rectangles; the rest is ignored");
        count = kMaxViewports;
    }
    flushPrimitive2D();
    // Rectangles past the active viewport count are stored but not sent yet, and those beyond this
    // call's count keep their old values.
    std::copy(rects, rects + count, m_sets[m_setIndex].scissors);
    applyScissors();
}

void CDX11GraphicsContext::setScissorRect(const S_SURFACE_VIEWPORT& rect) { setScissorRects(1, &rect); }

CDX11Surface* CDX11GraphicsContext::getRenderTarget(uint32_t index) const {
    const S_RENDER_TARGET_SET* set = getCurrentSet();
    return set != nullptr && index < uint32_t(set->colorCount) ? set->colors[index] : nullptr;
}

uint32_t CDX11GraphicsContext::getRenderTargetCount() const {
    const S_RENDER_TARGET_SET* set = getCurrentSet();
    return set ? uint32_t(set->colorCount) : 0;
}

CDX11Surface* CDX11GraphicsContext::getDepthTarget() const {
    const S_RENDER_TARGET_SET* set = getCurrentSet();
    return set ? set->depth : nullptr;
}

S_VIEWPORT CDX11GraphicsContext::getViewportAt(uint32_t index) const {
    const S_RENDER_TARGET_SET* set = getCurrentSet();
    // The index is checked against the array size and not against viewportCount, so an inactive
    // entry returns what was stored last.
    if (set == nullptr || index >= kMaxViewports)
        return {};
    const S_SURFACE_VIEWPORT& rect = set->viewports[index];
    return {rect.width, rect.height, rect.x, rect.y, m_minDepths[index], m_maxDepths[index]};
}

S_SURFACE_VIEWPORT CDX11GraphicsContext::getScissorAt(uint32_t index) const {
    const S_RENDER_TARGET_SET* set = getCurrentSet();
    return set != nullptr && index < kMaxViewports ? set->scissors[index] : S_SURFACE_VIEWPORT{};
}

// Clears the selected parts of the top set within the area from clearAreaOf, which depends on the
// scissor bit. An empty area or no set means no work.
void CDX11GraphicsContext::clear(uint32_t flags, uint32_t color, float depth, uint32_t stencil) {
    if ((flags & (CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL)) == 0 || m_setIndex < 0)
        return;
    const S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    const S_SURFACE_VIEWPORT area = clearAreaOf(set, (m_rasterizerKey.bits & 8u) != 0);
    if (area.width <= 0 || area.height <= 0)
        return;
    // The device's clear calls ignore viewport and scissor, so they fit only when the area covers
    // the whole surface. Anything smaller is drawn as a quad.
    if (area.x == 0 && area.y == 0 && area.width == set.reference->m_width && area.height == set.reference->m_height) {
        flushPrimitive2D();
        if ((flags & CLEAR_COLOR) != 0) {
            // Red is the lowest byte and alpha the highest, so 0xFF0000FF clears to opaque red.
            const float rgba[4] = {float(color & 0xFF) * kByteToUnit, float(color >> 8 & 0xFF) * kByteToUnit,
                                   float(color >> 16 & 0xFF) * kByteToUnit, float(color >> 24) * kByteToUnit};
            for (int32_t i = 0; i < set.colorCount; ++i)
                m_context->ClearRenderTargetView(set.colors[i]->m_view, rgba);
        }
        if ((flags & (CLEAR_DEPTH | CLEAR_STENCIL)) != 0 && set.depth != nullptr)
            m_context->ClearDepthStencilView(set.depth->m_view, flags >> 4 & 3, depth, uint8_t(stencil));
        return;
    }
    drawPartialClear(area, flags, color, depth, stencil);
}

// Clears part of the targets with a filled rectangle in 2D mode. It borrows the context's states
// for that and puts them back, so the caller sees no change apart from the cleared area. If 2D
// mode can't start, nothing is cleared.
void CDX11GraphicsContext::drawPartialClear(const S_SURFACE_VIEWPORT& area, uint32_t flags, uint32_t color,
                                            float depth, uint32_t stencil) {
    const bool entered = !m_mode2D;
    if (entered && !beginPrimitive2D())
        return;
    const uint32_t savedSelection = m_pixelSelection2D;
    CDX11HLPixelShader* savedCustom = m_customPixel2D;
    // The whole key is saved, which covers depth and stencil settings in one copy. The stencil
    // reference is not part of it and is saved apart.
    const S_DEPTH_STENCIL_KEY savedDepthStencil = m_depthStencilKey;
    const uint32_t savedReference = m_stencilReference;
    const bool savedAlphaTest = m_alphaTestEnable;
    const bool savedBlend = (m_blendKey.control & 1u) != 0;
    // Only depth or stencil: colour stays as it is (the quad is drawn with colour writes off).
    const bool colour = (flags & CLEAR_COLOR) != 0;
    const uint32_t savedWriteMask = m_blendKey.writeMasks;

    setPrimitivePixelShader(0, savedCustom);
    setAlphaTestEnable(false);
    setBlendEnable(0, false);
    if (!colour) {
        // The masks are zeroed directly and not through setColorWriteMask, so the m_colorWrite and
        // m_alphaWrite shadows keep the caller's values. The flush and the dirty bit therefore
        // have to be done by hand.
        flushPrimitive2D();
        m_blendKey.writeMasks = 0;
        m_stateDirty |= STATE_DIRTY_BLEND;
    }
    if ((flags & CLEAR_DEPTH) != 0) {
        setDepthFunc(7);
        setDepthWriteEnable(true);
        // D3D11 writes depth only while the depth test is enabled, so enabling writes alone would
        // leave the old values.
        setDepthEnable(true);
    } else {
        setDepthEnable(false);
    }
    if ((flags & CLEAR_STENCIL) != 0) {
        // The reference carries the clear value and both masks are 255, so the replace operation
        // below writes all eight bits of it.
        setStencilFunc(7, stencil & 0xFF, 255);
        setStencilOps(0, 0, 2);
        setStencilWriteMask(255);
        setStencilEnable(true);
    } else {
        setStencilEnable(false);
    }
    uint32_t z = 0;
    // The depth travels as raw float bits, for example 0x3F800000 for 1.0.
    std::memcpy(&z, &depth, 4);
    const float rect[4] = {float(area.x), float(area.y), float(area.x + area.width), float(area.y + area.height)};
    const float uv[4] = {0, 0, 1, 1};
    fillRect(rect, uv, color, z);
    const S_RENDER_TARGET_SET& set = m_sets[m_setIndex];
    // The remaining colour targets are bound alone, one after another, and get the same rectangle.
    // Depth and stencil were handled by the first quad, so they are turned off for these passes.
    if (colour && set.colorCount > 1) {
        flushPrimitive2D();
        setDepthEnable(false);
        setStencilEnable(false);
        for (int32_t i = 1; i < set.colorCount; ++i) {
            platform::gpu::View* view = set.colors[i]->m_view;
            m_context->OMSetRenderTargets(1, &view, nullptr);
            fillRect(rect, uv, color, z);
            // The quad has to be drawn before the next target is bound, or it would end up there.
            flushPrimitive2D();
        }
        // The loop left a single target bound; this restores the full set with its depth.
        applyRenderTargets();
    }
    flushPrimitive2D();
    // The saved keys are written back directly, bypassing the setters, so both dirty bits must be
    // set. The flush before makes sure that the last quad still used the clear states.
    m_depthStencilKey = savedDepthStencil;
    m_stencilReference = savedReference;
    m_blendKey.writeMasks = savedWriteMask;
    m_stateDirty |= STATE_DIRTY_DEPTH_STENCIL | STATE_DIRTY_BLEND;
    setBlendEnable(0, savedBlend);
    // Alpha test goes through its setter because it also has a shader constant to restore. The 2D
    // pixel shader is put back after it.
    setAlphaTestEnable(savedAlphaTest);
    setPrimitivePixelShader(savedSelection, savedCustom);
    if (entered)
        endPrimitive2D();
}

// Copies a part of a bound colour target into another surface. Equal size, format, view variant
// and multisample index allow a direct copy; anything else is drawn as a textured quad, which can
// scale and convert.
void CDX11GraphicsContext::copyRenderTarget(uint32_t index, const S_SURFACE_RECT* source, CDX11Surface* destination,
                                            const S_SURFACE_RECT* destinationRect) {
    flushPrimitive2D();
    CDX11Surface* target = getRenderTarget(index);
    if (target == nullptr || destination == nullptr || target->m_texture == nullptr ||
        destination->m_texture == nullptr)
        return;
    // Source and destination are clipped separately, which can change their ratio. A 200-wide
    // source cut to 100 and copied to 200 free pixels is no longer the same size and gets
    // stretched by 2.
    const S_SURFACE_RECT from = clipTargetRect(source, target->m_width, target->m_height);
    const S_SURFACE_RECT to = clipTargetRect(destinationRect, destination->m_width, destination->m_height);
    if (isEmptyTargetRect(from) || isEmptyTargetRect(to))
        return;
    const bool sameSize = from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top;
    if (sameSize && target->m_formatCode == destination->m_formatCode &&
        target->m_viewVariant == destination->m_viewVariant &&
        target->m_multisampleIndex == destination->m_multisampleIndex) {
        const platform::gpu::Box box{uint32_t(from.left), uint32_t(from.top), 0, uint32_t(from.right),
                                     uint32_t(from.bottom), 1};
        m_context->CopySubresourceRegion(destination->m_texture, uint32_t(destination->m_subresource),
                                         uint32_t(to.left), uint32_t(to.top), 0, target->m_texture,
                                         uint32_t(target->m_subresource), &box);
        return;
    }

    // Drawn: a shader view of the target made from its target view, kept on the surface.
    if (target->m_view == nullptr || m_services == nullptr)
        return;
    const platform::gpu::ViewDesc& targetDesc = target->m_view->desc();
    // The shader view is cached on the surface for one view variant. When the variant has changed,
    // the old view is released and a new one is made below.
    if (target->m_shaderView != nullptr && target->m_shaderViewVariant != uint8_t(target->m_viewVariant)) {
        target->m_shaderView->Release();
        target->m_shaderView = nullptr;
    }
    if (target->m_shaderView == nullptr) {
        platform::gpu::ViewDesc desc;
        // Format, mip and slice come from the target view, so the quad reads exactly what was
        // rendered. Only plain and array 2D views are supported; other dimensions end the copy
        // without drawing.
        desc.Format = targetDesc.Format;
        desc.MostDetailedMip = targetDesc.MostDetailedMip;
        desc.MipLevels = 1;
        bool array = false;
        if (targetDesc.Dimension == platform::gpu::kViewTexture2DArray) {
            desc.Dimension = platform::gpu::kViewTexture2DArray;
            desc.FirstArraySlice = targetDesc.FirstArraySlice;
            desc.ArraySize = 1;
            array = true;
        } else if (targetDesc.Dimension == platform::gpu::kViewTexture2D) {
            desc.Dimension = platform::gpu::kViewTexture2D;
        } else {
            return;
        }
        platform::gpu::View* view = nullptr;
        if (!platform::gpu::succeeded(
                m_services->getGpuDevice()->CreateShaderResourceView(target->m_texture, &desc, &view)))
            return;
        // The surface keeps this reference for later copies, and the variant stored next to it
        // tells when it is outdated.
        target->m_shaderView = view;
        target->m_shaderViewVariant = uint8_t(target->m_viewVariant);
        target->m_shaderViewArray = array;
    }

    const bool was2D = m_mode2D;
    // Needed only if the context was not in 2D mode, since the end of the method then puts these
    // two shaders back.
    CDX11HLVertexShader* previousVertex = static_cast<CDX11HLVertexShader*>(m_shaders[0]);
    CDX11HLPixelShader* previousPixel = static_cast<CDX11HLPixelShader*>(m_shaders[4]);
    if (was2D)
        endPrimitive2D();
    // Read before the push, because afterwards both getters would describe the destination.
    const S_VIEWPORT previousViewport = getViewportAt(0);
    const S_SURFACE_VIEWPORT previousScissor = getScissorAt(0);

    CDX11Surface* targets[1] = {destination};
    // The push also takes the source off the output, which must happen before it can be bound as a
    // texture. If it fails, 2D mode is resumed so that the caller finds the context as before.
    if (!pushTargetsWithRects(targets, nullptr, 1, nullptr, nullptr, 0, 0, 1.0f, 0)) {
        if (was2D)
            beginPrimitive2D();
        return;
    }
    uint8_t savedConstants[2][16] = {};
    for (int i = 0; i < 2; ++i) {
        const int stage = i == 0 ? 0 : 4;
        // Saves the first 16 bytes of constant buffer 0 for the vertex and pixel stages before 2D
        // mode starts. Shorter or absent buffers are skipped here and again at the restore.
        if (m_shadowData[stage][0] != nullptr && m_shadowSizes[stage][0] >= 16)
            std::memcpy(savedConstants[i], m_shadowData[stage][0], 16);
    }
    beginPrimitive2D();
    // Read after beginPrimitive2D, so these are the values of 2D mode itself. They are put back
    // before endPrimitive2D for the same reason.
    platform::gpu::View* savedView = m_views[4][kPrimitiveTextureSlot];
    const uint64_t savedKey = m_samplerKeys[4][kPrimitiveTextureSlot];
    CDX11HLVertexShader* savedOverride = m_vertexOverride2D;
    const uint32_t savedSelection = m_pixelSelection2D;
    CDX11HLPixelShader* savedCustom = m_customPixel2D;
    const bool savedBlend = (m_blendKey.control & 1u) != 0;
    const bool savedAlphaTest = m_alphaTestEnable;

    setTextureView(4, kPrimitiveTextureSlot, target->m_shaderView,
                   sameSize ? kCopySamplerPoint : kCopySamplerLinear);
    setPrimitiveVertexShader(nullptr);
    // An array view can't be read by a shader that declares a plain 2D texture, so it gets its own
    // program.
    if (target->m_shaderViewArray)
        setPrimitivePixelShader(5, m_pixelPrograms2D[kArrayCopyPixelProgram]);
    else
        setPrimitivePixelShader(3, savedCustom);
    setBlendEnable(0, false);
    setAlphaTestEnable(false);
    const float rect[4] = {float(to.left), float(to.top), float(to.right), float(to.bottom)};
    const float width = float(target->m_width);
    const float height = float(target->m_height);
    // Texture coordinates are fractions of the whole source. {16, 0, 48, 32} on 64 x 64 gives
    // {0.25, 0, 0.75, 0.5}.
    const float uv[4] = {float(from.left) / width, float(from.top) / height, float(from.right) / width,
                         float(from.bottom) / height};
    fillRect(rect, uv, 0xFFFFFFFFu, 0);
    // The quad must be drawn before the texture, shaders and states below are restored.
    flushPrimitive2D();

    setTextureView(4, kPrimitiveTextureSlot, savedView, savedKey);
    setPrimitiveVertexShader(savedOverride);
    setPrimitivePixelShader(savedSelection, savedCustom);
    setBlendEnable(0, savedBlend);
    setAlphaTestEnable(savedAlphaTest);
    endPrimitive2D();
    // The saved constants go back to the shadows; their dirty bits stay as they are.
    for (int i = 0; i < 2; ++i) {
        const int stage = i == 0 ? 0 : 4;
        if (m_shadowData[stage][0] != nullptr && m_shadowSizes[stage][0] >= 16)
            std::memcpy(m_shadowData[stage][0], savedConstants[i], 16);
    }
    popRenderTargets(0);
    // On the immediate context the destination may share its rectangles with the set below, and
    // the push has reset them. The viewport comes first because setting it overwrites the scissor.
    setViewport(previousViewport);
    setScissorRect(previousScissor);
    if (was2D) {
        beginPrimitive2D();
    } else {
        setVertexShader(previousVertex);
        setPixelShader(previousPixel);
    }
}

// Writes a colour target's texels to the stream and returns the result of readSurfaceTexels, or 0
// if the read can't start. It works on the immediate context only, as D3D11 does not let a
// deferred context map a resource for reading.
uint64_t CDX11GraphicsContext::readRenderTarget(IOutputStream* stream, uint32_t index, uint32_t rowBytes) {
    CDX11Surface* target = getRenderTarget(index);
    if (!m_immediate || stream == nullptr || target == nullptr || target->m_texture == nullptr ||
        m_services == nullptr)
        return 0;
    // Without the flush, 2D primitives still pending would be absent from the result.
    flushPrimitive2D();
    return readSurfaceTexels(m_services->getGpuDevice(), m_context, *target, stream, rowBytes);
}

} // namespace vxgl
