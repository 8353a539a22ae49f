// The effect surfaces and the second render-target table.
#include "ambrix/render/EffectRenderTargets.h"

#include "ambrix/model/AXEffectService.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace ambrix {

namespace {

// Plain pointers set through setEffectSurfaces. Nothing here deletes the objects behind them, so
// whoever registers a surface must keep it alive until it is replaced or cleared with null.
EffectSurface* g_effectSurface = nullptr;
EffectHalfSurface* g_effectHalfSurface = nullptr;
vxgl::CDX11Texture* g_secondTargets[kSecondRenderTargets] = {};

// Colour only, opaque black, depth 1, stencil 0.
constexpr uint32_t kSurfaceClearFlags = 15;
// Black with alpha 1 is neutral in the composite: over a destination of 0.5, an untouched pixel
// gives 0 + 0.5 * 1 = 0.5. A pixel holding colour 0.3 and alpha 0.25 gives 0.3 + 0.5 * 0.25 =
// 0.425.
constexpr uint32_t kSurfaceClearColour = 0xFF000000u;
// Source times one plus destination times source alpha.
constexpr uint32_t kCompositeBlend = 0x441100;
constexpr int32_t kDepthAlways = 7;

// Takes the pointer by reference so the caller's own member is nulled after the release. A second
// call on the same member then does nothing.
void dropTarget(vxgl::CDX11Texture*& target) {
    if (target != nullptr)
        target->release();
    target = nullptr;
}

// A full-screen program for the built-in fill shader (textured fill).
constexpr uint32_t kCompositeProgramKind = 3;

// Blends the target over whatever is bound as render target 0. The surface's own targets must
// therefore be popped first, or the texture would be drawn into itself. With no target bound, it
// returns before touching any state.
void compositeTarget(vxgl::CDX11SynergisticGraphicsContext& context, vxgl::CDX11Texture* target) {
    vxgl::CDX11Surface* colour = context.getRenderTarget(0);
    if (colour == nullptr)
        return;
    // The composite starts from the reset states (cull mode 1 among them) inside a saved render
    // state, and leaves the reset states behind it.
    context.resetRenderStates();
    context.pushRenderState();
    // Read after the reset, so the value put back below is the one in force at this point, not the
    // one the caller had before the composite.
    const bool blend = context.getRecordCache().blendEnable[0];
    context.setDepthTestEnable(false);
    context.setDepthFunc(kDepthAlways);
    context.setDepthWriteEnable(false);
    context.setAlphaTestEnable(false);
    context.setBlendEnable(0, true);
    context.setBlendMode(kCompositeBlend);
    context.setShaderProgram(kCompositeProgramKind, nullptr);
    context.setPixelTexture(0, &target->getData());
    // The rectangle takes the destination's size while the UVs span the whole source, so a smaller
    // source is stretched to fit: 960x540 drawn to 1920x1080 covers 2x2 pixels per texel.
    const int32_t screen[4] = {0, 0, int32_t(colour->getWidth()), int32_t(colour->getHeight())};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    context.fillRectFromRect(screen, uv, 0xFFFFFFFFu, 0.0f);
    // Unbinds the source, because Direct3D 11 does not allow a texture to be a shader input and a
    // render target at once, and the next begin binds it as a target again.
    context.setPixelTexture(0, nullptr);
    context.setShaderProgram(kCompositeProgramKind, nullptr);
    context.setBlendEnable(0, blend);
    context.popRenderState();
    context.resetRenderStates();
}

} // namespace

// ---- the full-size surface ----

bool EffectSurface::create(vxgl::CDX11GraphicsDevice* device, uint32_t width, uint32_t height, int32_t format,
                           int32_t samples, uint32_t surfaceFlag, bool unorderedAccess) {
    // Any earlier target goes first, so a failed create leaves the surface without one rather than
    // with the old one.
    release();
    if (device == nullptr)
        return false;
    // Storage access is kept only for a sample count of 0: a request with samples 4 stores false,
    // and the target is then created without it.
    m_storage = unorderedAccess && samples == 0;
    m_target = device->createRenderTargetEx(width, height, 1, format, samples, surfaceFlag, m_storage, 0, false);
    return m_target != nullptr;
}

void EffectSurface::release() {
    dropTarget(m_target);
    m_storage = false;
}

// Returns true only when the targets were pushed, and end pops without checking, so call end only
// after a successful begin.
bool EffectSurface::begin(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (m_target == nullptr)
        return false;
    // The effects keep testing against the scene's depth: the current set's depth target stays.
    vxgl::CDX11Surface* colours[1] = {m_target->getSurface(0)};
    // With no current set, the surface is bound without depth. Otherwise Direct3D 11 needs the
    // colour target to match that depth target in size and sample count.
    const vxgl::S_RENDER_TARGET_SET* current = context.getRenderTargetSet();
    if (colours[0] == nullptr ||
        !context.pushRenderTargets(colours, current != nullptr ? current->depth : nullptr, 1, true, kSurfaceClearFlags,
                                   kSurfaceClearColour, 1.0f, 0))
        return false;
    applyDefaultEffectBlendTables(0);
    return true;
}

