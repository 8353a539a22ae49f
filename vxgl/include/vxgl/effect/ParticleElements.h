// The operations of the elements inside a particle system block as the particle effect calls
// them: the nodes (kind elements) go through the element operation table (EffectElement.h); the
// emitters, particle generators and field sets through the list operations here. The generators
// are the effect's spawners and default to the spawner code, the emitters to the emitter code, the
// field sets to the force-field code.
#pragma once

#include <cstdint>

#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectElement.h"

namespace vxgl {

struct S_PARTICLE_SYSTEM;

inline constexpr int32_t kEffectNodeKinds = kEffectElementKinds;
// Node flag: the node is simulated on the GPU.
inline constexpr uint32_t kEffectNodeFlagGpu = kElementFlagGpu;

struct S_PARTICLE_LIST_OPS {
    void (*initEmitter)(uint8_t* emitter, S_PARTICLE_SYSTEM* system);
    void (*updateEmitterLocator)(uint8_t* emitter, float dt);
    void (*updateEmission)(uint8_t* emitter, float dt);
    // amount particles now, plus the emitter's fractional remainder.
    void (*emit)(uint8_t* emitter, float amount, float frameTime);
    bool (*isEmitterActive)(const uint8_t* emitter);
    bool (*isEmitterFeedingGpu)(const uint8_t* emitter);
    void (*handleEmitterMessage)(uint8_t* emitter, uint32_t command, uint64_t* value);
    void (*initGenerator)(uint8_t* generator, S_PARTICLE_SYSTEM* system);
    void (*generatorMessage)(uint8_t* generator, uint32_t command, uint64_t* value);
    void (*emitAtGenerator)(uint8_t* generator, const S_EMIT_REQUEST& request);
    void (*initFieldSet)(uint8_t* fieldSet, S_PARTICLE_SYSTEM* system);
    void (*updateFieldSet)(uint8_t* fieldSet, float dt);
    void (*handleFieldSetMessage)(uint8_t* fieldSet, uint32_t command, uint64_t* value);
    // After a byte copy, before initEmitter; and when the effect goes. Null: nothing to do.
    void (*clearEmitterRuntime)(uint8_t* emitter);
    void (*releaseEmitter)(uint8_t* emitter);
};

const S_PARTICLE_LIST_OPS& particleListOps();
// Registers the element operations; null puts the logging stand-ins back.
void setParticleListOps(const S_PARTICLE_LIST_OPS* ops);

} // namespace vxgl
