// The effect collision system's reader that only tests call: the collision engine it runs on (null
// when it runs on none).
#include "EffectCollisionRecords.h"

#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace vxgl {

CCollisionEngine* CEffectCollisionSystem::getCollisionEngine() {
    return effectcollisionrecords::g_effectCollisionOnEngine.load() ? getBvhContext() : nullptr;
}

} // namespace vxgl
