// The operations the leaf kinds share, the camera-facing quads (kinds 0 and 1), the quad on two
// axes (kind 2), the ribbon and line strips (kinds 4 and 5), the three view tests, the row
// installation, the follower link and the two GPU compute passes of the leaf kinds.
#include "vxgl/effect/ElementKinds.h"
#include "ElementKindSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectCollisionShape.h"
#include "vxgl/effect/EffectConversions.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectEngine.h"
#include "vxgl/effect/EffectValue.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/GpuElementPasses.h"
#include "vxgl/effect/GpuParticlePrograms.h"
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/MotionOperator.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleModule.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/effect/VolumeAffector.h"

namespace vxgl {

using effectwords::load32;
using effectwords::loadFloat;
using effectwords::loadU32;
using effectwords::store32;
using effectwords::storeFloat;

namespace {

// Clip point of a position (row vector times the view-projection).
void toClip(const float* m, const float p[4], float out[4]) {
    // Column j of the matrix feeds out[j], so the translation sits in m[12] to m[15]. A point (0,
    // 0, 0, 1) yields exactly those four values, while a vector with w = 0 skips them and is
    // transformed as a direction, which viewTestBox relies on for its axes.
    for (int j = 0; j < 4; ++j)
        out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
}

} // namespace

// --- Shared services of the kinds ---

namespace kinds {

// Null when the element has no body; the two readers below turn that into a neutral value instead
// of reading through it.
uint8_t* effectBody(uint8_t* element) { return resolveLink(element, kElementBody); }

// An element without a body reports 0, the same value as a fully faded one.
float effectOpacity(uint8_t* element) {
    const uint8_t* body = effectBody(element);
    return body != nullptr ? loadFloat(body + 52) : 0.0f;
}

// The pointer lies directly behind the opacity float (52 + 4 = 56). followerAttachList casts it to
// CParticleEffect, so nothing else may be stored there.
void* effectOwner(uint8_t* element) {
    const uint8_t* body = effectBody(element);
    return body != nullptr ? loadPointer(body + 56) : nullptr;
}

// The behaviour hook's second routine table is chosen while the element carries bounds routine
// data (word 384) or a post-motion hook of its own.
bool usesSecondHookTable(const uint8_t* element) {
    // Both resetHook and refreshHook ask this, so the same element state leads to the same table
    // whichever of them binds last.
    return loadPointer(element + kElementBoundsTable) != nullptr || motionHook(element) != nullptr;
}

// Restarts the behaviour hook at hookAt with three new values; an element without that hook is
// left alone.
void resetHook(uint8_t* element, uint32_t hookAt, uint64_t a, uint64_t b, uint64_t c) {
    uint8_t* hook = resolveLink(element, hookAt);
    if (hook == nullptr)
        return;
    uint64_t values[3] = {a, b, c};
    // The operator is filled first and bound afterwards, so the binding works on a hook that
    // already carries its three values.
    initMotionOperator(hook, values);
    bindMotionOperator(hook, usesSecondHookTable(element));
}

void refreshHook(uint8_t* element, uint32_t hookAt) {
    uint8_t* hook = resolveLink(element, hookAt);
    // Rebinds without touching the hook's values. The table choice depends on element fields that
    // can change after the reset, so this brings the binding in line again, but just for an
    // element that has been flagged as reset.
    if ((elementFlags(element) & kElementFlagReset) != 0 && hook != nullptr)
        bindMotionOperator(hook, usesSecondHookTable(element));
}

void bindCollisionShapeRow(uint8_t* element, uint32_t shapeAt) {
    // The link leads to a block whose shape proper starts kEffectShapeBody bytes in; binding the
    // block address itself would hit the bytes before it.
    if (uint8_t* block = resolveLink(element, shapeAt))
        bindShape(block + kEffectShapeBody);
}

// Binds every track of a table of self-relative offsets. Each 4-byte entry counts from its own
// address, not from the table start: entry 2 sits at table + 8, and with the value 100 it names
// the track at table + 108. The offset is signed, so a track may also lie before its entry. A
// missing table or a zero count binds nothing.
void bindTracks(uint8_t* element, uint32_t countAt, uint32_t tableAt) {
    const uint32_t count = loadU32(element + countAt);
    uint8_t* table = resolveLink(element, tableAt);
    for (uint32_t i = 0; table != nullptr && i < count; ++i) {
        // Linked tracks read the attributes of the element that owns them.
        uint8_t* track = table + 4 * i + load32(table + 4 * i);
        // The module is bound before its link to the owning element is set, and both are repeated
        // on each reset because leafResetState calls this for its two tables.
        bindModule(track);
        setModuleLink(track, element);
    }
}

uint32_t collisionGroup(uint8_t* element, uint32_t groupAt) {
    // Without a group word the result has all 32 bits set, which callers must tell apart from a
    // stored group number.
    const uint8_t* group = resolveLink(element, groupAt);
    return group != nullptr ? loadU32(group) : 0xFFFFFFFFu;
}

bool anyLive(const uint8_t* element) {
    // Relies on the live counters of the blocks and stops at the first one above zero, so the cost
    // does not grow with the number of instances.
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next)
        if (block->live > 0)
            return true;
    return false;
}

// One simulation step of an element. The follower moves first, so instances tested against its
// volume in this step meet it at its new place. With gpuStops set, an element on the graphics
// processor ends there, since its instances are not stepped here.
void walkInstances(uint8_t* element, float dt, int32_t advance, bool gpuStops) {
    if (advance != 0)
        advanceFollower(element, kLeafFollower, dt);
    if (gpuStops && (elementFlags(element) & kElementFlagGpu) != 0)
        return;
    // The step routine comes from the installed row of the element's kind, so the kinds have to be
    // installed before the first walk.
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(elementKind(element));
    for (S_EFFECT_POOL_BLOCK* block = firstPoolBlock(element); block != nullptr; block = block->next) {
        // While the walk runs, the element names the block being stepped; the word is null again
        // once the last block is done. An early exit added to this loop would have to clear it
        // too.
        storePointer(element + kElementWalkBlock, block);
        for (uint8_t* instance = block->liveHead; instance != nullptr;) {
            // The successor is read before the update and the kill, because a killed instance
            // leaves the live list and its link can no longer be followed.
            uint8_t* next = static_cast<uint8_t*>(loadPointer(instance + kInstanceNext));
            if ((instance[kInstanceFlags] & kInstanceAlive) != 0)
                row.updateInstance(element, instance, dt);
            // One whose life or fade ran out in this step leaves at once: no frame more on the live
            // list with its draw bit, its collision object and its slot.
            killInstanceMarkedDead(element, instance, block);
            instance = next;
        }
    }
    storePointer(element + kElementWalkBlock, nullptr);
}

int16_t ownerState(const uint8_t* owner) {
    // The state is copied bytewise, so the 16-bit value needs no particular alignment and no typed
    // object at that address.
    int16_t state;
    std::memcpy(&state, owner + kOwnerState, 2);
    return state;
}

void setOwnerState(uint8_t* owner, int16_t state) { std::memcpy(owner + kOwnerState, &state, 2); }

// Kills the live instances whose owner has ended and returns how many went. An element whose
// instances carry no owner attribute returns 0 at once. An instance with a null owner stays alive,
// since it has nobody whose end could take it along.
int32_t killOrphans(uint8_t* element, int32_t ownStateAt) {
    const int32_t ownerAt = attributeOffset(element, kAttributeOwner);
    if (ownerAt < 0)
        return 0;
    int32_t killed = 0;
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
        const auto* owner = static_cast<const uint8_t*>(loadPointer(instance + ownerAt));
        if (owner == nullptr || ownerState(owner) < kOwnerEnded)
            return;
        // setOwnerState adds kOwnerState to its argument, so subtracting it here makes the write
        // land at instance + ownStateAt. The instance's own state is marked ended before the kill,
        // so whatever names it as owner can see the end in turn. A negative ownStateAt means there
        // is no such word.
        if (ownStateAt >= 0)
            setOwnerState(instance + ownStateAt - kOwnerState, kOwnerEnded);
        killInstance(element, instance, block);
        ++killed;
    });
    return killed;
}

// The guard of the cull passes: they read instance fields at fixed offsets, and an element whose
// records are shorter than the last of these must be skipped. The 64-bit operand keeps large
// computed sizes from wrapping.
bool recordHolds(const uint8_t* element, int64_t bytes) { return instanceRecordSize(element) >= bytes; }

bool visibleKind(uint8_t* instance) { return (instance[kInstanceFlags] & kInstanceDraw) != 0; }

// Deals with one tested instance. In view with the draw bit, its payload is submitted under the
// depth key; in view without the bit, nothing happens and it lives on. Out of view it is killed if
// the element asks for that, otherwise it stays and is tested again in the next pass.
void submitOrCull(uint8_t* element, uint8_t* instance, S_EFFECT_POOL_BLOCK* block, void* drawList, bool inView,
                  float key) {
    if (inView) {
        if (visibleKind(instance))
            submitEffectDrawable(drawList, instancePayload(instance), key);
    } else if ((loadU32(element + kLeafUpdateOptions) & kUpdateKillCulled) != 0) {
        killInstance(element, instance, block);
    }
}

