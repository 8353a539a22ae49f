// The per-frame instance step of the kind elements, the container instance step, the container
// emitters and the collision-object upkeep.
#include "vxgl/effect/InstanceUpdate.h"
#include "ElementKindSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/EffectCollisionShape.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EmitterShape.h"
#include "vxgl/effect/MotionOperator.h"
#include "vxgl/effect/ParticleModule.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {
namespace {

using effectwords::load32;
using effectwords::loadFloat;
using effectwords::loadU32;
using effectwords::storeFloat;

// Moves one effect instance forward by dt, working directly on raw instance and element records
// through byte offsets. updateKindInstance picks the step by element kind: leaf kinds take their
// offsets from kLeafLayouts, while kinds 3 and 8 share stepContainer. A step has a fixed order:
// kill tests and tracks, then the hook with the collision sync, then pattern animation or motion
// tracking, and the follower last. For kind 3 the emitters come after that and depend on it,
// because runEmitter places its points with the motion that trackMotion has just stored in the
// container's record.
constexpr uint32_t kMotionTransform = 16;
// Both offsets count from the start of a container's motion block: the last transform fills bytes
// 16 to 79 and the motion term bytes 144 to 207. trackMotion writes both and runEmitter reads the
// second, so they have to change together.
constexpr uint32_t kMotionChange = 144;
// Target element flag: the child keeps its sample point and inherits no motion.
constexpr uint32_t kTargetKeepsSamplePoint = 0x2;

// Where a leaf kind keeps its per-frame fields; -1 where it has none.
struct LeafLayout {
    // In each filled table row life and age lie inside this record, at +8 and +12, and
    // updateLeafInstance reads the current cell at +4. Kind 0 has its record at 96, so life is at
    // 104 and age at 108.
    int32_t timeRecord;   // the 16-byte pattern time record the animator advances
    uint32_t age, life;
    int32_t opacityByte;  // the colour word's opacity byte (-1: the opacity float of attribute 39)
    int32_t rect;         // where the pattern's texture rectangle goes
    // Single bytes: the second animator starts from the value at secondStart and its clamped
    // result goes to secondCurrent.
    int32_t secondCurrent, secondStart;
    // animator gates the pattern animator and the second animator alike; drawBitStep lets the
    // opacity switch the draw bit.
    bool animator, drawBitStep;
    // Zero marks a kind without a leaf step. For kinds 4, 5 and 6 kindStepRecordBytes works the
    // size out from the ring capacity and does not use this value.
    int32_t stepBytes;
};

// Kinds 0 to 12; kinds 3, 8, 10 and 11 have no leaf step.
constexpr LeafLayout kLeafLayouts[kEffectElementKinds] = {
    {96, 108, 104, 51, 64, -1, -1, true, true, 112},
    {96, 108, 104, 51, 64, -1, -1, true, true, 112},
    {144, 156, 152, 51, 64, -1, -1, true, true, 160},
    {},
    {96, 108, 104, 87, -1, 83, 82, true, true, 144},
    {96, 108, 104, 87, -1, -1, -1, false, true, 144},
    {160, 172, 168, 135, -1, 131, 130, true, true, 240},
    {160, 172, 168, 51, 64, -1, -1, true, true, 176},
    {},
    {208, 220, 216, 67, -1, -1, -1, false, false, 224},
    {},
    {},
    {176, 188, 184, -1, 80, -1, -1, true, true, 192},
};

// The range test has to come first, since kind indexes the table directly.
bool hasLeafStep(int32_t kind) { return kind >= 0 && kind < kEffectElementKinds && kLeafLayouts[kind].stepBytes > 0; }

uint32_t ringCapacityOf(const uint8_t* element) {
    uint16_t n;
    std::memcpy(&n, element + kStripCapacity, 2);
    return n;
}

// Clears one flag bit and leaves the rest of the record alone. The step functions return right
// after calling it, so no later stage of that step touches the instance.
void markDead(uint8_t* instance) { instance[kInstanceFlags] = uint8_t(instance[kInstanceFlags] & ~kInstanceAlive); }

// Applies the modules in table order, each one reading and writing the same instance, so a later
// module sees what an earlier one wrote. A table entry holds an offset counted from the entry
// itself, not from the table start. A null table runs nothing, whatever the count says.
void runTrackList(uint8_t* element, uint32_t countAt, uint32_t tableAt, uint8_t* instance, float dt) {
    const uint32_t count = loadU32(element + countAt);
    uint8_t* table = resolveLink(element, tableAt);
    for (uint32_t i = 0; table != nullptr && i < count; ++i)
        applyModule(table + 4 * i + load32(table + 4 * i), instance, instance, dt);
}

void runHook(uint8_t* element, uint32_t hookAt, uint8_t* instance, float dt) {
    if (uint8_t* hook = resolveLink(element, hookAt))
        callUserHook(hook, element, instance, dt);
    // Runs even when there is no hook or the instance skips it, and comes after the hook so that
    // the collision object follows the matrix or position the hook left behind.
    syncCollisionObject(element, instance);
}

void runFollower(uint8_t* element, uint32_t linkAt, uint8_t* instance) {
    kinds::spawnFollower(element, linkAt, instance);
}

// Works on a copy and writes the whole record back, so the animator also sees the life and age
// stored in it. A caller that changes the age has to know on which side of this call it does so:
// the leaf step stores the new age before, the spline container after.
void advancePattern(const uint8_t* animator, uint8_t* timeRecord) {
    S_CELL_STATE state;
    std::memcpy(&state, timeRecord, sizeof state);
    cellAnimationOps(load32(animator + kCellMode)).advanceCell(animator, &state);
    std::memcpy(timeRecord, &state, sizeof state);
}

// The opacity a kind's fade test and draw bit look at, as "at or above the threshold".
bool opaqueEnough(uint8_t* element, const LeafLayout& layout, const uint8_t* instance) {
    // The colour byte wins where the kind has one; otherwise the float attribute decides. An
    // element without that attribute counts as opaque, so it is neither killed nor hidden by the
    // fade rules.
    if (layout.opacityByte >= 0)
        return instance[layout.opacityByte] >= kFadeByteThreshold;
    const int32_t at = attributeOffset(element, kAttributeOpacity);
    return at < 0 || loadFloat(instance + at) >= kFadeFloatThreshold;
}

// Computes a times b for row vectors, so a is applied first. The product is built in a local
// array, which lets out be the same memory as a or b.
void multiplyInstanceRows(const float a[16], const float b[16], float out[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// Both container kinds run the same steps, and spline selects the offsets of kind 8 over those of
// kind 3. An instance that is not running still goes through the hook, motion and follower stages,
// but with dt set to zero, so its age stands still.
void stepContainer(uint8_t* element, uint8_t* instance, float dt, bool spline) {
    const uint32_t ageAt = spline ? 140 : 320;
    const uint32_t lifeAt = spline ? 136 : 324;
    const uint32_t matrixAt = spline ? 64 : 32;
    const uint32_t motionAt = spline ? 144 : 96;
    const uint32_t options = loadU32(element + kContainerUpdateOptions);
    if ((instance[kInstanceFlags] & kInstanceRunning) != 0) {
        const float age = loadFloat(instance + ageAt);
        // Tests the age this step would reach, although the sum is not stored until the end. An
        // instance killed here keeps its old age.
        if ((options & kUpdateLifeLimit) != 0 && (age + dt) * kLifeAgeFactor >= loadFloat(instance + lifeAt)) {
            markDead(instance);
            return;
        }
        runTrackList(element, kContainerTrackCount, kContainerTrackTable, instance, dt);
        // The fade test needs at least one track, so a container whose opacity is low without any
        // track to drive it is not killed for that.
        if (loadU32(element + kContainerTrackCount) != 0 && (options & kUpdateFadeKill) != 0) {
            bool faded;
            if (spline) {
                faded = instance[51] < kFadeByteThreshold;
            } else {
                const int32_t at = attributeOffset(element, kAttributeOpacity);
                faded = at >= 0 && loadFloat(instance + at) < kFadeFloatThreshold;
            }
            if (faded) {
                markDead(instance);
                return;
            }
        }
    } else {
        // A zero dt also makes trackMotion store a zero motion term while it still records the
        // current matrix, so the first step after resuming measures motion from the latest
        // position.
        dt = 0.0f;
    }
    runHook(element, kContainerHook, instance, dt);
    // Copied after the tracks and the hook, because either may have changed the matrix and the
    // motion must include that.
    float matrix[16];
    std::memcpy(matrix, instance + matrixAt, sizeof matrix);
    trackMotion(instance + motionAt, matrix, dt);
    if (spline) {
        if (const uint8_t* animator = resolveLink(element, kSplineContainerAnimator))
            advancePattern(animator, instance + 128);
    }
    runFollower(element, kContainerFollower, instance);
    // Stored last, so the tracks, the hook and the follower of this step see the age from before
    // it. The leaf step does the reverse and stores its age first.
    storeFloat(instance + ageAt, loadFloat(instance + ageAt) + dt);
}

} // namespace

// Gives the smallest instance record that the step of a kind can work on, or 0 for a kind without
// a step. ringCapacity matters for kinds 4, 5 and 6 alone, whose history entries follow the fixed
// fields.
int32_t kindStepRecordBytes(int32_t kind, uint32_t ringCapacity) {
    switch (kind) {
    case 3:
        return 344;
    case 8:
        return 384;
    case 4:
    case 5:
        return int32_t(kStripRing + kStripEntryBytes * ringCapacity);
    case 6:
        return int32_t(kBladeRing + kBladeEntryBytes * ringCapacity);
    default:
        return hasLeafStep(kind) ? kLeafLayouts[kind].stepBytes : 0;
    }
}

// Hands the drawing side the offsets used by the step, so both read the same fields. An opacity
// byte at 51 yields a colour word at 48, and -1 stays -1. For a kind without a leaf step it
// returns false and leaves out untouched.
bool leafDrawFields(int32_t kind, S_LEAF_DRAW_FIELDS* out) {
    if (!hasLeafStep(kind))
        return false;
    const LeafLayout& layout = kLeafLayouts[kind];
    // The opacity byte is the high byte of the colour word.
    *out = S_LEAF_DRAW_FIELDS{layout.timeRecord, layout.opacityByte >= 3 ? layout.opacityByte - 3 : -1, layout.rect,
                              layout.secondStart, layout.secondCurrent, layout.animator};
    return true;
}

void setInstanceDrawn(uint8_t* instance, bool drawn) {
    instance[kInstanceFlags] = drawn ? uint8_t(instance[kInstanceFlags] | kInstanceDraw)
                                     : uint8_t(instance[kInstanceFlags] & ~kInstanceDraw);
}

// The order of the stages matters: age first, then the first track list with the fade kill, then
// the second list, the draw bit, the hook, the animators, the history and the follower. Each stage
// works on what the earlier ones left in the record.
void updateLeafInstance(uint8_t* element, uint8_t* instance, float dt) {
    const int32_t kind = elementKind(element);
    if (!hasLeafStep(kind))
        return;
    // Records too small for the kind's fields (kept by elements that only pool) are not stepped.
    const bool trail = kind == 4 || kind == 5 || kind == 6;
    if (instanceRecordSize(element) < kindStepRecordBytes(kind, trail ? ringCapacityOf(element) : 0))
        return;
    const LeafLayout& layout = kLeafLayouts[kind];
    const uint32_t options = loadU32(element + kLeafUpdateOptions);
    const float age = loadFloat(instance + layout.age) + dt;
    storeFloat(instance + layout.age, age);
    if ((options & kUpdateLifeLimit) != 0 && age * kLifeAgeFactor >= loadFloat(instance + layout.life)) {
        markDead(instance);
        return;
    }
    runTrackList(element, kLeafTrackCount, kLeafTrackTable, instance, dt);
    const uint32_t firstTracks = loadU32(element + kLeafTrackCount);
    // Judged before the second track list runs, so an opacity change made by that list cannot
    // decide this kill. It can still affect the draw bit below.
    if (firstTracks != 0 && (options & kUpdateFadeKill) != 0 && !opaqueEnough(element, layout, instance)) {
        markDead(instance);
        return;
    }
    runTrackList(element, kLeafSecondTrackCount, kLeafSecondTrackTable, instance, dt);
    const int32_t opacityAt = attributeOffset(element, kAttributeOpacity);
    const bool hasOpacity = layout.opacityByte >= 0 || opacityAt >= 0;
    // The two counts are added in 64 bits so that large values cannot wrap round to zero and look
    // like an element without tracks.
    if (layout.drawBitStep && hasOpacity && (options & kUpdateDrawFollowsOpacity) != 0 &&
        uint64_t(firstTracks) + loadU32(element + kLeafSecondTrackCount) != 0)
        setInstanceDrawn(instance, opaqueEnough(element, layout, instance));
    // Kind 12 has its four floats rebuilt from the element's parameters each step, so the opacity
    // is applied once and does not build up. With a parameter of 0.8 and an opacity of 0.5 the
    // instance gets 0.4. The hook runs afterwards and can still change the result.
    if (kind == 12 && opacityAt >= 0) {
        const float opacity = loadFloat(instance + opacityAt);
        const uint8_t* parameters = elementParameters(element);
        for (int c = 0; c < 4; ++c)
            storeFloat(instance + 48 + 4 * c, loadFloat(parameters + 48 + 4 * c) * opacity);
    }
    runHook(element, kLeafHook, instance, dt);
    if (layout.animator) {
        if (const uint8_t* animator = resolveLink(element, kLeafPatternAnimator)) {
            advancePattern(animator, instance + layout.timeRecord);
            if (layout.rect >= 0) {
                // Read after advancePattern has written the record back. The fraction is dropped
                // and negative values become 0, so 2.9 selects cell 2 and -1.5 selects cell 0.
                const float current = loadFloat(instance + layout.timeRecord + 4);
                float rect[4];
                cellAnimationOps(load32(animator + kCellMode))
                    .getCellRect(animator, rect, uint32_t(std::max(0, truncToInt32(current))), age);
                std::memcpy(instance + layout.rect, rect, sizeof rect);
            }
        }
        if (layout.secondCurrent >= 0) {
            if (const uint8_t* second = resolveLink(element, kLeafSecondAnimator)) {
                // Derived anew from the start byte, age and life rather than from the previous
                // result, so nothing accumulates between steps. The result has to fit one byte:
                // 300 is stored as 255 and -4 as 0.
                const float value = cellAnimationOps(load32(second + kCellMode))
                                        .cellAtTime(second, float(instance[layout.secondStart]), age,
                                                    loadFloat(instance + layout.life));
                instance[layout.secondCurrent] = uint8_t(std::clamp(truncToInt32(value), 0, 255));
            }
        }
    }
    // The history is updated after the tracks and the hook have had their turn at the instance.
    if (kind == 4 || kind == 5)
        updateStripHistory(element, instance, dt);
    else if (kind == 6)
        updateBladeHistory(element, instance, dt);
    runFollower(element, kLeafFollower, instance);
}

void updateContainerInstance(uint8_t* element, uint8_t* instance, float dt) {
    if (instanceRecordSize(element) >= kindStepRecordBytes(3, 0))
        stepContainer(element, instance, dt, false);
}

void updateSplineContainerInstance(uint8_t* element, uint8_t* instance, float dt) {
    if (instanceRecordSize(element) >= kindStepRecordBytes(8, 0))
        stepContainer(element, instance, dt, true);
}

void updateKindInstance(uint8_t* element, uint8_t* instance, float dt) {
    switch (elementKind(element)) {
    case 3: {
        updateContainerInstance(element, instance, dt);
        // The flags are read again after the step, because the step may have killed the container.
        // Emitters run when it is both alive and running.
        if ((instance[kInstanceFlags] & (kInstanceAlive | kInstanceRunning)) != (kInstanceAlive | kInstanceRunning))
            return;
        const uint32_t count = loadU32(element + kContainerEmitterCount);
        uint8_t* table = resolveLink(element, kContainerEmitterTable);
        for (uint32_t i = 0; table != nullptr && i < count; ++i)
            runEmitterFor(table + 4 * i + load32(table + 4 * i), instance, dt, element);
        return;
    }
    case 8:
        updateSplineContainerInstance(element, instance, dt);
        return;
    default:
        updateLeafInstance(element, instance, dt);
        return;
    }
}

// The emitter record belongs to the element and is reused for one container instance after
// another, so the parent has to be stored before each run. It stays there afterwards, and
// handleEmitterRateMessage picks its rate slot through it.
int32_t runEmitterFor(uint8_t* emitter, uint8_t* parent, float dt, const uint8_t* parentElement) {
    storePointer(emitter + kChildEmitterRecordParent, parent);
    return runEmitter(emitter, dt, parentElement);
}

void callUserHook(uint8_t* hook, uint8_t* element, uint8_t* instance, float dt) {
    if ((instance[kInstanceFlags] & kInstanceSkipHook) == 0)
        applyMotionOperator(hook, element, instance, dt);
}

// The low byte of code selects the operation: 12 sets the rate and 13 reads it. value points to
// two words, the rate mode and then the rate. Other operations, a null value or an emitter that
// has no parent yet are ignored.
void handleEmitterRateMessage(uint8_t* emitter, uint32_t code, void* value) {
    const uint32_t operation = code & 0xFF;
    auto* parent = static_cast<uint8_t*>(loadPointer(emitter + kChildEmitterRecordParent));
    if ((operation != 12 && operation != 13) || parent == nullptr || value == nullptr)
        return;
    const uint32_t flags = loadU32(emitter + kChildEmitterRecordFlags);
    // The verifier keeps the slot inside the container's record.
    uint8_t* slot = parent + ((flags & kChildEmitterSingleSlot) != 0
                                  ? kSingleRateSlot
                                  : kRateSlotBase + kRateSlotStride * loadU32(emitter + kChildEmitterRecordSlot));
    auto* words = static_cast<uint8_t*>(value);
    if (operation == 12) {
        // The mode lives in the emitter's flags and so applies to each container instance that
        // uses this emitter, while the rate goes into the current parent's slot. Bits outside the
        // mask are kept.
        const uint32_t mode = loadU32(words) & kChildEmitterRateModeMask;
        effectwords::store32(emitter + kChildEmitterRecordFlags, int32_t((flags & ~kChildEmitterRateModeMask) | mode));
        // A slot holds the set rate, the working rate that runEmitter reads, and the carry.
        // Setting a rate writes both copies and drops the carry, so no fraction gathered under the
        // old rate leaks into the new one.
        std::memcpy(slot, words + 4, 4);
        std::memcpy(slot + 4, words + 4, 4);
        storeFloat(slot + 8, 0.0f);
    } else {
        effectwords::store32(words, int32_t(flags & kChildEmitterRateModeMask));
        // Returns the set rate, not the working rate, so a change made to the second word alone
        // does not show here.
        std::memcpy(words + 4, slot, 4);
    }
}

// Turns the slot's rate into a whole number of points, keeps the fraction for the next call, and
// offers each point to the target spawners. The return value counts points that at least one
// target accepted, so a point taken by three targets counts once.
int32_t runEmitter(uint8_t* emitter, float dt, const uint8_t* parentElement) {
    auto* parent = static_cast<uint8_t*>(loadPointer(emitter + kChildEmitterRecordParent));
    if (parent == nullptr)
        return 0;
    const uint32_t flags = loadU32(emitter + kChildEmitterRecordFlags);
    const bool single = (flags & kChildEmitterSingleSlot) != 0;
    // The verifier keeps the slot inside the container's record.
    uint8_t* slot = parent + (single ? kSingleRateSlot : kRateSlotBase + kRateSlotStride * loadU32(emitter + kChildEmitterRecordSlot));
    const float rate = loadFloat(slot + 4);
    const float carry = loadFloat(slot + 8);
    uint8_t* shape = resolveLink(emitter, kChildEmitterRecordShape);
    const S_EMITTER_SHAPE_OPS* shapeOps = shape != nullptr ? &emitterShapeOps(shapeKind(shape)) : nullptr;
    float amount = rate;
    // Mode 1 treats the rate as points per second, and mode 2 as points per second and unit of the
    // shape's measure, which gives nothing without a shape. In other modes the rate is the amount
    // for this call, whatever dt is.
    switch (flags & kChildEmitterRateModeMask) {
    case 1:
        amount = rate * dt;
        break;
    case 2:
        amount = rate * dt * (shapeOps != nullptr ? shapeOps->getMeasure(shape) : 0.0f);
        break;
    default:
        break;
    }
    if ((flags & kChildEmitterScaleByOwner) != 0) {
        uint8_t* owner = emitter + load32(emitter + kChildEmitterRecordOwner);
        amount *= loadFloat(owner + 52 + load32(owner + 52) + 52);
    }
    // NaN and negative amounts spawn nothing and leave the carry as it was.
    if (!(amount >= 0.0f))
        return 0;
    // With a rate of 25 in mode 1, a dt of 0.1 and a carry of 0.75, the total is 2.5 + 0.75 =
    // 3.25, which makes 3 points and a new carry of 0.25.
    const float total = amount + carry;
    const int32_t n = truncToInt32(total);
    const float newCarry = total - float(n);
    // Saved before the early return, so a slow emitter gathers fractions over several steps until
    // they make a whole point.
    storeFloat(slot + 8, newCarry);
    if (n < 1)
        return 0;
    float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (shape != nullptr) {
        // The shape's position row goes into the frame even without the orient flag; that flag
        // adds the three axis rows.
        std::memcpy(frame + 12, shape + kShapeMatrix + 48, 16);
        if ((flags & kChildEmitterOrientByShape) != 0) {
            for (int r = 0; r < 3; ++r) {
                float row[4];
                std::memcpy(row, shape + kShapeMatrix + 16 * r, 16);
                const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
                // Scale is taken out of each axis so that the frame carries direction alone. A row
                // of zero length is copied as it is, which avoids dividing by zero.
                for (int c = 0; c < 3; ++c)
                    frame[4 * r + c] = length > 0.0f ? row[c] / length : row[c];
                frame[4 * r + 3] = row[3];
            }
        }
    }
    const float baseAge = (flags & kChildEmitterStartAgeDt) != 0 ? dt : 0.0f;
    const uint32_t targetCount = loadU32(emitter + kChildEmitterRecordTargetCount);
    uint8_t* targets = resolveLink(emitter, kChildEmitterRecordTargets);
    // The parent's frame block: its owner record, which its children's owner references point to,
    // with the matrix motion record at the same place.
    uint8_t* parentFrame = parent + (single ? 144 : 96);
    float change[16];
    std::memcpy(change, parentFrame + kMotionChange, sizeof change);
    auto sample = [&](float out[4]) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        if (shapeOps != nullptr)
            shapeOps->generatePoint(shape, out);
    };
    // Spreading gives the points of one step different birth times. Both tests against zero
    // protect the division below.
    const bool spread = (flags & kChildEmitterSpread) != 0 && dt > 0.0f && amount > 0.0f;
    const float step = spread ? dt / amount : 0.0f;
    // Every one of the n points is sampled and offered to every target, past points every target
    // refused, so the sampling and the spawners draw from the shared generator as often as the
    // amount says; only a long unbroken run of refused points (a huge amount from the data into
    // targets that take no more) ends the step early.
    int32_t made = 0;
    int32_t refusedInRow = 0;
    // Counts down so that the oldest point is made first. With dt 0.1, amount 2.5 and newCarry
    // 0.25 the spacing is 0.04, and the three points get ages of 0.09, 0.05 and 0.01.
    for (int32_t k = n - 1; k >= 0 && refusedInRow < kSpawnRefusalsBeforeStop; --k) {
        float point[4];
        sample(point);
        const float t = spread ? float(k) * step + newCarry * step : 0.0f;
        bool accepted = false;
        for (uint32_t j = 0; targets != nullptr && j < targetCount; ++j) {
            uint8_t* spawner = targets + 4 * j + load32(targets + 4 * j);
            float start[4];
            std::memcpy(start, point, sizeof start);
            const uint8_t* target = resolveLink(spawner, kSpawnerTarget);
            if (spread && target != nullptr && (elementFlags(target) & kTargetKeepsSamplePoint) == 0) {
                // Moves the start back along the container's path, in its current local space: t =
                // 0 leaves the point alone and t = dt puts it where the previous transform had it.
                // If the container moved 1 along x in a dt of 0.1, change[12] is 10, and a t of
                // 0.05 shifts x by -0.5.
                for (int c = 0; c < 4; ++c)
                    start[c] = point[c] - t * (point[0] * change[c] + point[1] * change[4 + c] + point[2] * change[8 + c] +
                                               point[3] * change[12 + c]);
            }
            // spawnFrame stands on the left of the "or" so that it runs for each target, even when
            // an earlier one has accepted the point.
            accepted = spawnFrame(spawner, start, point, frame, parentElement, parent, parentFrame, change, t + baseAge) || accepted;
        }
        refusedInRow = accepted ? 0 : refusedInRow + 1;
        made += accepted ? 1 : 0;
    }
    return made;
}

// Pushes the instance's placement to its collision object, or lets go of the object when the
// detach flag is set. It does nothing without a handler, a collision attribute, installed
// operations or an object.
void syncCollisionObject(uint8_t* element, uint8_t* instance) {
    void* handler = loadPointer(element + kElementCollisionHandler);
    if (handler == nullptr)
        return;
    const int32_t objectAt = attributeOffset(element, kAttributeCollisionObject);
    const S_EFFECT_COLLISION_OPS* ops = effectCollisionOps();
    if (objectAt < 0 || ops == nullptr)
        return;
    void* object = loadPointer(instance + objectAt);
    if (object == nullptr)
        return;
    if ((instance[kInstanceFlags] & kInstanceDetachCollision) != 0) {
        ops->detach(handler, object);
        ops->releaseObject(object);
        // Clearing the pointer makes later steps stop at the null test above, so the object is not
        // released twice.
        storePointer(instance + objectAt, nullptr);
        return;
    }
    const int32_t matrixAt = attributeOffset(element, kAttributeMatrix);
    if (matrixAt >= 0) {
        Matrix4 world;
        std::memcpy(world.raw(), instance + matrixAt, 64);
        Matrix4 local = Matrix4::identity();
        // An element without a collision shape or bound shape operations keeps the identity, so
        // the object sits at the instance's own origin.
        if (auto* block = static_cast<uint8_t*>(effectElementOps(elementKind(element)).getCollisionShape(element, nullptr, nullptr))) {
            if (const S_EFFECT_SHAPE_OPS* shapeOps = boundCollisionShapeOps(block + kEffectShapeBody))
                shapeOps->getMatrix(block + kEffectShapeBody, &local);
        }
        Matrix4 placed;
        // The shape's offset applies first and the instance matrix second. The position comes from
        // the combined matrix, but the rotation comes from the instance matrix alone.
        Matrix4::multiply(&placed, local, world);
        Quaternion rotation;
        Quaternion::fromRotationMatrix(&rotation, world);
        const float q[4] = {rotation.x(), rotation.y(), rotation.z(), rotation.w()};
        if (ops->setPositionRotation != nullptr)
            ops->setPositionRotation(object, placed.row(3).raw(), q);
        return;
    }
    // Reached when the element has no matrix attribute; the object then follows the position and
    // its rotation is not set.
    const int32_t positionAt = attributeOffset(element, kAttributePosition);
    if (positionAt >= 0 && ops->setPosition != nullptr) {
        float position[4];
        std::memcpy(position, instance + positionAt, sizeof position);
        ops->setPosition(object, position);
    }
}

void attachCollisionObjects(uint8_t* element) {
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK*) { attachCollisionObject(element, instance, nullptr, nullptr); });
}

