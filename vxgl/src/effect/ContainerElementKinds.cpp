// The container kinds: kind 3, whose running instances drive its emitters and whose children's
// instances end with their parent, and kind 8, which in addition hands its children itself as draw
// context and lays a natural cubic spline through the instances of its children.
#include "vxgl/effect/ElementKinds.h"
#include "ElementKindSupport.h"

#include <atomic>
#include <cstring>

#include "vxgl/effect/CubicSpline.h"
#include "vxgl/effect/EffectConversions.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EmitterShape.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleElements.h"
#include "vxgl/effect/ParticleModule.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailGeometry.h"

namespace vxgl {

using effectwords::load32;
using effectwords::loadFloat;
using effectwords::loadU32;
using namespace kinds;

namespace {

// Shared by all elements. Relaxed order is enough because the number guards no other data.
std::atomic<uint64_t> g_splinesBuilt{0};

// Where the two container kinds keep their instance fields and parameter records.
struct ContainerLayout {
    uint32_t matrix;       // start transform
    uint32_t age;
    uint32_t owner;        // owner record, also the matrix motion record
    uint32_t frame;        // attachment frame record in the parameter block
};
constexpr ContainerLayout kBoxLayout = {kContainerStartTransform, 320, kContainerOwnerRecord, 96};
constexpr ContainerLayout kSplineLayout = {kSplineStartTransform, 140, kSplineOwnerRecord, 144};

// Every kind other than 8 gets the layout of kind 3, so the shared operations must be called only
// for these two kinds.
const ContainerLayout& layoutOf(const uint8_t* element) {
    return elementKind(element) == 8 ? kSplineLayout : kBoxLayout;
}

// Instance fields of kind 3's keep-alive test.
constexpr uint32_t kEmitterOutput = 336;
// One record per emitter, in emitter table order; emittersSpent reads the first float of each.
constexpr uint32_t kEmitterOutputStride = 12;
// Kind 8's fade value and the range of track targets that animate it.
constexpr uint32_t kSplineFade = 372;
constexpr int32_t kSplineFadeFirst = 368;
constexpr int32_t kSplineFadeLast = 379;
// Emitter flag set at reset.
constexpr uint32_t kEmitterResetFlag = 0x8;

// Each table entry is an offset relative to its own address: entry 2 lies at table + 8, and if it
// holds 100 the record is at table + 108. A null table link visits nothing. The walk has no early
// exit, so callers that want only the first hit carry a flag in their lambda.
template <typename Fn> void forEachInTable(uint8_t* element, uint32_t countAt, uint32_t tableAt, Fn fn) {
    const uint32_t count = loadU32(element + countAt);
    uint8_t* table = resolveLink(element, tableAt);
    for (uint32_t i = 0; table != nullptr && i < count; ++i)
        fn(table + 4 * i + load32(table + 4 * i), i);
}

template <typename Fn> void forEachChild(uint8_t* element, Fn fn) {
    forEachInTable(element, kContainerChildCount, kContainerChildTable, fn);
}

template <typename Fn> void forEachEmitter(uint8_t* element, Fn fn) {
    forEachInTable(element, kContainerEmitterCount, kContainerEmitterTable, fn);
}

// Looked up by the kind of the element passed in, so calling it on a child that is itself a
// container repeats the operation one level further down.
const S_EFFECT_ELEMENT_OPS& rowOf(const uint8_t* element) { return effectElementOps(elementKind(element)); }

S_PARTICLE_SYSTEM* systemOf(uint8_t* element) { return reinterpret_cast<S_PARTICLE_SYSTEM*>(effectBody(element)); }

void setInstanceState(uint8_t* instance, const ContainerLayout& layout, int16_t state) {
    setOwnerState(instance + layout.owner, state);
}

// Children recognise an orphan by the state in its owner record, so the owner must be marked as
// ended before this call or nothing is released.
void releaseChildOrphans(uint8_t* element) {
    forEachChild(element, [](uint8_t* child, uint32_t) { rowOf(child).releaseOrphans(child); });
}

// Runs every emitter for the parent; kind 8 names the parent in its children meanwhile.
void runEmitters(uint8_t* element, uint8_t* instance, float dt) {
    const bool spline = elementKind(element) == 8;
    if (spline)
        forEachChild(element, [&](uint8_t* child, uint32_t) { storePointer(child + kChildCurrentParent, instance); });
    forEachEmitter(element, [&](uint8_t* emitter, uint32_t) { runEmitterFor(emitter, instance, dt, element); });
    // Cleared at once, so that no child holds on to a parent instance whose record may later be
    // freed and reused.
    if (spline)
        forEachChild(element, [](uint8_t* child, uint32_t) { storePointer(child + kChildCurrentParent, nullptr); });
}

// The two kinds keep their fields at different offsets, so each has its own step routine.
void stepInstance(uint8_t* element, uint8_t* instance, float dt) {
    if (elementKind(element) == 8)
        updateSplineContainerInstance(element, instance, dt);
    else
        updateContainerInstance(element, instance, dt);
}

// --- Operations ---

void containerUpdateInstance(uint8_t* element, uint8_t* instance, float dt) {
    const ContainerLayout& layout = layoutOf(element);
    // An age of exactly zero means the instance has not been stepped yet. Its motion record, which
    // shares the owner record, is then started from the start transform before the first step.
    if (loadFloat(instance + layout.age) == 0.0f) {
        float start[16];
        std::memcpy(start, instance + layout.matrix, sizeof start);
        trackMotion(instance + layout.owner, start, 0.0f);
    }
    stepInstance(element, instance, dt);
    // The flag is read after the step, so an instance that the step stops does not emit any more.
    if ((instance[kInstanceFlags] & kInstanceRunning) != 0)
        runEmitters(element, instance, dt);
}

// The low byte of the code selects the message and the next byte refines it. Code 0x9306 is
// message 6 with second byte 147, the one combination that message 6 ignores.
void containerHandleMessage(uint8_t* element, uint32_t code, void* value) {
    switch (code & 0xFF) {
    case 6:
        if (((code >> 8) & 0xFF) != 147 && value != nullptr)
            handleContainerValueMessage(element, static_cast<const uint8_t*>(value));
        return;
    case 7:
        // The record carries a complete message of its own, code and value, which is routed on in
        // place of the outer one.
        if (auto* nested = valueRecord<S_NESTED_EFFECT_MESSAGE>(value))
            routeContainerMessage(element, nested->code, nested->value);
        return;
    case 16:
        if (auto* number = valueRecord<uint32_t>(value))
            setDrawMode(element, *number);
        return;
    case 17:
        // The answer is written back into the caller's record, the reverse of message 16.
        if (auto* number = valueRecord<uint32_t>(value))
            *number = drawModeNumber(element);
        return;
    default:
        handleCommonElementMessage(element, code, value);
        return;
    }
}

// Prepares the element's own records first and its children afterwards. The attachment frame lies
// in the parameter block, at an offset that differs between the two kinds, while the hook,
// follower, shape and tracks are reached from the element itself.
void containerResetState(uint8_t* element, uint64_t a, uint64_t b, uint64_t c) {
    const ContainerLayout& layout = layoutOf(element);
    initAttachmentFrame(elementParameters(element) + layout.frame);
    resetHook(element, kContainerHook, a, b, c);
    resetFollower(element, kContainerFollower);
    bindCollisionShapeRow(element, kContainerCollisionShape);
    bindTracks(element, kContainerTrackCount, kContainerTrackTable);
    forEachEmitter(element, [](uint8_t* emitter, uint32_t) {
        // The flag is added by OR, which keeps the other emitter flags and makes a repeated reset
        // harmless.
        effectwords::store32(emitter + kChildEmitterRecordFlags,
                             int32_t(loadU32(emitter + kChildEmitterRecordFlags) | kEmitterResetFlag));
        if (uint8_t* shape = resolveLink(emitter, kChildEmitterRecordShape))
            bindShapeOps(shape);
    });
    S_PARTICLE_SYSTEM* system = systemOf(element);
    const S_PARTICLE_LIST_OPS& lists = particleListOps();
    forEachInTable(element, kContainerSpawnerCount, kContainerSpawnerTable,
                   [&](uint8_t* spawner, uint32_t) { lists.initGenerator(spawner, system); });
    const bool spline = elementKind(element) == 8;
    forEachChild(element, [&](uint8_t* child, uint32_t) {
        // Stored before the child is reset, so the child's reset already finds its draw context.
        // Children of kind 3 are given none here.
        if (spline)
            storePointer(child + kChainContext, element);
        resetElement(child);
    });
    forEachInTable(element, kContainerFourthCount, kContainerFourthTable,
                   [&](uint8_t* set, uint32_t) { lists.initFieldSet(set, system); });
}

// Whether a track of the instance still runs: kind 3 asks the tracks aimed at its emitter rate
// slots, kind 8 those aimed at its fade value.
bool kept(uint8_t* element, uint8_t* instance) {
    // Both bounds are exclusive. Kind 8 accepts targets 368 to 379; kind 3 with two emitter groups
    // accepts 332 to 355, since 332 + 12 * 2 = 356 is already outside.
    const bool spline = elementKind(element) == 8;
    int32_t low, high;
    if (spline) {
        low = kSplineFadeFirst - 1;
        high = kSplineFadeLast + 1;
    } else {
        low = 331;
        high = 332 + 12 * load32(instance + kContainerEmitterGroups);
    }
    bool keep = false;
    forEachInTable(element, kContainerTrackCount, kContainerTrackTable, [&](uint8_t* track, uint32_t) {
        const int32_t target = load32(track + kModuleDestination);
        // Testing keep first spares the remaining tracks the activity test, because the table walk
        // itself cannot stop early.
        if (!keep && target > low && target < high && isModuleActive(track, instance, instance))
            keep = true;
    });
    return keep;
}

// True when no emitter has an output above the nothing level, which includes an element without
// emitters. It reads the level that the last step left in the instance.
bool emittersSpent(uint8_t* element, const uint8_t* instance) {
    const int32_t recordBytes = instanceRecordSize(element);
    bool spent = true;
    forEachEmitter(element, [&](uint8_t*, uint32_t i) {
        const uint64_t at = kEmitterOutput + uint64_t(kEmitterOutputStride) * i;
        // An emitter whose slot lies beyond the instance record is passed over and cannot keep the
        // instance alive. Emitter 2 has its slot at 336 + 24 = 360, so the record must be at least
        // 364 bytes long.
        if (at + 4 <= uint64_t(recordBytes) && loadFloat(instance + at) > kEffectNothingLevel)
            spent = false;
    });
    return spent;
}

// Ends instances that have nothing left to do: fewer than two counted in the owner record, no
// output left (the fade value for kind 8, the emitter outputs for kind 3), and no running track
// that could raise that output again.
void keepAliveTest(uint8_t* element) {
    const bool spline = elementKind(element) == 8;
    const ContainerLayout& layout = layoutOf(element);
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
        const int32_t children = load32(instance + layout.owner + kOwnerCount);
        bool candidate;
        if (spline)
            candidate = children <= 1 && loadFloat(instance + kSplineFade) <= kEffectNothingLevel;
        else
            candidate = children < 2 && emittersSpent(element, instance);
        // The track test comes last because it walks the whole track table; most of its cost is
        // saved when the cheaper tests already fail.
        if (candidate && !kept(element, instance))
            killInstance(element, instance, block);
    });
}

