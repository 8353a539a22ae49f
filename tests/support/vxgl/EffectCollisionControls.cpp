// The effect collision system's reader and control that only tests call: the collision engine it
// runs on (null when it runs on none), and a node's collision callback written in its record.
#include "EffectCollisionRecords.h"

#include <cstring>

#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace vxgl {

CCollisionEngine* CEffectCollisionSystem::getCollisionEngine() {
    return effectcollisionrecords::g_effectCollisionOnEngine.load() ? getBvhContext() : nullptr;
}

void setNodeCollisionCallback(uint8_t* node, EffectCollisionCallback callback) {
    std::memcpy(node + kElementCollisionCallback, &callback, sizeof callback);
}

} // namespace vxgl
