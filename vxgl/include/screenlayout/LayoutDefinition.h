// What a screen layout is made of, as the layout file describes it: its panes in pane order (the
// first is the root) and its animation tags, each with a frame range and the panes it drives.
// The layout object is built from it; the layout file reader fills it from a layout file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screenlayout/PaneBase.h"

namespace vxgl::scl {

struct S_SCL_PANE_DEFINITION {
    std::string name;
    uint8_t kind = CPaneBase::KIND_NULL;
    bool hidden = false;
};

struct S_SCL_ANIMATION_TAG_DEFINITION {
    std::string name;
    uint16_t startFrame = 0;
    uint16_t endFrame = 0;
    // Names of the panes the animation drives.
    std::vector<std::string> panes;
};

struct S_SCL_LAYOUT_DEFINITION {
    std::vector<S_SCL_PANE_DEFINITION> panes;
    std::vector<S_SCL_ANIMATION_TAG_DEFINITION> animationTags;
};

} // namespace vxgl::scl