S_EFFECT_PARAMETER_WORDS parameterWords(const uint32_t* record) {
    // Copies the leading words of a message record into a typed struct. The record has to be at
    // least that long; the kinds read their own words from index 6 on.
    S_EFFECT_PARAMETER_WORDS words;
    std::memcpy(&words, record, sizeof words);
    return words;
}

S_EFFECT_RENDER_STATE* renderStateOf(uint8_t* element) {
    // This is the state inside the parameter block, not a copy, so a write through the pointer
    // takes effect at once.
    return reinterpret_cast<S_EFFECT_RENDER_STATE*>(elementParameters(element) + kParameterRenderState);
}

void setDrawMode(uint8_t* element, uint32_t number) {
    // The draw mode takes the low four bits of the element flags and the other bits are kept.
    // Flags 0x123 with a number that maps to mode 5 become 0x125.
    setElementFlags(element, (elementFlags(element) & ~0xFu) | (drawModeFromNumber(number) & 0xFu));
}

// The inverse of setDrawMode: masks the low four bits and maps them back to the number used in
// records.
uint32_t drawModeNumber(uint8_t* element) { return numberFromDrawMode(elementFlags(element) & 0xFu); }

// Operation 16 and 17 of the kinds whose record is the render state, words into the block, then
// the draw mode: words 0 to 5, `count` words at the given block offsets, the draw-mode word.
void setPlainParameters(uint8_t* element, const uint32_t* record, const uint32_t* offsets, int32_t count) {
    uint8_t* block = elementParameters(element);
    S_EFFECT_RENDER_STATE state;
    // The current state is loaded before the conversion, so a field the six words do not determine
    // keeps its old value. The local copy also avoids typed access to the raw block.
    std::memcpy(&state, block + kParameterRenderState, sizeof state);
    renderStateFromParameters(&state, parameterWords(record));
    std::memcpy(block + kParameterRenderState, &state, sizeof state);
    // Record words from 6 on go to scattered block offsets. With three offsets, words 6, 7 and 8
    // are stored and word 9 is the draw mode, so the record needs 7 + count words, ten in this
    // case.
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(block + offsets[i], &record[6 + i], 4);
    setDrawMode(element, record[6 + count]);
}

// Mirrors setPlainParameters word for word. A change to one order must be made in both, and the
// caller's record needs room for 7 + count words.
void getPlainParameters(uint8_t* element, uint32_t* record, const uint32_t* offsets, int32_t count) {
    uint8_t* block = elementParameters(element);
    S_EFFECT_RENDER_STATE state;
    std::memcpy(&state, block + kParameterRenderState, sizeof state);
    // Cleared first, so a word the conversion leaves out reaches the caller as zero rather than as
    // stack contents.
    S_EFFECT_PARAMETER_WORDS words{};
    parametersFromRenderState(&words, state);
    std::memcpy(record, &words, sizeof words);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(&record[6 + i], block + offsets[i], 4);
    record[6 + count] = drawModeNumber(element);
}

// Operation 6 of the leaf kinds: category 147 sets the parameter colour, 149 the instances' values.
void leafValueMessage(uint8_t* element, uint32_t code, void* value) {
    // The low byte of a code is the operation and the next byte the category. Code 0x9306 is
    // operation 6 with category 0x93 = 147, and 0x9506 is operation 6 with category 149. The leaf
    // kinds ignore other categories, while the strips and the blade pass them on as plain values.
    const uint32_t category = (code >> 8) & 0xFF;
    if (category == 147) {
        if (S_EFFECT_VALUE* record = valueRecord<S_EFFECT_VALUE>(value))
            handleColourValueMessage(element, *record);
    } else if (category == 149 && value != nullptr) {
        handleValueMessage(element, static_cast<const uint8_t*>(value));
    }
}

void releaseGpuBuffer(uint8_t* element, uint32_t at);

// Creates the instance buffer and the vertex buffer of an element on the graphics processor. A
// buffer that already exists is kept, so repeated calls do no harm. Without a manager or device
// the result is still true: nothing failed, the pointers stay null and the passes record nothing.
bool createLeafGpuBuffers(uint8_t* element) {
    auto* manager = static_cast<CDX11GPUParticleShaderManager*>(loadPointer(element + kElementGpuManager));
    CDX11GraphicsDevice* device = manager != nullptr ? manager->getDevice() : nullptr;
    if (device == nullptr)
        return true;
    // Negative counts become 0 and the sizes are worked out in 64 bits. With 256-byte records and
    // 1000 instances per block, the instance buffer takes 256000 + 20 bytes, the last 20 for the
    // indirect arguments, and the vertex buffer takes 1000 x 192 = 192000.
    const uint64_t perBlock = uint64_t(std::max(0, load32(element + kElementPerBlock)));
    const uint64_t instanceBytes = uint64_t(std::max(0, instanceRecordSize(element))) * perBlock + 20;
    const uint64_t vertexBytes = perBlock * 192;
    // createRawBuffer is given 32-bit sizes. A larger product would wrap in the cast and yield a
    // buffer too small for the shaders, so it counts as a failure.
    bool ok = instanceBytes <= 0xFFFFFFFFu && vertexBytes <= 0xFFFFFFFFu;
    if (ok && loadPointer(element + kElementGpuBuffer) == nullptr) {
        CDX11Buffer* buffer = device->createRawBuffer(
            nullptr, uint32_t(instanceBytes), 0, platform::gpu::kBindShaderResource | platform::gpu::kBindUnorderedAccess,
            true);
        storePointer(element + kElementGpuBuffer, buffer);
        if (buffer != nullptr) {
            // A new instance buffer holds none of the element's instances yet. The upload flag is
            // raised and the new and committed emission counts start from zero again; the staged
            // count is not touched here.
            setElementFlags(element, elementFlags(element) | kElementFlagUpload);
            store32(element + kElementEmissionNew, 0);
            store32(element + kElementEmissionCommitted, 0);
        }
        ok = buffer != nullptr;
    }
    if (ok && loadPointer(element + kElementGpuBuffer2) == nullptr) {
        CDX11Buffer* buffer = device->createRawBuffer(
            nullptr, uint32_t(vertexBytes), 0, platform::gpu::kBindUnorderedAccess | platform::gpu::kBindVertexBuffer,
            false);
        storePointer(element + kElementGpuBuffer2, buffer);
        ok = buffer != nullptr;
    }
    // Either both buffers exist or neither does. After a failure even a buffer from an earlier
    // call is released, so a later call starts over with a full pair.
    if (!ok) {
        releaseGpuBuffer(element, kElementGpuBuffer);
        releaseGpuBuffer(element, kElementGpuBuffer2);
    }
    return ok;
}

void releaseGpuBuffer(uint8_t* element, uint32_t at) {
    if (auto* buffer = static_cast<CDX11Buffer*>(loadPointer(element + at)))
        buffer->release();
    // The pointer is cleared after the release, so a second call finds null and does not release
    // the same buffer twice.
    storePointer(element + at, nullptr);
}

} // namespace kinds

using namespace kinds;

