// The brain base: its starting values, the timed rotation and scale, the facing turn, the timer,
// the mover it carries and the rules of the owner's brain change.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "field/FieldProbe.h"
#include "../FieldBrains.h"
#include "camera/Movers.h"
#include "event/EventCmdArgList.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMICharacter.h"
#include "field/brain/FMBrainEvent.h"
#include "field/brain/FMBrainUser.h"

namespace {

// Checks a character's brain from its parts upward. Bare brains and movers come first: a value is
// started with a duration, stepped through update and compared with numbers worked out by hand. An
// event brain then carries a position mover, which the tests advance in uneven steps to cross its
// mark and its end. The last tests put brains into a character and follow what passes from the old
// brain to the new one: the default kind, the custom parameter and the sub-state.
constexpr float kBrainFrame = 1.0f / 60.0f;
constexpr float kBrainPi = std::numbers::pi_v<float>;

// The checks are non-fatal, so one run reports all three axes. The label matters because a failure
// gives a line in this helper, not the line of the calling test.
void expectVector(const Vector3& v, float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(v.getX(), x) << what;
    EXPECT_FLOAT_EQ(v.getY(), y) << what;
    EXPECT_FLOAT_EQ(v.getZ(), z) << what;
}

} // namespace

TEST(FMBrainBaseTest, ANewBrainSitsAtTheOriginUnturnedAtScaleOneWithNeutralAnswers) {
    FMBrainBase brain;
    expectVector(brain.getPosition(), 0.0f, 0.0f, 0.0f, "position");
    expectVector(brain.getRotation(), 0.0f, 0.0f, 0.0f, "rotation");
    expectVector(brain.getScale(), 1.0f, 1.0f, 1.0f, "scale");
    EXPECT_FALSE(brain.isMoving());
    EXPECT_FALSE(brain.isRotating());
    EXPECT_TRUE(brain.getIsJudgeRange());
    EXPECT_FALSE(brain.getIsRange());
    EXPECT_EQ(brain.getThinkState(), -1);
    EXPECT_EQ(brain.getMoveMotionNo(), -1);
    EXPECT_EQ(brain.getMoveMotionIndex(), -1);
    EXPECT_EQ(brain.getEncountGroup(), -1);
    // The -1 is distinct from 0, which is a real answer: the user brain of the last test reports
    // sub-state 0 once its action has ended.
    EXPECT_EQ(brain.getSubState(), -1);
    EXPECT_TRUE(brain.control(kBrainFrame, 0.0f));
    EXPECT_TRUE(brain.isPathFinished());
}

TEST(FMBrainBaseTest, TheTimerCountsDownToZeroAndTheDefaultKindStandsInForKindFive) {
    FMBrainBase brain;
    brain.setTimer(0.5f);
    // A step of 0.7 s on a timer of 0.5 s would leave -0.2, so the countdown has to be cut off at
    // 0.
    EXPECT_TRUE(brain.update(0.7f));
    EXPECT_EQ(brain.getTimer(), 0.0f) << "not negative";
    brain.setKind(BRAIN_MODE_EVENT);
    // The previous kind is consulted only while the stored kind is BRAIN_MODE_DEFAULT. With EVENT
    // stored getKind still answers EVENT; with the default stored it answers NPC.
    brain.setPrevKind(BRAIN_MODE_NPC);
    EXPECT_EQ(brain.getKind(), BRAIN_MODE_EVENT);
    brain.setKind(BRAIN_MODE_DEFAULT);
    EXPECT_EQ(brain.getKind(), BRAIN_MODE_NPC);
    brain.setKeepOnChange(true);
    // Taking the flag also clears it, so one request to keep covers one change and not the next.
    EXPECT_TRUE(brain.takeKeepOnChange());
    EXPECT_FALSE(brain.takeKeepOnChange()) << "read once";
}

