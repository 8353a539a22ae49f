// What the kind rows share among themselves: the effect an element belongs to, the follower link,
// the behaviour hook, the tracks and the collision shape at the kind's offsets, the
// instance walk, orphan killing, submission and the parameter records of messages 16 and 17.
#pragma once

#include <cstdint>
#include <cstring>

#include "vxgl/effect/ElementKinds.h"

namespace vxgl {

struct S_EFFECT_RENDER_STATE;

namespace kinds {

uint8_t* effectBody(uint8_t* element);
// The effect's opacity (the body's float at 52).
float effectOpacity(uint8_t* element);
void* effectOwner(uint8_t* element);
// The follower link at `linkAt` (a volume affector): placed from the attach list of the effect's
// container at reset, moved with it by the clock, and the end of every instance step, which tests
// the instance's position against the volume and answers the reaction's result (0 without a link
// or a position).
void resetFollower(uint8_t* element, uint32_t linkAt);
void advanceFollower(uint8_t* element, uint32_t linkAt, float dt);
uint32_t spawnFollower(uint8_t* element, uint32_t linkAt, uint8_t* instance);
void resetHook(uint8_t* element, uint32_t hookAt, uint64_t a, uint64_t b, uint64_t c);
void refreshHook(uint8_t* element, uint32_t hookAt);
void bindCollisionShapeRow(uint8_t* element, uint32_t shapeAt);
// Every track of the list bound once.
void bindTracks(uint8_t* element, uint32_t countAt, uint32_t tableAt);
uint32_t collisionGroup(uint8_t* element, uint32_t groupAt);
bool anyLive(const uint8_t* element);
// The leaf walk: the follower advanced when asked, then every alive instance updated through the
// kind's operation 0 and every other one killed; gpuStops ends it for elements on the GPU.
void walkInstances(uint8_t* element, float dt, int32_t advance, bool gpuStops);
int16_t ownerState(const uint8_t* owner);
void setOwnerState(uint8_t* owner, int16_t state);
// Kills every live instance whose owner record has ended; ownStateAt >= 0 also marks the killed
// instance's own owner record (its state word at that offset) ended. Answers how many died.
int32_t killOrphans(uint8_t* element, int32_t ownStateAt);
// Whether the element's instance records hold the given number of bytes (the kinds' fields are
// read only from records that hold them).
bool recordHolds(const uint8_t* element, int64_t bytes);
// An in-view instance with its draw bit is submitted; an out-of-view one is killed when update
// option bit 3 is set.
void submitOrCull(uint8_t* element, uint8_t* instance, S_EFFECT_POOL_BLOCK* block, void* drawList, bool inView,
                  float key);
S_EFFECT_RENDER_STATE* renderStateOf(uint8_t* element);
void setDrawMode(uint8_t* element, uint32_t number);
uint32_t drawModeNumber(uint8_t* element);
void setPlainParameters(uint8_t* element, const uint32_t* record, const uint32_t* offsets, int32_t count);
void getPlainParameters(uint8_t* element, uint32_t* record, const uint32_t* offsets, int32_t count);
void leafValueMessage(uint8_t* element, uint32_t code, void* value);

// The 64-bit message value as the address of a record (null for none).
template <typename T> T* valueRecord(void* value) {
    if (value == nullptr)
        return nullptr;
    uint64_t address;
    std::memcpy(&address, value, 8);
    return reinterpret_cast<T*>(uintptr_t(address));
}

// Operations 27 and 28 of every kind but 10 and 11, for elements simulated on the GPU: pass 0
// records the reset of the indirect arguments, pass 1 and the vertex pass the kind's vertex
// program for the view (an effect camera). Without a parameter set (or its display list, or the
// element's buffers) nothing is recorded and a pass answers true; passes other than 0 and 1
// answer false.
bool leafRecordGpuSetupPass(uint8_t* element, void* view, int32_t pass);
void leafRecordGpuVertexPass(uint8_t* element, void* view);

// The graphics buffers of an element simulated on the GPU: false (both released) when the device
// refuses one; true without a device.
bool createLeafGpuBuffers(uint8_t* element);

} // namespace kinds

const S_EFFECT_ELEMENT_OPS& containerElementOps();
const S_EFFECT_ELEMENT_OPS& splineContainerElementOps();
const S_EFFECT_ELEMENT_OPS& meshElementOps();
const S_EFFECT_ELEMENT_OPS& chainElementOps();
const S_EFFECT_ELEMENT_OPS& bladeElementOps();
const S_EFFECT_ELEMENT_OPS& decalElementOps();

} // namespace vxgl
