// The mesh ray walk's switch that only tests set: whether the walk may test eight triangles at a
// time.
#include "MeshRayRecords.h"

#include "vxgl/collision/MeshRayIndex.h"

namespace vxgl {

void allowMeshRayEightLanes(bool allow) {
    meshrayrecords::g_eightLanesAllowed.store(allow, std::memory_order_relaxed);
}

} // namespace vxgl
