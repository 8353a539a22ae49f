// The element runtime: accessors, instance pools, spawning and killing, collision objects, the
// value messages, the shared runtime row of the operation table and the spawn frame.
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EffectElement.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "vxgl/effect/EffectConversions.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/GpuElementPasses.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/ParticleElements.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/math/FixedPermutation.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {
namespace {

// Null until setEffectCollisionOps is called, so each user loads it once and tests it before use.
std::atomic<const S_EFFECT_COLLISION_OPS*> g_elementCollision{nullptr};
// Action numbers start at 1, so number n lives in slot n - 1. An empty slot means the action is
// skipped.
std::atomic<EffectAction> g_elementActions[kEffectActionSlots];

IMemoryAllocator* elementPoolAllocator(const uint8_t* element) {
    return static_cast<IMemoryAllocator*>(loadPointer(element + kElementPoolAllocator));
}

void setFirstPoolBlock(uint8_t* element, S_EFFECT_POOL_BLOCK* block) { storePointer(element + kElementFirstBlock, block); }

// Records lie directly behind the block header, at equal distances of the element's record size.
uint8_t* poolRecordAt(S_EFFECT_POOL_BLOCK* block, uint32_t index, int32_t recordSize) {
    return reinterpret_cast<uint8_t*>(block + 1) + size_t(index) * size_t(recordSize);
}

void setInstanceNext(uint8_t* record, uint8_t* next) { storePointer(record + kInstanceNext, next); }
uint8_t* instanceNext(const uint8_t* record) { return static_cast<uint8_t*>(loadPointer(record + kInstanceNext)); }
void setInstancePrevious(uint8_t* record, uint8_t* previous) { storePointer(record + kInstancePrevious, previous); }
uint8_t* instancePrevious(const uint8_t* record) { return static_cast<uint8_t*>(loadPointer(record + kInstancePrevious)); }
void setInstanceFlags16(uint8_t* record, uint16_t flags) { std::memcpy(record + kInstanceFlags, &flags, 2); }

// Every record free in storage order, none live.
void rebuildPoolFreeList(S_EFFECT_POOL_BLOCK* block, int32_t recordSize) {
    // Live records are dropped without any clean-up of what they hold. Collision objects must
    // therefore be detached beforehand, as resetElement does.
    block->live = 0;
    block->liveHead = nullptr;
    block->freeHead = block->capacity > 0 ? poolRecordAt(block, 0, recordSize) : nullptr;
    for (uint32_t i = 0; i < block->capacity; ++i) {
        uint8_t* record = poolRecordAt(block, i, recordSize);
        setInstanceFlags16(record, 0);
        setInstancePrevious(record, nullptr);
        // Three records give the chain 0, 1, 2, null.
        setInstanceNext(record, i + 1 < block->capacity ? poolRecordAt(block, i + 1, recordSize) : nullptr);
    }
}

// Finds the smallest power of two that holds the bytes, but no smaller than the minimum. 1024
// bytes give 10 and 1025 give 11, provided the minimum shift is not above that.
uint32_t poolBlockShift(uint64_t bytes) {
    uint32_t k = kPoolBlockMinShift;
    while ((uint64_t(1) << k) < bytes)
        ++k;
    return k;
}

// A block for `count` records (as many as fit in its power-of-two size when it may grow).
S_EFFECT_POOL_BLOCK* makePoolBlock(IMemoryAllocator* allocator, int32_t recordSize, uint32_t count, bool growable) {
    // A count of zero also stands for an out-of-range pool size from elementPoolCount, so such an
    // element gets no block.
    if (allocator == nullptr || recordSize <= 0 || count == 0)
        return nullptr;
    const uint32_t k = poolBlockShift(uint64_t(count) * uint64_t(recordSize) + sizeof(S_EFFECT_POOL_BLOCK));
    S_ALLOC_TAG tag;
    tag.category = 9;
    auto* block = static_cast<S_EFFECT_POOL_BLOCK*>(allocator->allocate(uint64_t(1) << k, tag));
    if (block == nullptr)
        return nullptr;
    // The records start zeroed: a record never used before would otherwise hand whatever the heap
    // left there to the draw list as its render state.
    std::memset(block, 0, size_t(1) << k);
    block->sizeClass = uint8_t(k);
    block->size = uint32_t(1) << k;
    // A growable pool also uses the space left over by rounding up to a power of two, while a
    // fixed pool stays at exactly the requested count.
    uint64_t capacity = growable ? (block->size - sizeof(S_EFFECT_POOL_BLOCK)) / uint32_t(recordSize) : count;
    // Capacity is a 16-bit field, so more records than 65535 are cut off here.
    block->capacity = uint16_t(capacity > 0xFFFF ? 0xFFFF : capacity);
    rebuildPoolFreeList(block, recordSize);
    return block;
}

uint32_t elementPoolCount(const uint8_t* element) {
    // The product is formed in 64 bits so that it cannot wrap. An excess is not clamped: 300
    // blocks of 300 make 90000, which yields 0 and therefore no pool.
    const int64_t count = int64_t(effectwords::load32(element + kElementPerBlock)) * effectwords::load32(element + kElementBlocks);
    return count > 0 && count <= 0xFFFF ? uint32_t(count) : 0;
}

bool elementMayGrow(const uint8_t* element) {
    return (elementFlags(element) & (kElementFlagGrowFromAllocator | kElementFlagGrowFromFirst)) != 0;
}

// Moves the first free record to the head of the live list. The caller must have checked that
// freeHead is not null. A record spawned during an update walk lands before the walk's position in
// that block and is not visited in the same walk.
uint8_t* takeFreeInstance(S_EFFECT_POOL_BLOCK* block) {
    uint8_t* record = block->freeHead;
    // The next link has to be read first, since the same field is rewritten for the live list just
    // below.
    block->freeHead = instanceNext(record);
    setInstancePrevious(record, nullptr);
    setInstanceNext(record, block->liveHead);
    if (block->liveHead != nullptr)
        setInstancePrevious(block->liveHead, record);
    block->liveHead = record;
    setInstanceFlags16(record, kInstanceRunning | kInstanceDraw | kInstanceAlive);
    ++block->live;
    return record;
}

void freePoolBlock(const uint8_t* element, S_EFFECT_POOL_BLOCK* block) {
    if (IMemoryAllocator* allocator = elementPoolAllocator(element))
        allocator->free(block);
}

// Only the neighbours and the element's first-block pointer change. The block keeps its own links,
// and the callers free it right afterwards.
void unlinkPoolBlock(uint8_t* element, S_EFFECT_POOL_BLOCK* block) {
    if (block->previous != nullptr)
        block->previous->next = block->next;
    else
        setFirstPoolBlock(element, block->next);
    if (block->next != nullptr)
        block->next->previous = block->previous;
}

// Frees the last empty block that is not kept when it is the only block, or when its capacity is
// below twice the free capacity of the others.
void compactElementPool(uint8_t* element) {
    S_EFFECT_POOL_BLOCK* candidate = nullptr;
    uint32_t freeSlots = 0;
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next) {
        // The candidate's own records are counted in this sum too, which is why its capacity is
        // subtracted again in the test below.
        freeSlots += uint32_t(block->capacity - block->live);
        if (block->live == 0 && (block->flags & kPoolBlockKept) == 0)
            candidate = block;
    }
    if (candidate == nullptr)
        return;
    const bool only = candidate->previous == nullptr && candidate->next == nullptr;
    // An empty block of 64 is freed if the others have 40 free records (64 < 80) and stays if they
    // have 30 (64 is not below 60). The spare room keeps a pool from freeing and allocating a
    // block in turn.
    if (only || candidate->capacity < 2 * (freeSlots - candidate->capacity)) {
        unlinkPoolBlock(element, candidate);
        freePoolBlock(element, candidate);
    }
}

