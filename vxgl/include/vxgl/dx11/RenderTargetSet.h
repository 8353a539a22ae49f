// One level of a graphics context's render-target stack: the colour and depth surfaces bound
// together, and where its viewports and scissor rectangles live. On the immediate context they
// live in the reference surface itself, so a surface keeps the rectangles it was last used with;
// a deferred context keeps them in the record.
#pragma once

#include "vxgl/dx11/Surface.h"

#include <cstdint>

namespace vxgl {

inline constexpr uint32_t kMaxColorTargets = 8;
inline constexpr uint32_t kMaxViewports = 16;

struct S_RENDER_TARGET_SET {
    int32_t colorCount;
    uint32_t viewportCount;
    CDX11Surface* depth;
    CDX11Surface* colors[kMaxColorTargets];
    // The first colour target, or the depth surface when there is none: gives the whole-target
    // size and the multisample index.
    CDX11Surface* reference;
    S_SURFACE_VIEWPORT* scissors;
    S_SURFACE_VIEWPORT* viewports;
    S_SURFACE_VIEWPORT storage[2][kMaxViewports];
};

// A viewport as callers exchange it.
struct S_VIEWPORT {
    int32_t width, height, x, y;
    float minDepth, maxDepth;
};

} // namespace vxgl
