// The carried-over motion scheduler: its queue rules (lock, full queue, clear freezing an orbit,
// flush), timed moves frame by frame, moves with nothing to cover, sound after a move, homing,
// placing and the address writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Legacy/CardSchedule.h"

namespace {

using namespace schedule_legacy;

// Global because the scheduler's sound player is a plain function, which cannot carry a pointer to
// the fixture.
std::vector<int32_t> g_sounds;
void recordSound(int32_t id) { g_sounds.push_back(id); }

// Each test gets a new fixture object and with it a fresh scheduler s. Only the sound player and
// g_sounds are shared between tests, so they are set up and taken down here.
class CardScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sounds.clear();
        setScheduleSoundPlayer(recordSound);
    }
    void TearDown() override { setScheduleSoundPlayer(nullptr); }

    // Forwards to CardSchedule::set with defaults for what a test does not care about. A null
    // vector is not the same as an absent one: null reads as (0, 0, 0, 1), while a vector with w =
    // 0 means leave that part alone.
    void add(int32_t kind, int32_t value = 0, float duration = 0.0f, const ScheduleVec* a = nullptr,
             const ScheduleVec* b = nullptr, uint64_t tag = 0) {
        s.set(kind, value, duration, a, b, tag);
    }
    static bool finite(const ScheduleVec& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
    }

    CardSchedule s;
};

// Compares x, y and z but not w, which in schedule vectors is a flag or a speed. The do-while
// makes the three checks a single statement. The argument v is evaluated three times, so it must
// have no side effects.
#define EXPECT_XYZ(v, ex, ey, ez)                                                                                   \
    do {                                                                                                           \
        EXPECT_FLOAT_EQ((v).x, ex);                                                                                \
        EXPECT_FLOAT_EQ((v).y, ey);                                                                                \
        EXPECT_FLOAT_EQ((v).z, ez);                                                                                \
    } while (0)

TEST_F(CardScheduleTest, LockIgnoresEntriesButClearFlushAndLockStillAct) {
    const ScheduleVec where{5.0f, 6.0f, 7.0f, 1.0f};
    add(kScheduleLock, 1);
    add(kSchedulePlace, 0, 0.0f, &where);
    // An entry refused by the lock is neither queued nor applied, so it does not turn up later
    // when the lock is lifted.
    EXPECT_EQ(s.count, 0);
    EXPECT_XYZ(s.position, 0.0f, 0.0f, 0.0f);
    add(kScheduleFlush);
    add(kScheduleClear);
    EXPECT_EQ(s.lock, 1) << "a clear keeps the lock";
    add(kScheduleLock, 0);
    add(kSchedulePlace, 0, 0.0f, &where);
    EXPECT_XYZ(s.position, 5.0f, 6.0f, 7.0f);
    EXPECT_EQ(s.count, 0) << "a place is applied and removed at once";
    // The removed head is copied to kRemovedSlot, a slot behind the pending ones, where the last
    // finished entry can still be read.
    EXPECT_EQ(s.queue[CardSchedule::kRemovedSlot].kind, kSchedulePlace);
}

TEST_F(CardScheduleTest, AFullQueueRefusesTheEntryInsteadOfWritingPastItsSlots) {
    // Kind 10 is handled by nothing: it stays at the head, so the entries pile up.
    for (int i = 0; i < 23; ++i)
        add(10, i);
    ::testing::internal::CaptureStdout();
    for (int i = 23; i < 40; ++i)
        add(10, i);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Position 0 means the captured output begins with this message. Later refusals may print
    // after it without failing the check.
    EXPECT_EQ(printed.find("Src\\Legacy\\CardSchedule.cpp:100:ASSERT CardScheduleSet0 data 23 \n"), 0u) << printed;
    EXPECT_EQ(s.count, CardSchedule::kLastPendingSlot + 1);
    // Each entry carries its own index as value, so the last slot still holding its index shows
    // that no refused entry overwrote it.
    EXPECT_EQ(s.queue[CardSchedule::kLastPendingSlot].value, CardSchedule::kLastPendingSlot);
    EXPECT_EQ(s.queue[CardSchedule::kRemovedSlot].kind, kScheduleEmpty) << "the removed-head slot is untouched";
    // The stuck head also stops a flush instead of hanging it; a clear empties the queue.
    add(kScheduleFlush);
    EXPECT_EQ(s.count, CardSchedule::kLastPendingSlot + 1);
    add(kScheduleClear);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.queue[0].kind, kScheduleEmpty) << "after a clear the head reads as empty";
    s.update(); // an empty head waits for nothing and removes nothing
    EXPECT_EQ(s.count, 0);
}