void collectSplinePoints(uint8_t* element) {
    S_CUBIC_SPLINE* spline = splineContainerSpline(element);
    if (spline == nullptr)
        return;
    // The capacity comes from countCopy because count is overwritten below with the number of
    // points written. Reading count here would shrink the spline for good after one step with few
    // instances.
    const uint32_t capacity = spline->countCopy;
    forEachChild(element, [&](uint8_t* child, uint32_t) {
        const bool chain = elementKind(child) == 9;
        // Chain children keep their position at a fixed offset. For the others it is looked up,
        // and a negative offset means there is no position, so no point is written.
        const int32_t positionAt = chain ? int32_t(kChainPosition) : attributeOffset(child, kAttributePosition);
        uint32_t written = 0;
        forEachLiveInstance(child, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK*) {
            // Returning leaves only this callback; the walk goes on, and further instances are
            // skipped the same way. The limit keeps setSplinePoint inside the array, as that
            // function does not check its index.
            if (written >= capacity || positionAt < 0)
                return;
            float point[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            std::memcpy(point, instance + positionAt, 12);
            // Only chain children are drawn along this spline (their draw reads it through their draw
            // context); other kinds have no width field here and nothing reads their points' fourth value.
            if (chain)
                point[3] = loadFloat(instance + kChainStartWidth);
            setSplinePoint(spline, written++, Vector4(point[0], point[1], point[2], point[3]));
        });
        spline->count = written;
    });
    // Fewer than two points make no segment. The coefficients then stay as they were, which does
    // no harm because evaluateSpline does not read them for such a count.
    if (spline->count >= 2) {
        solveSpline(spline);
        g_splinesBuilt.fetch_add(1, std::memory_order_relaxed);
    }
}