namespace {

// --- The leaf row ---

void leafResetState(uint8_t* element, uint64_t a, uint64_t b, uint64_t c) {
    // The steps of a leaf's reset: the behaviour hook takes the three values, the follower starts
    // over at its attach list, then the collision shape and both track tables are bound. Parts the
    // element lacks are skipped by the helpers themselves.
    resetHook(element, kLeafHook, a, b, c);
    resetFollower(element, kLeafFollower);
    bindCollisionShapeRow(element, kLeafCollisionShape);
    bindTracks(element, kLeafTrackCount, kLeafTrackTable);
    bindTracks(element, kLeafSecondTrackCount, kLeafSecondTrackTable);
}

// An element on the graphics processor advances its follower here and nothing more.
void leafUpdateInstances(uint8_t* element, float dt, int32_t advance) { walkInstances(element, dt, advance, true); }

// The value -1 says that a leaf instance has no state word of its own to mark as ended.
void leafReleaseOrphans(uint8_t* element) { killOrphans(element, -1); }

void leafRefreshBounds(uint8_t* element) { refreshHook(element, kLeafHook); }

void leafRunActions(uint8_t* element, uint8_t* instance) { runElementActionList(element, instance); }

bool leafRequestActions(uint8_t*, uint8_t* instance) {
    // Asking for the actions just raises bit 0 of the instance's first byte. The list is not run
    // here; leafRunActions does that.
    instance[0] = uint8_t(instance[0] | 1u);
    return true;
}

bool leafIsActive(uint8_t* element) { return anyLive(element); }

int32_t quadVertexCount(uint8_t*) { return 4; }

// Byte 48 of a parameter record is where the quad's colour words begin, the place
// quadSetParameters writes under the name kQuadColours. The strips and the blade replace this
// routine because their colours lie elsewhere.
uint8_t* leafParameterColour(uint8_t*, uint8_t* record) { return record + 48; }

void* leafAttachmentFrame(uint8_t* element) { return resolveLink(element, kLeafFollower); }

void* leafCollisionShape(uint8_t* element, void*, void*) { return resolveLink(element, kLeafCollisionShape); }

uint32_t leafCollisionGroup(uint8_t* element) { return collisionGroup(element, kLeafCollisionGroup); }

bool leafCreateResources(uint8_t* element, IMemoryAllocator* allocator) {
    // The graphics-processor case comes first: such an element gets buffers and never reaches the
    // pool code below.
    if ((elementFlags(element) & kElementFlagGpu) != 0)
        return createLeafGpuBuffers(element);
    // An existing pool is kept, and an element flagged to have none succeeds without one.
    if (firstPoolBlock(element) != nullptr || (elementFlags(element) & kElementFlagNoPool) != 0)
        return true;
    // The product is taken in 64 bits because a 32-bit one could wrap to zero: 65536 x 65536 is
    // 2^32 and would look like an empty pool. A capacity of zero is a success with nothing to
    // allocate.
    if (int64_t(load32(element + kElementPerBlock)) * load32(element + kElementBlocks) == 0)
        return true;
    return sharedElementOps().createResources(element, allocator);
}

void leafReleaseResources(uint8_t* element, IMemoryAllocator* allocator) {
    // The shared release takes care of the common resources; the emission counts and the two
    // buffers belong to the leaf kinds and follow here. All three counts go to zero, so creating
    // the resources again starts without leftover emission.
    sharedElementOps().releaseResources(element, allocator);
    store32(element + kElementEmissionNew, 0);
    store32(element + kElementEmissionStaged, 0);
    store32(element + kElementEmissionCommitted, 0);
    releaseGpuBuffer(element, kElementGpuBuffer);
    releaseGpuBuffer(element, kElementGpuBuffer2);
}

void leafAdvanceClock(uint8_t* element, float dt) { advanceFollower(element, kLeafFollower, dt); }

void leafClearRuntime(uint8_t* element) {
    // Forgets the runtime fields without releasing what they point at, unlike
    // leafReleaseResources. An element that still owns its buffers or pool has to go through that
    // routine first, or nothing refers to them any more.
    std::memset(element + kElementPoolAllocator, 0, 32);
    storePointer(element + kElementGpuManager, nullptr);
    storePointer(element + kElementGpuBuffer, nullptr);
    storePointer(element + kElementGpuBuffer2, nullptr);
    store32(element + kElementEmissionNew, 0);
    store32(element + kElementEmissionStaged, 0);
    store32(element + kElementEmissionCommitted, 0);
}

// Exchanges the collision handler. The return value says whether the element has a collision
// shape, not whether a handler is now set, so clearing the handler of an element with a shape
// still returns 1.
int32_t leafSetCollisionHandler(uint8_t* element, void* handler) {
    const S_EFFECT_COLLISION_OPS* ops = effectCollisionOps();
    // Objects made with the old handler are detached while its pointer is still stored in the
    // element and its reference is still held.
    detachCollisionObjects(element, true);
    void* old = loadPointer(element + kElementCollisionHandler);
    // The new handler is retained before the old one is released. If both are the same, the
    // opposite order could drop the last reference and leave a dead pointer to store.
    if (handler != nullptr && ops != nullptr && ops->retainHandler != nullptr)
        ops->retainHandler(handler);
    if (old != nullptr && ops != nullptr)
        ops->releaseHandler(old);
    storePointer(element + kElementCollisionHandler, handler);
    // The shape is asked for through the row of the element's own kind, so a kind that replaces
    // getCollisionShape is respected here.
    void* shape = effectElementOps(elementKind(element)).getCollisionShape(element, nullptr, nullptr);
    if (handler != nullptr && shape != nullptr) {
        // Registration needs both a handler and a shape. The slot is -1 when no collision
        // operations are installed or they offer no register routine.
        const int32_t slot = ops != nullptr && ops->registerElement != nullptr ? ops->registerElement(element) : -1;
        store32(element + kElementRegistration, slot);
    }
    return shape != nullptr ? 1 : 0;
}

bool leafQueryCollision(uint8_t* element, void* a, void* b) {
    // Without a handler no collision can take place, so the shape is not even looked up. The two
    // arguments are passed on to the kind's row; the leaf version ignores them.
    if (loadPointer(element + kElementCollisionHandler) == nullptr)
        return false;
    return effectElementOps(elementKind(element)).getCollisionShape(element, a, b) != nullptr;
}

// --- Kind 0 ---

constexpr uint32_t kQuadColours = 48;
constexpr uint32_t kQuadExtraValue = 60;

// The shading types for which byte 60 of the quad's block holds the extra value. Setting and
// reading parameters both go by this test, so the two agree on when the slot is valid.
bool isExtraValueShading(uint32_t type) { return type == 11 || type == 12 || type == 15 || type == 16; }

// Kind 0's parameter record: words 0 to 5 the render state, 6 to 8 the colour words, 9 the extra
// value, 10 the draw mode.
void quadSetParameters(uint8_t* element, const uint32_t* record) {
    uint8_t* block = elementParameters(element);
    S_EFFECT_RENDER_STATE* state = renderStateOf(element);
    // Saved before the conversion overwrites the state in place; afterwards the old type could not
    // be recovered.
    const uint16_t remembered = state->shadingType;
    renderStateFromParameters(state, parameterWords(record));
    // A record may change the shading type within its group but not across it. From type 11 to 12
    // is accepted and word 9 is stored. From 11 to 2 the type goes back to 11 and the stored extra
    // value stays as it was. From 2 to 5 is accepted and word 9 is ignored.
    if (isExtraValueShading(state->shadingType) != isExtraValueShading(remembered))
        state->shadingType = remembered;
    else if (isExtraValueShading(state->shadingType))
        std::memcpy(block + kQuadExtraValue, &record[9], 4);
    // Twelve bytes cover 48 to 59 and end right before the extra value at 60. They are written in
    // each case, even when the shading type was put back.
    std::memcpy(block + kQuadColours, &record[6], 12);
    setDrawMode(element, record[10]);
}

void quadGetParameters(uint8_t* element, uint32_t* record) {
    uint8_t* block = elementParameters(element);
    S_EFFECT_PARAMETER_WORDS words{};
    parametersFromRenderState(&words, *renderStateOf(element));
    std::memcpy(record, &words, sizeof words);
    std::memcpy(&record[6], block + kQuadColours, 12);
    // The value reported for shading types without an extra value, so the caller never receives
    // unrelated bytes from the block.
    float extra = 64.0f;
    if (isExtraValueShading(renderStateOf(element)->shadingType))
        extra = loadFloat(block + kQuadExtraValue);
    std::memcpy(&record[9], &extra, 4);
    record[10] = drawModeNumber(element);
}

// The base of the message chain: kinds 1 and 2, the strips and, by way of the ribbon, the blade
// hand on what they do not treat themselves. Operation 16 writes the parameters, 17 reads them
// back, and what is left goes to the handler common to all elements.
void quadHandleMessage(uint8_t* element, uint32_t code, void* value) {
    switch (code & 0xFF) {
    case 6:
        leafValueMessage(element, code, value);
        return;
    case 16:
        if (auto* record = valueRecord<uint32_t>(value))
            quadSetParameters(element, record);
        return;
    case 17:
        if (auto* record = valueRecord<uint32_t>(value))
            quadGetParameters(element, record);
        return;
    default:
        handleCommonElementMessage(element, code, value);
        return;
    }
}

// These are offsets into an instance record. The parameter block uses the same numbers for other
// things: byte 52 there belongs to the colour words.
constexpr uint32_t kQuadWidth = 52;
constexpr uint32_t kQuadHeight = 56;
constexpr uint32_t kQuadPosition = 80;

// Kinds 0 and 1 share this: a graphics-processor element of kind 1 submits nothing either, since
// its instances live on the graphics processor and the records here are stale. The radius is taken
// as |0.5 x scale x size| for both, so a negative size never shrinks the view volume.
void quadCullAndSubmit(uint8_t* element, void* drawList, void* view) {
    // The position is a four-float vector at 80, so a record must hold 96 bytes before any
    // instance is read.
    if ((elementFlags(element) & kElementFlagGpu) != 0 || view == nullptr || !recordHolds(element, kQuadPosition + 16))
        return;
    // The camera terms are fetched once and shared by all instances of this pass.
    const S_EFFECT_VIEW_TERMS terms = effectViewTerms(*static_cast<CEffectCameraVXGL*>(view));
    const bool rotated = elementKind(element) == 1;
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
        float position[4];
        std::memcpy(position, instance + kQuadPosition, sizeof position);
        float width = loadFloat(instance + kQuadWidth);
        float height = loadFloat(instance + kQuadHeight);
        // A rotated quad can turn any corner outwards, so the sum of the sides serves as both
        // width and height. For 3 x 4 the half diagonal is 2.5, and the test uses 7 / 2 = 3.5,
        // which covers every angle.
        if (rotated)
            width = height = width + height;
        float key = 0.0f;
        const bool inView = viewTestQuad(terms, position, width, height, &key);
        submitOrCull(element, instance, block, drawList, inView, key);
    });
}

// --- Kind 1 ---

constexpr uint32_t kRotatedQuadOffsets[3] = {48, 52, 56};

