// The default list operations: the generators are spawners; the emitter and field-set operations
// log their calls until the particle code registers its own.
#include "vxgl/effect/ParticleElements.h"

#include <atomic>

#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/system/StandInLog.h"

namespace vxgl {
namespace {

void note(const char* line) { standInLog().add(line); }

void emitAtSpawner(uint8_t* spawner, const S_EMIT_REQUEST& request) {
    S_SPAWN_BURST burst;
    burst.count = request.count;
    burst.flags = request.flags & 3;
    burst.source = (request.flags & 2) != 0 ? request.transform.raw() : request.position.raw();
    spawnBurst(spawner, burst);
}

const S_PARTICLE_LIST_OPS kDefaultListOps = {
    [](uint8_t*, S_PARTICLE_SYSTEM*) { note("particle initEmitter"); },
    [](uint8_t*, float) { note("particle updateEmitterLocator"); },
    [](uint8_t*, float) { note("particle updateEmission"); },
    [](uint8_t*, int32_t, float) { note("particle emit"); },
    [](const uint8_t*) { return false; },
    [](const uint8_t*) { return false; },
    [](uint8_t*, uint32_t, uint64_t*) { note("particle handleEmitterMessage"); },
    [](uint8_t* g, S_PARTICLE_SYSTEM*) { resetSpawner(g); },
    [](uint8_t* g, uint32_t command, uint64_t* value) { handleSpawnerMessage(g, command, value); },
    emitAtSpawner,
    [](uint8_t*, S_PARTICLE_SYSTEM*) { note("particle initFieldSet"); },
    [](uint8_t*, float) { note("particle updateFieldSet"); },
    [](uint8_t*, uint32_t, uint64_t*) { note("particle handleFieldSetMessage"); },
};

std::atomic<const S_PARTICLE_LIST_OPS*> g_listOps{&kDefaultListOps};

} // namespace

const S_PARTICLE_LIST_OPS& particleListOps() { return *g_listOps.load(std::memory_order_acquire); }

void setParticleListOps(const S_PARTICLE_LIST_OPS* ops) {
    g_listOps.store(ops != nullptr ? ops : &kDefaultListOps, std::memory_order_release);
}

} // namespace vxgl