TEST_F(CardScheduleTest, ClearFreezesAnOrbitAtItsLastOutput) {
    const ScheduleVec angles{0.0f, 0.5f, 0.0f, 1.0f};
    const ScheduleVec spin{0.0f, 0.1f, 0.05f, 1.0f};
    add(kScheduleOrbit, 0, 30.0f, &angles, &spin);
    EXPECT_EQ(s.motion, kMotionOrbit);
    ScheduleVec last{}, delta{};
    for (int frame = 0; frame < 4; ++frame) {
        s.update();
        // update() advances the motion, and computeOrbit() then works out outputPosition and
        // outputDelta from it. Both are needed each frame for last and delta to hold the latest
        // output.
        s.computeOrbit();
        last = s.outputPosition;
        delta = s.outputDelta;
    }
    EXPECT_FLOAT_EQ(s.orbitRadius, 24.0f);
    EXPECT_GT(std::fabs(last.x) + std::fabs(last.z), 1.0f) << "the orbit carries the object off its centre";
    // While orbiting, the visible place is the output and not s.position. The clear has to copy
    // output, delta and orientation into the plain fields, or the object would jump back to its
    // centre.
    add(kScheduleClear);
    EXPECT_EQ(s.motion, kMotionNone);
    EXPECT_EQ(s.stateWord, 0);
    EXPECT_XYZ(s.position, last.x, last.y, last.z);
    EXPECT_XYZ(s.velocity, delta.x, delta.y, delta.z);
    // The orbit's orientation, as angles brought into the half turn.
    for (float angle : {s.rotation.x, s.rotation.y, s.rotation.z}) {
        EXPECT_TRUE(std::isfinite(angle));
        // The small margin allows for rounding when an angle falls right on the half turn.
        EXPECT_GE(angle, -kHalfTurn - 1e-5f);
        EXPECT_LT(angle, kHalfTurn + 1e-5f);
    }
    EXPECT_GT(std::fabs(s.rotation.x) + std::fabs(s.rotation.y) + std::fabs(s.rotation.z), 0.1f);
}

TEST_F(CardScheduleTest, FlushRunsTheQueueToItsEnd) {
    const ScheduleVec target{8.0f, 0.0f, -4.0f, 1.0f};
    const ScheduleVec later{1.0f, 2.0f, 3.0f, 1.0f};
    const ScheduleVec noPosition{0.0f, 0.0f, 0.0f, 0.0f};
    // The flush runs this in one call: the four-frame move lands on (8, 0, -4), the three waiting
    // frames pass, and the place sets only the rotation, because its position vector has w = 0.
    add(kScheduleMoveAndWait, 4, 0.0f, &target);
    add(kScheduleWaitFrames, 3);
    add(kSchedulePlace, 0, 0.0f, &noPosition, &later);
    add(kScheduleFlush);
    EXPECT_EQ(s.count, 0);
    EXPECT_XYZ(s.position, 8.0f, 0.0f, -4.0f);
    EXPECT_XYZ(s.rotation, 1.0f, 2.0f, 3.0f);
    // Waiting for a motion that never ends stops the flush rather than hanging it.
    add(kScheduleSetMotion, kMotionFalling);
    add(kScheduleWaitMotion);
    add(kScheduleFlush);
    // The motion entry was consumed when it was added. The one entry left is the wait, still at
    // the head.
    EXPECT_EQ(s.count, 1);
}

// One timed move: its length in frames, where it must end and the rotation it must end with. Both
// vectors use w = 1, so both parts take effect.
struct TimedCase {
    int32_t frames;
    ScheduleVec target;
    ScheduleVec turn;
};

