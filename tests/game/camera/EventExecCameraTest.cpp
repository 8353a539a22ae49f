// The camera's executor and the scripted, follow and battle controllers: time waits holding the
// queue, the type set keeping a controller of the same type, waits with nothing to wait for, the
// event start's field of view, the immediate type set emptying the queue, the camera query; eye
// and target placement, the spring's dead zone, the follow camera's eye start; the preset's cut
// with one cross-fade, its inactive update, move type 7's distance, and the battle player's yaw.
#include "camera/EventExecCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../framework/HeapTestSupport.h"
#include "camera/Camera.h"
#include "camera/CameraCFollow.h"
#include "camera/CameraCManual.h"
#include "camera/CameraCPreset.h"
#include "camera/Movers.h"
#include "camera/PositionTarget.h"
#include "event/chara/Chara.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Feeds the camera's executor with raw command words and checks what they do to the controller,
// its movers and the queue. A test packs a command with cameraCommand and pushes it; one that
// cannot finish stays queued, and runQueue then steps camera and queue together in frames of this
// length until the queue is empty. Time checks therefore allow a frame or two of slack. The
// cross-fade starter and the query runner are plain functions, so what they record or answer with
// lives in globals that the fixture resets around each test.
constexpr float kExecFrame = 0.1f;

// Builds the code, its arguments and the closing ECT_END. Arguments are signed, and the cast keeps
// their bit pattern. Times are in hundredths of a second, so {150} on a time wait means 1.5 s.
EventCmdArgList cameraCommand(uint32_t code, std::vector<int32_t> args) {
    std::vector<uint32_t> words{code};
    for (int32_t a : args)
        words.push_back(uint32_t(a));
    words.push_back(ECT_END);
    return EventCmdArgList(std::move(words));
}

int g_crossFades = 0;
float g_crossFadeSeconds = 0.0f;
void countCrossFade(float seconds) {
    ++g_crossFades;
    g_crossFadeSeconds = seconds;
}

// Null stands for a character that nobody answers for; the query then fails and result stays
// untouched.
Chara* g_followed = nullptr;
bool answerFollowQuery(const EventCmdArgList& query, EventQueryResult& result) {
    // Only the query's code is compared, so whichever kind and id a follow command names, it gets
    // this one character.
    if (query.getCode() != kQueryEventChara || g_followed == nullptr)
        return false;
    result.object = g_followed;
    return true;
}

class EventExecCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        g_crossFades = 0;
        setCameraCrossFadeStarter(&countCrossFade);
        // Created here and not as a member, so that the heap check comes first; TearDown deletes
        // it while m_heaps still exists.
        m_camera = new Camera();
        m_camera->setFieldView();
        // Tests start from the manual controller, and those that need another type switch through
        // a command.
        m_camera->setControllerType(CAMERA_C_MANUAL);
        m_exec = m_camera->getEventExec();
    }
    void TearDown() override {
        delete m_camera;
        setCameraCrossFadeStarter(nullptr);
        setEventQueryRunner(nullptr);
        g_followed = nullptr;
    }
    // Seconds until the queue empties (at most limit).
    float runQueue(float limit = 10.0f) {
        float elapsed = 0.0f;
        // The limit turns a wait that never ends into a failed time check instead of an endless
        // loop.
        while (!m_exec->getQueue()->isEmpty() && elapsed < limit) {
            // The camera moves before the queue is processed, so a wait judges the movers and
            // curves as they stand after this frame.
            m_camera->updateController(kExecFrame);
            m_exec->processQueue(kExecFrame);
            elapsed += kExecFrame;
        }
        return elapsed;
    }

    testsupport::SmallFrameworkHeaps m_heaps;
    Camera* m_camera = nullptr;
    EventExecCamera* m_exec = nullptr;
};

