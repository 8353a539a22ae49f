// The 16-bit index tables of model data (a skeleton's node-to-bone table, for one): a header
// whose fourth 16-bit word is the signed entry count, then the signed 16-bit entries from the
// seventh word (byte 12) on.
#pragma once

#include <cstdint>

namespace vxgl {

struct ShortIndexTable {
    static constexpr uint32_t kCountOffset = 6;
    static constexpr uint32_t kEntryOffset = 12;

    // Entry n sign-extended; -1 for a null table and for n outside 0 .. count - 1.
    static int32_t get(const void* table, int32_t n);
};

} // namespace vxgl
