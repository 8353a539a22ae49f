// Entries of a value table built by buildValueTable, read by index, for the value tests and the
// value-table fuzzer.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectValue.h"

namespace effectvaluetest {

// Entry index of table (index below valueTableCount(table)).
inline const vxgl::S_EFFECT_VALUE_TABLE_ENTRY* valueTableEntry(const uint8_t* table, uint32_t index) {
    return reinterpret_cast<const vxgl::S_EFFECT_VALUE_TABLE_ENTRY*>(table + vxgl::kValueTableHeadBytes) +
           index;
}

} // namespace effectvaluetest
