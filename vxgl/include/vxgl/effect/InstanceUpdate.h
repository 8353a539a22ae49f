// The per-frame step of kind-element instances: ageing, the life and fade kills, the parameter
// tracks, the behaviour hook, the collision object carried along, the texture pattern, the trail
// history of the strip kinds and the follower link; the instance step of the two container kinds
// and the emitters with which a container instance spawns its children.
//
// The order of the steps is fixed: the draw callbacks read what the last step left. Tracks,
// animators, hooks and emitters are reached through self-relative links inside the element, which
// the body verifier has checked; instance fields are used only when the record holds them.
#pragma once

#include <cstdint>

namespace vxgl {

// Element fields of the leaf kinds behind the runtime words.
inline constexpr uint32_t kLeafPatternAnimator = 512;
inline constexpr uint32_t kLeafHook = 516;
inline constexpr uint32_t kLeafTrackCount = 520;
inline constexpr uint32_t kLeafTrackTable = 524;
inline constexpr uint32_t kLeafUpdateOptions = 528;
inline constexpr uint32_t kLeafSecondTrackCount = 532;
inline constexpr uint32_t kLeafSecondTrackTable = 536;
inline constexpr uint32_t kLeafFollower = 540;
inline constexpr uint32_t kLeafSecondAnimator = 576;
// Element fields of the container kinds 3 and 8.
inline constexpr uint32_t kContainerHook = 512;
inline constexpr uint32_t kContainerTrackCount = 516;
inline constexpr uint32_t kContainerTrackTable = 520;
inline constexpr uint32_t kContainerUpdateOptions = 524;
inline constexpr uint32_t kContainerFollower = 528;
inline constexpr uint32_t kContainerEmitterCount = 536;
inline constexpr uint32_t kContainerEmitterTable = 552;
inline constexpr uint32_t kSplineContainerAnimator = 580;
// Every kind element's own fields end here; its parameter block lies behind them.
inline constexpr uint32_t kKindFieldsEnd = 600;

// Update options.
inline constexpr uint32_t kUpdateLifeLimit = 0x1;
inline constexpr uint32_t kUpdateFadeKill = 0x2;
inline constexpr uint32_t kUpdateDrawFollowsOpacity = 0x10000;

// Attributes the step reads: the world matrix, the position and the opacity mirror.
inline constexpr int32_t kAttributeMatrix = 5;
inline constexpr int32_t kAttributePosition = 6;
inline constexpr int32_t kAttributeOpacity = 39;

// Instance flag: the collision object is to be detached.
inline constexpr uint8_t kInstanceDetachCollision = 0x20;

// The age factor of the life test: an age short of the life by accumulated rounding still ends it.
inline constexpr float kLifeAgeFactor = 1.0000119f;
// Opacity thresholds of the fade test: a byte below 2, or a float below 1/128.
inline constexpr uint8_t kFadeByteThreshold = 2;
inline constexpr float kFadeFloatThreshold = 0.0078125f;

// Emitter record of a container (offsets from its start).
// Container emitters (a container's own emitter records, not the particle emitters).
inline constexpr uint32_t kChildEmitterRecordFlags = 4;
inline constexpr uint32_t kChildEmitterRecordTargetCount = 8;
inline constexpr uint32_t kChildEmitterRecordSlot = 12;
inline constexpr uint32_t kChildEmitterRecordShape = 16;
inline constexpr uint32_t kChildEmitterRecordTargets = 20;
inline constexpr uint32_t kChildEmitterRecordOwner = 28;
inline constexpr uint32_t kChildEmitterRecordParent = 32;
inline constexpr uint32_t kChildEmitterRecordBytes = 40;
inline constexpr uint32_t kChildEmitterRateModeMask = 0x7;
inline constexpr uint32_t kChildEmitterScaleByOwner = 0x20;
inline constexpr uint32_t kChildEmitterSpread = 0x40;
inline constexpr uint32_t kChildEmitterOrientByShape = 0x80;
inline constexpr uint32_t kChildEmitterStartAgeDt = 0x100;
inline constexpr uint32_t kChildEmitterSingleSlot = 0x200;
// Rate slots in a container instance: {word, rate, carry} records of 12 bytes; the rate of slot i
// lies at 336 + 12 i, the single slot's at 372.
inline constexpr uint32_t kRateSlotBase = 332;
inline constexpr uint32_t kRateSlotStride = 12;
inline constexpr uint32_t kSingleRateSlot = 368;

// The instance step of the leaf kinds 0, 1, 2, 4, 5, 6, 7, 9 and 12 (other kinds: nothing).
void updateLeafInstance(uint8_t* element, uint8_t* instance, float dt);
// The instance step of container kind 3 and of spline container kind 8.
void updateContainerInstance(uint8_t* element, uint8_t* instance, float dt);
void updateSplineContainerInstance(uint8_t* element, uint8_t* instance, float dt);
// Operation 0 of the kinds that have one: the kind's instance step; a container then runs its
// emitters for the instance while it is alive and running.
void updateKindInstance(uint8_t* element, uint8_t* instance, float dt);

// Spawns this frame's children of one emitter for the parent instance stored in it; answers the
// number of spawn points taken (every target gets one instance per point until it refuses). The
// parent's element, when given, lends the parent's size to the runs (spawnFrame).
int32_t runEmitter(uint8_t* emitter, float dt, const uint8_t* parentElement = nullptr);
// Stores the parent, then runEmitter.
int32_t runEmitterFor(uint8_t* emitter, uint8_t* parent, float dt, const uint8_t* parentElement = nullptr);
// The element's behaviour hook (a motion operator) for one instance, unless the instance's flag
// bit 4 asks to skip it.
void callUserHook(uint8_t* hook, uint8_t* element, uint8_t* instance, float dt);
// The message of a container emitter (category 145) for the parent instance stored in it; value
// points at two 32-bit words. 12: the rate mode (low 3 option bits) from word 0, word 1 into the
// first two words of the emitter's rate slot and its carry cleared; 13: the rate mode into word 0
// and the slot's first word into word 1. Other operations, or no parent yet: nothing.
void handleEmitterRateMessage(uint8_t* emitter, uint32_t code, void* value);

// Moves the instance's collision object to the instance (or detaches and releases it when the
// instance asks for that).
void syncCollisionObject(uint8_t* element, uint8_t* instance);
// Gives every live instance without one a collision object and places it.
void attachCollisionObjects(uint8_t* element);

// The motion tracker of a motion block laid out like a locator (transform at 16, change per
// second at 144): stores the matrix and the change (previous x inverse(current) - I) x (-1 / dt);
// with dt <= 0 or no previous matrix the change is cleared.
void trackMotion(uint8_t* block, const float current[16], float dt);


void setInstanceDrawn(uint8_t* instance, bool drawn);
inline uint8_t* instancePayload(uint8_t* instance) { return instance + 32; }
inline uint8_t* instanceDrawEntry(uint8_t* instance) { return instance + 24; }

// The least instance record the kind's step needs (the trail kinds: with their ring of
// `ringCapacity` entries).
int32_t kindStepRecordBytes(int32_t kind, uint32_t ringCapacity);

// Where a leaf kind's instance keeps the fields its draw record starts with (-1: none): the
// pattern time record, the packed colour word, the texture rectangle and the two frame bytes of
// the second animator (start, current). False for the kinds without a leaf step.
struct S_LEAF_DRAW_FIELDS {
    int32_t timeRecord;
    int32_t colour;
    int32_t rect;
    int32_t secondStart;
    int32_t secondCurrent;
    bool animator;
};
bool leafDrawFields(int32_t kind, S_LEAF_DRAW_FIELDS* out);

} // namespace vxgl