TEST_F(CardScheduleTest, ATimedMoveOfNFramesArrivesExactlyOnFrameN) {
    const TimedCase cases[] = {
        {1, {3.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}},
        {3, {0.1f, 0.2f, 0.3f, 1.0f}, {0.3f, -2.0f, 0.1f, 1.0f}},
        {7, {-100.0f, 50.0f, 0.7f, 1.0f}, {3.0f, 3.0f, -3.0f, 1.0f}},
    };
    for (const TimedCase& c : cases) {
        // A new scheduler for each case, so that every move starts from zero and not from the
        // previous target.
        CardSchedule m;
        m.set(kScheduleMove, c.frames, 0.0f, &c.target, &c.turn, 0);
        for (int frame = 1; frame <= c.frames; ++frame) {
            // Checked before every update, so the move must still be running as frame N begins.
            // Together with the check after the loop, this pins the arrival to frame N, neither
            // earlier nor later.
            ASSERT_EQ(m.motion, kMotionTimed) << c.frames << " frames, frame " << frame;
            m.update();
        }
        EXPECT_EQ(m.motion, kMotionNone) << c.frames;
        // Compared exactly, without float tolerance. Adding a third of 0.1 three times could miss
        // 0.1 by a rounding step, so the last frame has to set the target itself.
        EXPECT_EQ(m.position.x, c.target.x);
        EXPECT_EQ(m.position.y, c.target.y);
        EXPECT_EQ(m.position.z, c.target.z);
        EXPECT_EQ(m.rotation.y, c.turn.y);
    }
    // At a speed: ten units at two per frame take five frames.
    const ScheduleVec ten{10.0f, 0.0f, 0.0f, 1.0f};
    // With zero frames given, the duration is read as a speed: 10 units at 2 per frame. After
    // frames 1 to 4 x is 2, 4, 6 and 8, and the fifth frame lands on 10.
    add(kScheduleMove, 0, 2.0f, &ten);
    for (int frame = 1; frame < 5; ++frame) {
        s.update();
        EXPECT_FLOAT_EQ(s.position.x, 2.0f * frame);
    }
    s.update();
    EXPECT_EQ(s.motion, kMotionNone);
    EXPECT_EQ(s.position.x, 10.0f);
}

TEST_F(CardScheduleTest, TheSecondVectorOfAMoveDecidesTheFinalRotation) {
    const ScheduleVec start{0.5f, 0.25f, -0.5f, 1.0f};
    const ScheduleVec target{2.0f, 0.0f, 0.0f, 1.0f};
    const ScheduleVec keep{0.0f, 0.0f, 0.0f, 0.0f};
    add(kSchedulePlace, 0, 0.0f, nullptr, &start);
    add(kScheduleMove, 2, 0.0f, &target, &keep);
    s.update();
    s.update();
    EXPECT_XYZ(s.rotation, 0.5f, 0.25f, -0.5f);
    // The object already stands at the target, so this second move covers no distance and only
    // turns. It still takes its two frames.
    add(kScheduleMove, 2, 0.0f, &target, nullptr); // null is (0, 0, 0, 1): turn to zero
    s.update();
    s.update();
    EXPECT_XYZ(s.rotation, 0.0f, 0.0f, 0.0f);
}

TEST_F(CardScheduleTest, MovesWithNoTimeSpeedOrDistanceArriveAtOnce) {
    const ScheduleVec target{4.0f, 5.0f, 6.0f, 1.0f};
    const ScheduleVec turn{0.0f, 1.0f, 0.0f, 1.0f};
    struct Case {
        int32_t kind, frames;
        float speed;
        bool sameSpot;
    };
    const Case cases[] = {
        {kScheduleMove, 0, 0.0f, false},       // zero speed
        {kScheduleMoveKeeping, 0, 0.0f, false}, // zero speed, keeping form
        {kScheduleMove, 0, 3.0f, true},        // zero distance, only a turn
    };
    for (const Case& c : cases) {
        CardSchedule m;
        if (c.sameSpot)
            m.set(kSchedulePlace, 0, 0.0f, &target, nullptr, 0);
        m.set(c.kind, c.frames, c.speed, &target, &turn, 0);
        // No update has run yet: the move must finish inside set() itself.
        EXPECT_EQ(m.motion, kMotionNone) << c.kind << " at " << c.speed;
        EXPECT_XYZ(m.position, 4.0f, 5.0f, 6.0f);
        EXPECT_XYZ(m.rotation, 0.0f, 1.0f, 0.0f);
        // Dividing by a zero time, speed or distance would give infinity or NaN, which would then
        // spread into the node's matrix.
        EXPECT_TRUE(finite(m.velocity) && finite(m.angularVelocity));
        m.node.update();
        EXPECT_TRUE(finite(m.node.position) && finite(m.node.rotation));
        // Row 3 of the world matrix holds the translation, so its first element is the x position,
        // 4.
        EXPECT_FLOAT_EQ(m.node.world.m[3][0], 4.0f);
    }
    s.targetPosition = target;
    s.setVelocityToTarget(0.0f);
    EXPECT_TRUE(finite(s.velocity));
}