// Stores how the container moved since the last step, as a rate per unit of time in its current
// local space, for runEmitter to use. The previous matrix has to be read before the new one
// overwrites it at the end.
void trackMotion(uint8_t* block, const float current[16], float dt) {
    float previous[16];
    std::memcpy(previous, block + kMotionTransform, sizeof previous);
    // Stays zero on the first step, with a dt of zero, or when the current matrix has no inverse;
    // children then inherit no motion.
    float change[16] = {};
    Matrix4 now, inverse;
    std::memcpy(now.raw(), current, 64);
    // A fresh block holds zeros; any stored world matrix has a nonzero last element.
    if (dt > 0.0f && previous[15] != 0.0f && Matrix4::inverse(&inverse, now)) {
        float product[16];
        multiplyInstanceRows(previous, inverse.raw(), product);
        // Subtracts the identity, so a container at rest yields zeros. The sign is flipped to
        // point forward in time: a move of 1 along x in 0.1 gives -1 in the product and 10 here.
        for (int i = 0; i < 16; ++i)
            change[i] = (product[i] - (i % 5 == 0 ? 1.0f : 0.0f)) * (-1.0f / dt);
    }
    // Both are written on each call, even when no motion could be computed, so an old motion term
    // does not linger and the next step compares with this matrix.
    std::memcpy(block + kMotionChange, change, sizeof change);
    std::memcpy(block + kMotionTransform, current, 64);
}

} // namespace vxgl
