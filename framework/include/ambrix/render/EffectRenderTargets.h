// The render targets the scene effects read besides the shared table (whose entry 4 is the light
// scene, the light-shaft source): the effect surfaces the effects are drawn into (a full-size one, and a
// half-size one with its own depth, chosen by the effect resolution mode of the effect service),
// and the second render-target table (entry 11 the background scene). Made by the render
// manager's set-up; game thread only. No references are taken: the owner keeps the targets alive
// while they are set.
#pragma once

#include <cstdint>

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
} // namespace vxgl

namespace ambrix {

inline constexpr int32_t kSecondRenderTargets = 16;
inline constexpr int32_t kSecondTargetBackgroundScene = 11;
// Frame times above this draw the effect layer at half size in effect-resolution mode 1.
inline constexpr float kEffectHalfSizeFrameTime = 0.03448276f;

// The full-size effect surface: one colour target the effects are drawn into over the scene's
// depth, cleared to opaque black.
class EffectSurface {
public:
    EffectSurface() = default;
    ~EffectSurface() { release(); }
    EffectSurface(const EffectSurface&) = delete;
    EffectSurface& operator=(const EffectSurface&) = delete;

    // One render target of the size and format with one mip level; false when it cannot be made.
    // With unorderedAccess (single-sampled only) the target is also made for unordered access, so
    // that a program may load its texels as a storage image.
    bool create(vxgl::CDX11GraphicsDevice* device, uint32_t width, uint32_t height, int32_t format, int32_t samples,
                uint32_t surfaceFlag, bool unorderedAccess = false);
    void release();
    // Pushes the target with the context's depth target; when pushed, the effect lists take the
    // full-size blend set. Answers whether the push succeeded.
    bool begin(vxgl::CDX11SynergisticGraphicsContext& context);
    void end(vxgl::CDX11SynergisticGraphicsContext& context);
    // Adds the surface over the whole screen (source times one plus destination times source alpha).
    void composite(vxgl::CDX11SynergisticGraphicsContext& context);
    vxgl::CDX11Texture* target() const { return m_target; }
    // Whether the target was made for unordered access.
    bool readsAsStorage() const { return m_target != nullptr && m_storage; }

private:
    vxgl::CDX11Texture* m_target = nullptr;
    bool m_storage = false;
};

// The half-size effect surface: a colour target and a depth target of its own, into which the
// scene depth is copied before the effects are drawn. It acts only while the resolution mode asks
// for the half size.
class EffectHalfSurface {
public:
    EffectHalfSurface() = default;
    ~EffectHalfSurface() { release(); }
    EffectHalfSurface(const EffectHalfSurface&) = delete;
    EffectHalfSurface& operator=(const EffectHalfSurface&) = delete;

    // Both targets of the size, one mip level each; false (and neither kept) when either cannot
    // be made.
    bool create(vxgl::CDX11GraphicsDevice* device, uint32_t width, uint32_t height, int32_t colourFormat,
                int32_t depthFormat, int32_t samples, uint32_t surfaceFlag);
    void release();
    // Only while the half size is in use for the frame time (otherwise true at once): copies the
    // scene depth into its depth target and pushes both; when pushed, the effect lists take the
    // half-size blend set.
    bool begin(vxgl::CDX11SynergisticGraphicsContext& context, float frameSeconds);
    void end(vxgl::CDX11SynergisticGraphicsContext& context, float frameSeconds);
    void composite(vxgl::CDX11SynergisticGraphicsContext& context);
    vxgl::CDX11Texture* colour() const { return m_colour; }
    vxgl::CDX11Texture* depth() const { return m_depth; }

private:
    vxgl::CDX11Texture* m_colour = nullptr;
    vxgl::CDX11Texture* m_depth = nullptr;
};

// The surfaces the render manager's effect step uses (null: none).
void setEffectSurfaces(EffectSurface* full, EffectHalfSurface* half);
EffectSurface* getEffectSurface();
EffectHalfSurface* getEffectHalfSurface();
vxgl::CDX11Texture* getEffectTargetFull();
vxgl::CDX11Texture* getEffectTargetHalf();

// The effect service's resolution mode: 0 never the half size, 1 while the frame time exceeds
// kEffectHalfSizeFrameTime, 2 always.
int32_t getEffectResolutionMode();
void setEffectResolutionMode(int32_t mode);
bool usesHalfEffectSurface(float frameSeconds);
// The colour target of the surface the mode picks for a frame of frameSeconds.
vxgl::CDX11Texture* getEffectTargetInUse(float frameSeconds);
// Whether target is the full-size surface's target made for unordered access: a pass drawn at the
// screen's size may then load each pixel's texel of it as a storage image.
bool isStorageReadableEffectTarget(const vxgl::CDX11Texture* target);

// Entry i of the second table; null outside it or when not set.
vxgl::CDX11Texture* getSecondRenderTarget(int32_t i);

} // namespace ambrix
