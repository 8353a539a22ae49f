// The default list operations: the emitters are the emitter code, the generators spawners, the
// field sets the force-field code.
#include "vxgl/effect/ParticleElements.h"

#include "ParticleElementsRecords.h"

#include <atomic>

#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/ParticleEmitter.h"
#include "vxgl/effect/ParticleField.h"

namespace vxgl {
namespace {

// Supplies the operations through which the effect runs its emitter, generator and field-set
// lists. particleListOps returns the table installed at the moment, which starts as the built-in
// one; its entries lead to the emitter, spawner and field code, with small adapters where the
// arguments differ.
void emitAtSpawner(uint8_t* spawner, const S_EMIT_REQUEST& request) {
    S_SPAWN_BURST burst;
    burst.count = request.count;
    burst.flags = request.flags & 3;
    burst.source = (request.flags & 2) != 0 ? request.transform.raw() : request.position.raw();
    spawnBurst(spawner, burst);
}

// The entries are matched by position, so their order must follow the members of
// S_PARTICLE_LIST_OPS.
const S_PARTICLE_LIST_OPS kDefaultListOps = {
    [](uint8_t* e, S_PARTICLE_SYSTEM*) { initEmitter(e); },
    updateEmitterLocator,
    updateEmission,
    emit,
    isEmitterActive,
    isEmitterFeedingGpu,
    handleEmitterMessage,
    [](uint8_t* g, S_PARTICLE_SYSTEM*) { resetSpawner(g); },
    [](uint8_t* g, uint32_t command, uint64_t* value) { handleSpawnerMessage(g, command, value); },
    emitAtSpawner,
    initFieldSet,
    updateFieldSet,
    handleFieldSetMessage,
    clearEmitterRuntime,
    releaseEmitter,
};

} // namespace

namespace particlelistrecords {

std::atomic<const S_PARTICLE_LIST_OPS*> g_listOps{&kDefaultListOps};
extern const S_PARTICLE_LIST_OPS* const g_defaultListOps = &kDefaultListOps;

} // namespace particlelistrecords

namespace {

using particlelistrecords::g_listOps;
using particlelistrecords::g_defaultListOps;

} // namespace

// Acquire lets a table published with a release store be seen with its contents complete.
const S_PARTICLE_LIST_OPS& particleListOps() { return *g_listOps.load(std::memory_order_acquire); }

} // namespace vxgl
