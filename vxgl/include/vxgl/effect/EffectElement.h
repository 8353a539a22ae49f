// The kind elements of an effect body and their runtime: the element header every kind carries,
// the 13-row operation table (one row of 31 operations per kind, each called with the element
// first), the instance pools, spawning and killing instances, collision objects, the value
// message and the one random source of the effect system.
//
// An element lives in place inside its effect's body, which the verifier has checked: every
// link resolves inside the body, the parameter block and the action list fit, attribute offsets
// lie inside the instance record. The runtime words (352 on) are written here only; they are zero
// in a file and are read and written with memcpy, so no alignment is assumed of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

struct S_EFFECT_VALUE;

// Element header offsets.
inline constexpr uint32_t kElementKind = 4;
inline constexpr uint32_t kElementFlags = 8;
inline constexpr uint32_t kElementPerBlock = 12;
inline constexpr uint32_t kElementBlocks = 16;
inline constexpr uint32_t kElementParameters = 20;
inline constexpr uint32_t kElementBody = 24;
inline constexpr uint32_t kElementActions = 28;
inline constexpr uint32_t kElementAttributes = 32;
inline constexpr uint32_t kElementRegistration = 344;
inline constexpr uint32_t kElementChain = 348;
inline constexpr uint32_t kElementPoolAllocator = 352;
inline constexpr uint32_t kElementFirstBlock = 360;
inline constexpr uint32_t kElementWalkBlock = 368;
inline constexpr uint32_t kElementResetWord = 376;
inline constexpr uint32_t kElementBoundsTable = 384;
inline constexpr uint32_t kElementBoundsData = 392;
inline constexpr uint32_t kElementSecondTable = 400;
inline constexpr uint32_t kElementSecondData = 408;
inline constexpr uint32_t kElementCollisionHandler = 416;
inline constexpr uint32_t kElementCollisionUserA = 424;
inline constexpr uint32_t kElementCollisionUserB = 432;
// GPU nodes: a counted reference to the GPU particle shader manager (null: no pass runs).
inline constexpr uint32_t kElementGpuManager = 440;
inline constexpr uint32_t kElementGpuBuffer = 448;
inline constexpr uint32_t kElementGpuBuffer2 = 456;
// The post-motion hook a node's chained motion operator calls after each particle's motion.
inline constexpr uint32_t kElementMotionHook = 464;
// The node's collision callback (a function pointer, null for none).
inline constexpr uint32_t kElementCollisionCallback = 472;
inline constexpr uint32_t kElementEmissionEffect = 480;
inline constexpr uint32_t kElementEmissionSpawner = 484;
inline constexpr uint32_t kElementEmissionNew = 488;
inline constexpr uint32_t kElementEmissionStaged = 492;
inline constexpr uint32_t kElementEmissionCommitted = 496;
inline constexpr uint32_t kElementEmissionWord = 500;
inline constexpr uint32_t kKindElementHeaderBytes = 512;
// Container kinds: counts of owned second-list, child and fourth-list elements and their tables.
inline constexpr uint32_t kContainerSpawnerCount = 540;
inline constexpr uint32_t kContainerChildCount = 544;
inline constexpr uint32_t kContainerFourthCount = 548;
inline constexpr uint32_t kContainerSpawnerTable = 556;
inline constexpr uint32_t kContainerChildTable = 560;
inline constexpr uint32_t kContainerFourthTable = 564;
inline constexpr uint32_t kContainerHeaderBytes = 576;

inline constexpr int32_t kElementAttributeCount = 78;
inline constexpr int32_t kAttributeLife = 4;
inline constexpr int32_t kAttributeOwner = 27;
inline constexpr int32_t kAttributeSpawnIndex = 57;
inline constexpr int32_t kAttributeCollisionObject = 58;
inline constexpr int32_t kAttributeCollisionWordA = 59;
inline constexpr int32_t kAttributeCollisionWordB = 60;
inline constexpr int32_t kAttributeRed = 36;

// Element flags (word 8).
inline constexpr uint32_t kElementFlagReset = 0x10;
inline constexpr uint32_t kElementFlagUpdated = 0x20;
inline constexpr uint32_t kElementFlagNoPool = 0x40;
inline constexpr uint32_t kElementFlagGrowFromFirst = 0x80;
inline constexpr uint32_t kElementFlagGrowFromAllocator = 0x100;
inline constexpr uint32_t kElementFlagGpu = 0x200;
inline constexpr uint32_t kElementFlagUpload = 0x800;

