// The height-fog accessory's records in their state before start.
#include "vxgl/posteffect/HeightFogRecords.h"

namespace vxgl {

namespace {
S_HEIGHT_FOG_RECORD g_records[kHeightFogRecordCount] = {};
} // namespace

S_HEIGHT_FOG_RECORD* heightFogRecords() { return g_records; }

} // namespace vxgl