TEST(FMBrainBaseTest, AMoveOfNoTimeLeavesTheValueAtItsStartAndStill) {
    FMRotation rotation;
    // With no time the current value becomes the start, 0.1, 0.2, 0.3, and not the target. The
    // plain scale further down does the opposite.
    rotation.start(Vector3(0.1f, 0.2f, 0.3f), Vector3(1.0f, 2.0f, 3.0f), 0.0f);
    expectVector(rotation.getCurrent(), 0.1f, 0.2f, 0.3f, "rotation");
    EXPECT_FALSE(rotation.isMoving());
    FMScale scale;
    scale.start(Vector3(2.0f, 2.0f, 2.0f), Vector3(4.0f, 4.0f, 4.0f), 0.0f, 0);
    expectVector(scale.getCurrent(), 2.0f, 2.0f, 2.0f, "scale");
    EXPECT_FALSE(scale.isMoving());
    scale.update(kBrainFrame);
    expectVector(scale.getCurrent(), 2.0f, 2.0f, 2.0f, "scale after an update");

    // The plain movers: a rotation of no time and a scale of negative time do nothing at all.
    Rot plainRotation;
    // Not even the start value is taken: the rotation stays at the 0 it was built with, not at 1
    // or 2.
    plainRotation.start(Vector3(1.0f, 1.0f, 1.0f), Vector3(2.0f, 2.0f, 2.0f), 0.0f);
    expectVector(plainRotation.getCurrent(), 0.0f, 0.0f, 0.0f, "plain rotation");
    Scale plainScale;
    plainScale.start(Vector3(3.0f, 3.0f, 3.0f), Vector3(5.0f, 5.0f, 5.0f), -1.0f, 0);
    expectVector(plainScale.getCurrent(), 1.0f, 1.0f, 1.0f, "plain scale");
    // A plain scale of no time is at its target without a rate made from the time.
    plainScale.start(Vector3(3.0f, 3.0f, 3.0f), Vector3(5.0f, 5.0f, 5.0f), 0.0f, 0);
    // Dividing the way from 3 to 5 by a time of 0 would give an infinite rate, so the target
    // itself must be what comes out of this update.
    plainScale.update(kBrainFrame);
    expectVector(plainScale.getCurrent(), 5.0f, 5.0f, 5.0f, "plain scale of no time");
}

TEST(FMBrainBaseTest, ATimedRotationArrivesPastItsTimeAndStopsOnTheUpdateAfter) {
    FMRotation rotation;
    const Vector3 target(0.0f, 1.0f, 0.0f);
    rotation.start(Vector3(0.0f, 0.0f, 0.0f), target, 1.0f);
    float elapsed = 0.0f;
    int frames = 0;
    // The exact comparison works because arrival yields the target itself and not a sum of small
    // steps. The limit of 100 frames ends the loop if the target is never met.
    while (rotation.getCurrent().getY() != target.getY() && frames < 100) {
        rotation.update(kBrainFrame);
        elapsed += kBrainFrame;
        ++frames;
        if (rotation.getCurrent().getY() != target.getY()) {
            EXPECT_TRUE(rotation.isMoving()) << frames;
        }
    }
    EXPECT_GT(elapsed, 1.0f) << "reached on the frame whose time first passes a second";
    // Sixty float steps of 1/60 can add up to slightly less or more than 1, so arrival may need a
    // 61st frame.
    EXPECT_LE(frames, 61);
    EXPECT_TRUE(rotation.isMoving()) << "still moving on the arrival frame";
    // The moving flag falls one update after the value arrives. Code that waits for isMoving to
    // turn false therefore sees the final value for a frame before the move counts as over.
    rotation.update(kBrainFrame);
    EXPECT_FALSE(rotation.isMoving());
    EXPECT_EQ(rotation.getCurrent().getY(), 1.0f);

    // The scale halfway through.
    FMScale scale;
    scale.set(Vector3(1.0f, 1.0f, 1.0f), Vector3(3.0f, 3.0f, 3.0f), 1.0f);
    scale.update(0.5f);
    expectVector(scale.getCurrent(), 2.0f, 2.0f, 2.0f, "half a second");
}