// The parameter block starts with the instance record size; its render state lies at 32 to 47.
inline constexpr uint32_t kParameterRecordSize = 0;
inline constexpr uint32_t kParameterRenderState = 32;
inline constexpr uint32_t kParameterExtraState = 44;
// Instance records: flags byte, registration byte, live-list links, then the kind's fields.
inline constexpr uint32_t kInstanceFlags = 6;
inline constexpr uint32_t kInstanceRegistration = 7;
inline constexpr uint32_t kInstancePrevious = 8;
inline constexpr uint32_t kInstanceNext = 16;
inline constexpr uint32_t kInstanceCommonBytes = 24;
inline constexpr uint8_t kInstanceRunning = 1;
inline constexpr uint8_t kInstanceDraw = 2;
inline constexpr uint8_t kInstanceAlive = 4;
inline constexpr uint8_t kInstanceSkipHook = 0x10;

// Pool blocks: a 48-byte header, then the records.
struct S_EFFECT_POOL_BLOCK {
    uint8_t sizeClass;
    uint8_t sizeClassBase;
    uint16_t flags;
    int32_t reserved;
    uint32_t size;
    uint16_t capacity;
    uint16_t live;
    S_EFFECT_POOL_BLOCK* previous;
    S_EFFECT_POOL_BLOCK* next;
    uint8_t* freeHead;
    uint8_t* liveHead;
};
static_assert(sizeof(S_EFFECT_POOL_BLOCK) == 48);
inline constexpr uint16_t kPoolBlockKept = 4;
// Blocks are 2^k bytes, k at least this.
inline constexpr uint32_t kPoolBlockMinShift = 10;
// Larger pools are refused by the verifier.
inline constexpr uint64_t kMaxPoolBytes = 16u << 20;
inline constexpr uint32_t kMaxInstanceRecordBytes = 64u << 10;

// The 31 operations of a kind, in row order.
struct S_EFFECT_ELEMENT_OPS {
    void (*updateInstance)(uint8_t* element, uint8_t* instance, float dt);
    void (*handleMessage)(uint8_t* element, uint32_t code, void* value);
    void (*resetState)(uint8_t* element, uint64_t a, uint64_t b, uint64_t c);
    void (*updateInstances)(uint8_t* element, float dt, int32_t advance);
    void (*cullAndSubmit)(uint8_t* element, void* drawList, void* view);
    void (*releaseOrphans)(uint8_t* element);
    void (*refreshBoundsRoutine)(uint8_t* element);
    void (*runActions)(uint8_t* element, uint8_t* instance);
    bool (*requestActions)(uint8_t* element, uint8_t* instance);
    bool (*isActive)(uint8_t* element);
    int32_t (*getVertexCount)(uint8_t* element);
    uint8_t* (*getParameterColour)(uint8_t* element, uint8_t* record);
    void* (*getAttachmentFrame)(uint8_t* element);
    void* (*getCollisionShape)(uint8_t* element, void* a, void* b);
    uint32_t (*getCollisionGroup)(uint8_t* element);
    bool (*createResources)(uint8_t* element, IMemoryAllocator* allocator);
    void (*releaseResources)(uint8_t* element, IMemoryAllocator* allocator);
    void (*bindDrawCallbacks)(uint8_t* element, void* records);
    void (*advanceClock)(uint8_t* element, float dt);
    void (*notify)(uint8_t* element, void* word);
    void (*clearRuntime)(uint8_t* element);
    int32_t (*setCollisionHandler)(uint8_t* element, void* handler);
    bool (*queryCollision)(uint8_t* element, void* a, void* b);
    void (*setCollisionUserA)(uint8_t* element, void* user);
    void (*setCollisionUserB)(uint8_t* element, void* user);
    bool (*recordGpuPass)(uint8_t* element, void* displayList, float dt, int32_t pass);
    bool (*prepareGpuPass)(uint8_t* element, void* displayList, int32_t pass);
    bool (*recordGpuSetupPass)(uint8_t* element, void* view, int32_t pass);
    void (*recordGpuVertexPass)(uint8_t* element, void* view);
    void (*drawGpu)(uint8_t* element, void* displayList, int32_t start, void* attributes);
    void (*reservedGpu)(uint8_t* element, uint64_t a, uint64_t b, uint64_t c);
};

inline constexpr int32_t kEffectElementKinds = 13;