// The order carries meaning: idle instances are killed, the rest are stepped, orphans of the ended
// ones are released, and only then are the children updated and the emitters run. With advance at
// zero the instances are still stepped, but the follower and the field sets stand still.
void containerUpdateInstances(uint8_t* element, float dt, int32_t advance) {
    const ContainerLayout& layout = layoutOf(element);
    const uint32_t options = loadU32(element + kContainerUpdateOptions);
    if ((options & kUpdateKeepAlive) != 0)
        keepAliveTest(element);
    if (advance != 0)
        advanceFollower(element, kContainerFollower, dt);
    bool ended = false;
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next) {
        // Kept so that the records freed below can be told from those that were free before.
        uint8_t* remembered = block->freeHead;
        for (uint8_t* instance = block->liveHead; instance != nullptr;) {
            // Read before the kill, which takes the instance out of the live list and may reuse
            // its link.
            uint8_t* next = static_cast<uint8_t*>(loadPointer(instance + kInstanceNext));
            // One whose life or fade ran out in an earlier step leaves now; one that runs out in
            // this step stays listed (its alive flag clear) until the next update.
            if ((instance[kInstanceFlags] & kInstanceAlive) == 0)
                killInstanceMarkedDead(element, instance, block);
            else
                stepInstance(element, instance, dt);
            instance = next;
        }
        // The records freed in this step lie on the free list ahead of the remembered head.
        for (uint8_t* freed = block->freeHead; freed != nullptr && freed != remembered;
             freed = static_cast<uint8_t*>(loadPointer(freed + kInstanceNext))) {
            // Freed records stay in the pool block, so their owner state can still be written. It
            // is through this state that the children's instances learn that their parent has
            // ended.
            setInstanceState(freed, layout, kOwnerEnded);
            ended = true;
        }
    }
    // One pass after all blocks serves every ended instance, and it comes before the children are
    // updated so that orphans are not stepped once more.
    if (ended)
        releaseChildOrphans(element);
    if (advance != 0) {
        const S_PARTICLE_LIST_OPS& lists = particleListOps();
        forEachInTable(element, kContainerFourthCount, kContainerFourthTable,
                       [&](uint8_t* set, uint32_t) { lists.updateFieldSet(set, dt); });
    }
    forEachChild(element, [&](uint8_t* child, uint32_t) { updateElement(child, dt, advance); });
    // An instance that ended in this update's step waits for its kill without emitting.
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK*) {
        // Both flags are required: the step may have cleared the alive flag while the running flag
        // is still set.
        if ((instance[kInstanceFlags] & (kInstanceAlive | kInstanceRunning)) == (kInstanceAlive | kInstanceRunning))
            runEmitters(element, instance, dt);
    });
    // Done last, after the children have been updated, so that the spline runs through the
    // positions of this step.
    if (elementKind(element) == 8 && (element[kSplineOptions] & kSplineBuild) != 0)
        collectSplinePoints(element);
}