TEST_F(CardScheduleTest, ASoundAfterAMoveAndWaitPlaysOnlyOnceTheMoveHasEnded) {
    const ScheduleVec target{9.0f, 0.0f, 0.0f, 1.0f};
    add(kScheduleMoveAndWait, 3, 0.0f, &target);
    add(kSchedulePlaySe, 42);
    EXPECT_TRUE(g_sounds.empty());
    s.update();
    s.update();
    EXPECT_TRUE(g_sounds.empty());
    // The third update ends the move and goes on through the queue in the same call, so the sound
    // plays without a frame's delay.
    s.update();
    EXPECT_EQ(g_sounds, std::vector<int32_t>{42});
    EXPECT_EQ(s.count, 0);
    // Without a wait the sound plays as the move starts.
    add(kScheduleMoveKeeping, 3, 0.0f, &target);
    add(kSchedulePlaySe, 43);
    EXPECT_EQ(g_sounds.back(), 43);
}

TEST_F(CardScheduleTest, HomingReachesANearTargetInOneStepAndAFarOneInTime) {
    const ScheduleVec near{3.0f, 0.0f, 4.0f, 1.0f}; // exactly 5 away
    // The second vector of a homing entry holds the heading in x, y, z and the speed in w. At 0.01
    // per frame the 5 units would take 500 frames, so arriving after one update shows that a near
    // target is landed on directly.
    const ScheduleVec slow{1.0f, 0.0f, 0.0f, 0.01f};
    add(kScheduleHoming, 10, 1.0f, &near, &slow);
    EXPECT_EQ(s.motion, kMotionHoming);
    s.update();
    EXPECT_EQ(s.motion, kMotionNone);
    EXPECT_XYZ(s.position, 3.0f, 0.0f, 4.0f);

    // Far away, heading the other way, at 2 units per frame and 20 degrees of turn per frame.
    CardSchedule far;
    const ScheduleVec target{0.0f, 0.0f, 100.0f, 1.0f};
    const ScheduleVec away{0.0f, 0.0f, -1.0f, 2.0f};
    far.set(kScheduleHoming, 20, 1.0f, &target, &away, 0);
    int frames = 0;
    // The limit of 500 frames ends the loop if the steering circles the target forever. The motion
    // check after it then reports the failure.
    while (far.motion == kMotionHoming && frames < 500) {
        far.update();
        ++frames;
    }
    EXPECT_EQ(far.motion, kMotionNone);
    // Flying 100 units at 2 per frame takes about 50 frames, and turning around from the opposite
    // heading at 20 degrees per frame about 9 more, so 100 leaves room for the curve.
    EXPECT_LT(frames, 100);
    EXPECT_XYZ(far.position, 0.0f, 0.0f, 100.0f);

    // With no speed the steering could never arrive: it lands at once.
    CardSchedule still;
    const ScheduleVec none{0.0f, 0.0f, 0.0f, 0.0f};
    still.set(kScheduleHoming, 10, 1.0f, &target, &none, 0);
    still.update();
    EXPECT_EQ(still.motion, kMotionNone);
    EXPECT_XYZ(still.position, 0.0f, 0.0f, 100.0f);
}

TEST_F(CardScheduleTest, PlacePushAndTheAddressWrites) {
    const ScheduleVec somewhere{1.0f, 2.0f, 3.0f, 1.0f};
    const ScheduleVec absent{7.0f, 7.0f, 7.0f, 0.0f};
    add(kSchedulePlace, 0, 0.0f, &somewhere);
    add(kSchedulePlace, 0, 0.0f, &absent);
    EXPECT_XYZ(s.position, 1.0f, 2.0f, 3.0f); // w = 0 leaves the position
    add(kSchedulePlace);
    EXPECT_XYZ(s.position, 0.0f, 0.0f, 0.0f); // null is a present zero vector
    // The first vector of a push goes to the velocity and the second to the angular velocity. The
    // second has w = 0 here, so its sevens are ignored.
    add(kSchedulePush, 0, 0.0f, &somewhere, &absent);
    EXPECT_XYZ(s.velocity, 1.0f, 2.0f, 3.0f);
    EXPECT_XYZ(s.angularVelocity, 0.0f, 0.0f, 0.0f);

    int16_t small = 0;
    int32_t word = 0;
    float real = 0.0f;
    // The tag carries the destination's address as an integer. The variable must still exist when
    // the entry runs, which here is at once because nothing is waiting ahead of it.
    add(kScheduleWrite16, -2, 0.0f, nullptr, nullptr, uint64_t(uintptr_t(&small)));
    add(kScheduleWrite32, 123456, 0.0f, nullptr, nullptr, uint64_t(uintptr_t(&word)));
    add(kScheduleWriteFloat, 0, 2.5f, nullptr, nullptr, uint64_t(uintptr_t(&real)));
    add(kScheduleWrite32, 5); // no address: nothing is written and the queue goes on
    EXPECT_EQ(small, -2);
    EXPECT_EQ(word, 123456);
    EXPECT_EQ(real, 2.5f);
    EXPECT_EQ(s.count, 0);
}

