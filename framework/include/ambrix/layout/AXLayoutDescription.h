// What a screen layout is made of, as the layout system's catalogue describes it: its panes in
// pane order (the first is the root, the others hang under it) and its animations, each with a
// frame range and the panes it drives. The layout system builds real layouts from it through the
// same calls the layout file loader makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrix {

struct AXLayoutPaneDescription {
    std::string name;
    uint8_t kind = 0;  // 0 null, 1 picture, 2 text box, 3 window
    bool hidden = false;
    // The pane this one hangs under (an earlier pane of the list); empty: the layout's root.
    std::string parent;
};

struct AXLayoutAnimationDescription {
    std::string name;
    uint16_t startFrame = 0;
    uint16_t endFrame = 0;
    // Names of the panes the animation drives.
    std::vector<std::string> panes;
};

struct AXLayoutDescription {
    std::vector<AXLayoutPaneDescription> panes;
    std::vector<AXLayoutAnimationDescription> animationTags;
};

} // namespace ambrix
