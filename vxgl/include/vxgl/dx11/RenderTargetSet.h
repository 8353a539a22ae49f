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

// The area a clear of the set covers: viewport 0, cut by scissor 0 while scissoring is on. The
// executing context clears it, and the recording side decides from it whether that clear is
// drawn as a partial one.
inline S_SURFACE_VIEWPORT clearAreaOf(const S_RENDER_TARGET_SET& set, bool scissoring) {
    S_SURFACE_VIEWPORT area = set.viewports[0];
    if (!scissoring)
        return area;
    const S_SURFACE_VIEWPORT& scissor = set.scissors[0];
    if (area.x < scissor.x) {
        area.width -= scissor.x - area.x;
        area.x = scissor.x;
    }
    if (area.y < scissor.y) {
        area.height -= scissor.y - area.y;
        area.y = scissor.y;
    }
    area.width = area.width < scissor.width ? area.width : scissor.width;
    area.height = area.height < scissor.height ? area.height : scissor.height;
    return area;
}

// A viewport as callers exchange it.
struct S_VIEWPORT {
    int32_t width, height, x, y;
    float minDepth, maxDepth;
};

} // namespace vxgl
