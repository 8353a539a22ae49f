// The swing controller (swing set) as far as the framework attaches and drives it: a block of 600
// slot records that the engine initialises from swing data ("SWGQ" data after its 18-byte head),
// a model object and an allocator; its frame step, the re-initialisation of every chain, the
// per-chain switch and the wind record (one sample per 1/60 s into a 600-entry ring). Building and
// solving the swing-bone chains belong to the model library and grow here with it; until then
// the operations record what they were given.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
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

    static constexpr uint32_t kWindSamples = 600;
    static constexpr float kWindSampleSeconds = 1.0f / 60.0f;

    // Steps every chain by dt; with reset the chains restart from their nodes first.
    void step(float dt, bool reset);
    // Every chain re-initialised from its node's current matrix.
    void resetNow();
    // Every chain marked for re-initialisation, its motion cleared.
    void markForReset();
    // Sets or clears the per-chain switch.
    void setChainsEnabled(bool enabled);
    // Records the wind for dt seconds of play: one sample per whole 1/60 s.
    void recordWind(const Vector4& wind, float dt, bool flag);

    const uint8_t* data;
    uint32_t length;
    void* modelObject;
    IMemoryAllocator* allocator;
    S_SWING_SLOT slots[kSlotCount];
    // What the frame operations did (the chains' solver replaces these).
    uint32_t stepCount;
    float lastStepTime;
    uint32_t lastStepReset;
    uint32_t resetNowCount;
    uint32_t markCount;
    uint32_t chainsDisabled;
    float windTime;
    uint32_t windHead;
    uint32_t windCount;
    float wind[kWindSamples][4];
};

} // namespace vxgl