const S_EFFECT_COLLISION_OPS* elementCollisionOps() { return g_elementCollision.load(std::memory_order_acquire); }

// A spawn runs the list first to last (the set-up pass); a re-derive runs it last to first (the
// finishing pass), so that a step deriving a value from another runs after it in both.
void runElementActions(uint8_t* element, uint8_t* record, const uint64_t arguments[4], bool firstToLast) {
    // The list starts with a 32-bit count, followed by pairs of 16-bit words: the action number
    // and its argument. A zero link means the element has no actions.
    const uint8_t* list = resolveLink(element, kElementActions);
    if (list == nullptr)
        return;
    const int32_t count = effectwords::load32(list);
    for (int32_t n = 0; n < count; ++n) {
        // With three actions the order is 0, 1, 2 for a spawn and 2, 1, 0 for a re-derive.
        const int32_t i = firstToLast ? n : count - 1 - n;
        int16_t number, argument;
        // Pair i lies at byte 4 + 4i, its argument two bytes further; for i = 2 these are bytes 12
        // and 14.
        std::memcpy(&number, list + 4 + 4 * i, 2);
        std::memcpy(&argument, list + 6 + 4 * i, 2);
        // Numbers outside the table are skipped without stopping the list.
        if (number < 1 || number > kEffectActionSlots)
            continue;
        if (EffectAction action = g_elementActions[number - 1].load(std::memory_order_acquire))
            action(element, record, argument, number, arguments);
    }
}

// The shared runtime row.
uint8_t* sharedParameterColour(uint8_t* element, uint8_t* record) {
    // The offsets 84 and 132 match the first entries of kStripParameterWords and
    // kBladeParameterWords, so the parameter block and a trail instance keep the colour in the
    // same place. A null result makes handleValueMessage ignore colour values for that kind.
    switch (elementKind(element)) {
    case 0:
        return record + 48;
    case 4:
    case 5:
        return record + 84;
    case 6:
        return record + 132;
    default:
        return nullptr;
    }
}

int32_t sharedVertexCount(uint8_t* element) {
    switch (elementKind(element)) {
    case 0:
    case 1:
    case 2:
        return 4;
    case 7:
    case 9:
        return 2;
    default:
        return 0;
    }
}

bool createElementPool(uint8_t* element, IMemoryAllocator*) {
    // An element that keeps no pool, or has one already, counts as success, so a second call
    // changes nothing.
    if ((elementFlags(element) & (kElementFlagNoPool | kElementFlagGpu)) != 0 || firstPoolBlock(element) != nullptr)
        return true;
    S_EFFECT_POOL_BLOCK* block =
        makePoolBlock(elementPoolAllocator(element), instanceRecordSize(element), elementPoolCount(element), elementMayGrow(element));
    if (block == nullptr)
        return false;
    setFirstPoolBlock(element, block);
    return true;
}

void releaseElementPool(uint8_t* element, IMemoryAllocator*) {
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr;) {
        // The link is read before the block is freed, since it lies inside that block.
        S_EFFECT_POOL_BLOCK* next = block->next;
        freePoolBlock(element, block);
        block = next;
    }
    setFirstPoolBlock(element, nullptr);
    // The walk pointer could still name one of the freed blocks, so it is cleared with the chain.
    storePointer(element + kElementWalkBlock, nullptr);
}

