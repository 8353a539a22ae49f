// The particle systems' controls that only tests call: list operations and rotation sources put in
// place of the built-in ones (null: the built-in ones again).
#include "ParticleElementsRecords.h"
#include "ParticleRotationRecords.h"

namespace vxgl {

using namespace particlelistrecords;
using namespace rotationrecords;

void setParticleListOps(const S_PARTICLE_LIST_OPS* ops) {
    g_listOps.store(ops != nullptr ? ops : g_defaultListOps, std::memory_order_release);
}

void setRotationSourceOps(const S_ROTATION_SOURCE_OPS* ops) {
    g_sourceOps.store(ops != nullptr ? ops : g_defaultSourceOps, std::memory_order_release);
}

} // namespace vxgl