// Kind 1 differs from kind 0 in its parameter record alone: words 6 to 8 go to the block without
// the extra-value rule, and word 9 is the draw mode. Value messages are left to the quad's
// handler.
void rotatedQuadHandleMessage(uint8_t* element, uint32_t code, void* value) {
    switch (code & 0xFF) {
    case 16:
        if (auto* record = valueRecord<uint32_t>(value))
            setPlainParameters(element, record, kRotatedQuadOffsets, 3);
        return;
    case 17:
        if (auto* record = valueRecord<uint32_t>(value))
            getPlainParameters(element, record, kRotatedQuadOffsets, 3);
        return;
    default:
        quadHandleMessage(element, code, value);
        return;
    }
}

// --- Kind 2 ---

constexpr uint32_t kAxisQuadOffsets[4] = {48, 52, 56, 60};
// Both axes and the centre are four-float vectors inside the instance record. The centre is the
// last one read, which makes 128 + 16 = 144 bytes the smallest usable record.
constexpr uint32_t kAxisQuadFirstAxis = 80;
constexpr uint32_t kAxisQuadSecondAxis = 96;
constexpr uint32_t kAxisQuadCentre = 128;

// As for kind 1 but with four words at 48 to 60, which puts the draw mode at word 10.
void axisQuadHandleMessage(uint8_t* element, uint32_t code, void* value) {
    switch (code & 0xFF) {
    case 16:
        if (auto* record = valueRecord<uint32_t>(value))
            setPlainParameters(element, record, kAxisQuadOffsets, 4);
        return;
    case 17:
        if (auto* record = valueRecord<uint32_t>(value))
            getPlainParameters(element, record, kAxisQuadOffsets, 4);
        return;
    default:
        quadHandleMessage(element, code, value);
        return;
    }
}

void axisQuadCullAndSubmit(uint8_t* element, void* drawList, void* view) {
    if ((elementFlags(element) & kElementFlagGpu) != 0 || view == nullptr || !recordHolds(element, kAxisQuadCentre + 16))
        return;
    const S_EFFECT_VIEW_TERMS terms = effectViewTerms(*static_cast<CEffectCameraVXGL*>(view));
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
        float centre[4], axes[2][4];
        std::memcpy(centre, instance + kAxisQuadCentre, sizeof centre);
        std::memcpy(axes[0], instance + kAxisQuadFirstAxis, 16);
        std::memcpy(axes[1], instance + kAxisQuadSecondAxis, 16);
        // The stored axes are scaled to half extents, the form viewTestBox expects: width goes
        // with the first axis and height with the second. A unit axis and a width of 4 give a half
        // axis of length 2. A negative size just flips the axis, which the absolute values in the
        // test cancel.
        const float half[2] = {0.5f * loadFloat(instance + kQuadWidth), 0.5f * loadFloat(instance + kQuadHeight)};
        for (int a = 0; a < 2; ++a)
            for (int c = 0; c < 4; ++c)
                axes[a][c] *= half[a];
        float key = 0.0f;
        const bool inView = viewTestBox(terms, centre, axes, 2, &key);
        submitOrCull(element, instance, block, drawList, inView, key);
    });
}

void axisQuadUpdateInstances(uint8_t* element, float dt, int32_t advance) { walkInstances(element, dt, advance, true); }

// --- Kinds 4 and 5 ---

// Parameter block of the strips: the colour word and the word behind it, the draw callback and its
// context.
constexpr uint32_t kStripBlockColour = 84;
// The offsets here are spread out because bytes 48 to 63 of a strip's block hold the callback and
// its context. Writing the quad's colour range would overwrite those pointers.
constexpr uint32_t kStripBlockSecond = 92;
constexpr uint32_t kStripCallback = 48;
constexpr uint32_t kStripCallbackContext = 56;
constexpr uint32_t kStripOffsets[2] = {kStripBlockColour, kStripBlockSecond};

using StripCallback = bool (*)(uint8_t* element, uint8_t* instance, CEffectVertexWriter& writer, const float* parent);

// Any kind other than 4 gets the line drawer, so a new strip kind with its own drawer must be
// added here.
StripCallback stripCallback(int32_t kind) { return kind == 4 ? drawRibbonStrip : drawLineStrip; }

// The render state's class names the drawer the display list hands the record to: a trail's is
// always its callback.
void markTrailDrawable(uint8_t* record) {
    // The class is the 16-bit value at the very start of the render state; the rest of the state
    // is left as it is.
    const int16_t trailClass = kEffectTrailClass;
    std::memcpy(record + kParameterRenderState, &trailClass, sizeof trailClass);
}

void stripHandleMessage(uint8_t* element, uint32_t code, void* value) {
    switch (code & 0xFF) {
    case 6:
        // A strip takes the generic value message from any category but the colour one.
        if (((code >> 8) & 0xFF) == 147) {
            if (S_EFFECT_VALUE* record = valueRecord<S_EFFECT_VALUE>(value))
                handleColourValueMessage(element, *record);
        } else if (value != nullptr) {
            handleValueMessage(element, static_cast<const uint8_t*>(value));
        }
        return;
    case 16:
        if (auto* record = valueRecord<uint32_t>(value))
            setPlainParameters(element, record, kStripOffsets, 2);
        return;
    case 17:
        if (auto* record = valueRecord<uint32_t>(value))
            getPlainParameters(element, record, kStripOffsets, 2);
        return;
    // Operations other than 6, 16 and 17 have no strip form and pass through the quad's handler to
    // the common one.
    default:
        quadHandleMessage(element, code, value);
        return;
    }
}

// Turns a parameter record into one drawn by callback. The context is the plain address of the
// element, so the record is usable only while the element stays alive at that address.
void storeStripCallback(uint8_t* element, uint8_t* record) {
    const StripCallback callback = stripCallback(elementKind(element));
    markTrailDrawable(record);
    storePointer(record + kStripCallback, reinterpret_cast<void*>(callback));
    storePointer(record + kStripCallbackContext, element);
}

void stripResetState(uint8_t* element, uint64_t a, uint64_t b, uint64_t c) {
    // The common reset runs first, then the callback is stored in the element's own parameter
    // block.
    leafResetState(element, a, b, c);
    storeStripCallback(element, elementParameters(element));
}

// The last argument is false, so strip instances are stepped here even when the element carries
// the GPU flag. The cull pass below has no test of that flag either.
void stripUpdateInstances(uint8_t* element, float dt, int32_t advance) { walkInstances(element, dt, advance, false); }

uint32_t stripSegments(const uint8_t* element);

void stripCullAndSubmit(uint8_t* element, void* drawList, void* view) {
    // The record length of a strip depends on its ring, so the size needed is computed from the
    // kind and the ring capacity instead of being a constant.
    if (view == nullptr || !recordHolds(element, kindStepRecordBytes(elementKind(element), stripSegments(element))))
        return;
    const S_EFFECT_VIEW_TERMS terms = effectViewTerms(*static_cast<CEffectCameraVXGL*>(view));
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
        float current[4], history[3];
        std::memcpy(current, instance + kStripCurrent, sizeof current);
        // The index byte selects one sample of the ring; its first three floats are the far end of
        // the chord being tested. The current point is the near end and the strip's width
        // lengthens the chord.
        const uint32_t entry = instance[kStripTail];
        std::memcpy(history, instance + kStripRing + kStripEntryBytes * entry, sizeof history);
        float key = 0.0f;
        const bool inView = viewTestStrip(terms, current, history, loadFloat(instance + kStripWidth), &key);
        submitOrCull(element, instance, block, drawList, inView, key);
    });
}

uint8_t* stripParameterColour(uint8_t*, uint8_t* record) { return record + kStripBlockColour; }

// The record list of bindDrawCallbacks: a count followed by the addresses of the entries.
template <typename Fn>
void forEachListedRecord(void* records, Fn fn) {
    if (records == nullptr)
        return;
    const auto* list = static_cast<const uint8_t*>(records);
    const uint32_t count = loadU32(list);
    // The count fills the first 4 bytes and the addresses start at byte 8, each 8 bytes long, so
    // entry 2 is read at byte 24. The entries are passed on without a null test.
    for (uint32_t i = 0; i < count; ++i)
        fn(static_cast<uint8_t*>(loadPointer(list + 8 + 8 * i)));
}

void stripBindDrawCallbacks(uint8_t* element, void* records) {
    forEachListedRecord(records, [element](uint8_t* record) { storeStripCallback(element, record); });
}

uint32_t stripSegments(const uint8_t* element) {
    // The capacity is a 16-bit word of the element and stays the same for all its instances.
    uint16_t n;
    std::memcpy(&n, element + kStripCapacity, 2);
    return n;
}

int32_t ribbonVertexCountOf(uint8_t* element) {
    // A ribbon of n segments has n + 1 cross sections of two vertices, and the cap option adds
    // four. For n = 10 that makes 22 vertices, or 26 with the cap.
    const uint32_t n = stripSegments(element);
    return int32_t(2 * n + 2 + ((element[kStripOptions] & kStripCap) != 0 ? 4 : 0));
}

// A line has one vertex per cross section: 10 segments give 11.
int32_t lineVertexCountOf(uint8_t* element) { return int32_t(stripSegments(element) + 1); }

