// The vector sources' control that only tests call: a provider installed in an external slot (null:
// the slot's zero vector again).
#include "VectorSourceRecords.h"

namespace vxgl {

using namespace vectorslotrecords;

void setVectorSlot(int32_t slot, VectorSlotProvider provider, void* context) {
    if (slot < 0 || slot >= kVectorSlots)
        return;
    g_srcSlots[slot] = provider != nullptr ? srcVectorSlot{provider, context} : srcVectorSlot{srcCopyContext, g_srcZeroContexts[slot]};
}

} // namespace vxgl
