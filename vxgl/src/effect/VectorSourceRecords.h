// The vector sources' four external slots that VectorSource.cpp keeps: each slot's provider and
// context (by default a copy of the slot's zero vector). Private to the engine: slot sources read
// them, and the tests' control (tests/support/vxgl) installs providers of its own.
#pragma once

#include "vxgl/effect/VectorSource.h"

namespace vxgl::vectorslotrecords {

struct srcVectorSlot {
    VectorSlotProvider provider;
    void* context;
};

extern float g_srcZeroContexts[kVectorSlots][4];
extern srcVectorSlot g_srcSlots[kVectorSlots];

// The default provider: the context's four floats.
void srcCopyContext(float out[4], const float*, void* context);

} // namespace vxgl::vectorslotrecords