// --- The rows ---

S_EFFECT_ELEMENT_OPS makeLeafRow() {
    // The row starts as a copy of the shared one, so an operation not set below keeps its shared
    // routine. Resource creation and release are replaced here but call the shared versions
    // themselves.
    S_EFFECT_ELEMENT_OPS row = sharedElementOps();
    row.updateInstance = updateKindInstance;
    row.handleMessage = quadHandleMessage;
    row.resetState = leafResetState;
    row.updateInstances = leafUpdateInstances;
    row.cullAndSubmit = quadCullAndSubmit;
    row.releaseOrphans = leafReleaseOrphans;
    row.refreshBoundsRoutine = leafRefreshBounds;
    row.runActions = leafRunActions;
    row.requestActions = leafRequestActions;
    row.isActive = leafIsActive;
    row.getVertexCount = quadVertexCount;
    row.getParameterColour = leafParameterColour;
    row.getAttachmentFrame = leafAttachmentFrame;
    row.getCollisionShape = leafCollisionShape;
    row.getCollisionGroup = leafCollisionGroup;
    row.createResources = leafCreateResources;
    row.releaseResources = leafReleaseResources;
    // Quads carry no draw callback, so there is nothing to bind; the strips and the blade put a
    // real routine in this place.
    row.bindDrawCallbacks = [](uint8_t*, void*) {};
    row.advanceClock = leafAdvanceClock;
    row.notify = [](uint8_t*, void*) {};
    row.clearRuntime = leafClearRuntime;
    row.setCollisionHandler = leafSetCollisionHandler;
    row.queryCollision = leafQueryCollision;
    row.recordGpuSetupPass = leafRecordGpuSetupPass;
    row.recordGpuVertexPass = leafRecordGpuVertexPass;
    return row;
}

S_EFFECT_ELEMENT_OPS makeRotatedQuadRow() {
    // Culling stays the quad's, because quadCullAndSubmit asks the element for its kind and
    // handles the rotated case itself.
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.handleMessage = rotatedQuadHandleMessage;
    return row;
}

S_EFFECT_ELEMENT_OPS makeAxisQuadRow() {
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.handleMessage = axisQuadHandleMessage;
    row.updateInstances = axisQuadUpdateInstances;
    row.cullAndSubmit = axisQuadCullAndSubmit;
    return row;
}

S_EFFECT_ELEMENT_OPS makeStripRow(bool ribbon) {
    // The flag decides the vertex count and nothing else; which drawer is used follows from the
    // element's kind in stripCallback.
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.handleMessage = stripHandleMessage;
    row.resetState = stripResetState;
    row.updateInstances = stripUpdateInstances;
    row.cullAndSubmit = stripCullAndSubmit;
    row.getVertexCount = ribbon ? ribbonVertexCountOf : lineVertexCountOf;
    row.getParameterColour = stripParameterColour;
    row.bindDrawCallbacks = stripBindDrawCallbacks;
    return row;
}


} // namespace

const S_EFFECT_ELEMENT_OPS& leafElementOps() {
    // Built on the first call and then shared, so other rows can copy it at any time without
    // depending on the order of static initialisation.
    static const S_EFFECT_ELEMENT_OPS row = makeLeafRow();
    return row;
}

const S_EFFECT_ELEMENT_OPS* builtElementOps(int32_t kind) {
    // These four rows are finished before the switch is reached. The blade's row asks this
    // function for kind 4 while it is being built, so a blade row added as a static here would
    // re-enter an initialisation still in progress.
    static const S_EFFECT_ELEMENT_OPS rotatedQuad = makeRotatedQuadRow();
    static const S_EFFECT_ELEMENT_OPS axisQuad = makeAxisQuadRow();
    static const S_EFFECT_ELEMENT_OPS ribbon = makeStripRow(true);
    static const S_EFFECT_ELEMENT_OPS line = makeStripRow(false);
    switch (kind) {
    case 0:
        return &leafElementOps();
    case 1:
        return &rotatedQuad;
    case 2:
        return &axisQuad;
    case 3:
        return &containerElementOps();
    case 4:
        return &ribbon;
    case 5:
        return &line;
    case 6:
        return &bladeElementOps();
    case 7:
        return &meshElementOps();
    case 8:
        return &splineContainerElementOps();
    case 9:
        return &chainElementOps();
    case 10:
    case 11:
        return linkedGpuElementOps(kind);
    case 12:
        return &decalElementOps();
    default:
        return nullptr;
    }
}

void installEffectElementKinds() {
    // A kind for which no row is built is skipped and its entry stays as it was. The lookups in
    // walkInstances and leafSetCollisionHandler depend on this having run.
    for (int32_t kind = 0; kind < kEffectElementKinds; ++kind)
        if (const S_EFFECT_ELEMENT_OPS* row = builtElementOps(kind))
            setEffectElementOps(kind, row);
}

// --- The view tests ---

S_EFFECT_VIEW_TERMS effectViewTerms(const CEffectCameraVXGL& view) {
    // The view-projection and the eye are kept as pointers into the camera, not as copies. The
    // terms are meant for one pass and must not outlive the camera or a change to it.
    S_EFFECT_VIEW_TERMS terms;
    const Matrix4& p = view.getEffectProjection();
    terms.viewProjection = view.getEffectViewProjection().raw();
    terms.nearPlane = view.getNear();
    terms.farPlane = view.getFar();
    terms.p00 = p.at(0, 0);
    terms.p11 = p.at(1, 1);
    terms.p22 = p.at(2, 2);
    terms.p23 = p.at(2, 3);
    terms.eye = view.getEye().raw();
    return terms;
}

bool viewTestQuad(const S_EFFECT_VIEW_TERMS& view, const float position[4], float width, float height, float* key) {
    // Projects the centre and widens the test in clip space by the half size times the projection
    // scale. With p00 = 1 and width 2 the margin is 1: at w = 10 a centre at x = 10.5 passes,
    // since 10.5 - 1 < 10, and one at 11.5 fails.
    float c[4];
    toClip(view.viewProjection, position, c);
    const float w = std::fabs(c[3]);
    const float hx = std::fabs(0.5f * view.p00 * width);
    const float hy = std::fabs(0.5f * view.p11 * height);
    *key = w;
    // Depth is tested for the centre alone, x and y with their margins. The comparisons are
    // strict, so a point with w = 0 fails. The key is written before the test and is therefore set
    // for a rejected quad too.
    return -w < c[2] && c[2] < w && -w < c[0] + hx && w > c[0] - hx && -w < c[1] + hy && w > c[1] - hy;
}

bool viewTestBox(const S_EFFECT_VIEW_TERMS& view, const float centre[4], const float (*halfAxes)[4], int32_t axes,
                 float* key, float* clipW) {
    // Tests a box given by its centre and any number of half axes; the flat quad of kind 2 passes
    // two.
    float c[4];
    toClip(view.viewProjection, centre, c);
    float e[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float* m = view.viewProjection;
    for (int32_t a = 0; a < axes; ++a) {
        float t[4];
        toClip(m, halfAxes[a], t);
        // The absolute values add up to the farthest a corner can lie from the centre in each clip
        // coordinate, whatever the signs of the axes.
        for (int k = 0; k < 4; ++k)
            e[k] += std::fabs(t[k]);
    }
    // The key uses the far side of the box, w + e[3], limited to kDepthKeyCeiling.
    const float w = std::fabs(c[3]);
    *key = std::min(w + e[3], kDepthKeyCeiling);
    // The signed value is handed out here; the tests work with its magnitude, which no longer
    // tells front from behind.
    if (clipW != nullptr)
        *clipW = c[3];
    // The side limits grow by the extent in x or y and by the extent in w. With w = 10, e[0] = 1
    // and e[3] = 1 the limit is 12: a centre at x = 11 passes and one at exactly 12 does not.
    return c[2] + e[2] > -std::fabs(c[3] - e[3]) && w + e[3] > c[2] - e[2] && std::fabs(c[0]) < e[0] + w + e[3] &&
           std::fabs(c[1]) < e[1] + w + e[3];
}

bool viewTestStrip(const S_EFFECT_VIEW_TERMS& view, const float current[4], const float history[3], float extra,
                   float* key) {
    // The midpoint of the chord. A history sample has no w and counts as 1, so a current w of 1
    // gives 0.5 + 0.5 = 1.
    const float m[4] = {0.5f * (current[0] + history[0]), 0.5f * (current[1] + history[1]),
                        0.5f * (current[2] + history[2]), 0.5f * current[3] + 0.5f};
    const float dx = current[0] - history[0], dy = current[1] - history[1], dz = current[2] - history[2];
    // The whole chord plus the extra length is treated as the size of a cube around the midpoint,
    // whichever way the strip runs. From (0, 0, 0) to (6, 8, 0) with extra 2 the length is 12, and
    // with p00 = 1 the x margin becomes 6.
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz) + extra;
    float c[4];
    toClip(view.viewProjection, m, c);
    const float w = std::fabs(c[3]);
    // The depth margin comes from the projection's two depth terms, so unlike the quad's test the
    // strip has some reach in z as well.
    const float rz = std::fabs(-view.p22 - view.p23) * 0.5f * length;
    const float rx = 0.5f * view.p00 * length;
    const float ry = 0.5f * view.p11 * length;
    // A far plane of 0 yields a lower bound of 0 instead of a division by zero. The key is first
    // limited from above and then raised to this bound, so the lower bound wins if the two ever
    // cross.
    const float nearest = view.farPlane != 0.0f ? view.nearPlane / view.farPlane * kStripNearFactor : 0.0f;
    *key = std::max(std::min(w, kStripDepthCeiling), nearest);
    return c[2] + rz > -w && w > c[2] - rz && -w < c[0] + rx && w > c[0] - rx && -w < c[1] + ry && w > c[1] - ry;
}