void updateLiveInstances(uint8_t* element, float dt, int32_t) {
    // The loop is shared, but the step for one instance comes from the kind's own row.
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(elementKind(element));
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next) {
        // For the length of the walk the element names the block being updated; it is cleared
        // again after the last one.
        storePointer(element + kElementWalkBlock, block);
        for (uint8_t* instance = block->liveHead; instance != nullptr;) {
            // Taken before the update, because a killed record is relinked into the free list and
            // its next link then leads there.
            uint8_t* next = instanceNext(instance);
            if ((instance[kInstanceFlags] & kInstanceAlive) != 0)
                row.updateInstance(element, instance, dt);
            // Called for each record, whether it died in this update or was marked dead before.
            // For a living one it returns at once.
            killInstanceMarkedDead(element, instance, block);
            instance = next;
        }
    }
    storePointer(element + kElementWalkBlock, nullptr);
}

void sharedHandleMessage(uint8_t* element, uint32_t code, void* value) {
    if (isContainerKind(elementKind(element))) {
        // The category is the second byte of the code. On a container 0x9200 has category 146 and
        // is routed, while 0x9600 has 150 and takes the common path.
        const uint32_t category = (code >> 8) & 0xFF;
        if (category >= 146 && category <= 149) {
            routeContainerMessage(element, code, value);
            return;
        }
    }
    handleCommonElementMessage(element, code, value);
}

// Elements on the graphics processor report their liveness through the particle effect's read-back
// counts, not through their capacity.
bool sharedIsActive(uint8_t* element) {
    return (elementFlags(element) & kElementFlagGpu) == 0 && countTreeInstances(element) > 0;
}

void sharedClearRuntime(uint8_t*) {}

// Serves every kind that has no row of its own. The entries are matched to the struct by position,
// so their order must follow its declaration. Most do nothing or return a neutral value, which
// lets callers invoke any entry without a null test.
const S_EFFECT_ELEMENT_OPS kSharedElementRow = {
    updateKindInstance,
    sharedHandleMessage,
    [](uint8_t*, uint64_t, uint64_t, uint64_t) {},
    updateLiveInstances,
    [](uint8_t*, void*, void*) {},
    [](uint8_t*) {},
    [](uint8_t*) {},
    [](uint8_t*, uint8_t*) {},
    [](uint8_t*, uint8_t*) { return false; },
    sharedIsActive,
    sharedVertexCount,
    sharedParameterColour,
    [](uint8_t*) -> void* { return nullptr; },
    [](uint8_t*, void*, void*) -> void* { return nullptr; },
    [](uint8_t*) { return 0xFFFFFFFFu; },
    createElementPool,
    releaseElementPool,
    [](uint8_t*, void*) {},
    [](uint8_t*, float) {},
    [](uint8_t*, void*) {},
    sharedClearRuntime,
    [](uint8_t* e, void* handler) {
        // Stores the handler and returns the element's registration word, not a success flag.
        storePointer(e + kElementCollisionHandler, handler);
        return effectwords::load32(e + kElementRegistration);
    },
    [](uint8_t* e, void* a, void* b) { return effectElementOps(elementKind(e)).getCollisionShape(e, a, b) != nullptr; },
    [](uint8_t* e, void* user) { storePointer(e + kElementCollisionUserA, user); },
    [](uint8_t* e, void* user) { storePointer(e + kElementCollisionUserB, user); },
    recordElementGpuPass,
    prepareElementGpuPass,
    [](uint8_t*, void*, int32_t) { return false; },
    [](uint8_t*, void*) {},
    [](uint8_t*, void*, int32_t, void*) {},
    [](uint8_t*, uint64_t, uint64_t, uint64_t) {},
};

// A null entry means the kind uses the shared row.
std::atomic<const S_EFFECT_ELEMENT_OPS*> g_elementRows[kEffectElementKinds];

} // namespace

