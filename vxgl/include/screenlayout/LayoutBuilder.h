// The layout builder: makes empty layouts at the start of their own object arena, and copies a
// built layout whole (textures, panes, groups, animation sections and the pane tree, in that
// order), which is how list views stamp out their rows from an item layout.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace vxgl::scl {

class CLayout;
class CLayoutSystem;
class CPaneBase;

namespace prvt {

struct S_LAYOUT_BUILDER {
    static constexpr uint64_t kDefaultObjectBytes = 204800;
    static constexpr uint32_t kDefaultContainerBytes = 102400;
    static constexpr int32_t kDesignWidth = 1920;
    static constexpr int32_t kDesignHeight = 1080;

    // Where each layout's arena is taken from.
    IMemoryAllocator* layoutAllocator = nullptr;
    // Where text boxes make their render targets; null: the layout system's device.
    CDX11GraphicsDevice* device = nullptr;
    // 1: new panes get pane flag 7.
    int32_t layoutOption = 0;
    uint8_t flag = 1;

    // An empty layout for system in an arena of objectBytes plus the layout object, growable
    // containers when growable; count 1, or null.
    CLayout* makeLayout(CLayoutSystem* system, uint64_t objectBytes, bool growable) const;
    // makeLayout with 204,800 object bytes, growable, its containers sized for the counts in a
    // container resource of 102,400 bytes; null when either cannot be made.
    CLayout* makeLayoutWithArena(CLayoutSystem* system, uint32_t textures, uint32_t panes, uint32_t groups,
                                 uint32_t sections) const;
    // A copy of source with its own panes, curves, groups and sections; source is not changed.
    // Null (nothing left behind) when memory runs out, a texture is refused or a group, section or
    // child names a pane or group the copy does not have.
    CLayout* cloneLayout(CLayout* source) const;
    // The size text boxes lay their text out for: 1920 x 1080, or the pane's own pair when it
    // draws its text directly.
    static void getDesignSize(const CPaneBase* pane, int32_t out[2]);
};

} // namespace prvt

} // namespace vxgl::scl
