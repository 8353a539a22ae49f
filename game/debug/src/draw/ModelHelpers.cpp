// The sub-entry offset toggle over a model's part table.
#include "debug/draw/ModelHelpers.h"

#include <cstdint>

#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelTables.h"

namespace {

constexpr uint16_t kOffsetEntryKind = 1;
constexpr int32_t kOffset = 10000;

} // namespace

// Moves the values of matching entries into the range from kOffset upwards, or back. An offset
// already present is removed first, so repeated calls do not add up: 25 switched on becomes 10025,
// switched on again stays 10025, and switched off is 25 again.
void toggleSubEntryOffset(vxgl::S_MODEL_MESH_GROUP_TABLE* table, bool on) {
    if (table == nullptr)
        return;
    for (uint32_t g = 0; g < table->count; ++g) {
        vxgl::S_MODEL_MESH_GROUP* group = table->groups()[g];
        if (group == nullptr)
            continue;
        for (uint32_t e = 0; e < group->entryCount(); ++e) {
            vxgl::S_MODEL_MESH_ENTRY* entry = group->entries()[e];
            if (entry == nullptr || entry->meshKind != kOffsetEntryKind)
                continue;
            const int32_t value = int16_t(entry->value16);
            const int32_t sign = value < 0 ? -1 : 1;
            int32_t m = value & 0x7fff;
            // 10000..19999 is taken as already shifted, so unshifted values need to stay below
            // 10000 to survive the round trip.
            if (m > kOffset - 1 && m < 2 * kOffset)
                m -= kOffset;
            entry->value16 = uint16_t(int16_t((m + (on ? kOffset : 0)) * sign));
        }
    }
}

// A model without a part table passes null on, which the overload above ignores.
void toggleSubEntryOffset(vxgl::CModelData* model, bool on) {
    if (model == nullptr)
        return;
    // The table belongs to the loaded model; this tool edits it in place.
    toggleSubEntryOffset(const_cast<vxgl::S_MODEL_MESH_GROUP_TABLE*>(model->getModelPartTable()), on);
}