TEST_F(EventExecCameraTest, TimeWaitsHoldTheQueueEachWithItsOwnTimer) {
    for (uint32_t code : {ECT_CAMERA_TIME_WAIT, ECT_FIELDMAP_CAMERA_TIME_WAIT}) {
        SCOPED_TRACE(code);
        m_exec->pushCommand(0.0f, cameraCommand(code, {150}));
        // The slack is one frame, because the wait can only end on a frame boundary, plus a little
        // for the rounding of the summed steps.
        EXPECT_NEAR(runQueue(), 1.5f, kExecFrame + 1e-4f);
    }
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_TIME_WAIT, {100}));
    // If both timers ran from the push, the queue would be empty after about 1 s and not 2.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_TIME_WAIT, {100}));
    EXPECT_NEAR(runQueue(), 2.0f, 2 * kExecFrame + 1e-4f) << "the second starts its timer at the front";
}

TEST_F(EventExecCameraTest, TypeSetWithTheSameTypeKeepsTheControllerAndItsState) {
    CameraC* manual = m_camera->getController();
    // Puts a mark on the controller, z = 500, that a rebuilt one would have lost.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_EYE_POS_SET, {0, 0, 0, 0, 0, 500}));
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_C_TYPE_SET, {CAMERA_C_MANUAL}));
    EXPECT_EQ(m_camera->getController(), manual);
    Vector3 eye;
    manual->getPoint(eye, kCameraPointEye);
    EXPECT_FLOAT_EQ(eye.getZ(), 500.0f);
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_C_TYPE_SET, {CAMERA_C_PRESET}));
    EXPECT_EQ(m_camera->getController()->getType(), CAMERA_C_PRESET);
}

TEST_F(EventExecCameraTest, WaitsWithNothingToWaitForFinishAtOnce) {
    for (uint32_t code : {ECT_CAMERA_FOV_WAIT, ECT_CAMERA_QUAKE_WAIT}) {
        m_exec->pushCommand(0.0f, cameraCommand(code, {}));
        EXPECT_TRUE(m_exec->getQueue()->isEmpty()) << code;
    }
    // A two-second move gives the same wait something to hold for, which shows that finishing at
    // once above was not its only behaviour.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_FOV_MOVE, {3000, 200, 0}));
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_FOV_WAIT, {}));
    EXPECT_NEAR(runQueue(), 2.0f, 2 * kExecFrame + 1e-4f);
}

TEST_F(EventExecCameraTest, EventStartImmediateTypeSetAndTheCameraQuery) {
    m_camera->setFov(1.0f);
    m_exec->onEventStart();
    EXPECT_NEAR(radToDeg(m_camera->getFov()), 22.5f, 1e-4f);

    // Two waits of 5 s block the queue, so a type set that merely joined it would not take effect
    // for 10 s.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_TIME_WAIT, {500}));
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_TIME_WAIT, {500}));
    ASSERT_FALSE(m_exec->getQueue()->isEmpty());
    EXPECT_TRUE(m_exec->pushCommand(0.0f, cameraCommand(ECT_IMMEDIATE_CAMERA_C_TYPE_SET, {CAMERA_C_FOLLOW})));
    // No frame has run since the push: the queue was emptied and the type changed inside
    // pushCommand itself.
    EXPECT_TRUE(m_exec->getQueue()->isEmpty());
    EXPECT_EQ(m_camera->getController()->getType(), CAMERA_C_FOLLOW);

    EventQueryResult result;
    EXPECT_TRUE(m_exec->queryCommand(cameraCommand(kQueryEventCamera, {77}), result));
    EXPECT_EQ(result.object, m_camera);
    // Neither command carries arguments, so the code alone decides whether it belongs to the
    // camera.
    EXPECT_FALSE(m_exec->isMyCommand(cameraCommand(0x74000030u, {})));
    EXPECT_TRUE(m_exec->isMyCommand(cameraCommand(0x74100020u, {})));
}