void submitEffectDrawable(void* drawList, void* drawable, float key) {
    // The draw list is an IEffectEngine behind an untyped pointer. A null list is accepted, which
    // lets a cull pass run for its kills alone.
    if (drawList != nullptr)
        static_cast<IEffectEngine*>(drawList)->registerDrawable(drawable, key);
}


// --- The blade strip (kind 6) and the box decal (kind 12) ---
//
// The blade is a ribbon whose history samples each hold a pair of points; the decal's visible
// instances are handed to the draw list as decal records, which the display list exports to the
// scene's decal list, instead of being drawn by the effect renderer.

namespace {

// Parameter block of the blade: the draw callback and its context, the colour words.
constexpr uint32_t kBladeCallback = 48;
// The callback pair has the same place as in the strips' block, while the colours lie further
// back.
constexpr uint32_t kBladeCallbackContext = 56;
constexpr uint32_t kBladeBlockColour = 132;
// Record words 6, 7 and 8 go to these places, which makes word 9 the draw mode. The word at 136 is
// not covered by either direction.
constexpr uint32_t kBladeOffsets[3] = {132, 140, 144};
// Decal instances: the 144-byte decal record from 32 on, its box size (full extents) at 64 and
// its world matrix at 96.
constexpr uint32_t kDecalRecordAt = 32;
constexpr uint32_t kDecalBoxSize = 64;
constexpr uint32_t kDecalWorld = 96;
// 32 + 144 = 176 bytes. The box size at 64 and the 64-byte matrix from 96 to 159 both lie inside
// the record, so this one bound covers every read of the decal pass.
constexpr uint32_t kDecalRecordEnd = kDecalRecordAt + 144;

const S_EFFECT_ELEMENT_OPS& ribbonRow() { return *builtElementOps(4); }

void storeBladeCallback(uint8_t* element, uint8_t* record) {
    markTrailDrawable(record);
    storePointer(record + kBladeCallback, reinterpret_cast<void*>(&drawBladeStrip));
    storePointer(record + kBladeCallbackContext, element);
}

// Operations 6, 16 and 17 are settled here because the ribbon's versions of 16 and 17 would use
// the ribbon's block offsets. The others go down the chain from ribbon to quad to common handler.
void bladeHandleMessage(uint8_t* element, uint32_t code, void* value) {
    switch (code & 0xFF) {
    case 6:
        if (((code >> 8) & 0xFF) == 147) {
            if (S_EFFECT_VALUE* record = kinds::valueRecord<S_EFFECT_VALUE>(value))
                handleColourValueMessage(element, *record);
        } else if (value != nullptr) {
            handleValueMessage(element, static_cast<const uint8_t*>(value));
        }
        return;
    case 16:
        if (auto* record = kinds::valueRecord<uint32_t>(value))
            kinds::setPlainParameters(element, record, kBladeOffsets, 3);
        return;
    case 17:
        if (auto* record = kinds::valueRecord<uint32_t>(value))
            kinds::getPlainParameters(element, record, kBladeOffsets, 3);
        return;
    default:
        ribbonRow().handleMessage(element, code, value);
        return;
    }
}

void bladeResetState(uint8_t* element, uint64_t a, uint64_t b, uint64_t c) {
    // The leaf's reset is called, not the ribbon's: that one would store the line drawer first,
    // since stripCallback returns it for every kind but 4.
    leafElementOps().resetState(element, a, b, c);
    // The second pattern animator's reset has no effect.
    storeBladeCallback(element, elementParameters(element));
}

uint32_t bladeCapacity(const uint8_t* element) {
    uint16_t n;
    std::memcpy(&n, element + kStripCapacity, 2);
    return n;
}

// The segment from the current point to the history sample at the history index, lengthened by
// the extra length; the key lies between (near / far) x 1.0000119 and 0.9988079.
void bladeCullAndSubmit(uint8_t* element, void* drawList, void* view) {
    // A capacity of zero means there is no ring to take a sample from, so the element is left out
    // before the record size is worked out.
    const uint32_t capacity = bladeCapacity(element);
    if (view == nullptr || capacity == 0 || !kinds::recordHolds(element, kindStepRecordBytes(6, capacity)))
        return;
    const S_EFFECT_VIEW_TERMS terms = effectViewTerms(*static_cast<CEffectCameraVXGL*>(view));
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
        const uint32_t index = instance[kBladeTail];
        // A history index past the ring names no sample: the instance is not tested.
        if (index >= capacity)
            return;
        float current[4], history[3];
        std::memcpy(current, instance + kBladeBase, sizeof current);
        std::memcpy(history, instance + kBladeRing + kBladeEntryBytes * index, sizeof history);
        float key = 0.0f;
        // The blade's length takes the part that the width has in the strips' test.
        const bool inView = viewTestStrip(terms, current, history, effectwords::loadFloat(instance + kBladeLength), &key);
        kinds::submitOrCull(element, instance, block, drawList, inView, key);
    });
}

uint8_t* bladeParameterColour(uint8_t*, uint8_t* record) { return record + kBladeBlockColour; }

void bladeBindDrawCallbacks(uint8_t* element, void* records) {
    forEachListedRecord(records, [element](uint8_t* record) { storeBladeCallback(element, record); });
}

// Totals over all elements, which nothing here resets. Relaxed order is enough because no other
// data is published through them.
std::atomic<uint64_t> g_decalsSubmitted{0};
std::atomic<uint64_t> g_decalsHeld{0};

void decalCullAndSubmit(uint8_t* element, void* drawList, void* view) {
    // The guard covers the whole decal record, since the draw list is handed its address and not
    // just the fields read here.
    if (view == nullptr || !kinds::recordHolds(element, kDecalRecordEnd))
        return;
    const S_EFFECT_VIEW_TERMS terms = effectViewTerms(*static_cast<CEffectCameraVXGL*>(view));
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
        if (!decalBoxInView(terms, reinterpret_cast<const float*>(instance + kDecalWorld),
                            reinterpret_cast<const float*>(instance + kDecalBoxSize))) {
            // The same kill rule as in submitOrCull, written out because a decal goes to
            // registerDecal and has no depth key.
            if ((effectwords::loadU32(element + kLeafUpdateOptions) & kUpdateKillCulled) != 0)
                killInstance(element, instance, block);
            return;
        }
        if ((instance[kInstanceFlags] & kInstanceDraw) != 0 && drawList != nullptr) {
            g_decalsSubmitted.fetch_add(1, std::memory_order_relaxed);
            // The list receives a pointer into the live instance. The decal has already been
            // counted as submitted; a non-zero result also counts it as held.
            if (static_cast<IEffectEngine*>(drawList)->registerDecal(instance + kDecalRecordAt) != 0)
                g_decalsHeld.fetch_add(1, std::memory_order_relaxed);
        }
    });
}

S_EFFECT_ELEMENT_OPS makeBladeRow() {
    // Built from the leaf row, with just the vertex count taken from the ribbon. The update pass
    // therefore remains the leaf's, and a blade with the GPU flag is not stepped on the processor,
    // unlike kinds 4 and 5.
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.handleMessage = bladeHandleMessage;
    row.resetState = bladeResetState;
    row.cullAndSubmit = bladeCullAndSubmit;
    row.getVertexCount = ribbonRow().getVertexCount;
    row.getParameterColour = bladeParameterColour;
    row.bindDrawCallbacks = bladeBindDrawCallbacks;
    return row;
}

S_EFFECT_ELEMENT_OPS makeDecalRow() {
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.handleMessage = handleCommonElementMessage;
    row.cullAndSubmit = decalCullAndSubmit;
    // The effect renderer draws no geometry for a decal, so it reports no vertices and has no
    // parameter colour to offer. A caller of getParameterColour must expect null for this kind.
    row.getVertexCount = [](uint8_t*) { return 0; };
    row.getParameterColour = [](uint8_t*, uint8_t*) -> uint8_t* { return nullptr; };
    return row;
}

} // namespace

