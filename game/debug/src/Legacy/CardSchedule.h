// The carried-over motion scheduler for one 3D object: the object's transform (its own node and a
// pivot node under it), nine motion kinds (timed move, falling with flutter, approach with a half
// turn, approach, homing, three orbits, spin-up) and a queue of timed entries that start moves,
// wait for them, wait frames, set values, play sound effects and write values into memory.
// Nothing in the game creates one; its owner calls update once per frame and computeOrbit when it
// needs the orbit output.
//
// Kinds 7 to 9 write through the entry's tag as an address: entries are made by code only, never
// read from data.
#pragma once

#include <cstdint>

#include "Legacy/ScheduleMath.h"

namespace schedule_legacy {

struct ScheduleNode {
    ScheduleMatrix world;
    ScheduleMatrix local;
    ScheduleVec position;
    ScheduleVec rotation; // Euler angles x, y, z
    ScheduleVec scale;
    ScheduleNode* parent = nullptr;
    int32_t dirty = 0;
    uint32_t flags = 0;

    void reset();
    // Rebuilds the local matrix when dirty (scale, then Z, X, Y rotations, then the position),
    // updates the parent and recomputes the world matrix on every call.
    void update();
};

// Entry kinds.
enum ScheduleKind : int16_t {
    kScheduleEmpty = -1,
    kScheduleMove = 0,
    kScheduleSetMotion = 1,
    kScheduleWaitMotion = 2,
    kSchedulePlace = 3,
    kSchedulePush = 4,
    kScheduleWaitFrames = 5,
    kSchedulePlaySe = 6,
    kScheduleWrite16 = 7,
    kScheduleWrite32 = 8,
    kScheduleWriteFloat = 9,
    kScheduleMoveKeeping = 13,
    kScheduleMoveAndWait = 14,
    kScheduleWaitThenStop = 15,
    kScheduleOrbit = 16,
    kScheduleHoming = 17,
    kScheduleClear = 18,
    kScheduleFlush = 19,
    kScheduleLock = 20,
};

// Motion kinds.
enum ScheduleMotion : int16_t {
    kMotionNone = 0,
    kMotionTimed = 1,
    kMotionFalling = 2,
    kMotionApproachFlip = 3,
    kMotionApproach = 4,
    kMotionHoming = 5,
    kMotionOrbit = 6,
    kMotionOrbitAround = 7,
    kMotionOrbitCentred = 8,
    kMotionSpinUp = 9,
};

struct ScheduleEntry {
    int16_t kind = kScheduleEmpty;
    int32_t value = 0;
    float duration = 0.0f;
    ScheduleVec a{0.0f, 0.0f, 0.0f, 1.0f};
    ScheduleVec b{0.0f, 0.0f, 0.0f, 1.0f};
    uint64_t tag = 0;

    void reset() { *this = ScheduleEntry{}; }
};

// Tunables of the falling motion (module-wide, as the module keeps them).
struct FallingTuning {
    float gravityFactor = 4.0f;
    float normalDrag = 0.3f;
    float spinDampingX = 0.97f, spinDampingY = 0.98f, spinDampingZ = 0.997f;
    float flutterX = 0.0003f, flutterY = 0.0005f;
    // The object's normal and its three axes in its own space.
    ScheduleVec normalAxis{0.0f, 0.0f, 1.0f, 1.0f};
    ScheduleVec axes[3] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
};
FallingTuning& fallingTuning();

// Plays a sound effect by id; the default is the game's sound-effect call.
using ScheduleSoundPlayer = void (*)(int32_t id);
void setScheduleSoundPlayer(ScheduleSoundPlayer player);

class CardSchedule {
public:
    static constexpr int kQueueSlots = 24;
    // Slots 0..kLastPendingSlot hold pending entries; the last slot keeps a copy of each removed head.
    static constexpr int kLastPendingSlot = 22;
    static constexpr int kRemovedSlot = 23;
    static constexpr float kPositionStep = 4.0f;
    static constexpr float kAngleStep10 = 0.17453289f;
    static constexpr float kAngleStep15 = 0.26179934f;
    static constexpr float kOrbitRadiusStep = 6.0f;
    static constexpr float kHomingArrival = 5.0f;
    static constexpr float kHomingTime = 60.0f;

    CardSchedule();
    // The pivot points at the node: a copy would point at the original.
    CardSchedule(const CardSchedule&) = delete;
    CardSchedule& operator=(const CardSchedule&) = delete;

    // Queues a command; null vectors are stored as (0, 0, 0, 1). Kinds 18 (clear), 19 (flush) and
    // 20 (lock) act at once. While locked other kinds are ignored; a full queue refuses the entry
    // after its assertion line.
    void set(int32_t kind, int32_t value, float duration, const ScheduleVec* a, const ScheduleVec* b, uint64_t tag);
    // One motion step, then the head entry's waiting.
    void update();
    void next();
    void start();
    void step();
    // Freezes an orbit into plain state (position, orientation, last movement) and refreshes the node.
    void commit();
    void computeOrbit();

    void moveAtSpeed(float speed);
    void moveInFrames(float frames);
    void setVelocityToTarget(float frames);

    // State, as the owner reads and seeds it.
    ScheduleNode node;
    ScheduleNode pivot;
    ScheduleVec position{0, 0, 0, 1}, rotation{0, 0, 0, 1}, velocity{0, 0, 0, 1}, angularVelocity{0, 0, 0, 1};
    ScheduleVec targetPosition{0, 0, 0, 1}, targetRotation{0, 0, 0, 1};
    ScheduleVec orbitAngles{0, 0, 0, 1}, orbitVelocity{0, 0, 0, 1};
    ScheduleVec lastOutput{0, 0, 0, 1}, outputDelta{0, 0, 0, 1};
    float orbitRadius = 0.0f;
    float orbitRadiusTarget = 0.0f;
    float framesLeft = 0.0f;
    int16_t motion = kMotionNone;
    int16_t stateWord = -1;
    bool moved = false;
    bool plainDrag = false;
    ScheduleVec homingVelocity{0, 0, 0, 1};
    float homingMaxTurn = 10.0f;
    float homingSpeedFactor = 1.0f;
    ScheduleEntry queue[kQueueSlots];
    int16_t count = 0;
    int16_t lock = 0;
    ScheduleMatrix orbitMatrix;
    ScheduleVec outputPosition{0, 0, 0, 1};

private:
    void resetQueue();
    void integrate();
    void refreshNode();
    // Lands on the targets at once: a move with nothing to cover or no time to cover it in.
    void arriveNow();
    void stepTimed();
    void stepFalling();
    void stepApproachFlip();
    void stepApproach();
    void stepHoming();
    void steerHoming();
    void stepFree();
    void stepSpinUp();
};

} // namespace schedule_legacy