TEST_F(EventExecCameraTest, ManualEyeAndTargetPlacementRollAndPreWait) {
    auto* manual = static_cast<CameraCManual*>(m_camera->getController());
    // Target A = (100, 0, 0), then eye B = (0, 0, 300): six words each.
    m_exec->pushCommand(0.0f,
                        cameraCommand(ECT_CAMERA_EYEAT_POS_SET, {0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 300}));
    EXPECT_FLOAT_EQ(manual->getTargetMover().getMoveData()->getPosition().getX(), 100.0f);
    EXPECT_FLOAT_EQ(manual->getEyeMover().getMoveData()->getPosition().getZ(), 300.0f);
    // Placing the eye is not a move: the position is reached with the mover at rest.
    EXPECT_FALSE(manual->getEyeMover().getMoveData()->isMoving());
    EXPECT_FLOAT_EQ(m_camera->getEyePosition().getZ(), 300.0f) << "the view is recomputed at once";

    // The roll jumps to 10 degrees at once and then runs to 0 over 2000 hundredths, 20 s.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_ROT_MOVE_SET, {10, 0, 2000, 0}));
    EXPECT_NEAR(radToDeg(manual->getRoll()), 10.0f, 1e-4f);
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_ROT_MOVE_WAIT, {}));
    // The default limit of 10 s would cut this 20 s wait short, hence the 30.
    EXPECT_NEAR(runQueue(30.0f), 20.0f, kExecFrame + 1e-3f);
    EXPECT_NEAR(manual->getRoll(), 0.0f, 1e-4f);

    // A 4 s move from the eye's place with a pre-wait of 1 s finishes after 3 s and stops the mover.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_EYE_MOVE_SET, {0, 0, 0, 0, 0, 700, MOVE_NORMAL, 100}));
    ASSERT_TRUE(manual->getEyeMover().getMoveData()->isMoving());
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_EYE_MOVE_PRE_WAIT, {100}));
    EXPECT_NEAR(runQueue(), 3.0f, 2 * kExecFrame);
    EXPECT_FALSE(manual->getEyeMover().getMoveData()->isMoving());
}

TEST_F(EventExecCameraTest, ManualDistanceCurveKeepsTheEyeOnItsLineAndCarriesTheMover) {
    auto* manual = static_cast<CameraCManual*>(m_camera->getController());
    // Target at the origin, eye at (300, 0, 400): distance 500, to 1000 over 1 s.
    m_exec->pushCommand(0.0f,
                        cameraCommand(ECT_CAMERA_EYEAT_POS_SET, {0, 0, 0, 0, 0, 0, 0, 0, 0, 300, 0, 400}));
    // The distance is given in whole units, unlike the time after it, which is in hundredths.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_LENGTH_MOVE_SET, {1000, 100, 0}));
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_LENGTH_MOVE_WAIT, {}));
    // Only the camera is stepped, so the wait stays queued at the half-way point and runQueue
    // afterwards needs just the other half second.
    for (int i = 0; i < 5; ++i)
        m_camera->updateController(kExecFrame);
    const Vector3 eye = manual->getEyeMover().getMoveData()->getPosition();
    // 300 / 400 = 0.75 at the start; an eye that only slides along its line to the target at the
    // origin keeps that ratio at every distance.
    EXPECT_NEAR(eye.getX() / eye.getZ(), 0.75f, 1e-4f) << "on the line through the eye";
    EXPECT_GT(eye.length(), 500.0f);
    EXPECT_LT(eye.length(), 1000.0f);
    EXPECT_NEAR(runQueue(), 0.5f, 2 * kExecFrame);
    EXPECT_NEAR(manual->getDistance(), 1000.0f, 1e-2f);
}

