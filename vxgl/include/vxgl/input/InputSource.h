// An input source as the engine's diagnostics receive it from the framework's input: a
// reference-counted holder of the current keyboard state, text-input events and pointer position.
// The framework refreshes the records each frame; the head-up display hands sources to its pages.
#pragma once

#include "vxgl/input/KeyboardRecords.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CInputSource : public CSafeResource {
public:
    void destroySelf() override { delete this; }

    S_KEYBOARD_STATE keyboard;
    S_KEYBOARD_TEXT text;
    S_POINTER_STATE pointer;
};

} // namespace vxgl
