// Creation of panes by kind: one block per pane holds the object, its world and local matrices
// and its name, carved from the layout's object memory (the shared block while it has room, its
// allocator afterwards).
#pragma once

#include <cstdint>

#include "screenlayout/LayoutObjectMemory.h"

namespace vxgl::scl {

class CLayout;
class CPaneBase;

struct S_PANE_CREATION_CONTEXT {
    prvt::S_LAYOUT_OBJECT_MEMORY* objectMemory = nullptr;
    int32_t layoutMode = 0;
};

// Kind 0 null, 1 picture, 2 text box, 3 window; null for another kind or when memory runs out.
// Pane flag bit 7 follows layout mode 1. The pane comes with a count of 1.
CPaneBase* createPane(const S_PANE_CREATION_CONTEXT& context, uint8_t kind, const char* name, int16_t width,
                      int16_t height, bool growable);

} // namespace vxgl::scl
