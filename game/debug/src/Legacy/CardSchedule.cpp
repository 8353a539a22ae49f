// The motion scheduler: its queue of timed entries, the nine motion kinds and the orbit output.
#include "Legacy/CardSchedule.h"

#include <cstdio>
#include <initializer_list>

#include "Legacy/ScheduleConstants.h"
#include "data/sound/SeRequest.h"

namespace schedule_legacy {

namespace {

// The module's own name in its assertion lines, as the lines have always read.
constexpr const char* kSourceName = "Src\\Legacy\\CardSchedule.cpp";
// The two assertion line numbers are fixed values that get printed as they stand, so they do not
// follow the code when it moves.
constexpr int32_t kSetAssertLine = 100;
constexpr int32_t kNextAssertLine = 347;
constexpr float kGravity = 9.8f;
constexpr float kFramesPerSecond = 60.0f;
constexpr float kPlainDrag = 0.98f;
constexpr float kPlainSpinDampingX = 0.98f;
constexpr float kSpinUpFactor = 1.05f;
// Homing compares its angles in degrees while the matrix helpers take radians, so steerHoming
// multiplies by this one way and divides by it the other.
constexpr float kDegreesPerRadian = 180.0f / kHalfTurn;

void playSeDefault(int32_t id) { SoundUtil::playSe(id); }
ScheduleSoundPlayer g_soundPlayer = playSeDefault;

// The module's assertion lines go to the standard output, and the operation goes on.
void assertLine(int32_t line, const char* what, int32_t value) {
    std::printf("%s:%d:ASSERT %s data %d \n", kSourceName, line, what, value);
    // Flushed at once so that the line is out even if the program stops soon after.
    std::fflush(stdout);
}

// The w component serves as a "given" flag. A null pointer passed to set is stored as (0, 0, 0, 1)
// and so counts as given; to leave a value alone the caller must pass a vector whose w is 0.
bool present(const ScheduleVec& v) { return v.w != 0.0f; }

bool isOrbit(int16_t motion) {
    return motion == kMotionOrbit || motion == kMotionOrbitAround || motion == kMotionOrbitCentred;
}

// Motions that never end by themselves: a flush waiting for them would never return.
bool isEndless(int16_t motion) {
    return motion == kMotionFalling || isOrbit(motion) || motion == kMotionSpinUp;
}

ScheduleMatrix identity() {
    ScheduleMatrix m;
    matIdentity(m);
    return m;
}

} // namespace

FallingTuning& fallingTuning() {
    // One instance serves all schedules, so a change made through the reference affects each
    // falling card from its next step.
    static FallingTuning tuning;
    return tuning;
}

// Null brings back the default player. The player is shared by all schedules.
void setScheduleSoundPlayer(ScheduleSoundPlayer player) { g_soundPlayer = player != nullptr ? player : playSeDefault; }

// ---- node ----

void ScheduleNode::reset() {
    matIdentity(world);
    matIdentity(local);
    position = {0.0f, 0.0f, 0.0f, 1.0f};
    rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    scale = {1.0f, 1.0f, 1.0f, 1.0f};
    // Reset drops the parent as well, so a link between nodes has to be made after it, as the
    // constructor does.
    parent = nullptr;
    dirty = 0;
    flags &= ~1u;
}

void ScheduleNode::update() {
    // Only the local matrix is cached behind the dirty mark. The world matrix is rebuilt on each
    // call, because a parent may have moved while this node did not.
    if (dirty != 0) {
        dirty = 0;
        matIdentity(local);
        local.m[0][0] = scale.x;
        local.m[1][1] = scale.y;
        local.m[2][2] = scale.z;
        wrapAngles(rotation);
        matRotateZXY(local, local, rotation, true);
        matTranslate(local, local, position);
    }
    if (parent != nullptr) {
        // The parent is brought up to date first, recursively up to the root, so a parent chain
        // must never form a loop.
        parent->update();
        matMultiply(world, parent->world, local); // local x parent.world
    } else {
        world = local;
    }
}

// ---- schedule ----

CardSchedule::CardSchedule() {
    resetQueue();
    node.reset();
    pivot.reset();
    // With node as the parent, a single pivot.update() refreshes both nodes.
    pivot.parent = &node;
    node.dirty = 1;
    pivot.dirty = 1;
    matIdentity(orbitMatrix);
}

void CardSchedule::resetQueue() {
    for (ScheduleEntry& entry : queue)
        entry.reset();
    count = 0;
    lock = 0;
}

void CardSchedule::set(int32_t kind, int32_t value, float duration, const ScheduleVec* a, const ScheduleVec* b,
                       uint64_t tag) {
    // Pending entries use slots 0 to kLastPendingSlot, so a count of kLastPendingSlot + 1 means no
    // free slot. Clear, flush and lock need no slot and still work then; any other entry is
    // reported and dropped.
    const bool full = count < 0 || count > kLastPendingSlot;
    if (full)
        assertLine(kSetAssertLine, "CardScheduleSet0", count);
    switch (kind) {
    case kScheduleClear:
        // Must come before the motion is cleared: commit turns an orbit pose into plain position
        // and rotation only while the motion is still an orbit. The lock keeps its value through a
        // clear.
        commit();
        stateWord = 0;
        motion = kMotionNone;
        // The slots go too, so the empty queue's head reads as empty again.
        for (int i = 0; i <= kLastPendingSlot; ++i)
            queue[i].reset();
        count = 0;
        return;
    case kScheduleFlush:
        // Runs whole updates in a row, so motions and waits that would take many frames finish
        // inside this one call.
        while (count > 0) {
            const ScheduleEntry& head = queue[0];
            const bool waits = head.kind == kScheduleWaitMotion || head.kind == kScheduleWaitFrames ||
                               head.kind == kScheduleWaitThenStop;
            // An entry nothing handles, or a wait for a motion that never ends, would hold the
            // flush for ever: it stops there, as the queue itself does.
            if (!waits || (head.kind == kScheduleWaitMotion && isEndless(motion)))
                break;
            update();
        }
        return;
    case kScheduleLock:
        // Any value but 0 makes set ignore new entries until a lock of 0 arrives; entries already
        // queued go on running.
        lock = int16_t(value);
        return;
    default:
        break;
    }
    if (lock != 0 || full)
        return;
    ScheduleEntry& entry = queue[count];
    entry.kind = int16_t(kind);
    entry.value = value;
    entry.duration = duration;
    entry.a = a != nullptr ? *a : ScheduleVec{0.0f, 0.0f, 0.0f, 1.0f};
    entry.b = b != nullptr ? *b : ScheduleVec{0.0f, 0.0f, 0.0f, 1.0f};
    entry.tag = tag;
    ++count;
    // A lone entry starts at once, later ones when next reaches them. Instant kinds remove
    // themselves in start, so count can be back at 0 when set returns.
    if (count == 1)
        start();
}

void CardSchedule::next() {
    // The removed entry stays readable in its own slot until the next removal overwrites it.
    queue[kRemovedSlot] = queue[0];
    if (count < 1 || count > kLastPendingSlot)
        assertLine(kNextAssertLine, "CardScheduleNext", count);
    if (count < 1)
        return; // nothing to remove
    // With A, B, C queued, the shift leaves B, C, C; resetting slot 2 then gives B, C, empty, and
    // count becomes 2.
    for (int i = 1; i < count; ++i)
        queue[i - 1] = queue[i];
    queue[count - 1].reset();
    --count;
    // Because start calls next for instant kinds, a run of them is worked off recursively in one
    // call, up to the first wait, unhandled kind or the end of the queue.
    if (count != 0)
        start();
}

void CardSchedule::update() {
    // The motion advances before the head is examined, so a motion that ends in this frame
    // releases its wait in the same update.
    step();
    ScheduleEntry& head = queue[0];
    switch (head.kind) {
    case kScheduleWaitMotion:
        if (motion == kMotionNone)
            next();
        break;
    case kScheduleWaitFrames:
        // The entry leaves on the update that finds 0, so a value of 2 takes three updates: 2 to
        // 1, 1 to 0, then removal.
        if (head.value > 0)
            --head.value;
        else
            next();
        break;
    case kScheduleWaitThenStop:
        if (head.value > 0) {
            --head.value;
        } else {
            // The order matters: commit needs the orbit motion still set, and next comes last
            // because it may start an entry that sets a new motion, which clearing afterwards
            // would cancel.
            commit();
            stateWord = 0;
            motion = kMotionNone;
            next();
        }
        break;
    default:
        break;
    }
}

void CardSchedule::start() {
    // Works on a copy, since next shifts the queue and would put another entry under a reference
    // to the head.
    const ScheduleEntry entry = queue[0];
    switch (entry.kind) {
    case kScheduleMove: {
        targetPosition = entry.a;
        const ScheduleVec& b = entry.b;
        // Exactly (0, 0, 0, 0) keeps the current rotation.
        const bool keep = b.x == 0.0f && b.y == 0.0f && b.z == 0.0f && b.w == 0.0f;
        // A null b is stored with w 1, so it does not match the all-zero case and turns the card
        // to zero angles.
        targetRotation = keep ? rotation : b;
        // A value other than 0 is the length of the move in frames; with 0 the duration field is
        // the speed in units per frame.
        if (entry.value != 0)
            moveInFrames(float(entry.value));
        else
            moveAtSpeed(entry.duration);
        next();
        return;
    }
    case kScheduleSetMotion:
        // Changes the motion alone; velocities stay as earlier entries left them, so a push can be
        // queued ahead of a fall or a spin.
        motion = int16_t(entry.value);
        if (present(entry.a))
            targetPosition = entry.a;
        if (present(entry.b))
            targetRotation = entry.b;
        next();
        return;
    case kSchedulePlace:
        if (present(entry.a))
            position = entry.a;
        if (present(entry.b))
            rotation = entry.b;
        next();
        return;
    case kSchedulePush:
        if (present(entry.a))
            velocity = entry.a;
        if (present(entry.b))
            angularVelocity = entry.b;
        next();
        return;
    case kSchedulePlaySe:
        g_soundPlayer(entry.value);
        next();
        return;
    case kScheduleWrite16:
        // The tag is a target address held as an integer. It is written when the entry reaches the
        // head, perhaps many frames after set, so the variable must live that long.
        if (entry.tag != 0)
            *reinterpret_cast<int16_t*>(uintptr_t(entry.tag)) = int16_t(entry.value);
        next();
        return;
    case kScheduleWrite32:
        if (entry.tag != 0)
            *reinterpret_cast<int32_t*>(uintptr_t(entry.tag)) = entry.value;
        next();
        return;
    case kScheduleWriteFloat:
        if (entry.tag != 0)
            *reinterpret_cast<float*>(uintptr_t(entry.tag)) = entry.duration;
        next();
        return;
    case kScheduleMoveKeeping:
    case kScheduleMoveAndWait:
        // Unlike the plain move, a vector with w 0 keeps the current value here, for position as
        // well as rotation.
        targetPosition = present(entry.a) ? entry.a : position;
        targetRotation = present(entry.b) ? entry.b : rotation;
        if (entry.value != 0)
            moveInFrames(float(entry.value));
        else
            moveAtSpeed(entry.duration);
        // The entry turns itself into a wait for the motion it has just started, so it stays at
        // the head and holds back the following ones until the card arrives.
        if (entry.kind == kScheduleMoveAndWait)
            queue[0].kind = kScheduleWaitMotion;
        else
            next();
        return;
    case kScheduleOrbit:
        if (present(entry.a))
            orbitAngles = entry.a;
        if (present(entry.b))
            orbitVelocity = entry.b;
        // The value picks the orbit variant as an offset, 0 being kMotionOrbit itself. The radius
        // starts at 0 and stepFree moves it towards the duration field.
        motion = int16_t(kMotionOrbit + entry.value);
        orbitRadius = 0.0f;
        orbitRadiusTarget = entry.duration;
        next();
        return;
    case kScheduleHoming: {
        motion = kMotionHoming;
        framesLeft = kHomingTime;
        homingMaxTurn = float(int16_t(entry.value));
        homingSpeedFactor = entry.duration;
        targetPosition = entry.a;
        ScheduleVec b = entry.b;
        // b gives the direction and its w the speed, with 0 read as 1: (0, 0, 5, 2) becomes a
        // velocity of (0, 0, 2).
        const float s = b.w != 0.0f ? b.w : 1.0f;
        vecNormalise3(b, b);
        vecScale4(homingVelocity, b, s);
        next();
        return;
    }
    default:
        return; // waits (2, 5, 15) and the kinds nothing handles stay at the head
    }
}

void CardSchedule::arriveNow() {
    position = targetPosition;
    rotation = targetRotation;
    // Both velocities are cleared so that a later motion that integrates does not carry on with an
    // old movement.
    velocity.x = velocity.y = velocity.z = 0.0f;
    angularVelocity.x = angularVelocity.y = angularVelocity.z = 0.0f;
    framesLeft = 0.0f;
    motion = kMotionNone;
    refreshNode();
}

void CardSchedule::moveAtSpeed(float speed) {
    ScheduleVec d;
    vecSub3(d, targetPosition, position);
    const float length = vecLength(d);
    // No speed or nowhere to go: the division below would give an endless or undefined move.
    if (speed == 0.0f || length == 0.0f) {
        arriveNow();
        return;
    }
    ScheduleVec direction = d;
    vecNormalise3(direction, d);
    vecScale3(velocity, direction, speed);
    // May be fractional: length 10 at speed 4 gives 2.5, and stepTimed counts 1.5, 0.5, -0.5. The
    // third step would reach 12, but the snap to the target puts the card at 10.
    framesLeft = length / speed;
    ScheduleVec turn;
    angleDifference(turn, targetRotation, rotation);
    // The turn is spread over the same frames as the path, so both end together.
    vecDiv3(angularVelocity, turn, framesLeft);
    motion = kMotionTimed;
}

void CardSchedule::moveInFrames(float frames) {
    if (frames == 0.0f) {
        arriveNow();
        return;
    }
    ScheduleVec d;
    vecSub3(d, targetPosition, position);
    vecDiv3(velocity, d, frames);
    ScheduleVec turn;
    angleDifference(turn, targetRotation, rotation);
    vecDiv3(angularVelocity, turn, frames);
    motion = kMotionTimed;
    framesLeft = frames;
}

void CardSchedule::setVelocityToTarget(float frames) {
    ScheduleVec d;
    vecSub3(d, targetPosition, position);
    // Sets the velocity only; motion and framesLeft stay as they are. Zero frames gives a zero
    // velocity instead of a division by zero.
    if (frames == 0.0f)
        vecScale3(velocity, d, 0.0f);
    else
        vecDiv3(velocity, d, frames);
}

void CardSchedule::refreshNode() {
    // The node holds the pose relative to the pivot, so position and rotation must be passed on
    // through here after a change.
    vecSub3(node.position, position, pivot.position);
    vecSub3(node.rotation, rotation, pivot.rotation);
    node.dirty = 1;
}

void CardSchedule::integrate() {
    // Velocities are per frame, and one call is one frame.
    vecAdd3(position, position, velocity);
    vecAdd3(rotation, rotation, angularVelocity);
    refreshNode();
}

void CardSchedule::step() {
    switch (motion) {
    case kMotionTimed:
        stepTimed();
        break;
    case kMotionFalling:
        stepFalling();
        break;
    case kMotionApproachFlip:
        stepApproachFlip();
        break;
    case kMotionApproach:
        stepApproach();
        break;
    case kMotionHoming:
        stepHoming();
        break;
    case kMotionOrbit:
    case kMotionOrbitAround:
    case kMotionOrbitCentred:
        stepFree();
        break;
    case kMotionSpinUp:
        stepSpinUp();
        break;
    default:
        break;
    }
    for (float* a : {&rotation.x, &rotation.y, &rotation.z}) {
        // One correction per step brings an angle into the range from -kHalfTurn up to but not
        // including kHalfTurn, if it is at most one turn outside: 190 degrees becomes -170.
        if (*a >= kHalfTurn)
            *a -= kFullTurn;
        else if (*a < -kHalfTurn)
            *a += kFullTurn;
    }
    // Tells computeOrbit that a step has passed since it last measured the output movement.
    moved = true;
}

void CardSchedule::stepTimed() {
    integrate();
    framesLeft -= 1.0f;
    // Copying the targets removes the rounding error that the repeated additions have built up.
    if (framesLeft <= 0.0f) {
        rotation = targetRotation;
        position = targetPosition;
        motion = kMotionNone;
    }
}

void CardSchedule::stepFalling() {
    const FallingTuning& t = fallingTuning();
    // Gravity is an acceleration per second, divided by 60 for one frame: with factor 1,
    // velocity.y grows by about 0.163 each step.
    velocity.y += t.gravityFactor * kGravity / kFramesPerSecond;
    ScheduleMatrix r = identity();
    if (plainDrag) {
        vecScale3(velocity, velocity, kPlainDrag);
    } else {
        wrapAngles(rotation);
        matRotateZXY(r, r, rotation, true);
        ScheduleVec n;
        vecTransform(n, r, t.normalAxis);
        ScheduleVec drag;
        // Only the velocity along the card's normal is braked, so a card falls more slowly flat
        // than edge-on. With velocity (0, 2, 0), normal (0, 1, 0) and normalDrag 0.1, the drag is
        // 0.2 and 1.8 remains.
        vecScale3(drag, n, vecDot3(velocity, n) * t.normalDrag);
        vecSub3(velocity, velocity, drag);
    }
    angularVelocity.x *= plainDrag ? kPlainSpinDampingX : t.spinDampingX;
    angularVelocity.y *= t.spinDampingY;
    angularVelocity.z *= t.spinDampingZ;
    if (!plainDrag) {
        ScheduleVec ax, ay, az;
        vecTransform(ax, r, t.axes[0]);
        vecTransform(ay, r, t.axes[1]);
        vecTransform(az, r, t.axes[2]);
        const float dX = vecDot3(velocity, ax), dY = vecDot3(velocity, ay), dZ = vecDot3(velocity, az);
        // Sliding along the card's own axes feeds its spin, and the sign of dZ, the side it moves
        // towards, picks the direction. With dY 2 and flutterX 0.01 the change is +0.02 or -0.02.
        angularVelocity.x += dZ >= 0.0f ? dY * t.flutterX : -dY * t.flutterX;
        angularVelocity.y += dZ < 0.0f ? dX * t.flutterY : -dX * t.flutterY;
    }
    integrate();
}

void CardSchedule::stepApproachFlip() {
    bool moving = false;
    float* p[3] = {&position.x, &position.y, &position.z};
    const float target[3] = {targetPosition.x, targetPosition.y, targetPosition.z};
    for (int i = 0; i < 3; ++i) {
        // Arrival is tested by exact equality, so the motion can end only if the step helpers land
        // precisely on the target.
        if (*p[i] != target[i]) {
            moving = true;
            stepToward(*p[i], target[i], kPositionStep);
        }
    }
    if (rotation.z != targetRotation.z) {
        stepAngleToward(rotation.z, targetRotation.z, kAngleStep10);
        moving = true;
    }
    if (rotation.x != targetRotation.x) {
        stepAngleToward(rotation.x, targetRotation.x, kAngleStep10);
        moving = true;
    }
    if (moving) {
        // While anything else still moves, y heads for the angle half a turn from its target, so
        // the card arrives turned over and flips at the end. The sign test keeps the result in
        // range: 90 degrees gives -90, and -90 gives 90.
        const float turned = targetRotation.y >= 0.0f ? targetRotation.y - kHalfTurn : targetRotation.y + kHalfTurn;
        stepAngleToward(rotation.y, turned, kAngleStep10);
    } else if (rotation.y != targetRotation.y) {
        stepAngleToward(rotation.y, targetRotation.y, kAngleStep15);
    } else {
        // Reached one frame after the last change, since a frame that still moves something counts
        // as moving.
        motion = kMotionNone;
    }
    refreshNode();
}

void CardSchedule::stepApproach() {
    bool moving = false;
    float* p[3] = {&position.x, &position.y, &position.z};
    const float target[3] = {targetPosition.x, targetPosition.y, targetPosition.z};
    for (int i = 0; i < 3; ++i) {
        if (*p[i] != target[i]) {
            moving = true;
            stepToward(*p[i], target[i], kPositionStep);
        }
    }
    float* r[3] = {&rotation.z, &rotation.x, &rotation.y};
    const float targetAngle[3] = {targetRotation.z, targetRotation.x, targetRotation.y};
    for (int i = 0; i < 3; ++i) {
        if (*r[i] != targetAngle[i]) {
            moving = true;
            stepAngleToward(*r[i], targetAngle[i], kAngleStep10);
        }
    }
    if (!moving)
        motion = kMotionNone;
    refreshNode();
}

void CardSchedule::stepHoming() {
    ScheduleVec offset;
    vecSub3(offset, targetPosition, position);
    // Within reach, or with no speed to get there (the steering would never arrive): land at once.
    if (vecLength(offset) <= kHomingArrival || vecLength(homingVelocity) == 0.0f) {
        rotation = targetRotation;
        position = targetPosition;
        motion = kMotionNone;
        return;
    }
    steerHoming();
    // Steering leaves rotation alone until the landing, so only the position is passed to the
    // node.
    vecSub3(node.position, position, pivot.position);
    node.dirty = 1;
}

void CardSchedule::steerHoming() {
    ScheduleVec q;
    vecSub3(q, targetPosition, position);
    ScheduleVec v = homingVelocity;
    // The length is kept aside because the branches below change only the direction.
    const float speed = vecLength(v);
    float angle = vecAngle(q, v);
    // Exactly equal offset and velocity answer -1: they are aligned.
    angle = angle < 0.0f ? 0.0f : angle * kDegreesPerRadian;
    bool arrived;
    if (angle < homingMaxTurn) {
        ScheduleVec qn = q;
        vecNormalise3(qn, q);
        vecScale3(v, qn, speed);
        arrived = true;
    } else {
        ScheduleVec qn = q, vn = v, axis;
        vecNormalise3(qn, q);
        vecNormalise3(vn, v);
        // The axis is perpendicular to both the velocity and the way to the target. A frame with
        // the velocity as forward and this axis as up lets a turn about its y stay in the plane of
        // the two.
        vecCross3(axis, vn, qn);
        vecNormalise3(axis, axis);
        ScheduleVec frameAngles{0.0f, 0.0f, 0.0f, 0.0f};
        anglesFromAxes(vn, axis, frameAngles);
        ScheduleMatrix f = identity();
        matRotateZXY(f, f, frameAngles);
        const float turn = homingMaxTurn / kDegreesPerRadian;
        ScheduleMatrix left = identity(), right = identity();
        matRotateY(left, left, turn);
        matRotateY(right, right, -turn);
        ScheduleVec e, g;
        const ScheduleVec forward{0.0f, 0.0f, 1.0f, 1.0f};
        vecTransform(e, left, forward);
        vecTransform(e, f, e);
        vecTransform(g, right, forward);
        vecTransform(g, f, g);
        // Of the two directions turned by the limit, one to each side, the one with the larger dot
        // product with the target offset is the one that turns towards it.
        vecScale4(v, vecDot3(g, q) > vecDot3(e, q) ? g : e, speed);
        arrived = false;
    }
    homingVelocity = v;
    if (arrived) {
        ScheduleVec rest;
        vecSub3(rest, position, targetPosition);
        // Lands when the rest of the way is no longer than this frame's step, compared as squares:
        // rest 3 and speed 4 give 9 against 16, so the card is put on the target instead of
        // passing it.
        if (vecDot3(rest, rest) > vecDot3(v, v))
            arrived = false;
        else
            position = targetPosition;
    }
    if (!arrived)
        vecAdd4(position, position, homingVelocity);
    // Applied after the move, so the first frame uses the starting speed: 2 with factor 1.5 moves
    // 2, then 3, then 4.5. A factor of 0 makes the next stepHoming land at once.
    vecScale3(homingVelocity, homingVelocity, homingSpeedFactor);
}

void CardSchedule::stepFree() {
    integrate();
    // The velocity is subtracted, so a positive orbitVelocity lowers the angles. The integrate
    // call above moves the orbit's centre and the card's own rotation.
    vecSub4(orbitAngles, orbitAngles, orbitVelocity);
    wrapAngles(orbitAngles);
    if (orbitRadius > orbitRadiusTarget)
        orbitRadius -= kOrbitRadiusStep;
    else if (orbitRadius < orbitRadiusTarget)
        orbitRadius += kOrbitRadiusStep;
}

void CardSchedule::stepSpinUp() {
    // Multiplies what is there, so a card without spin stays still and needs a push first;
    // otherwise the spin doubles in about 14 frames.
    vecScale3(angularVelocity, angularVelocity, kSpinUpFactor);
    integrate();
}

void CardSchedule::computeOrbit() {
    if (isOrbit(motion)) {
        ScheduleMatrix a = identity();
        matRotateZYX(a, a, rotation);
        // Added after the card's own rotation, which therefore does not swing the radius, and
        // before the turn about x, which does.
        a.m[3][2] += orbitRadius;
        matRotateX(a, a, orbitAngles.x);
        ScheduleMatrix b = identity();
        if (motion == kMotionOrbitCentred) {
            b.m[3][0] -= a.m[3][0];
            b.m[3][1] -= a.m[3][1];
            b.m[3][2] -= a.m[3][2];
        }
        matRotateZ(b, b, orbitAngles.z);
        matRotateY(b, b, orbitAngles.y);
        if (motion == kMotionOrbitAround)
            matMultiply(a, a, b); // b x a
        else if (motion == kMotionOrbitCentred)
            matMultiply(a, b, a); // a x b
        // With A and B as built above, the result is A x B for the plain orbit, B x A x B for the
        // around variant and A x B x B for the centred one.
        matMultiply(b, b, a);     // a x b
        // The centre is added after the products so that the orbit angles do not turn it.
        b.m[3][0] += position.x;
        b.m[3][1] += position.y;
        b.m[3][2] += position.z;
        outputPosition = {b.m[3][0], b.m[3][1], b.m[3][2], 1.0f};
        // The place now lives in outputPosition; orbitMatrix keeps the rotation alone, which
        // commit turns back into angles.
        b.m[3][0] = b.m[3][1] = b.m[3][2] = 0.0f;
        orbitMatrix = b;
    } else {
        node.dirty = 1;
        pivot.dirty = 1;
        pivot.update();
    }
    if (moved) {
        // Done once per step: a second call in the same frame would measure from the same place
        // and overwrite the movement with zero.
        vecSub4(outputDelta, outputPosition, lastOutput);
        lastOutput = outputPosition;
        moved = false;
    }
}

void CardSchedule::commit() {
    if (isOrbit(motion)) {
        computeOrbit();
        position = outputPosition;
        anglesFromMatrix(rotation, orbitMatrix);
        // The card keeps the movement of its last orbit step, so a motion that integrates
        // afterwards carries on at that pace.
        velocity = outputDelta;
    }
    refreshNode();
}

} // namespace schedule_legacy