// The box test of viewTestBox for a unit box placed by a world matrix and scaled by full extents.
bool decalBoxInView(const S_EFFECT_VIEW_TERMS& view, const float world[16], const float size[3]) {
    // T = world x view-projection (row vectors).
    float t[16];
    const float* m = view.viewProjection;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[4 * r + c] = world[4 * r] * m[c] + world[4 * r + 1] * m[4 + c] + world[4 * r + 2] * m[8 + c] +
                           world[4 * r + 3] * m[12 + c];
    // The sizes are full extents, so they are halved before they scale the matrix rows.
    const float h[3] = {0.5f * size[0], 0.5f * size[1], 0.5f * size[2]};
    float e[4];
    // The first three rows are the box axes in clip space. Their scaled absolute values add up to
    // the farthest a corner can lie from the centre, in w as well as in x, y and z.
    for (int c = 0; c < 4; ++c)
        e[c] = std::fabs(t[c]) * h[0] + std::fabs(t[4 + c]) * h[1] + std::fabs(t[8 + c]) * h[2];
    const float* centre = t + 12;
    const float w = std::fabs(centre[3]);
    // The near limit uses the w of the centre less its extent. With a centre w of 2 and an extent
    // of 5 it is -|2 - 5| = -3, so a box that reaches across the camera plane still has some depth
    // range to pass.
    const float zLow = -std::fabs(centre[3] - e[3]);
    const float zHigh = w + e[3];
    const float xy = w + e[3];
    return zLow < centre[2] + e[2] && centre[2] - e[2] < zHigh && -(e[0] + xy) < centre[0] && centre[0] < e[0] + xy &&
           -(e[1] + xy) < centre[1] && centre[1] < e[1] + xy;
}

const S_EFFECT_ELEMENT_OPS& bladeElementOps() {
    static const S_EFFECT_ELEMENT_OPS row = makeBladeRow();
    return row;
}

const S_EFFECT_ELEMENT_OPS& decalElementOps() {
    static const S_EFFECT_ELEMENT_OPS row = makeDecalRow();
    return row;
}

// The two totals are read separately, so while a cull pass runs on another thread they need not
// belong to the same moment.
uint64_t boxDecalsSubmitted() { return g_decalsSubmitted.load(std::memory_order_relaxed); }
uint64_t boxDecalsHeld() { return g_decalsHeld.load(std::memory_order_relaxed); }

// --- The follower link ---
//
// The link is a volume affector inside the effect body: its locator follows attach points of the
// attach list of the container that plays the effect, so the volume moves with the container (or
// with whatever the container is attached to). The element
// resets the link with its reset, advances it with its clock and ends every instance step by
// testing the instance's position against the volume; the affector's reaction decides what
// happens to the instance (removed, flagged, its event operations run, or wrapped back in).
namespace kinds {

namespace {

// The attach list of the container that plays the element's effect; null while the effect plays
// alone (the locator then follows nothing and keeps its own transform).
const S_EFFECT_ATTACH_LIST* followerAttachList(uint8_t* element) {
    auto* effect = static_cast<CParticleEffect*>(effectOwner(element));
    return effect != nullptr ? effect->getAttachList() : nullptr;
}

} // namespace

void resetFollower(uint8_t* element, uint32_t linkAt) {
    // The attach list may be null, as for an effect that plays alone; the link is initialised in
    // that case too.
    if (uint8_t* link = resolveLink(element, linkAt))
        initAffector(link, followerAttachList(element));
}

// Reached from walkInstances when its advance argument is set and from leafAdvanceClock. A caller
// should take one of the two per step, or the volume moves by dt twice.
void advanceFollower(uint8_t* element, uint32_t linkAt, float dt) {
    if (uint8_t* link = resolveLink(element, linkAt))
        updateAffector(link, followerAttachList(element), dt);
}

uint32_t spawnFollower(uint8_t* element, uint32_t linkAt, uint8_t* instance) {
    // Tests one instance against the follower's volume and returns the affector's answer; 0 stands
    // for no link or no test.
    const uint8_t* link = resolveLink(element, linkAt);
    const int32_t position = attributeOffset(element, kAttributePosition);
    // An instance without a position has nothing to test against the volume.
    if (link == nullptr || position < 0)
        return 0;
    S_AFFECTOR_NODE node;
    node.node = element;
    node.positionOffset = position;
    // The spawn index word counts the tests, so an interval mask spaces them out per instance.
    node.counterOffset = attributeOffset(element, kAttributeSpawnIndex);
    // The reaction may remove the instance, and killInstance needs the pool block as well as the
    // instance, so the block is looked up in advance.
    node.block = poolBlockOf(element, instance);
    return applyVolumeAffector(link, node, instance);
}

} // namespace kinds

