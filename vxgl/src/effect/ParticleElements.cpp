// The counting node rows and the logging element operations that stand until the element code
// registers its own.
#include "vxgl/effect/ParticleElements.h"

#include <atomic>
#include <cstring>

#include "vxgl/system/StandInLog.h"

namespace vxgl {
namespace {

std::atomic<int64_t> g_nodeCalls[kEffectNodeKinds][kEffectNodeOpCount];

void count(const uint8_t* node, EffectNodeOp op) {
    int32_t kind;
    std::memcpy(&kind, node + 4, 4);
    if (kind >= 0 && kind < kEffectNodeKinds)
        g_nodeCalls[kind][op].fetch_add(1, std::memory_order_relaxed);
}

const S_EFFECT_NODE_OPS kCountingRow = {
    [](uint8_t* n) { count(n, NODE_OP_INIT); },
    [](uint8_t* n) { count(n, NODE_OP_CLEAR_RUNTIME); },
    [](uint8_t* n, IMemoryAllocator*, void*) {
        count(n, NODE_OP_CREATE_RESOURCES);
        return true;
    },
    [](uint8_t* n, IMemoryAllocator*) { count(n, NODE_OP_RELEASE_RESOURCES); },
    [](uint8_t* n, float, int32_t) { count(n, NODE_OP_UPDATE); },
    [](uint8_t* n) { count(n, NODE_OP_FREE_STORAGE); },
    [](const uint8_t* n, int32_t*, int32_t*) { count(n, NODE_OP_COUNTS); },
    [](const uint8_t* n) {
        count(n, NODE_OP_IS_ACTIVE);
        return false;
    },
    [](uint8_t* n, void*, void*) { count(n, NODE_OP_PREPARE_DRAW); },
    [](uint8_t* n, void*) { count(n, NODE_OP_SET_RESOURCE); },
    [](uint8_t* n, uint32_t, uint64_t*) { count(n, NODE_OP_MESSAGE); },
    [](uint8_t* n) { count(n, NODE_OP_COMMIT_PENDING); },
    [](uint8_t* n) { count(n, NODE_OP_COMMIT_CURRENT); },
    [](uint8_t* n, void*, int32_t) {
        count(n, NODE_OP_DRAW_FOR_PASS);
        return false;
    },
    [](uint8_t* n, void*) { count(n, NODE_OP_DRAW); },
    [](uint8_t* n) { count(n, NODE_OP_REMOVE_COLLISION); },
};

std::atomic<const S_EFFECT_NODE_OPS*> g_nodeRows[kEffectNodeKinds];

void note(const char* line) { standInLog().add(line); }

const S_PARTICLE_LIST_OPS kLoggingListOps = {
    [](uint8_t*, S_PARTICLE_SYSTEM*) { note("particle initEmitter"); },
    [](uint8_t*, float) { note("particle updateEmitterLocator"); },
    [](uint8_t*, float) { note("particle updateEmission"); },
    [](uint8_t*, int32_t, float) { note("particle emit"); },
    [](const uint8_t*) { return false; },
    [](const uint8_t*) { return false; },
    [](uint8_t*, uint32_t, uint64_t*) { note("particle handleEmitterMessage"); },
    [](uint8_t*, S_PARTICLE_SYSTEM*) { note("particle initGenerator"); },
    [](uint8_t*, uint32_t, uint64_t*) { note("particle generatorMessage"); },
    [](uint8_t*, const S_EMIT_REQUEST&) { note("particle emitAtGenerator"); },
    [](uint8_t*, S_PARTICLE_SYSTEM*) { note("particle initFieldSet"); },
    [](uint8_t*, float) { note("particle updateFieldSet"); },
    [](uint8_t*, uint32_t, uint64_t*) { note("particle handleFieldSetMessage"); },
};

std::atomic<const S_PARTICLE_LIST_OPS*> g_listOps{&kLoggingListOps};

} // namespace

const S_EFFECT_NODE_OPS& effectNodeOps(int32_t kind) {
    const S_EFFECT_NODE_OPS* row = g_nodeRows[kind].load(std::memory_order_acquire);
    return row != nullptr ? *row : kCountingRow;
}

void setEffectNodeOps(int32_t kind, const S_EFFECT_NODE_OPS* row) {
    if (kind >= 0 && kind < kEffectNodeKinds)
        g_nodeRows[kind].store(row, std::memory_order_release);
}

int64_t effectNodeCallCount(int32_t kind, EffectNodeOp op) {
    if (kind < 0 || kind >= kEffectNodeKinds || op < 0 || op >= kEffectNodeOpCount)
        return 0;
    return g_nodeCalls[kind][op].load(std::memory_order_relaxed);
}

void resetEffectNodeCallCounts() {
    for (auto& row : g_nodeCalls)
        for (auto& calls : row)
            calls.store(0, std::memory_order_relaxed);
}

const S_PARTICLE_LIST_OPS& particleListOps() { return *g_listOps.load(std::memory_order_acquire); }

void setParticleListOps(const S_PARTICLE_LIST_OPS* ops) {
    g_listOps.store(ops != nullptr ? ops : &kLoggingListOps, std::memory_order_release);
}

} // namespace vxgl