TEST(CameraSpringTest, SnapsInsideTheDeadZoneAndStepsPerCallOutside) {
    CameraSpring spring; // percent 5, damping 0.8, dead zone 5 hundredths
    // Exactly on the edge of the dead zone, 5 hundredths = 0.05, which still counts as inside and
    // snaps to the goal.
    Vector3 point(0.05f, 0.0f, 0.0f);
    spring.step(point, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(point.getX(), 0.0f);
    // Just outside, so one step brings the point closer but must not put it on the goal.
    Vector3 far(0.06f, 0.0f, 0.0f);
    spring.step(far, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_GT(far.getX(), 0.0f);
    CameraSpring fresh;
    Vector3 p(100.0f, 0.0f, 0.0f);
    fresh.step(p, Vector3(0.0f, 0.0f, 0.0f));
    // One step covers 5 percent of the way times the damping of 0.8: 100 - 100 * 0.05 * 0.8 = 96.
    // No time is passed in, so the pace depends on the number of calls.
    EXPECT_FLOAT_EQ(p.getX(), 100.0f - 100.0f * 0.05f * 0.8f);
}

TEST_F(EventExecCameraTest, FollowStartsAtTheGoalUnlessKeepingTheEyeAndSkipsWithoutACharacter) {
    Chara chara;
    chara.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    g_followed = &chara;
    setEventQueryRunner(&answerFollowQuery);
    for (const bool keepEye : {false, true}) {
        SCOPED_TRACE(keepEye);
        CameraCFollow follow;
        // The old eye lies at x = 900 and the goal at x = 0, so x alone tells which of the two the
        // controller started from.
        follow.setEyeAndTarget(Vector3(900.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        // kind 1, id 4, point 0, offset (0, 100, 300), spring 5/0.8/5, keep-eye, direction mode off.
        follow.readTypeArguments(cameraCommand(ECT_CAMERA_C_TYPE_SET, {CAMERA_C_FOLLOW, 1, 4, 0, 0, 100, 300,
                                                                       500, 80, 5, keepEye ? 1 : 0, 0, 0}));
        ASSERT_EQ(follow.getTarget(), &chara);
        EXPECT_FLOAT_EQ(follow.getEye().getX(), keepEye ? 900.0f : 0.0f);
        EXPECT_FLOAT_EQ(follow.getGoal().getZ(), 300.0f);
    }
    // Nobody answers: the controller keeps its view and its update writes nothing.
    g_followed = nullptr;
    CameraCFollow lost;
    // The list may stop after the offset; the spring and mode arguments are left out here.
    lost.readTypeArguments(cameraCommand(ECT_CAMERA_C_TYPE_SET, {CAMERA_C_FOLLOW, 1, 4, 0, 0, 0, 0}));
    // A known view to compare with: the eye's y of 2 must survive the update, which still answers
    // true.
    m_camera->setLookAt(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(lost.update(kExecFrame, m_camera));
    EXPECT_FLOAT_EQ(m_camera->getEyePosition().getY(), 2.0f);
}

// The offset is turned with the character once, when it is attached: the eye placed at the goal
// stays there while the character stands still.
TEST_F(EventExecCameraTest, FollowKeepsTheOffsetTurnedAsTheCharacterStoodWhenAttached) {
    Chara chara;
    chara.setPosition(Vector3(0.0f, 0.0f, 0.0f));
    // A quarter turn moves the offset (0, 0, 300) onto the x axis. The check uses the absolute
    // value, so it does not fix the side.
    chara.setRotation(Vector3(0.0f, 1.5707964f, 0.0f));
    g_followed = &chara;
    setEventQueryRunner(&answerFollowQuery);
    CameraCFollow follow;
    follow.readTypeArguments(
        cameraCommand(ECT_CAMERA_C_TYPE_SET, {CAMERA_C_FOLLOW, 1, 4, 0, 0, 0, 300, 500, 80, 5, 0, 0, 0}));
    const Vector3 goal = follow.getGoal();
    EXPECT_NEAR(std::fabs(goal.getX()), 300.0f, 1e-2f) << "turned a quarter about the vertical";
    EXPECT_NEAR(goal.getZ(), 0.0f, 1e-2f);
    // Were the offset turned again in each update, the goal would swing off the x axis and the eye
    // would leave with it.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(follow.update(kExecFrame, m_camera));
        EXPECT_NEAR(follow.getEye().getX(), goal.getX(), 1e-2f) << frame;
        EXPECT_NEAR(follow.getEye().getZ(), goal.getZ(), 1e-2f) << frame;
    }
}

// Stands in for the battle's characters with a single one that a test can place or take away.
// There is never an active character.
class FakeBattleCharacters : public CameraBattleCharacters {
public:
    bool getCurrentChara(CameraFramedChara& out) override {
        // Filled in even when the answer is false, so the caller has to go by the return value and
        // not by the contents.
        out = current;
        return hasCurrent;
    }
    bool getActiveChara(CameraFramedChara&) override { return false; }
    void selectCharas(int32_t selector, std::vector<CameraFramedChara>& out) override {
        // Any other selector adds nothing, which leaves the caller's list as it was.
        if (selector == 6)
            out.push_back(current);
    }
    CameraFramedChara current;
    bool hasCurrent = true;
};

TEST_F(EventExecCameraTest, PresetCutsBehindOneCrossFadeAndIgnoresAFrameWithoutTime) {
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_C_TYPE_SET, {CAMERA_C_PRESET}));
    auto* preset = static_cast<CameraCPreset*>(m_camera->getController());
    FakeBattleCharacters characters;
    characters.current.position = Vector3(0.0f, 0.0f, -300.0f);
    characters.current.cameraHeight = 150.0f;
    characters.current.cameraRadius = 50.0f;
    // The controller is given the address, so characters has to live through the updates, and a
    // later change to hasCurrent reaches it without another call.
    preset->setBattleCharacters(&characters, 0);

    EXPECT_FALSE(preset->update(0.0f, m_camera)) << "dt 0 answers false";
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_SET, {11}));
    EXPECT_EQ(preset->getMoveType(), 5);
    EXPECT_FLOAT_EQ(preset->getMoveTime(), 0.15f);
    // Five frames run well past the 0.15 s, and the count must still be 1: the fade belongs to the
    // cut and is not started per frame.
    for (int i = 0; i < 5; ++i)
        m_camera->updateController(kExecFrame);
    EXPECT_EQ(g_crossFades, 1);
    EXPECT_FLOAT_EQ(g_crossFadeSeconds, 0.15f);
    EXPECT_FLOAT_EQ(preset->getEye().getX(), preset->getGoal().getX()) << "the eye lands on the goal at once";
    EXPECT_FLOAT_EQ(preset->getEye().getZ(), preset->getGoal().getZ());

    // The same kind again jumps; kind 9 or 3 repeated changes nothing.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_SET, {8}));
    EXPECT_EQ(preset->getMoveType(), 5);
    // The first 8 follows preset 11 and gets move type 5; the second repeats the one in use and
    // gets type 4.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_SET, {8}));
    EXPECT_EQ(preset->getMoveType(), 4);
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_SET, {9}));
    m_camera->updateController(kExecFrame);
    // Move type 2 serves as a mark: it would be replaced if the repeated 9 below chose a move type
    // again.
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_MOVE_TYPE_SET, {2, 100}));
    m_camera->updateController(kExecFrame);
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_SET, {9}));
    EXPECT_EQ(preset->getMoveType(), 2);
    EXPECT_FALSE(preset->isDirty());

    // A current character that is absent is skipped: the fit still runs and nothing is read.
    characters.hasCurrent = false;
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_SET, {2}));
    EXPECT_TRUE(preset->update(kExecFrame, m_camera));
}