// The container submits nothing of its own; whatever is drawn comes from its children.
void containerCullAndSubmit(uint8_t* element, void* drawList, void* view) {
    forEachChild(element, [&](uint8_t* child, uint32_t) { rowOf(child).cullAndSubmit(child, drawList, view); });
}

void containerReleaseOrphans(uint8_t* element) {
    const ContainerLayout& layout = layoutOf(element);
    // The release goes further down only when something was killed here, so each level passes the
    // end of its instances on to the next. The offset handed over is that of the state word within
    // the instance.
    if (killOrphans(element, int32_t(layout.owner + kOwnerState)) > 0)
        releaseChildOrphans(element);
}

void containerRefreshBounds(uint8_t* element) { refreshHook(element, kContainerHook); }

// Ends what the instance has in its children before its actions run. The ended state is only a
// brief mark that makes releaseChildOrphans pick those children's instances.
void containerRunActions(uint8_t* element, uint8_t* instance) {
    const ContainerLayout& layout = layoutOf(element);
    setInstanceState(instance, layout, kOwnerEnded);
    releaseChildOrphans(element);
    // Must be set back before the action list runs, otherwise whatever the actions start for this
    // instance would have an ended owner.
    setInstanceState(instance, layout, kOwnerRunning);
    runElementActionList(element, instance);
}

