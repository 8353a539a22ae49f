// The pane maker: creates panes of the four kinds in a layout's object memory (one block per pane
// holds the object, its world and local matrices and its name) and clones a pane into a layout,
// copying the source's state kind by kind. Made on the stack for one operation, then cleared.
#pragma once

#include <cstdint>

#include "screenlayout/LayoutObjectMemory.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace vxgl::scl {

class CLayout;
class CPaneBase;
class CTextConverter;
struct S_TEXT_ATTRIBUTES;

namespace prvt {

class CMemoryAllocatorRes;

struct S_PANE_MAKER {
    // Where text boxes make their render targets; null: the layout system's device.
    CDX11GraphicsDevice* device = nullptr;
    S_SHARED_MEMORY_ALLOCATOR* objectAllocator = nullptr;
    // Measures the text of cloned text boxes for their scroll control.
    CTextConverter* textConverter = nullptr;
    // 1: new panes get pane flag 7.
    int32_t layoutOption = -1;

    void init(CDX11GraphicsDevice* graphics, S_SHARED_MEMORY_ALLOCATOR* allocator, CTextConverter* converter,
              int32_t option);
    void clear();

    // Kind 0 null, 1 picture, 2 text box, 3 window, with count 1; null for another kind or when
    // memory runs out. A text box gets three render targets of its size (null where one cannot be
    // made).
    CPaneBase* createPane(uint8_t kind, const char* name, int16_t width, int16_t height, bool growable);
    // A pane of source's kind under name with source's state: placement, colours, its own clones
    // of source's curves (keys in resource), text, flags, part records, texture stages bound to
    // layout's textures of the same ids, window frame, text attributes and text controls. Not yet
    // in layout's pane list and without children; count 1, or null.
    CPaneBase* clonePane(CMemoryAllocatorRes* resource, CPaneBase* source, CLayout* layout, const char* name);
};

// A clone's text attributes: source's, but the clone keeps its own text offsets, edge mode and
// formatting flags.
void copyClonedTextAttributes(S_TEXT_ATTRIBUTES* to, const S_TEXT_ATTRIBUTES& from);

} // namespace prvt

} // namespace vxgl::scl
