// The library-wide drawing values the layout system publishes when it is created: the vertex
// layout of the display lists, the render flags and the instancing bone count. Display lists,
// graphics resources and renderers read them while they record and draw.
#pragma once

#include <cstdint>

namespace vxgl::scl {

struct S_LAYOUT_RENDER_SETTINGS {
    // 1: 44-byte vertices with an instance index, and sprites drawn in batches.
    uint8_t instancedVertex = 0;
    // Bit 1: interpolation colours pass through the 1/2.2 gamma curve; bit 2: vertex colours do.
    uint32_t renderFlags = 0;
    // The matrices the instanced shader variant holds: the largest batch.
    int32_t instancingBoneCount = 64;
};

inline constexpr uint32_t kRenderFlagGammaInterpolation = 1u << 1;
inline constexpr uint32_t kRenderFlagGammaVertices = 1u << 2;

const S_LAYOUT_RENDER_SETTINGS& getLayoutRenderSettings();
void setLayoutRenderSettings(const S_LAYOUT_RENDER_SETTINGS& settings);

} // namespace vxgl::scl