// Elements and instances are plain bytes addressed by offset. Copying the pointer out works at any
// alignment and respects the aliasing rules, which a cast would not.
void* loadPointer(const uint8_t* at) {
    void* value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void storePointer(uint8_t* at, const void* value) { std::memcpy(at, &value, sizeof value); }

const S_EFFECT_ELEMENT_OPS& sharedElementOps() { return kSharedElementRow; }

// An unknown or unset kind falls back to the shared row, so the returned reference can be used
// without a check.
const S_EFFECT_ELEMENT_OPS& effectElementOps(int32_t kind) {
    const S_EFFECT_ELEMENT_OPS* row =
        kind >= 0 && kind < kEffectElementKinds ? g_elementRows[kind].load(std::memory_order_acquire) : nullptr;
    return row != nullptr ? *row : kSharedElementRow;
}

// Only the pointer is stored, so the row has to live as long as it is set. Passing null brings the
// shared row back, and a kind out of range is ignored.
void setEffectElementOps(int32_t kind, const S_EFFECT_ELEMENT_OPS* row) {
    if (kind >= 0 && kind < kEffectElementKinds)
        g_elementRows[kind].store(row, std::memory_order_release);
}

// A null action empties the slot, after which lists naming that number pass over it.
void setEffectAction(int32_t number, EffectAction action) {
    if (number >= 1 && number <= kEffectActionSlots)
        g_elementActions[number - 1].store(action, std::memory_order_release);
}

// This is the re-derive run: last to first, with all four spawn arguments zero.
void runElementActionList(uint8_t* element, uint8_t* record) {
    const uint64_t arguments[4] = {};
    runElementActions(element, record, arguments, false);
}

void setEffectCollisionOps(const S_EFFECT_COLLISION_OPS* ops) { g_elementCollision.store(ops, std::memory_order_release); }

const S_EFFECT_COLLISION_OPS* effectCollisionOps() { return elementCollisionOps(); }

int32_t elementKind(const uint8_t* element) { return effectwords::load32(element + kElementKind); }
uint32_t elementFlags(const uint8_t* element) { return uint32_t(effectwords::load32(element + kElementFlags)); }
// Replaces the whole flag word, so a caller that wants to add a flag combines it with elementFlags
// first.
void setElementFlags(uint8_t* element, uint32_t flags) { effectwords::store32(element + kElementFlags, int32_t(flags)); }

// Gives the attribute's byte offset inside an instance record, or -1 when the number is out of
// range or the element lacks it. Callers must test the sign before adding it to a record.
int32_t attributeOffset(const uint8_t* element, int32_t attribute) {
    if (attribute < 0 || attribute >= kElementAttributeCount)
        return -1;
    const int32_t offset = effectwords::load32(element + kElementAttributes + 4 * attribute);
    return offset < 0 ? -1 : offset;
}

// Links are relative to their own position, so an element's data can be moved as a whole. A word
// at offset 40 holding 100 leads to offset 140, and 0 means no link.
uint8_t* resolveLink(uint8_t* element, uint32_t at) {
    const int32_t link = effectwords::load32(element + at);
    return link == 0 ? nullptr : element + at + link;
}

uint8_t* elementParameters(uint8_t* element) { return resolveLink(element, kElementParameters); }

int32_t instanceRecordSize(const uint8_t* element) {
    // The first word of the parameter block is the record size. With a zero link this reads the
    // link word itself and so returns 0, which makePoolBlock refuses.
    return effectwords::load32(const_cast<uint8_t*>(element) + kElementParameters + effectwords::load32(element + kElementParameters));
}

S_EFFECT_POOL_BLOCK* firstPoolBlock(const uint8_t* element) {
    return static_cast<S_EFFECT_POOL_BLOCK*>(loadPointer(element + kElementFirstBlock));
}

// These two kinds own child elements. forEachChildElement relies on this test before it reads the
// child count and table.
bool isContainerKind(int32_t kind) { return kind == 3 || kind == 8; }

// Gives up what the instance holds, then moves it from the live list to the free list. The record
// must be on the live list of the given block; a second call for the same life would corrupt both
// lists and the count.
void killInstance(uint8_t* element, uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
    const int32_t owner = attributeOffset(element, kAttributeOwner);
    if (owner >= 0) {
        // The owning record keeps a count in its word at offset 8, which drops by one with each
        // instance killed.
        if (auto* record = static_cast<uint8_t*>(loadPointer(instance + owner)))
            effectwords::store32(record + 8, effectwords::load32(record + 8) - 1);
    }
    void* handler = loadPointer(element + kElementCollisionHandler);
    const int32_t objectAt = attributeOffset(element, kAttributeCollisionObject);
    const S_EFFECT_COLLISION_OPS* ops = elementCollisionOps();
    if (handler != nullptr && objectAt >= 0 && ops != nullptr) {
        if (void* object = loadPointer(instance + objectAt)) {
            // Detached before it is released, so the handler does not keep a pointer to an object
            // already given up.
            ops->detach(handler, object);
            ops->releaseObject(object);
            // The pointer is cleared so that attachCollisionObject creates a new object in the
            // record's next life.
            storePointer(instance + objectAt, nullptr);
        }
    }
    uint8_t* previous = instancePrevious(instance);
    uint8_t* next = instanceNext(instance);
    if (previous != nullptr)
        setInstanceNext(previous, next);
    else
        block->liveHead = next;
    if (next != nullptr)
        setInstancePrevious(next, previous);
    setInstanceFlags16(instance, 0);
    setInstancePrevious(instance, nullptr);
    // The record goes to the front of the free list and is the first to be used again.
    setInstanceNext(instance, block->freeHead);
    block->freeHead = instance;
    --block->live;
}

void killInstanceMarkedDead(uint8_t* element, uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
    // A record still marked alive is left alone; only a cleared alive bit leads to removal.
    if ((instance[kInstanceFlags] & kInstanceAlive) != 0)
        return;
    // A live-list record is the list's head or has one before it; a returned one has neither.
    if (block->liveHead == instance || instancePrevious(instance) != nullptr)
        killInstance(element, instance, block);
}

// The flag holds back only the instance updates. Compaction runs on each call, so an element that
// is not updated still gives back empty blocks.
void updateElement(uint8_t* element, float dt, int32_t advance) {
    if ((elementFlags(element) & kElementFlagUpdated) != 0)
        effectElementOps(elementKind(element)).updateInstances(element, dt, advance);
    compactElementPool(element);
}

// The chain is searched by address range, from behind the header to the block's end. Null means
// that the record belongs to no block of this element.
S_EFFECT_POOL_BLOCK* poolBlockOf(const uint8_t* element, const uint8_t* record) {
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next) {
        const auto* start = reinterpret_cast<const uint8_t*>(block + 1);
        if (record >= start && record < reinterpret_cast<const uint8_t*>(block) + block->size)
            return block;
    }
    return nullptr;
}