TEST_F(CardScheduleTest, WaitThenStopEndsTheMotionAfterItsFrames) {
    add(kScheduleSetMotion, kMotionSpinUp, 0.0f);
    const ScheduleVec spin{0.0f, 0.01f, 0.0f, 1.0f};
    add(kSchedulePush, 0, 0.0f, nullptr, &spin);
    // A wait of 2 lets two updates pass and stops on the third. That third update still spins the
    // object up before the motion ends, which is why the result holds three factors of 1.05: 0.01
    // becomes about 0.011576.
    add(kScheduleWaitThenStop, 2);
    s.update();
    s.update();
    EXPECT_EQ(s.motion, kMotionSpinUp);
    s.update();
    EXPECT_EQ(s.motion, kMotionNone);
    EXPECT_EQ(s.stateWord, 0);
    EXPECT_EQ(s.count, 0);
    EXPECT_FLOAT_EQ(s.angularVelocity.y, 0.01f * 1.05f * 1.05f * 1.05f);
}

TEST_F(CardScheduleTest, FallingDragActsAlongTheTunableNormalAndTheFlutterTurnsTheObject) {
    const ScheduleVec push{0.0f, 0.0f, 10.0f, 1.0f};
    add(kSchedulePush, 0, 0.0f, &push);
    add(kScheduleSetMotion, kMotionFalling);
    s.update();
    // The speed gained in one frame, 39.2 / 60 or about 0.653. It acts on y, which has no share
    // along the normal (0, 0, 1), so the drag does not reduce it.
    const float fall = 4.0f * 9.8f / 60.0f;
    EXPECT_FLOAT_EQ(s.velocity.z, 7.0f) << "30 % of the share along the normal (0, 0, 1) goes";
    EXPECT_FLOAT_EQ(s.velocity.y, fall);
    // The y axis carries the fall and z points forward: x turns by the y share.
    EXPECT_FLOAT_EQ(s.angularVelocity.x, fall * 0.0003f);
    // The new angular velocity is added to the rotation within the same frame, so after one update
    // both hold the same value.
    EXPECT_FLOAT_EQ(s.rotation.x, fall * 0.0003f);

    FallingTuning& tuning = fallingTuning();
    // fallingTuning() returns a reference to settings shared by all schedulers. This copy is
    // written back right after the one update that needs the changed axes, so later tests see the
    // usual values.
    const FallingTuning saved = tuning;
    tuning.normalAxis = {1.0f, 0.0f, 0.0f, 1.0f};
    tuning.axes[2] = {0.0f, 0.0f, -1.0f, 1.0f};
    CardSchedule sideways;
    sideways.set(kSchedulePush, 0, 0.0f, &push, nullptr, 0);
    sideways.set(kScheduleSetMotion, kMotionFalling, 0.0f, nullptr, nullptr, 0);
    sideways.update();
    tuning = saved;
    EXPECT_FLOAT_EQ(sideways.velocity.z, 10.0f) << "nothing along a normal (1, 0, 0)";
    EXPECT_FLOAT_EQ(sideways.angularVelocity.x, -fall * 0.0003f) << "the z axis reversed turns x the other way";
}

TEST_F(CardScheduleTest, FallingGathersSpeedAndDamping) {
    add(kScheduleSetMotion, kMotionFalling);
    s.update();
    // Facing along z, the drag along the normal takes 30 % of the fall's z share (none here).
    EXPECT_FLOAT_EQ(s.velocity.y, 4.0f * 9.8f / 60.0f);
    // The position moves by the speed just gained and not by the previous one, so the object
    // already falls in the first frame.
    EXPECT_FLOAT_EQ(s.position.y, s.velocity.y);
    s.plainDrag = true;
    // Taken before the update because the expected value builds on it: the fall is added first and
    // the sum is damped afterwards, (0.653 + 0.653) * 0.98, or about 1.281. Damping before adding
    // would give about 1.294.
    const float before = s.velocity.y;
    s.update();
    EXPECT_FLOAT_EQ(s.velocity.y, (before + 4.0f * 9.8f / 60.0f) * 0.98f);
}

} // namespace