TEST(FMBrainBaseTest, AScaleMoveReadFromEventArgumentsTakesHundredths) {
    FMScale scale;
    // Reading starts at index 1. 200, 300 and 400 become the target 2, 3, 4, and 50 becomes 0.5 s.
    // The closing 0 is read as well, so five arguments move the cursor from 1 to 6.
    const EventCmdArgList args({0u, 200u, 300u, 400u, 50u, 0u});
    int32_t cursor = 1;
    scale.startFromEventArgs(args, cursor, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(cursor, 6);
    scale.update(0.25f);
    expectVector(scale.getCurrent(), 1.5f, 2.0f, 2.5f, "half of the half second");
}

TEST(FMBrainBaseTest, FacingTurnsAQuarterOffTheHeadingAndNeverMoreThanHalfATurn) {
    struct Case {
        Vector3 q;
        float fromYaw;
        float expectedYaw;
    };
    const Vector3 p(100.0f, 0.0f, 100.0f);
    // Yaw 0 looks along +x and grows towards -z. The answer is the from yaw plus the shortest
    // turn, so it may lie outside -pi to pi: from 6.0 to heading 0 the turn is about +0.283,
    // giving 2 pi. A timed rotation between the two yaws then takes the short way round.
    const Case cases[] = {
        {Vector3(200.0f, 50.0f, 100.0f), 0.0f, 0.0f},              // +x, height ignored
        {Vector3(100.0f, 0.0f, 200.0f), 0.0f, -kBrainPi / 2.0f},  // +z
        {Vector3(100.0f, 0.0f, 0.0f), 0.0f, kBrainPi / 2.0f},     // -z
        {Vector3(0.0f, 0.0f, 100.0f), -3.0f, -kBrainPi},          // -x from -3: -pi, not +pi
        {Vector3(0.0f, 0.0f, 100.0f), 3.0f, kBrainPi},            // -x from 3: +pi
        {Vector3(100.0f, 0.0f, 100.0f), 1.25f, 1.25f},            // on the spot: the from yaw
        {Vector3(200.0f, 0.0f, 100.0f), 6.0f, 2.0f * kBrainPi},   // unwrapped against the from yaw
    };
    for (const Case& c : cases) {
        // Pitch and roll start away from 0 so that the zeros checked below cannot simply be copied
        // from the input.
        const Vector3 from(0.5f, c.fromYaw, -0.5f);
        const Vector3 target = FMRotation::faceTarget(p, c.q, from);
        EXPECT_NEAR(target.getY(), c.expectedYaw, 1e-5f) << c.q.getX() << "," << c.q.getZ() << " from " << c.fromYaw;
        EXPECT_EQ(target.getX(), 0.0f) << "pitch and roll go to 0";
        EXPECT_EQ(target.getZ(), 0.0f);
    }
    EXPECT_NEAR(Rot::wrapAngle(3.5f), 3.5f - 2.0f * kBrainPi, 1e-6f);
    // A turn of -6 is longer than half a circle, so a full turn is added and about 0.283 is left.
    // The turn of 1 on the next line is short enough to pass unchanged.
    EXPECT_NEAR(Rot::shortestTurn(-6.0f), -6.0f + 2.0f * kBrainPi, 1e-6f);
    EXPECT_EQ(Rot::shortestTurn(1.0f), 1.0f);
}

TEST(FMBrainBaseTest, TheMoverCarriesThePositionAndItsMarkAndCollisionRebasesIt) {
    FMBrainEvent brain(nullptr, 0);
    // A way of 100 units at a speed of 100 takes one second, so the steps below can be read
    // directly as distance.
    brain.setMoveData(new MdNormal(Vector3(0.0f, 0.0f, 0.0f), Vector3(100.0f, 0.0f, 0.0f), 100.0f,
                                   Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(brain.isMoving());
    // The mark is measured in time left, not time passed: the brain is before it while more than
    // 0.25 s remain.
    brain.setMoveMark(0.25f);
    EXPECT_TRUE(brain.isBeforeMoveMark());
    brain.update(0.5f);
    EXPECT_NEAR(brain.getPosition().getX(), 50.0f, 1e-3f);
    EXPECT_TRUE(brain.isBeforeMoveMark()) << "half a second left";
    // Collision put the character 20 higher: the move goes on from there, its end at that height.
    brain.syncPosition(Vector3(50.0f, 20.0f, 0.0f));
    EXPECT_EQ(brain.getMoveData()->getTarget().getY(), 20.0f);
    brain.update(0.3f);
    EXPECT_FALSE(brain.isBeforeMoveMark()) << "0.2 s left";
    // This brings the total to 1.1 s for a move of one second. The position must stop at 100 and
    // not run on to 110.
    brain.update(0.3f);
    EXPECT_NEAR(brain.getPosition().getX(), 100.0f, 1e-3f);
    EXPECT_EQ(brain.getPosition().getY(), 20.0f);
    brain.update(kBrainFrame);
    EXPECT_FALSE(brain.isMoving());
    EXPECT_TRUE(brain.update(kBrainFrame)) << "a finished mover keeps the brain where it stopped";
    EXPECT_NEAR(brain.getPosition().getX(), 100.0f, 1e-3f);
    brain.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(brain.getMoveData(), nullptr) << "setting the position drops the mover";
    EXPECT_FALSE(brain.isBeforeMoveMark());
}

TEST(FMBrainChangeTest, KindsChangeOnlyWhenTheyDifferOrAreForcedAndKindFiveReturnsTheFirst) {
    const fieldtest::FieldBrains brains;
    FMICharacter character(5, 5);
    character.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_NPC, true));
    character.getBrain()->setCustomParam(42);
    // The change is forced from EVENT to EVENT twice. If each change recorded the kind it
    // replaced, the default would become EVENT and the way back to NPC would be lost.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_EVENT, true)) << i;
        EXPECT_EQ(character.getBrainMode(), BRAIN_MODE_EVENT);
        EXPECT_EQ(character.getDefaultBrainMode(), BRAIN_MODE_NPC) << "handed on unchanged";
    }
    EXPECT_FALSE(character.setBrainMode(BRAIN_MODE_EVENT, false)) << "same kind, not forced";
    ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_DEFAULT, false));
    EXPECT_EQ(character.getBrainMode(), BRAIN_MODE_NPC);
    EXPECT_EQ(character.getBrain()->getStoredKind(), BRAIN_MODE_NPC) << "the kind built, not 5";
    EXPECT_EQ(character.getBrain()->getCustomParam(), 42) << "carried through every change";
    FMBrainBase* npcBrain = character.getBrain();
    EXPECT_FALSE(character.setBrainMode(BRAIN_MODE_DEFAULT, true)) << "already the default: not even forced";
    EXPECT_EQ(character.getBrain(), npcBrain);
    ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_NPC, true)) << "forced: rebuilt";
    // Only the presence of a brain is checked, not a new address, since a rebuilt object may be
    // placed where the old one was.
    EXPECT_NE(character.getBrain(), nullptr);
    expectVector(character.getBrain()->getPosition(), 1.0f, 2.0f, 3.0f, "bound where the character stands");
}

