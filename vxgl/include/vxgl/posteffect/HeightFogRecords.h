// Twelve 32-byte records of the height-fog accessory, zero before start; the accessory fills them
// as the height-fog pass sets itself up.
#pragma once

#include <cstdint>

namespace vxgl {

struct S_HEIGHT_FOG_RECORD {
    uint64_t words[4];
};
static_assert(sizeof(S_HEIGHT_FOG_RECORD) == 32);
inline constexpr int kHeightFogRecordCount = 12;
S_HEIGHT_FOG_RECORD* heightFogRecords();

} // namespace vxgl
