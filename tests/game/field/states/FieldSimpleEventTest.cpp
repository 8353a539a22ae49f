// Gesture scenes of the simple-event table on a running field, with a player that writes down
// the motions it is asked for and whose motion ends when the test says: counted and endless
// loops, the decide button, the message balloon with and without waiting for the motions, chains
// of rows and rows with nothing to play.
#include "../FieldStateFixture.h"

#include <tuple>

#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "event/Balloon.h"
#include "field/data/FMDataSimpleEventXml.h"
#include "field/states/FMStateSimpleEvent.h"
#include "platform/input/Input.h"

namespace {

// Motion ids of the rows below.
constexpr int32_t kStartMotion = 101;
constexpr int32_t kLoopMotion = 102;
constexpr int32_t kEndMotion = 103;
// Lies outside the ids the rows use (101 to 103, and -1 for no motion), so an idle stop can't be
// mistaken for a played motion.
constexpr int32_t kIdleMark = -100;  // how a stop with the idle motion is written down

// Motions and idle stops go into one list, so a test can compare their order as well as their
// values. One finished flag serves every motion: once set, each following motion counts as ended
// until a test clears it.
class RecordingActor final : public FMSimpleEventActor {
public:
    using Call = std::tuple<int32_t, float, bool>;
    void playMotion(int32_t motion, float blend, bool loop) override { calls.emplace_back(motion, blend, loop); }
    void stopAndIdle(float blend) override { calls.emplace_back(kIdleMark, blend, true); }
    bool isMotionFinished() const override { return finished; }
    std::vector<Call> calls;
    bool finished = false;
};

class FieldSimpleEventTest : public fieldstate::FieldStateTest {
protected:
    void SetUp() override {
        FieldStateTest::SetUp();
        startField();
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
    }
    // Input is shut down before its profile is taken away, because the profile is a member of this
    // fixture and goes with it. The row table is a singleton, so it is dropped here to keep one
    // test's rows out of the next.
    void TearDown() override {
        FMDataSimpleEventXml::destroyInstance();
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        FieldStateTest::TearDown();
    }
    // Rows 1 and up; row 0 stays the dummy.
    void setRows(std::vector<FMSimpleEventRow> rows) {
        // The inserted default row shifts the others up by one: the first row handed in gets id 1,
        // the second id 2.
        rows.insert(rows.begin(), FMSimpleEventRow{});
        FMDataSimpleEventXml::getInstance()->setRows(std::move(rows));
    }
    FMStateSimpleEvent* start(int32_t id) {
        auto* state = createGameObject<FMStateSimpleEvent>(id, 3, 5);
        // The actor has to be set before the push, since the push starts the state and that
        // already asks for an idle stop. The list is cleared afterwards, so tests see only what
        // follows the start.
        state->setActor(&actor);
        // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function
        // that returns a value.
        EXPECT_TRUE(states().pushState(state));
        actor.calls.clear();  // the idle stop of the start
        return state;
    }
    bool running() { return states().isStateQueued(FMStateSimpleEvent::kStateId); }
    // Frames until the state has gone (at most limit); the number run.
    int framesUntilGone(int limit) {
        // A result equal to the limit doesn't tell whether the state has gone, so the tests check
        // running() afterwards.
        int n = 0;
        while (running() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    void setDecide(bool down) {
        platform::setScriptedKey(platform::kKeyEnter, down);  // the decide button
        // A scripted key takes effect only through an input update, so it is done here, before the
        // next frame looks at the button.
        ambrix::updateInput();
    }
    RecordingActor actor;
    ambrix::AppProfile m_profile{nullptr};
};

// A start or end of -1 means no such motion. loopNum is the number of passes, 0 for none and -1
// for an endless loop; next is the id of the row that follows, -1 to stop there.
FMSimpleEventRow sceneRow(int32_t start, int32_t loopNum, int32_t end, int32_t next = -1) {
    FMSimpleEventRow row;
    row.start = start;
    row.loop = kLoopMotion;
    row.end = end;
    row.loopNum = loopNum;
    row.next = next;
    return row;
}

using Call = RecordingActor::Call;

} // namespace

TEST_F(FieldSimpleEventTest, ACountedLoopPlaysItsPassesAfterTheStartThenTheEndMotion) {
    setRows({sceneRow(kStartMotion, 3, kEndMotion)});
    FMStateSimpleEvent* scene = start(1);
    EXPECT_EQ(scene->getObjectKey(), 3 * 65536 + 5);
    frames(3);
    EXPECT_EQ(actor.calls, (std::vector<Call>{{kStartMotion, 0.5f, false}})) << "nothing more while the start plays";
    EXPECT_EQ(scene->getPhase(), FMStateSimpleEvent::kStart);
    // From here each motion ends as soon as it is asked about: the start gives way to three loop
    // passes, the end motion and the idle stop, six calls in all. The scene's first motion blends
    // over 0.5, the ones following it over 0.0.
    actor.finished = true;
    framesUntilGone(20);
    EXPECT_FALSE(running());
    const std::vector<Call> expected{{kStartMotion, 0.5f, false}, {kLoopMotion, 0.0f, false}, {kLoopMotion, 0.0f, false},
                                     {kLoopMotion, 0.0f, false}, {kEndMotion, 0.0f, false},  {kIdleMark, 0.9f, true}};
    EXPECT_EQ(actor.calls, expected);
}

TEST_F(FieldSimpleEventTest, AnEndlessLoopRunsUntilTheDecideButtonIsDown) {
    setRows({sceneRow(-1, -1, kEndMotion)});
    FMStateSimpleEvent* scene = start(1);
    // Set from the beginning to show that a finished motion doesn't end an endless loop. It is
    // requested once with loop true, not once per pass.
    actor.finished = true;
    frames(30);
    ASSERT_TRUE(running());
    EXPECT_EQ(scene->getPhase(), FMStateSimpleEvent::kEndlessLoop);
    EXPECT_EQ(actor.calls, (std::vector<Call>{{kLoopMotion, 0.5f, true}}));
    setDecide(true);
    frames(1);
    setDecide(false);
    // Breaking off the endless loop blends into the end motion over 0.5, where a counted loop uses
    // 0.0.
    EXPECT_EQ(actor.calls.back(), Call(kEndMotion, 0.5f, false));
    framesUntilGone(5);
    EXPECT_FALSE(running());
    EXPECT_EQ(actor.calls.size(), 3u) << "the end motion once, then the idle stop";
}

TEST_F(FieldSimpleEventTest, TheMessageEndsTheSceneAtOnceUnlessItWaitsForTheMotions) {
    // The waiting pass leaves actor.finished set, so it has to come second; otherwise the other
    // pass would no longer show the scene ending while its loop still plays.
    for (const bool wait : {false, true}) {
        FMSimpleEventRow row = sceneRow(-1, -1, kEndMotion);
        // Message 0 is a real message and opens a balloon.
        row.sysMess = 0;
        row.waitMotionEnd = wait;
        setRows({row});
        FMStateSimpleEvent* scene = start(1);
        frames(2);
        ASSERT_NE(scene->getBalloon(), nullptr) << wait;
        EXPECT_EQ(scene->getBalloon()->getMessageCount(), 1);
        scene->getBalloon()->startClose();
        frames(2);
        if (!wait) {
            EXPECT_FALSE(running()) << "gone while the loop still plays";
            continue;
        }
        EXPECT_TRUE(running());
        EXPECT_EQ(actor.calls.back(), Call(kEndMotion, 0.5f, false)) << "the endless loop ends with the message";
        // The end motion has been asked for but isn't finished, so the scene stays until the flag
        // is set below.
        EXPECT_EQ(scene->getSubMode(), 1);
        actor.finished = true;
        framesUntilGone(5);
        EXPECT_FALSE(running());
    }
}

TEST_F(FieldSimpleEventTest, ChainedRowsPlayOneAfterAnotherAndEmptyRowsEndAtOnce) {
    FMSimpleEventRow empty;
    // Row 1 plays its start, skips the loop (0 passes) and goes to row 2, which has one loop pass
    // and no start. Each row's first motion blends over 0.5, and the idle stop comes once, after
    // the last row.
    setRows({sceneRow(kStartMotion, 0, -1, 2), sceneRow(-1, 1, -1), empty});
    start(1);
    actor.finished = true;
    framesUntilGone(10);
    EXPECT_FALSE(running());
    const std::vector<Call> chained{{kStartMotion, 0.5f, false}, {kLoopMotion, 0.5f, false}, {kIdleMark, 0.9f, true}};
    EXPECT_EQ(actor.calls, chained) << "row 2's single loop pass right after row 1's start";

    start(3);
    framesUntilGone(5);
    EXPECT_FALSE(running()) << "nothing to play or say";
    // The idle stop of the push was already cleared by start(), so both entries come from the
    // frames after it.
    EXPECT_EQ(actor.calls, (std::vector<Call>{{kIdleMark, 0.9f, true}, {kIdleMark, 0.9f, true}}));
    // The table ends at id 3. The state can still be pushed with an unknown id and then ends by
    // itself.
    start(40);  // no such row
    framesUntilGone(5);
    EXPECT_FALSE(running());
}

// The first part is the upper half of the key: 2 and 7 give 131079. A part of -1, also in its
// 16-bit form 0xFFFF, makes the whole key -1, so 0 and 0xFFFF don't give 65535.
TEST(SimpleEventKeyTest, TheKeyPartsAreAnObjectsIdPair) {
    EXPECT_EQ(FMStateSimpleEvent(1, 2, 7).getObjectKey(), 2 * 65536 + 7);
    EXPECT_EQ(FMStateSimpleEvent(1, -1, 7).getObjectKey(), -1);
    EXPECT_EQ(FMStateSimpleEvent(1, 0xFFFF, 0).getObjectKey(), -1) << "a 16-bit -1 from the gimmick";
    EXPECT_EQ(FMStateSimpleEvent(1, 0, 0xFFFF).getObjectKey(), -1) << "index -1 of group 0";
}
