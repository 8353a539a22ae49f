// Effect particles colliding with the scene. Each colliding particle owns a collision object whose
// user pointer is the particle record; the byte at 7 of the record names its node's slot in the
// process-wide particle manager table. When the engine reports a pair or a contact involving a
// particle object, the handler finds the node through the table and applies the node's response
// to the particle: kill it, push it out of the obstacle or bounce it as a rigid body with
// restitution, friction and spin.
//
// The two callbacks are process-wide binders over members of the handler, built unbound before
// start; the effect collision set-up binds them (with the table as last argument) and every effect
// collision scene registers them.
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/LazyFunctionoid.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

struct CCollisionBpPair;
struct S_CE_BNP_INPUT;
struct S_CE_BNP_OUTPUT;
class CCollisionObject;
class CEffectParticleManagerTable;

// Collision responses of a node (its operation 14).
enum EffectCollisionResponse : uint32_t {
    EFFECT_RESPONSE_NONE = 0,
    EFFECT_RESPONSE_KILL = 1,
    EFFECT_RESPONSE_RIGID = 2,
    EFFECT_RESPONSE_PUSH_OUT = 3,
};

// The particle record's 16-bit state word; bits 4 and 5 mark a particle pushed out of an obstacle.
inline constexpr uint32_t kParticleStateWord = 6;
inline constexpr uint32_t kParticleTableIndex = 7;
inline constexpr uint16_t kParticlePushedOut = 0x30;

// Where a node's particles keep their physical attributes: byte offsets into the particle record,
// -1 when absent. Read from the node's field table: world position 6, velocity 10, angular
// velocity 11, orientation 7 and its inverse 8 (the rotation matrix), principal moments of
// inertia 16, mass 28, restitution 40 and friction 41.
struct S_EFFECT_PHYSICS_LAYOUT {
    int32_t position = -1;
    int32_t velocity = -1;
    int32_t angularVelocity = -1;
    int32_t orientation = -1;
    int32_t rotation = -1;
    int32_t inertia = -1;
    int32_t mass = -1;
    int32_t restitution = -1;
    int32_t friction = -1;
};
S_EFFECT_PHYSICS_LAYOUT effectPhysicsLayout(const uint8_t* node);

// A node's collision callback, called after every contact it handled.
using EffectCollisionCallback = void (*)(uint8_t* node, uint8_t* particle, S_CE_BNP_INPUT* pair,
                                         S_CE_BNP_OUTPUT* contact);
void setNodeCollisionCallback(uint8_t* node, EffectCollisionCallback callback);
EffectCollisionCallback nodeCollisionCallback(const uint8_t* node);

// The 256-slot table mapping a particle's slot byte to its node. One exists per process.
class CEffectParticleManagerTable final : public CSafeResource {
public:
    static constexpr uint32_t kSlots = 256;
    static constexpr uint32_t kNoSlot = 0xFFFFFFFF;

    // Creates the process-wide table on first use, then counts one more reference and answers it.
    static CEffectParticleManagerTable* acquire(IMemoryAllocator* allocator);
    // The process-wide table, or null.
    static CEffectParticleManagerTable* current();

    void destroySelf() override;

    // The node's slot when it is in the table, else the first free slot, which takes the node;
    // kNoSlot when every slot is taken.
    uint32_t registerNode(uint8_t* node);
    // Null or absent nodes change nothing.
    void unregisterNode(const uint8_t* node);
    uint32_t findNode(const uint8_t* node) const;
    uint8_t* nodeAt(uint32_t index) const;
    uint8_t* nodeOfParticle(const uint8_t* particle) const;
    static uint32_t nodeIndexOfParticle(const uint8_t* particle);

    // Handlers are counted inside; code that frees a node waits until none is.
    void enterBusy();
    void leaveBusy();
    // Yields until the busy count is 0 or less, or the quit check answers true.
    void waitIdle() const;
    int32_t busyCount() const { return m_busy.load(std::memory_order_acquire); }
    // Tells whether the program is quitting, so that no wait outlives it (null: never).
    static void setQuitCheck(bool (*check)());

private:
    explicit CEffectParticleManagerTable(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CEffectParticleManagerTable() override = default;

    IMemoryAllocator* m_allocator;
    std::atomic<uint8_t*> m_nodes[kSlots] = {};
    std::atomic<int32_t> m_busy{0};
};

// Receives the effect particles' collision callbacks.
class CEffectCollisionHandler {
public:
    // Broad-phase pair: lets the particle's node know and asks the node's scene for a contact test
    // of the pair. Answers 0.
    uint64_t onPair(CCollisionBpPair* pair, CEffectParticleManagerTable* table);
    // Narrow-phase contact: applies the node's response, then its callback. Answers 1, or 0 for a
    // response the handler does not know.
    uint64_t onContact(S_CE_BNP_INPUT* pair, S_CE_BNP_OUTPUT* contact, CEffectParticleManagerTable* table);
};

using EffectPairBinder = gp::LazyConcreteFunctionoid<uint64_t (CEffectCollisionHandler::*)(
    CCollisionBpPair*, CEffectParticleManagerTable*)>;
using EffectQueryBinder = gp::LazyConcreteFunctionoid<uint64_t (CEffectCollisionHandler::*)(
    S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT*, CEffectParticleManagerTable*)>;

// The broad-phase pair callback and the broad/narrow-phase query callback.
EffectPairBinder& effectPairBinder();
EffectQueryBinder& effectQueryBinder();
// Binds both to the process-wide handler with the table as last argument; null unbinds them.
void bindEffectCollisionCallbacks(CEffectParticleManagerTable* table);

// The responses on their own, for a particle whose node and collision object are known. The
// particle's object is `self`, the obstacle's contact point `other`, the particle's `own`; normal
// points from the particle into the obstacle.
void pushParticleOut(uint8_t* particle, const S_EFFECT_PHYSICS_LAYOUT& layout, CCollisionObject* self,
                     const float own[4], const float other[4]);
void applyRigidResponse(uint8_t* particle, const S_EFFECT_PHYSICS_LAYOUT& layout, CCollisionObject* self,
                        const float own[4], const float other[4], const float normal[3]);

// Six 16-byte records the effect framework fills with its fixed bit patterns when it sets itself
// up; zero until then.
struct S_EFFECT_PATTERN_RECORD {
    uint64_t words[2];
};
static_assert(sizeof(S_EFFECT_PATTERN_RECORD) == 16);
inline constexpr int kEffectPatternRecordCount = 6;
S_EFFECT_PATTERN_RECORD* effectPatternRecords();

} // namespace vxgl