// The first block is made on demand. Null comes back for elements without a pool, when a block
// cannot be allocated, and when all records are taken and the element may not grow.
uint8_t* allocateInstance(uint8_t* element) {
    // Elements on the GPU, and the kinds that exist only there, keep no pool.
    const int32_t kind = elementKind(element);
    if ((elementFlags(element) & kElementFlagGpu) != 0 || kind == 10 || kind == 11)
        return nullptr;
    const int32_t recordSize = instanceRecordSize(element);
    if (firstPoolBlock(element) == nullptr) {
        S_EFFECT_POOL_BLOCK* block = makePoolBlock(elementPoolAllocator(element), recordSize, elementPoolCount(element), elementMayGrow(element));
        if (block == nullptr)
            return nullptr;
        setFirstPoolBlock(element, block);
    }
    S_EFFECT_POOL_BLOCK* last = nullptr;
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next) {
        // Blocks are tried in chain order, so the earlier ones fill up first and the later ones
        // can run empty for compactElementPool to free.
        if (block->freeHead != nullptr)
            return takeFreeInstance(block);
        last = block;
    }
    if (!elementMayGrow(element))
        return nullptr;
    S_EFFECT_POOL_BLOCK* block = makePoolBlock(elementPoolAllocator(element), recordSize, elementPoolCount(element), true);
    if (block == nullptr)
        return nullptr;
    // The chain holds at least one block at this point, so last is not null.
    block->previous = last;
    last->next = block;
    return takeFreeInstance(block);
}

namespace {

// The parameter words a trail instance mirrors at the same offsets: the colour word and the width
// of the ribbon and the line; the colour word, the blade length and the cap width of the blade.
constexpr uint32_t kStripParameterWords[2] = {84, 92};
// The first offset is the one sharedParameterColour returns for kind 6.
constexpr uint32_t kBladeParameterWords[3] = {132, 140, 144};
// The draw record a trail's drawable starts with: the render state (16 bytes), then the draw
// callback and its context that the kind's reset bound into the parameter block.
constexpr uint32_t kTrailDrawHeader = 32;
constexpr uint32_t kTrailDrawHeaderEnd = 64;

// A new trail instance takes its element's draw record and parameter words, so that the display
// list finds the kind's draw callback in the drawable and the strip starts in the element's colour
// and width; the element's actions run afterwards and may replace them.
void takeTrailParameters(uint8_t* element, uint8_t* record, const uint32_t* words, int32_t count) {
    const uint8_t* parameters = elementParameters(element);
    if (parameters == nullptr)
        return;
    // The header occupies the same offsets in the parameter block and the instance, so 32 bytes
    // are copied from offset 32 to offset 32.
    std::memcpy(record + kTrailDrawHeader, parameters + kTrailDrawHeader, kTrailDrawHeaderEnd - kTrailDrawHeader);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(record + words[i], parameters + words[i], 4);
}

// A new chain instance takes its element's render state and draw callback, and keeps its owning
// element where the drawable's context word lies: the display list hands the segment's callback
// that element, and the callback reaches the spline container through the element's draw context.
void takeChainParameters(uint8_t* element, uint8_t* record) {
    const uint8_t* parameters = elementParameters(element);
    if (parameters == nullptr)
        return;
    std::memcpy(record + kTrailDrawHeader, parameters + kTrailDrawHeader, kChainOwner - kTrailDrawHeader);
    // What is stored is the element's address, not its content, so the element must not move while
    // the instance lives.
    std::memcpy(record + kChainOwner, &element, sizeof element);
}

} // namespace

// Takes a record, fills in defaults, runs the actions and performs a first update with dt. Null
// means that no record was free. A returned record may already be dead if that first update ended
// it, so a caller has to look at its alive flag before using it.
uint8_t* spawnInstance(uint8_t* element, uint64_t a, uint64_t b, uint64_t c, uint64_t d, float dt) {
    uint8_t* record = allocateInstance(element);
    if (record == nullptr)
        return nullptr;
    // A record comes back from the pool with the trail of its previous life: a new one starts empty.
    const int32_t kind = elementKind(element);
    // The record must have room for at least one history entry. For a smaller one the clearing and
    // copying are skipped, as they would reach past its end.
    if ((kind == 4 || kind == 5) && instanceRecordSize(element) >= int32_t(kStripRing + kStripEntryBytes)) {
        clearStripHistory(record);
        takeTrailParameters(element, record, kStripParameterWords, 2);
    } else if (kind == 6 && instanceRecordSize(element) >= int32_t(kBladeRing + kBladeEntryBytes)) {
        clearBladeHistory(record);
        takeTrailParameters(element, record, kBladeParameterWords, 3);
    } else if (kind == 9 && instanceRecordSize(element) >= int32_t(kChainShapeBlock + 8)) {
        takeChainParameters(element, record);
    }
    const uint64_t arguments[4] = {a, b, c, d};
    // Actions run after the defaults were copied, so whatever they set wins.
    runElementActions(element, record, arguments, true);
    const int32_t spawnIndex = attributeOffset(element, kAttributeSpawnIndex);
    // During the actions the index is still whatever they or the record held. The first update
    // then sees zero, and the real value follows only for a survivor.
    if (spawnIndex >= 0)
        effectwords::store32(record + spawnIndex, 0);
    effectElementOps(elementKind(element)).updateInstance(element, record, dt);
    if ((record[kInstanceFlags] & kInstanceAlive) == 0) {
        // The update may have removed the record itself or only cleared its flag;
        // killInstanceMarkedDead tells the two apart and does not return it twice.
        if (S_EFFECT_POOL_BLOCK* block = poolBlockOf(element, record))
            killInstanceMarkedDead(element, record, block);
        return record;
    }
    if (spawnIndex >= 0) {
        // Records of later blocks lie in other allocations: the distance is taken on addresses.
        const int64_t distance = int64_t(uintptr_t(record) - uintptr_t(firstPoolBlock(element)));
        // The distance is counted from the block start, header included. A distance of 27000 with
        // 100-byte records gives 270, which wraps to 14 before the permutation.
        const int64_t slot = distance / instanceRecordSize(element);
        effectwords::store32(record + spawnIndex, fixedPermute(int32_t(slot % 256)));
    }
    return record;
}