bool containerRequestActions(uint8_t* element, uint8_t* instance) {
    // The running flag is what lets runEmitters be called for this instance during an update.
    instance[kInstanceFlags] = uint8_t(instance[kInstanceFlags] | kInstanceRunning);
    setInstanceState(instance, layoutOf(element), kOwnerRunning);
    return true;
}

// While the container has live instances, its own opacity alone decides, even if children are
// still active. The children are asked only when it has none.
bool containerIsActive(uint8_t* element) {
    if (anyLive(element))
        return effectOpacity(element) >= kEffectNothingLevel;
    bool active = false;
    forEachChild(element, [&](uint8_t* child, uint32_t) { active = active || rowOf(child).isActive(child); });
    return active;
}

bool containerCreateResources(uint8_t* element, IMemoryAllocator* allocator) {
    if (!leafElementOps().createResources(element, allocator))
        return false;
    void* pool = loadPointer(element + kElementPoolAllocator);
    bool ok = true;
    forEachChild(element, [&](uint8_t* child, uint32_t) {
        if (!ok)
            return;
        // The child receives the parent's pool allocator before its own creation runs, and a
        // nested container hands it on in the same way.
        storePointer(child + kElementPoolAllocator, pool);
        // After the first failure the remaining children are skipped, and the failure is what the
        // caller gets.
        ok = rowOf(child).createResources(child, allocator);
    });
    return ok;
}

void containerReleaseResources(uint8_t* element, IMemoryAllocator* allocator) {
    leafElementOps().releaseResources(element, allocator);
    forEachChild(element, [&](uint8_t* child, uint32_t) {
        // Collision objects are detached while the child still has its resources. The pool
        // allocator pointer goes last, so the child's release can still use it.
        detachCollisionObjects(child, true);
        rowOf(child).releaseResources(child, allocator);
        storePointer(child + kElementPoolAllocator, nullptr);
    });
}

