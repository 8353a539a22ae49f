// The readers that only tests call of the light-propagation and tone-map parameters' shared
// tables, without taking a reference.
#include "LPVRecords.h"
#include "ToneMapRecords.h"

#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ToneMapParameter.h"

namespace vxgl {

CShaderParamBlock* CLPVParameter::peekSharedTable() {
    return lpvrecords::g_lpvTable;
}

CShaderParamBlock* CToneMapParameter::peekSharedTable() {
    return tonemaprecords::g_toneMapTable;
}

} // namespace vxgl