// Needs a handler, an attribute to hold the object and a set of operations; otherwise nothing
// happens. An object the instance already has is kept, so repeated calls do not create a second
// one.
void attachCollisionObject(uint8_t* element, uint8_t* instance, void* a, void* b) {
    void* handler = loadPointer(element + kElementCollisionHandler);
    const int32_t objectAt = attributeOffset(element, kAttributeCollisionObject);
    const S_EFFECT_COLLISION_OPS* ops = elementCollisionOps();
    if (handler == nullptr || objectAt < 0 || ops == nullptr)
        return;
    if (loadPointer(instance + objectAt) == nullptr) {
        if (auto* shape = static_cast<uint8_t*>(effectElementOps(elementKind(element)).getCollisionShape(element, a, b))) {
            instance[kInstanceRegistration] = uint8_t(effectwords::load32(element + kElementRegistration));
            if (void* object = ops->createObject(shape, 255)) {
                // The object is set up and stored in the instance before it is attached, so the
                // handler first meets it complete.
                ops->initObject(object, loadPointer(element + kElementCollisionUserA),
                                loadPointer(element + kElementCollisionUserB), instance);
                storePointer(instance + objectAt, object);
                // Two words of the shape, at offsets 8 and 12, are mirrored into the instance if
                // the element has attributes for them.
                const int32_t wordA = attributeOffset(element, kAttributeCollisionWordA);
                const int32_t wordB = attributeOffset(element, kAttributeCollisionWordB);
                if (wordA >= 0)
                    effectwords::store32(instance + wordA, effectwords::load32(shape + 8));
                if (wordB >= 0)
                    effectwords::store32(instance + wordB, effectwords::load32(shape + 12));
                ops->attach(handler, object);
            }
        }
    }
    // A new object starts where its instance is; one the instance already held is moved there.
    syncCollisionObject(element, instance);
}

void detachCollisionObjects(uint8_t* element, bool unregister) {
    const S_EFFECT_COLLISION_OPS* ops = elementCollisionOps();
    void* handler = loadPointer(element + kElementCollisionHandler);
    // A registration of -1 marks an element that is not registered, so it has nothing to detach.
    if (ops == nullptr || handler == nullptr || effectwords::load32(element + kElementRegistration) == -1)
        return;
    const int32_t objectAt = attributeOffset(element, kAttributeCollisionObject);
    if (objectAt >= 0) {
        // Instances stay alive and only lose their objects. The cleared pointer keeps killInstance
        // from releasing the same object again.
        forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK*) {
            if (void* object = loadPointer(instance + objectAt)) {
                ops->detach(handler, object);
                ops->releaseObject(object);
                storePointer(instance + objectAt, nullptr);
            }
        });
    }
    // resetElement leaves the registration in place, while destroyElementResources gives it up.
    // Storing -1 makes a later call return early.
    if (unregister) {
        ops->unregisterElement(element);
        effectwords::store32(element + kElementRegistration, -1);
    }
}

// Collision objects go first, because the pointers to them are kept in the instance records that
// releaseResources frees.
void destroyElementResources(uint8_t* element, IMemoryAllocator* allocator) {
    detachCollisionObjects(element, true);
    effectElementOps(elementKind(element)).releaseResources(element, allocator);
    // Cleared last: freeing the pool blocks reads the allocator from this field.
    storePointer(element + kElementPoolAllocator, nullptr);
}

void resetElement(uint8_t* element) {
    // This must come before the free lists are rebuilt. Afterwards the live lists are empty and
    // the objects could no longer be found.
    detachCollisionObjects(element, false);
    const int32_t recordSize = instanceRecordSize(element);
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr;) {
        S_EFFECT_POOL_BLOCK* next = block->next;
        rebuildPoolFreeList(block, recordSize);
        // Only blocks marked as kept survive a reset, now with all their records free.
        if ((block->flags & kPoolBlockKept) == 0) {
            unlinkPoolBlock(element, block);
            freePoolBlock(element, block);
        }
        block = next;
    }
    effectwords::store32(element + kElementResetWord, 0);
    // An element with a GPU buffer is also marked for upload after its reset.
    if (loadPointer(element + kElementGpuBuffer) != nullptr)
        setElementFlags(element, elementFlags(element) | kElementFlagUpload);
    // Clears the header from the emission field on but stops 8 bytes short of its end, so those
    // last bytes keep their value across a reset.
    std::memset(element + kElementEmissionEffect, 0, kKindElementHeaderBytes - 8 - kElementEmissionEffect);
    effectElementOps(elementKind(element)).resetState(element, 0, 0, 0);
    // The flags are read again here, so changes made by resetState are not lost.
    setElementFlags(element, elementFlags(element) | kElementFlagReset);
}

// Overwrites the pool and buffer pointers without freeing anything. Use it on an element that owns
// nothing yet or has already been through destroyElementResources.
void clearElementRuntime(uint8_t* element) {
    std::memset(element + kElementPoolAllocator, 0, kKindElementHeaderBytes - kElementPoolAllocator);
    // Zero would read as a valid registration, so the word is set to -1 after the clearing.
    effectwords::store32(element + kElementRegistration, -1);
}

namespace {

template <typename Fn>
void forEachChildElement(uint8_t* element, Fn fn) {
    if (!isContainerKind(elementKind(element)))
        return;
    const uint32_t count = uint32_t(effectwords::load32(element + kContainerChildCount));
    uint8_t* table = resolveLink(element, kContainerChildTable);
    // Each table slot holds the distance from itself to its child. If slot 2, at byte 8, holds
    // 200, the child begins at byte 208 of the table.
    for (uint32_t i = 0; table != nullptr && i < count; ++i)
        fn(table + 4 * i + effectwords::load32(table + 4 * i));
}

} // namespace