void EffectSurface::end(vxgl::CDX11SynergisticGraphicsContext& context) {
    context.popRenderTargets(0);
}

void EffectSurface::composite(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (m_target == nullptr)
        return;
    context.beginEventf("composite surface");
    compositeTarget(context, m_target);
    context.endEvent();
}

// ---- the half-size surface ----

bool EffectHalfSurface::create(vxgl::CDX11GraphicsDevice* device, uint32_t width, uint32_t height,
                               int32_t colourFormat, int32_t depthFormat, int32_t samples, uint32_t surfaceFlag) {
    release();
    if (device == nullptr)
        return false;
    m_colour = device->createRenderTarget(width, height, 1, colourFormat, samples, surfaceFlag);
    m_depth = device->createRenderTarget(width, height, 1, depthFormat, samples, surfaceFlag);
    // Colour and depth exist together or not at all. If only one was created, release drops it and
    // skips the null one.
    if (m_colour == nullptr || m_depth == nullptr) {
        release();
        return false;
    }
    m_depth->setFilters(0, 0, 0);
    m_depth->switchShaderView(0);
    return true;
}

void EffectHalfSurface::release() {
    dropTarget(m_colour);
    dropTarget(m_depth);
}

// True does not always mean that targets were pushed: when the frame does not use the half
// surface, it returns true and leaves the bindings alone.
bool EffectHalfSurface::begin(vxgl::CDX11SynergisticGraphicsContext& context, float frameSeconds) {
    if (!usesHalfEffectSurface(frameSeconds))
        return true;
    if (m_colour == nullptr || m_depth == nullptr)
        return false;
    // The copy is made before the push, while the depth target is not yet bound by this surface.
    copyDepthToDepthSurface(m_depth->getSurface(0));
    vxgl::CDX11Surface* colours[1] = {m_colour->getSurface(0)};
    if (colours[0] == nullptr || !context.pushRenderTargets(colours, m_depth->getSurface(0), 1, true, kSurfaceClearFlags,
                                                            kSurfaceClearColour, 1.0f, 0))
        return false;
    applyServiceEffectBlendTables(0);
    return true;
}

// Repeats the test made in begin instead of remembering its result. Pass the same frameSeconds and
// leave the effect mode unchanged in between, or the push and the pop may not pair up.
void EffectHalfSurface::end(vxgl::CDX11SynergisticGraphicsContext& context, float frameSeconds) {
    if (usesHalfEffectSurface(frameSeconds))
        context.popRenderTargets(0);
}

// Makes no frame-time test, unlike begin and end: it draws whenever the colour target exists, so
// the choice to composite lies with the caller.
void EffectHalfSurface::composite(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (m_colour != nullptr)
        compositeTarget(context, m_colour);
}

// ---- the surfaces in use ----

void setEffectSurfaces(EffectSurface* full, EffectHalfSurface* half) {
    g_effectSurface = full;
    g_effectHalfSurface = half;
}

EffectSurface* getEffectSurface() { return g_effectSurface; }
EffectHalfSurface* getEffectHalfSurface() { return g_effectHalfSurface; }

// Asks the surface on each call, so a target recreated by create is picked up without registering
// the surface again. Null means no surface or no target.
vxgl::CDX11Texture* getEffectTargetFull() {
    return g_effectSurface != nullptr ? g_effectSurface->target() : nullptr;
}

vxgl::CDX11Texture* getEffectTargetHalf() {
    return g_effectHalfSurface != nullptr ? g_effectHalfSurface->colour() : nullptr;
}

// The mode is held by the effect frame functions. No copy is kept here that could fall out of
// step.
int32_t getEffectResolutionMode() { return getEffectFrameMode(); }
void setEffectResolutionMode(int32_t mode) { setEffectFrameMode(mode); }

bool usesHalfEffectSurface(float frameSeconds) {
    return isEffectFrameSlowAt(frameSeconds);
}

vxgl::CDX11Texture* getEffectTargetInUse(float frameSeconds) {
    return usesHalfEffectSurface(frameSeconds) ? getEffectTargetHalf() : getEffectTargetFull();
}

// Compares by identity with the registered full-size target, so the half-size colour target gives
// false. The null test comes first because a surface without a target would otherwise match a null
// argument.
bool isStorageReadableEffectTarget(const vxgl::CDX11Texture* target) {
    return target != nullptr && g_effectSurface != nullptr && target == g_effectSurface->target() &&
           g_effectSurface->readsAsStorage();
}

// An index outside 0 to kSecondRenderTargets - 1, negatives included, gives null, as does an empty
// slot.
vxgl::CDX11Texture* getSecondRenderTarget(int32_t i) {
    return i >= 0 && i < kSecondRenderTargets ? g_secondTargets[i] : nullptr;
}

} // namespace ambrix
