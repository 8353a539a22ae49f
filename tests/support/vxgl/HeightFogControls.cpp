// The height fog's reset that only tests call: the process-wide description back to its start.
#include "HeightFogRecords.h"

namespace vxgl {

using namespace heightfogrecords;

void CHeightFogAccessory::resetStateForTests() { g_heightFogState = S_HEIGHT_FOG_STATE{}; }

} // namespace vxgl
