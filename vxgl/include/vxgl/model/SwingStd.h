// The swing controller as far as the framework attaches it: a block of 600 slot records that the
// engine initialises from swing data ("SWGQ" data after its 18-byte head), a model object and an
// allocator. Building the swing-bone chains belongs to the model library and grows here with it;
// until then initialisation records what it was given.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

struct S_SWING_SLOT {
    int32_t bone;
    int32_t parent;
    float values[6];
};

struct CSwingStd {
    static constexpr uint32_t kSlotCount = 600;
    // Bytes of the swing file's head before the data the controller reads.
    static constexpr uint32_t kHeadBytes = 18;

    // Answers false for data too short to hold the head.
    static bool init(CSwingStd* controller, const uint8_t* data, uint32_t length, void* modelObject,
                     IMemoryAllocator* allocator);

    const uint8_t* data;
    uint32_t length;
    void* modelObject;
    IMemoryAllocator* allocator;
    S_SWING_SLOT slots[kSlotCount];
};

} // namespace vxgl