// The row of a kind (0..12; the verifier refuses other kinds). Until a kind's own operations are
// registered its row is the shared runtime row: pools made and released, instances updated by
// the kind-free part of the step (dead ones returned), the common and value messages, liveness by
// live instances; drawing and the graphics passes do nothing.
const S_EFFECT_ELEMENT_OPS& effectElementOps(int32_t kind);
// Registers a kind's row; null puts the shared runtime row back.
void setEffectElementOps(int32_t kind, const S_EFFECT_ELEMENT_OPS* row);
// The shared runtime row, for rows that take most of their operations from it.
const S_EFFECT_ELEMENT_OPS& sharedElementOps();

// The shared action table that the action lists of elements call into (by 1-based number); an
// empty slot does nothing. Registered by the particle physics code.
using EffectAction = void (*)(uint8_t* element, uint8_t* record, int32_t argument, int32_t number,
                              const uint64_t arguments[4]);
inline constexpr int32_t kEffectActionSlots = 64;
void setEffectAction(int32_t number, EffectAction action);
// Runs the element's action list on the record (last pair first, the four arguments zero): the
// re-derive of a live instance. A spawn runs the same list first pair first.
void runElementActionList(uint8_t* element, uint8_t* record);

// Small accessors of elements in place.
int32_t elementKind(const uint8_t* element);
uint32_t elementFlags(const uint8_t* element);
void setElementFlags(uint8_t* element, uint32_t flags);
int32_t attributeOffset(const uint8_t* element, int32_t attribute);
uint8_t* elementParameters(uint8_t* element);
int32_t instanceRecordSize(const uint8_t* element);
// The element's link at `at` resolved (null for a 0 link).
uint8_t* resolveLink(uint8_t* element, uint32_t at);
S_EFFECT_POOL_BLOCK* firstPoolBlock(const uint8_t* element);
bool isContainerKind(int32_t kind);

// The fixed bytes of a kind (0..12): its element header (the runtime words and the kind's own
// fields behind them), its parameter block (render state, and the colour word or frame it keeps
// there) and its least instance record.
uint32_t kindHeaderBytes(int32_t kind);
uint32_t kindParameterBytes(int32_t kind);
int32_t kindRecordBytes(int32_t kind);

// Checks the kind elements and spawners of a body whose lists the particle verifier accepted:
// elements 8-byte aligned with their whole header, a parameter block and instance record that hold
// the kind's fixed fields, a pool of at most 65535 records and kMaxPoolBytes, the link back to the
// body, action lists inside the body naming actions of the table, attribute offsets -1 or inside
// the record, chains and container tables leading to elements of the right list without cycles;
// spawners whole, aimed at a kind element, with checked count and shape programs and a bounded
// override block.
bool verifyEffectElements(const uint8_t* body, uint32_t length, std::string* error);

// One frame of an element: with flag 0x20 its updateInstances; then, flag or not, the pool compacted: the last
// empty block not marked kept is freed when it is the only one, or when its capacity is below
// twice the free capacity of the others.
void updateElement(uint8_t* element, float dt, int32_t advance);

// Runtime services.
void* loadPointer(const uint8_t* at);
void storePointer(uint8_t* at, const void* value);