// Moves only the follower, the field sets and the clocks of the children. Instances are not
// stepped here; that is the work of containerUpdateInstances.
void containerAdvanceClock(uint8_t* element, float dt) {
    advanceFollower(element, kContainerFollower, dt);
    const S_PARTICLE_LIST_OPS& lists = particleListOps();
    forEachInTable(element, kContainerFourthCount, kContainerFourthTable,
                   [&](uint8_t* set, uint32_t) { lists.updateFieldSet(set, dt); });
    forEachChild(element, [&](uint8_t* child, uint32_t) { rowOf(child).advanceClock(child, dt); });
}

void containerNotify(uint8_t* element, void* word) {
    forEachChild(element, [&](uint8_t* child, uint32_t) { rowOf(child).notify(child, word); });
}

void containerClearRuntime(uint8_t* element) {
    leafElementOps().clearRuntime(element);
    forEachChild(element, [](uint8_t* child, uint32_t) { rowOf(child).clearRuntime(child); });
}

int32_t containerSetCollisionHandler(uint8_t* element, void* handler) {
    int32_t result = leafElementOps().setCollisionHandler(element, handler);
    // Every child gets the handler, but only the last child's result is returned; the element's
    // own result counts when there are no children.
    forEachChild(element, [&](uint8_t* child, uint32_t) { result = rowOf(child).setCollisionHandler(child, handler); });
    return result;
}

bool containerQueryCollision(uint8_t* element, void* a, void* b) {
    // The element answers for itself only with both a handler and a shape; otherwise one child
    // that says yes is enough, and the children after it are not asked.
    if (loadPointer(element + kElementCollisionHandler) != nullptr && resolveLink(element, kContainerCollisionShape))
        return true;
    bool any = false;
    forEachChild(element, [&](uint8_t* child, uint32_t) { any = any || rowOf(child).queryCollision(child, a, b); });
    return any;
}

// Kept on the element and handed to every child, so the whole subtree ends up with the same value.
void containerUserA(uint8_t* element, void* user) {
    storePointer(element + kElementCollisionUserA, user);
    forEachChild(element, [&](uint8_t* child, uint32_t) { rowOf(child).setCollisionUserA(child, user); });
}

void containerUserB(uint8_t* element, void* user) {
    storePointer(element + kElementCollisionUserB, user);
    forEachChild(element, [&](uint8_t* child, uint32_t) { rowOf(child).setCollisionUserB(child, user); });
}

// --- Kind 8's own ---

constexpr uint32_t kSplineOffsets[2] = {48, 52};

// Kind 8 uses messages 16 and 17 to set and get the two parameters at offsets 48 and 52, where
// kind 3 uses them for the draw mode. Everything else goes to the shared handler.
void splineHandleMessage(uint8_t* element, uint32_t code, void* value) {
    switch (code & 0xFF) {
    case 16:
        if (auto* record = valueRecord<uint32_t>(value))
            setPlainParameters(element, record, kSplineOffsets, 2);
        return;
    case 17:
        if (auto* record = valueRecord<uint32_t>(value))
            getPlainParameters(element, record, kSplineOffsets, 2);
        return;
    default:
        containerHandleMessage(element, code, value);
        return;
    }
}

bool splineCreateResources(uint8_t* element, IMemoryAllocator* allocator) {
    if (!containerCreateResources(element, allocator))
        return false;
    // No spline is made when the build option is off, when there is no allocator, or when one
    // already exists. All three count as success, and the last keeps a repeated call from losing
    // the first allocation.
    if ((element[kSplineOptions] & kSplineBuild) == 0 || allocator == nullptr ||
        splineContainerSpline(element) != nullptr)
        return true;
    uint16_t capacity;
    std::memcpy(&capacity, element + kSplineCapacity, 2);
    S_ALLOC_TAG tag;
    tag.category = 9;
    // A spline that cannot be allocated leaves the element without one; the spline steps skip it.
    if (void* memory = allocator->allocateAligned(getSplineSize(capacity), 16, tag)) {
        S_CUBIC_SPLINE* spline = initSpline(memory, capacity);
        // initSpline sets count to the full capacity, but no points have been written yet. The
        // capacity stays in countCopy, where collectSplinePoints looks for it.
        spline->count = 0;
        storePointer(elementParameters(element) + kSplineContainerSpline, spline);
    }
    return true;
}

