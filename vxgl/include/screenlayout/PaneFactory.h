// Creation of panes by kind: one block per pane holds the object, its world and local matrices
// and its name, carved from the layout's object memory (the shared block while it has room, its
// allocator afterwards).
#pragma once

#include <cstdint>

#include "screenlayout/LayoutObjectMemory.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace vxgl::scl {

class CLayout;
class CPaneBase;

struct S_PANE_CREATION_CONTEXT {
    prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory = nullptr;
    int32_t layoutMode = 0;
    // Where text boxes make their render targets; null: the layout system's device.
    CDX11GraphicsDevice* device = nullptr;
};

// Kind 0 null, 1 picture, 2 text box, 3 window; null for another kind or when memory runs out.
// Pane flag bit 7 follows layout mode 1. The pane comes with a count of 1. A text box gets three
// render targets of its size (null where one cannot be made).
CPaneBase* createPane(const S_PANE_CREATION_CONTEXT& context, uint8_t kind, const char* name, int16_t width,
                      int16_t height, bool growable);

} // namespace vxgl::scl