// Returns the instance to its block (owner reference dropped, collision object detached first).
void killInstance(uint8_t* element, uint8_t* instance, S_EFFECT_POOL_BLOCK* block);
// After an instance's step: returns it to its block when the step marked it dead (its life or
// fade ran out) and it is still on the block's live list; one its step already returned (its
// follower's volume took it) is left alone.
void killInstanceMarkedDead(uint8_t* element, uint8_t* instance, S_EFFECT_POOL_BLOCK* block);
// The block of the element's pool that holds the record, or null.
S_EFFECT_POOL_BLOCK* poolBlockOf(const uint8_t* element, const uint8_t* record);
// A fresh record (flags 7, first in its block's live list) or null: for a graphics-processor
// element, when the pool cannot be made, or when every block is full and the element may not grow.
uint8_t* allocateInstance(uint8_t* element);
// allocateInstance, the action list run on the record (first pair first) with the four arguments, the kind's
// updateInstance with dt, then the spawn-index word set from the noise permutation of the
// record's slot number. A record whose first step ended its life is back in the pool (its flags
// 0) when this returns; the pointer still counts as accepted.
uint8_t* spawnInstance(uint8_t* element, uint64_t a, uint64_t b, uint64_t c, uint64_t d, float dt);
// Rebuilds every block's free list, frees the blocks not marked kept, clears word 376 and the
// emission counters, marks a graphics buffer for upload, calls resetState and sets flag 0x10.
void resetElement(uint8_t* element);
// Clears the runtime words of an element copied from a live one (352 on; registration -1).
void clearElementRuntime(uint8_t* element);
// Frees, from the first block not marked kept, that block and every later one; containers do the
// same for their children.
void trimPools(uint8_t* element);
int32_t countLiveInstances(const uint8_t* element);
int32_t countTreeInstances(uint8_t* element);
// Adds the blocks' live counts to live and their sizes to size, children included.
void countTreeUsage(uint8_t* element, int32_t* live, int32_t* size);
// Calls fn(instance, block) for every live instance of every block; fn may kill the instance.
template <typename Fn>
void forEachLiveInstance(const uint8_t* element, Fn fn) {
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next) {
        for (uint8_t* instance = block->liveHead; instance != nullptr;) {
            uint8_t* next = static_cast<uint8_t*>(loadPointer(instance + kInstanceNext));
            fn(instance, block);
            instance = next;
        }
    }
}

// The effect collision system as the element runtime reaches it; registered by the particle
// physics code. Without it (or without a handler on the element) instances have no collision
// objects. The handler is the element's word 416.
struct S_EFFECT_COLLISION_OPS {
    void (*attach)(void* handler, void* object);
    void (*detach)(void* handler, void* object);
    void (*releaseHandler)(void* handler);
    // A new collision object from the shape block (null when none can be made).
    void* (*createObject)(void* shape, int32_t group);
    void (*initObject)(void* object, void* userA, void* userB, uint8_t* instance);
    void (*releaseObject)(void* object);
    void (*unregisterElement)(uint8_t* element);
    // Places an object: a position (4 floats), or a position and a rotation quaternion (x, y, z, w).
    void (*setPosition)(void* object, const float* position);
    void (*setPositionRotation)(void* object, const float* position, const float* rotation);
    // A further reference on a handler an element keeps (null: handlers are not counted).
    void (*retainHandler)(void* handler);
    // The element's slot in the 256-slot registration table, or -1 when the table is full or absent.
    int32_t (*registerElement)(uint8_t* element);
};
void setEffectCollisionOps(const S_EFFECT_COLLISION_OPS* ops);
// The registered collision operations, or null.
const S_EFFECT_COLLISION_OPS* effectCollisionOps();

// Gives the instance a collision object made from the element's shape (op 13) when it has none, then
// places the instance's object (new or held) where the instance is.
void attachCollisionObject(uint8_t* element, uint8_t* instance, void* a, void* b);
// Collision objects of instances: the element's handler (word 416) attaches and detaches them.
void detachCollisionObjects(uint8_t* element, bool unregister);
void destroyElementResources(uint8_t* element, IMemoryAllocator* allocator);

// The value message of the leaf kinds (value kind, then the value): colour channels and the packed
// colour change the parameter colour and rescale the instances, kind 16 shifts the extra state,
// the other kinds with an attribute are written into every live instance.
void handleValueMessage(uint8_t* element, const uint8_t* value);
// Container kind 3: a packed colour goes to the colour mirrors of every live instance.
void handleContainerValueMessage(uint8_t* element, const uint8_t* value);
// The attribute a value kind writes (-1 for none, also for kinds past the table).
int32_t valueKindAttribute(uint32_t valueKind);

// Graphics emission counters of the particle effect's frame: staged and committed counts.
void stageEmission(uint8_t* element);
void commitEmission(uint8_t* element);

// The frame a child spawned by a container emitter starts with (basis rows side, up, forward and
// the position row, row vectors). mode is the low 4 bits of the target's option word.
void spawnFrameBasis(const float frame[16], const float spawnPoint[4], const float emitterPosition[4], uint32_t mode,
                     float out[16]);

// The default attachment frame block: size 224, words 1 and 1, two identity matrices.
inline constexpr uint32_t kAttachmentFrameBytes = 224;
void initAttachmentFrame(uint8_t* block);

// Float 0..1 to a byte, rounded.
uint8_t unitToByte(float value);
// A channel byte to the float the colour mirrors keep: floor((v * 4096 + 254) / 255) / 4096.
float channelToMirror(uint32_t value);

} // namespace vxgl