// Cuts the chain at the first block that is not kept and frees everything from there on, live
// records included. Kept blocks must therefore stand at the front of the chain. Children are
// trimmed in the same way.
void trimPools(uint8_t* element) {
    S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element);
    while (block != nullptr && (block->flags & kPoolBlockKept) != 0)
        block = block->next;
    if (block != nullptr) {
        // The chain is cut before any block is freed, so the element does not point at released
        // memory.
        if (block->previous != nullptr)
            block->previous->next = nullptr;
        else
            setFirstPoolBlock(element, nullptr);
        while (block != nullptr) {
            S_EFFECT_POOL_BLOCK* next = block->next;
            freePoolBlock(element, block);
            block = next;
        }
    }
    forEachChildElement(element, [](uint8_t* child) { trimPools(child); });
}

int32_t countLiveInstances(const uint8_t* element) {
    // Elements on the GPU have no live list to count, so their full configured capacity stands in
    // for it.
    if ((elementFlags(element) & kElementFlagGpu) != 0)
        return int32_t(elementPoolCount(element));
    int32_t live = 0;
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next)
        live += block->live;
    return live;
}

// Adds up the element and all its descendants. Children on the GPU enter with their capacity, as
// in countLiveInstances.
int32_t countTreeInstances(uint8_t* element) {
    int32_t live = countLiveInstances(element);
    forEachChildElement(element, [&](uint8_t* child) { live += countTreeInstances(child); });
    return live;
}

// Both results are added to, never set, so the caller has to zero them first. A block with a base
// class counts in units of that class: class 14 over base 12 adds 4. Without a base it adds its
// size in bytes.
void countTreeUsage(uint8_t* element, int32_t* live, int32_t* size) {
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next) {
        *live += block->live;
        *size += block->sizeClassBase != 0 ? int32_t(1u << (block->sizeClass - block->sizeClassBase))
                                           : int32_t(block->size);
    }
    forEachChildElement(element, [&](uint8_t* child) { countTreeUsage(child, live, size); });
}

// Maps a message's value kind to the attribute it writes, or -1 where none belongs to it. Kinds 4
// and 23 share attribute 4. Kinds 11 to 14 map to 36 to 39, which only the container handler uses,
// because handleValueMessage deals with them beforehand.
int32_t valueKindAttribute(uint32_t valueKind) {
    static constexpr int8_t kAttributes[34] = {9,  7,  -1, -1, 4,  28, 29, 30, 10, 31, 32, 36, 37, 38, 39, -1, -1,
                                               -1, -1, -1, -1, -1, -1, 4,  43, 44, 45, 21, 46, 47, 51, 52, 53, 54};
    return valueKind < 34 ? kAttributes[valueKind] : -1;
}

namespace {

// Writes a 32-bit value into the attribute of every live instance.
void writeInstanceAttribute(uint8_t* element, int32_t attribute, uint32_t value) {
    // The value is stored as raw bits, so the same path serves integers and floats. An element
    // without the attribute is left unchanged.
    const int32_t at = attributeOffset(element, attribute);
    if (at < 0)
        return;
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK*) { effectwords::store32(instance + at, int32_t(value)); });
}

} // namespace

// The message is two 32-bit words, the kind and the value. Colour and extra-state kinds change the
// parameter block and carry the change over to the instances. The other kinds write only into
// instances alive now, so later spawns do not see them.
void handleValueMessage(uint8_t* element, const uint8_t* value) {
    uint32_t kind, word;
    std::memcpy(&kind, value, 4);
    std::memcpy(&word, value + 4, 4);
    uint8_t* parameters = elementParameters(element);
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(elementKind(element));
    uint8_t* colour = row.getParameterColour(element, parameters);
    // Bytes in memory order blue, green, red, alpha.
    static constexpr ColourChannel kChannels[4] = {ColourChannel::Red, ColourChannel::Green, ColourChannel::Blue,
                                                   ColourChannel::Alpha};
    if (kind >= 11 && kind <= 14) {
        if (colour == nullptr)
            return;
        // Alpha (14) takes its byte as red, green and blue do, as the colour message reads it too;
        // no other conversion of it is defined.
        const ColourChannel channel = kChannels[kind - 11];
        // The old byte is read before it is replaced, because the live instances are rescaled from
        // the old value to the new one.
        const uint8_t old = colour[colourByteIndex(channel)];
        colour[colourByteIndex(channel)] = uint8_t(word);
        rescaleColourChannel(element, channel, old, uint8_t(word));
        return;
    }
    if (kind == 15) {
        if (colour == nullptr)
            return;
        // All four old bytes are saved first, since one copy replaces the whole colour word.
        uint8_t old[4];
        std::memcpy(old, colour, 4);
        std::memcpy(colour, &word, 4);
        for (ColourChannel channel : kChannels)
            rescaleColourChannel(element, channel, old[colourByteIndex(channel)], colour[colourByteIndex(channel)]);
        return;
    }
    if (kind == 16) {
        uint16_t old, now = uint16_t(word);
        std::memcpy(&old, parameters + kParameterExtraState, 2);
        std::memcpy(parameters + kParameterExtraState, &now, 2);
        // Instances move by the difference instead of taking the new value. A change from 3 to 10
        // shifts them by 7, and back again by -7.
        shiftExtraState(element, int32_t(now) - int32_t(old));
        return;
    }
    const int32_t attribute = valueKindAttribute(kind);
    if (attribute >= 0)
        writeInstanceAttribute(element, attribute, word);
}

