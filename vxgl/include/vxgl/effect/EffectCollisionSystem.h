// The effect particles' collision system: set up once per process by the effect service's
// start-up, on the collision engine when one has been published by then. Particles collide only
// when it was set up on an engine; without one they pass through the scene.
#pragma once

namespace vxgl {

class CCollisionEngine;

class CEffectCollisionSystem {
public:
    // Sets the system up; calls after the first keep the first set-up.
    static void initialize();
    static bool isInitialized();
    // The collision engine the particles collide in: the published root when the set-up found
    // one, else null. Read at each call, so a root released since gives null.
    static CCollisionEngine* getCollisionEngine();
    // Back to the state before set-up, for a restart of the effect service in one process.
    static void reset();
};

} // namespace vxgl