TEST(FMBrainChangeTest, TheSubStateReachesThePlayersNextBrainWhereAWandActionCanRun) {
    const fieldtest::FieldBrains brains;
    FMICharacter player(0, 0);
    ASSERT_TRUE(player.setBrainMode(BRAIN_MODE_USER, true));
    auto* user = dynamic_cast<FMBrainUser*>(player.getBrain());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getModeKind(), FMBrainUser::kModeRealWorld);
    // An event brain in the middle of a wand action hands its sub-state to the next user brain;
    // the real world has no wand action, so its mode ends it.
    FMBrainEvent eventBrain(&player, 1);
    // These two calls fill in by hand what a brain change would have set. With USER as the
    // previous kind, the default kind below leads back to a user brain.
    eventBrain.setKind(BRAIN_MODE_EVENT);
    eventBrain.setPrevKind(BRAIN_MODE_USER);
    FieldProbe::setBrain(player, &eventBrain);
    ASSERT_TRUE(player.setBrainMode(BRAIN_MODE_DEFAULT, false));
    ASSERT_EQ(player.getBrainMode(), BRAIN_MODE_USER);
    EXPECT_EQ(player.getBrain()->getSubState(), 0);
    // The Awakened mode keeps it running.
    FMBrainUser awakened(&player, FMBrainUser::kModeAwakened, 0, 1);
    EXPECT_EQ(awakened.getSubState(), 1);
    // While the sub-state is kept at 1 the player cannot interact.
    EXPECT_FALSE(awakened.canInteract());
}
