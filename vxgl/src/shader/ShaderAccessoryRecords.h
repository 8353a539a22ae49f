// The shader accessories' start-up table that ShaderAccessoryRegistry.cpp keeps: the registration
// and shared-parameter steps in the order the start-up takes them. Private to the engine: the
// start-up walks it, and the tests' reader of the order (tests/support/vxgl) looks at it.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl::accessoryrecords {

// One step: a registration (name, function; a null function is a place whose creator is not
// built yet or comes from a higher layer) or a shared-parameter action (no name).
struct Step {
    const char* name;
    void (*registerCreator)();
    void (*action)(IMemoryAllocator* heap);
};

extern Step g_steps[];
extern const uint32_t g_stepCount;

} // namespace vxgl::accessoryrecords
