// The light-propagation parameters' reader that only tests call: the shared table, without taking
// a reference.
#include "LPVRecords.h"

#include "vxgl/shader/LPVParameter.h"

namespace vxgl {

CShaderParamBlock* CLPVParameter::peekSharedTable() {
    return lpvrecords::g_lpvTable;
}

} // namespace vxgl