void splineReleaseResources(uint8_t* element, IMemoryAllocator* allocator) {
    containerReleaseResources(element, allocator);
    if (S_CUBIC_SPLINE* spline = splineContainerSpline(element)) {
        if (allocator != nullptr)
            allocator->free(spline);
        // Clearing the pointer lets a later splineCreateResources build a new spline, as it does
        // nothing while one is stored.
        storePointer(elementParameters(element) + kSplineContainerSpline, nullptr);
    }
}

// Starts from a copy of the leaf row, so an operation not assigned here keeps its leaf behaviour.
// An operation that has to reach the children must be overridden.
S_EFFECT_ELEMENT_OPS makeContainerRow() {
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.updateInstance = containerUpdateInstance;
    row.handleMessage = containerHandleMessage;
    row.resetState = containerResetState;
    row.updateInstances = containerUpdateInstances;
    row.cullAndSubmit = containerCullAndSubmit;
    row.releaseOrphans = containerReleaseOrphans;
    row.refreshBoundsRoutine = containerRefreshBounds;
    row.runActions = containerRunActions;
    row.requestActions = containerRequestActions;
    row.isActive = containerIsActive;
    row.getVertexCount = [](uint8_t*) { return 0; };
    row.getParameterColour = [](uint8_t*, uint8_t*) -> uint8_t* { return nullptr; };
    row.getAttachmentFrame = [](uint8_t* e) -> void* { return resolveLink(e, kContainerFollower); };
    row.getCollisionShape = [](uint8_t* e, void*, void*) -> void* { return resolveLink(e, kContainerCollisionShape); };
    row.getCollisionGroup = [](uint8_t* e) { return collisionGroup(e, kContainerCollisionGroup); };
    row.createResources = containerCreateResources;
    row.releaseResources = containerReleaseResources;
    row.advanceClock = containerAdvanceClock;
    row.notify = containerNotify;
    row.clearRuntime = containerClearRuntime;
    row.setCollisionHandler = containerSetCollisionHandler;
    row.queryCollision = containerQueryCollision;
    row.setCollisionUserA = containerUserA;
    row.setCollisionUserB = containerUserB;
    return row;
}

// Starts from the container row, so a change to a shared container operation also reaches kind 8
// unless it is replaced here.
S_EFFECT_ELEMENT_OPS makeSplineRow() {
    S_EFFECT_ELEMENT_OPS row = containerElementOps();
    row.handleMessage = splineHandleMessage;
    row.getParameterColour = [](uint8_t*, uint8_t* record) { return record + kSplineColour; };
    row.createResources = splineCreateResources;
    row.releaseResources = splineReleaseResources;
    // Replaces the container's version, so notifications end at this element and do not reach its
    // children.
    row.notify = [](uint8_t*, void*) {};
    return row;
}

} // namespace

// Built on first use, which lets makeSplineRow copy this row whatever the order in which the
// program initialises its statics.
const S_EFFECT_ELEMENT_OPS& containerElementOps() {
    static const S_EFFECT_ELEMENT_OPS row = makeContainerRow();
    return row;
}

const S_EFFECT_ELEMENT_OPS& splineContainerElementOps() {
    static const S_EFFECT_ELEMENT_OPS row = makeSplineRow();
    return row;
}

// Null when the element has no spline, so callers have to test the result.
S_CUBIC_SPLINE* splineContainerSpline(uint8_t* element) {
    return static_cast<S_CUBIC_SPLINE*>(loadPointer(elementParameters(element) + kSplineContainerSpline));
}

uint64_t splineContainerSplinesBuilt() { return g_splinesBuilt.load(std::memory_order_relaxed); }

} // namespace vxgl