TEST_F(EventExecCameraTest, PresetMoveTypeSevenKeepsItsDistance) {
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_C_TYPE_SET, {CAMERA_C_PRESET}));
    auto* preset = static_cast<CameraCPreset*>(m_camera->getController());
    FakeBattleCharacters characters;
    characters.current.position = Vector3(0.0f, 0.0f, -300.0f);
    preset->setBattleCharacters(&characters, 0);
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_SET, {2}));
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_PRESET_MOVE_TYPE_SET, {7, 100}));
    // Read after the move type is set and before any frame, so it is the distance that the move
    // starts with.
    const float distance = preset->getFitOffset().getZ();
    // Twelve frames make 1.2 s, which takes in the whole 1 s move and the frames after its end.
    for (int i = 0; i < 12; ++i)
        m_camera->updateController(kExecFrame);
    EXPECT_FLOAT_EQ(preset->getFitOffset().getZ(), distance);
    EXPECT_FALSE(std::isnan(preset->getEye().getX()));
}

TEST_F(EventExecCameraTest, BattlePlayerYawIsClampedAndAddedToItsBase) {
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_C_TYPE_SET, {CAMERA_C_BATTLE_PLAYER}));
    // Checked before any frame has run, so the fade is started by the type set itself.
    EXPECT_EQ(g_crossFades, 1) << "switching to it cross-fades the screen";
    auto* player = static_cast<CameraCBattlePlayer*>(m_camera->getController());
    m_exec->pushCommand(0.0f, cameraCommand(ECT_CAMERA_FOLLOW_ANG_SET, {0, 3000}));
    // The 105 degrees are the base yaw plus what the clamp leaves of the commanded angle, read
    // straight after the push without an update.
    EXPECT_NEAR(radToDeg(player->getViewYaw()), 105.0f, 1e-3f);
}

} // namespace
