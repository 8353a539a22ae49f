// The effect particles' collision system's set-up state.
#include "vxgl/effect/EffectCollisionSystem.h"

#include "vxgl/spatial/CollisionEngine.h"

#include <atomic>

namespace vxgl {

namespace {

std::atomic<bool> g_effectCollisionInitialized{false};
std::atomic<bool> g_effectCollisionOnEngine{false};

} // namespace

void CEffectCollisionSystem::initialize() {
    bool expected = false;
    if (!g_effectCollisionInitialized.compare_exchange_strong(expected, true))
        return;
    g_effectCollisionOnEngine.store(hasCollisionEngine());
}

bool CEffectCollisionSystem::isInitialized() { return g_effectCollisionInitialized.load(); }

CCollisionEngine* CEffectCollisionSystem::getCollisionEngine() {
    return g_effectCollisionOnEngine.load() ? getBvhContext() : nullptr;
}

void CEffectCollisionSystem::reset() {
    g_effectCollisionInitialized.store(false);
    g_effectCollisionOnEngine.store(false);
}

} // namespace vxgl