// --- The GPU passes of the leaf kinds ---
//
// The two compute passes of a leaf element simulated on the GPU: the reset, which writes the
// indirect draw arguments at the end of the instance buffer, and the vertex pass, which turns the
// instances into vertices for the current view. Both record into the display list of the GPU
// particle shader manager the element holds (its graphics device's recording context).
namespace kinds {

namespace {

// The ten constants of the vertex pass, in the manager's lookup order.
enum LeafGpuConstant : uint32_t {
    // The values are indices into the handle array returned by getConstants, so a new entry has to
    // be inserted in step with the manager's own table.
    LEAF_GPU_MAX_PARTICLES,
    LEAF_GPU_INDIRECT_OFFSET,
    LEAF_GPU_WORLD_TO_CLIP,
    LEAF_GPU_CLIP_SCALE,
    LEAF_GPU_LOOK_AT,
    LEAF_GPU_NORMAL,
    LEAF_GPU_TANGENT,
    LEAF_GPU_VOLUME_NORMAL,
    LEAF_GPU_VOLUME_NORMAL2,
    LEAF_GPU_DIRECTION,
    LEAF_GPU_CONSTANTS,
};

struct S_LEAF_GPU_PASS {
    // Borrowed pointers for the length of one pass; the element keeps the buffers and the pass
    // releases nothing.
    CDX11GPUParticleShaderManager* manager = nullptr;
    CDX11SynergisticGraphicsContext* list = nullptr;
    CDX11Buffer* instances = nullptr;
    CDX11Buffer* vertices = nullptr;
};

// What a pass needs: the element on the GPU with its parameter set, the set's display list and the
// element's two buffers. False when any is missing (the pass then records nothing).
bool leafGpuPassOf(uint8_t* element, S_LEAF_GPU_PASS* pass) {
    if ((elementFlags(element) & kElementFlagGpu) == 0)
        return false;
    pass->manager = static_cast<CDX11GPUParticleShaderManager*>(loadPointer(element + kElementGpuManager));
    // The device itself serves as the recording context here.
    pass->list = pass->manager != nullptr ? pass->manager->getDevice() : nullptr;
    pass->instances = static_cast<CDX11Buffer*>(loadPointer(element + kElementGpuBuffer));
    pass->vertices = static_cast<CDX11Buffer*>(loadPointer(element + kElementGpuBuffer2));
    // Without both buffers (not created yet, or released) a dispatch would have nothing to write.
    return pass->list != nullptr && pass->instances != nullptr && pass->vertices != nullptr;
}

// Command 61: words copied into the compute constants at a handle; nothing for handle 0.
void leafGpuConstant(CDX11SynergisticGraphicsContext* list, uint32_t handle, const void* words, uint32_t count) {
    // Two words for the header and one for each value. The space is reserved before anything is
    // written, so a failed reservation drops the whole command instead of leaving half of it in
    // the list.
    if (handle == 0 || !list->reserveWords(2 + uint64_t(count)))
        return;
    // The command number takes the low half of the first word and the count the high half, so a
    // count has to stay below 65536. The sixteen words of a matrix add 16 << 16 = 0x100000.
    list->writeWords(DLCMD_CONSTANTS_CS | count << 16, handle);
    list->copyWords(words, count);
}

platform::gpu::View* leafGpuView(CDX11Buffer* buffer) { return buffer != nullptr ? buffer->getUnorderedView() : nullptr; }

// The same clamp as in createLeafGpuBuffers, so dispatch size and buffer size come from one
// number.
uint32_t leafGpuPerBlock(const uint8_t* element) { return uint32_t(std::max(0, effectwords::load32(element + kElementPerBlock))); }

// The indirect arguments lie behind the instances: record size x instances per block.
uint32_t leafGpuIndirectOffset(const uint8_t* element) {
    // Records of 256 bytes with 1000 per block give 256000, exactly where the extra 20 bytes of
    // the instance buffer begin. The cast loses nothing for a buffer that was created, because
    // larger sizes are refused there.
    return uint32_t(uint64_t(std::max(0, instanceRecordSize(element))) * leafGpuPerBlock(element));
}

// A direction component packed into a byte: the value scaled and offset, clamped, truncated.
int32_t leafGpuPack(float scaled) { return int32_t(std::clamp(scaled, 0.0f, 255.0f)); }

void leafGpuRow(const Matrix4& m, int32_t row, float out[3]) {
    for (int c = 0; c < 3; ++c)
        out[c] = m.at(row, c);
}

// Rotation part of m applied to the row vector v.
void leafGpuRotate(const Matrix4& m, const float v[3], float out[3]) {
    // The translation row is left out, so a direction does not depend on where the camera stands.
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c);
}

bool leafGpuVolumeShading(uint32_t type) {
    return type == 17 || type == 18 || type == 20 || type == 21 || (type >= 36 && type <= 39);
}

// The lighting constants of the camera-facing quads (kinds 0 and 1), chosen by the shading type.
void leafGpuLighting(CDX11SynergisticGraphicsContext* list, const uint32_t* handles, uint32_t shading,
                     const Matrix4& inverseCamera) {
    // Maps a component from the range -1 to 1 onto 0 to 255. With scale and offset 1 the value 1
    // gives 255, 0 gives 127.5 cut to 127, and -1 gives 0. A scale of -1 turns the direction
    // round, so 1 gives 0.
    auto packRow = [&](int32_t row, float scale, float offset, int32_t* out) {
        float r[3];
        leafGpuRow(inverseCamera, row, r);
        for (int c = 0; c < 3; ++c)
            out[c] = leafGpuPack((r[c] * scale + offset) * 127.5f);
    };
    if (leafGpuVolumeShading(shading)) {
        // The two constants belong together; if the program lacks one of them, neither is sent.
        if (handles[LEAF_GPU_VOLUME_NORMAL] == 0 || handles[LEAF_GPU_VOLUME_NORMAL2] == 0)
            return;
        // Four directions towards the corners of a quad, tilted out of its plane. Their length is
        // about 1.17, not 1, so a turned component can exceed 1 and leafGpuPack has to clamp it.
        static constexpr float kDirections[4][3] = {
            {-0.7071f, 0.7071f, 0.6f}, {-0.7071f, -0.7071f, 0.6f}, {0.7071f, 0.7071f, 0.6f}, {0.7071f, -0.7071f, 0.6f}};
        float n[3];
        // The third row of the inverse camera is the axis the directions are mirrored along.
        leafGpuRow(inverseCamera, 2, n);
        // Each direction fills three of four words, and the fourth stays at the zero set here.
        int32_t turned[16] = {}, reflected[16] = {};
        for (int i = 0; i < 4; ++i) {
            float d[3];
            leafGpuRotate(inverseCamera, kDirections[i], d);
            // Subtracting twice the part along n mirrors a direction at the plane across n, which
            // needs n to have unit length. For an unturned camera, z = 0.6 becomes -0.6, packed as
            // about 204 and 51.
            const float along = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
            for (int c = 0; c < 3; ++c) {
                turned[4 * i + c] = leafGpuPack(d[c] * 127.5f + 127.5f);
                reflected[4 * i + c] = leafGpuPack((d[c] - 2.0f * along * n[c]) * 127.5f + 127.5f);
            }
        }
        leafGpuConstant(list, handles[LEAF_GPU_VOLUME_NORMAL], turned, 16);
        leafGpuConstant(list, handles[LEAF_GPU_VOLUME_NORMAL2], reflected, 16);
        return;
    }
    if (shading >= 23 && shading <= 25) {
        // Two rows padded to four words each. The second is packed with scale -1 and so points the
        // opposite way.
        int32_t rows[8] = {};
        packRow(0, 1.0f, 1.0f, rows);
        packRow(1, -1.0f, 1.0f, rows + 4);
        leafGpuConstant(list, handles[LEAF_GPU_DIRECTION], rows, 8);
        return;
    }
    // These types need both tangent and normal; types 2 and 5 need the normal alone. A shading
    // type named in none of the branches gets no lighting constant.
    const bool tangent = shading >= 42 && shading <= 47;
    if (tangent) {
        int32_t row[3];
        packRow(0, 1.0f, 1.0f, row);
        leafGpuConstant(list, handles[LEAF_GPU_TANGENT], row, 3);
    }
    if (tangent || shading == 2 || shading == 5) {
        int32_t row[3];
        packRow(2, 1.0f, 1.0f, row);
        leafGpuConstant(list, handles[LEAF_GPU_NORMAL], row, 3);
    }
}

// Pass 1 and the vertex pass: the kind's vertex program over the instances of one block.
void leafGpuVertices(uint8_t* element, const S_LEAF_GPU_PASS& pass, CEffectCameraVXGL* view) {
    // Shared by pass 1 of the setup and by the separate vertex pass, so both record the same
    // commands for the same view.
    const int32_t kind = elementKind(element);
    CDX11HLComputeShader* shader = pass.manager->getShader(GpuParticleProgram::VertexBuilding, kind);
    const uint32_t* handles = pass.manager->getConstants(GpuParticleProgram::VertexBuilding, kind);
    // A kind without a vertex program has nothing to dispatch.
    if (shader == nullptr || handles == nullptr || view == nullptr)
        return;
    CDX11SynergisticGraphicsContext* list = pass.list;
    list->setComputeShader(shader);
    const uint32_t perBlock = leafGpuPerBlock(element);
    const uint32_t offset = leafGpuIndirectOffset(element);
    // Constants the program does not use have handle 0 and are dropped by leafGpuConstant, so the
    // same sequence serves every kind.
    leafGpuConstant(list, handles[LEAF_GPU_MAX_PARTICLES], &perBlock, 1);
    leafGpuConstant(list, handles[LEAF_GPU_INDIRECT_OFFSET], &offset, 1);
    const S_EFFECT_VIEW_TERMS terms = effectViewTerms(*view);
    Matrix4 viewProjection, worldToClip;
    std::memcpy(viewProjection.raw(), terms.viewProjection, 64);
    // The processor code multiplies row vectors from the left; the shader is given the transposed
    // matrix.
    Matrix4::transpose(&worldToClip, viewProjection);
    leafGpuConstant(list, handles[LEAF_GPU_WORLD_TO_CLIP], worldToClip.raw(), 16);
    // The same factors of one half times p00 and p11 by which viewTestQuad turns a size into a
    // clip margin.
    const float clipScale[2] = {0.5f * terms.p00, 0.5f * terms.p11};
    leafGpuConstant(list, handles[LEAF_GPU_CLIP_SCALE], clipScale, 2);
    Matrix4 camera, inverseCamera;
    view->getWorldMatrix(0, &camera);
    // This short inverse holds for a matrix made of rotation and translation; a camera matrix with
    // scale in it would give a wrong result.
    Matrix4::invertOrthonormal(&inverseCamera, camera);
    leafGpuConstant(list, handles[LEAF_GPU_LOOK_AT], inverseCamera.raw(), 16);
    // Only the two camera-facing kinds take their lighting from the camera's axes.
    if (kind == 0 || kind == 1)
        leafGpuLighting(list, handles, renderStateOf(element)->shadingType, inverseCamera);
    list->setComputeUnorderedView(kGpuParticleVertexSlot, leafGpuView(pass.vertices));
    list->setComputeUnorderedView(kGpuParticleInstanceSlot, leafGpuView(pass.instances));
    const uint32_t groupThreads =
        CDX11GPUParticleShaderManager::threadGroupSize(GpuParticleProgram::VertexBuilding);
    // The group count is rounded up so the last partial group is covered: 1000 instances with 64
    // threads to a group make 1063 / 64 = 16 groups. The dispatch runs over all slots of the
    // block, not over the live ones.
    list->dispatchCompute((perBlock + groupThreads - 1) / groupThreads, 1, 1);
    // Direct3D 11 does not let a buffer be bound for unordered writes and as an input at once. The
    // vertex buffer has to be unbound here before a draw can read it.
    list->setComputeUnorderedView(kGpuParticleVertexSlot, nullptr);
    list->setComputeUnorderedView(kGpuParticleInstanceSlot, nullptr);
    list->setComputeShader(nullptr);
}

} // namespace

bool leafRecordGpuSetupPass(uint8_t* element, void* view, int32_t pass) {
    // False means that there is no such pass number. A pass whose manager, buffers or shader are
    // not there returns true with nothing recorded, so the result does not prove that work was
    // queued.
    if (pass != 0 && pass != 1)
        return false;
    S_LEAF_GPU_PASS gpu;
    if (!leafGpuPassOf(element, &gpu))
        return true;
    if (pass == 1) {
        leafGpuVertices(element, gpu, static_cast<CEffectCameraVXGL*>(view));
        return true;
    }
    CDX11HLComputeShader* shader = gpu.manager->getShader(GpuParticleProgram::IndirectArguments);
    if (shader == nullptr)
        return true;
    gpu.list->setComputeShader(shader);
    if (const uint32_t* handles = gpu.manager->getConstants(GpuParticleProgram::IndirectArguments)) {
        // The first word tells the shader at which byte of the instance buffer the arguments
        // begin, right behind the last instance.
        const uint32_t arguments[2] = {leafGpuIndirectOffset(element), 1};
        leafGpuConstant(gpu.list, handles[0], arguments, 2);
    }
    gpu.list->setComputeUnorderedView(kGpuParticleOutputSlot, leafGpuView(gpu.instances));
    // A single group is enough, since one set of arguments is written for the whole element.
    gpu.list->dispatchCompute(1, 1, 1);
    // The instance buffer is released from this slot because the vertex pass binds it again at
    // kGpuParticleInstanceSlot.
    gpu.list->setComputeUnorderedView(kGpuParticleOutputSlot, nullptr);
    return true;
}

void leafRecordGpuVertexPass(uint8_t* element, void* view) {
    // Records the vertices alone and leaves the indirect arguments untouched, so pass 0 must have
    // written them before. Without the element's buffers nothing is recorded.
    S_LEAF_GPU_PASS gpu;
    if (leafGpuPassOf(element, &gpu))
        leafGpuVertices(element, gpu, static_cast<CEffectCameraVXGL*>(view));
}

} // namespace kinds

} // namespace vxgl