void handleContainerValueMessage(uint8_t* element, const uint8_t* value) {
    uint32_t kind, word;
    std::memcpy(&kind, value, 4);
    std::memcpy(&word, value + 4, 4);
    // A container takes the whole colour as four float attributes. For 0x80FF0000 red becomes 1.0,
    // green and blue 0, and alpha 2057/4096, about 0.502.
    if (kind == 15) {
        const float mirrors[4] = {channelToMirror((word >> 16) & 0xFF), channelToMirror((word >> 8) & 0xFF),
                                  channelToMirror(word & 0xFF), channelToMirror(word >> 24)};
        // Relies on the red, green, blue and alpha attributes having consecutive numbers, in the
        // order of the mirrors array.
        for (int32_t i = 0; i < 4; ++i)
            writeInstanceAttribute(element, kAttributeRed + i, std::bit_cast<uint32_t>(mirrors[i]));
        return;
    }
    const int32_t attribute = valueKindAttribute(kind);
    if (attribute >= 0)
        writeInstanceAttribute(element, attribute, word);
}

namespace {

constexpr float kSpawnFrameEpsilon = 1.1920929e-05f;
// As a dot product of unit vectors this limit is an angle of about 2.8 degrees. Closer to the up
// axis, the cross product with it is too short to give a dependable side.
constexpr float kSpawnFrameParallel = 0.9988079f;

// The output must not be one of the inputs, as its first component is written before the inputs
// are fully read.
void crossRows(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    out[3] = 0.0f;
}

float dotRows(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normaliseRow(float* v) {
    const float length = std::sqrt(dotRows(v, v));
    // A vector of zero length stays as it is instead of being divided by zero.
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

} // namespace

// Turns the frame's rows (side, up, forward) towards the line from the emitter to the spawn point.
// Mode 0 keeps the frame, mode 1 points forward along that line, and any other mode keeps up and
// turns forward at right angles to both up and the line.
void spawnFrameBasis(const float frame[16], const float spawnPoint[4], const float emitterPosition[4], uint32_t mode,
                     float out[16]) {
    // Copying the whole frame first covers the early return and also supplies the fourth row,
    // which is not changed below.
    std::memcpy(out, frame, 16 * sizeof(float));
    float d[4] = {spawnPoint[0] - emitterPosition[0], spawnPoint[1] - emitterPosition[1],
                  spawnPoint[2] - emitterPosition[2], 0.0f};
    // The comparison is on the squared distance, so points closer than about 0.0035 have no usable
    // direction and keep the frame.
    if (mode == 0 || dotRows(d, d) < kSpawnFrameEpsilon)
        return;
    const float* side = frame;
    const float* up = frame + 4;
    const float* forward = frame + 8;
    float newSide[4], newUp[4], newForward[4];
    if (mode == 1) {
        std::memcpy(newForward, d, sizeof d);
        normaliseRow(newForward);
        if (std::fabs(dotRows(newForward, up)) <= kSpawnFrameParallel) {
            // With up (0,1,0) and an offset of (0,0,5), forward is (0,0,1), side (1,0,0) and up
            // again (0,1,0).
            crossRows(up, newForward, newSide);
            normaliseRow(newSide);
            crossRows(newForward, newSide, newUp);
        } else {
            // Here the direction runs nearly along up, so side takes over as the reference. In an
            // identity frame with direction (0,1,0) the new up is (0,0,-1) and side stays (1,0,0).
            if (dotRows(newForward, forward) < 0.0f)
                crossRows(side, newForward, newUp);
            else
                crossRows(newForward, side, newUp);
            normaliseRow(newUp);
            crossRows(newUp, newForward, newSide);
        }
    } else {
        std::memcpy(newUp, up, sizeof newUp);
        crossRows(up, d, newForward);
        // An offset along up leaves no perpendicular part, so the old forward is kept. Otherwise
        // up (0,1,0) and offset (3,2,0) give forward (0,0,-1) and side (-1,0,0).
        if (dotRows(newForward, newForward) < kSpawnFrameEpsilon)
            std::memcpy(newForward, forward, sizeof newForward);
        else
            normaliseRow(newForward);
        crossRows(newUp, newForward, newSide);
    }
    // Up and a kept forward were copied with their fourth component, which has to be zero for a
    // direction row.
    newSide[3] = newUp[3] = newForward[3] = 0.0f;
    std::memcpy(out, newSide, sizeof newSide);
    std::memcpy(out + 4, newUp, sizeof newUp);
    std::memcpy(out + 8, newForward, sizeof newForward);
}

// The block begins with its own size, followed by two words set to 1. From byte 16 on it holds two
// 4x4 matrices, 64 bytes each, which start as identity.
void initAttachmentFrame(uint8_t* block) {
    std::memset(block, 0, kAttachmentFrameBytes);
    effectwords::store32(block, int32_t(kAttachmentFrameBytes));
    effectwords::store32(block + 4, 1);
    effectwords::store32(block + 8, 1);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 4; ++i) {
            const float one = 1.0f;
            // Diagonal element i is float 5i of its matrix, so the ones go to bytes 0, 20, 40 and
            // 60 from the matrix start.
            std::memcpy(block + 16 + 64 * m + 4 * (5 * i), &one, 4);
        }
}

uint8_t unitToByte(float value) { return uint8_t(truncToInt32(value * 255.0f + 0.5f)); }

// The channel in 1/4096 steps, rounded up: floor((v x 4096 + 254) / 255), so no non-zero channel
// reads back below its byte.
float channelToMirror(uint32_t value) { return float((value * 4096u + 254u) / 255u) / 4096.0f; }

} // namespace vxgl
