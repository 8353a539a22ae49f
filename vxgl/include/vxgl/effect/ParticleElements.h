// The operations of the elements inside a particle system block as the particle effect calls
// them: one row of node operations per node kind (0 to 12), and the operations of emitters,
// particle generators and field sets. The rows built here count their calls and log them, and
// answer "nothing alive, nothing created"; the element code registers its rows over them, so the
// particle effect's callers never change.
#pragma once

#include <cstdint>

#include "vxgl/effect/Effect.h"

namespace vxgl {

struct S_PARTICLE_SYSTEM;

inline constexpr int32_t kEffectNodeKinds = 13;
// Node flag: the node is simulated on the GPU.
inline constexpr uint32_t kEffectNodeFlagGpu = 0x200;

// The node operations the particle effect calls, by their number in the node operation row.
enum EffectNodeOp : int32_t {
    NODE_OP_UPDATE = 3,
    NODE_OP_PREPARE_DRAW = 4,
    NODE_OP_IS_ACTIVE = 9,
    NODE_OP_CREATE_RESOURCES = 15,
    NODE_OP_RELEASE_RESOURCES = 16,
    NODE_OP_SET_RESOURCE = 19,
    NODE_OP_CLEAR_RUNTIME = 20,
    NODE_OP_DRAW_FOR_PASS = 27,
    NODE_OP_DRAW = 28,
    // Not in the row's numbering: initialisation, freeing the particle storage, the counts, the
    // message handler, the two emission hand-overs and the collision removal.
    NODE_OP_INIT = 31,
    NODE_OP_FREE_STORAGE,
    NODE_OP_COUNTS,
    NODE_OP_MESSAGE,
    NODE_OP_COMMIT_PENDING,
    NODE_OP_COMMIT_CURRENT,
    NODE_OP_REMOVE_COLLISION,
    kEffectNodeOpCount,
};

struct S_EFFECT_NODE_OPS {
    void (*init)(uint8_t* node);
    void (*clearRuntime)(uint8_t* node);
    bool (*createResources)(uint8_t* node, IMemoryAllocator* allocator, void* shaderOps);
    void (*releaseResources)(uint8_t* node, IMemoryAllocator* allocator);
    void (*update)(uint8_t* node, float dt, int32_t flag);
    void (*freeStorage)(uint8_t* node);
    // Adds the node's live particles and capacity (children included).
    void (*counts)(const uint8_t* node, int32_t* live, int32_t* capacity);
    bool (*isActive)(const uint8_t* node);
    void (*prepareDraw)(uint8_t* node, void* first, void* second);
    void (*setResource)(uint8_t* node, void* resource);
    void (*message)(uint8_t* node, uint32_t code, uint64_t* value);
    void (*commitPending)(uint8_t* node);
    void (*commitCurrent)(uint8_t* node);
    bool (*drawForPass)(uint8_t* node, void* context, int32_t pass);
    void (*draw)(uint8_t* node, void* context);
    void (*removeCollision)(uint8_t* node);
};

// The row of a node kind (0..12; the block verifier refuses other kinds).
const S_EFFECT_NODE_OPS& effectNodeOps(int32_t kind);
// Registers a kind's row; null puts the counting row back.
void setEffectNodeOps(int32_t kind, const S_EFFECT_NODE_OPS* row);
// Calls the counting rows took, by kind and operation.
int64_t effectNodeCallCount(int32_t kind, EffectNodeOp op);
void resetEffectNodeCallCounts();

struct S_PARTICLE_LIST_OPS {
    void (*initEmitter)(uint8_t* emitter, S_PARTICLE_SYSTEM* system);
    void (*updateEmitterLocator)(uint8_t* emitter, float dt);
    void (*updateEmission)(uint8_t* emitter, float dt);
    // count particles now, plus the emitter's fractional remainder.
    void (*emit)(uint8_t* emitter, int32_t count, float dt);
    bool (*isEmitterActive)(const uint8_t* emitter);
    bool (*isEmitterFeedingGpu)(const uint8_t* emitter);
    void (*handleEmitterMessage)(uint8_t* emitter, uint32_t command, uint64_t* value);
    void (*initGenerator)(uint8_t* generator, S_PARTICLE_SYSTEM* system);
    void (*generatorMessage)(uint8_t* generator, uint32_t command, uint64_t* value);
    void (*emitAtGenerator)(uint8_t* generator, const S_EMIT_REQUEST& request);
    void (*initFieldSet)(uint8_t* fieldSet, S_PARTICLE_SYSTEM* system);
    void (*updateFieldSet)(uint8_t* fieldSet, float dt);
    void (*handleFieldSetMessage)(uint8_t* fieldSet, uint32_t command, uint64_t* value);
};

const S_PARTICLE_LIST_OPS& particleListOps();
// Registers the element operations; null puts the logging stand-ins back.
void setParticleListOps(const S_PARTICLE_LIST_OPS* ops);

} // namespace vxgl
