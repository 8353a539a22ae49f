// The bust-up portraits as event-command executors: the portrait ids and seen bits, focus and
// the waits that end at once on invisible portraits, the manager's pair rule, its forwarding into
// the portraits' own queues and the waits it claims, and setPortrait's queued steps.
#include "camera/portrait/BucManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "camera/portrait/BucCommands.h"
#include "save/systemdata/SystemData.h"
#include "ui/nodes/UINode.h"

namespace {

// Commands are word lists whose second word is a portrait index, except for those meant for all
// portraits. A Buc carries out commands for its own index; BucManager takes the pair commands and
// passes the commands for all on to the queues of its portraits, which processQueue then works
// off. Starting and finishing are separate: execCommand begins a command and updateCommand tells
// whether it is done, so an event stalls on any wait that never answers true. Times in the
// commands are hundredths of a second.
EventCmdArgList bucCommand(std::vector<uint32_t> words) {
    return EventCmdArgList(std::move(words));
}

// Runs one command through the executor protocol; true when it finished within the call.
bool bucRun(EventExec& exec, const EventCmdArgList& cmd, float dt = 0.0f) {
    bool done = true;
    exec.execCommand(cmd);
    done = exec.updateCommand(dt, cmd);
    return done;
}

class BucManagerTest : public ::testing::Test {
protected:
    // The seen bits live in static SystemData, so they are cleared on both sides of a test; a bit
    // left over would make the check for an unseen portrait fail.
    void SetUp() override { SystemData::clearAll(); }
    void TearDown() override { SystemData::clearAll(); }
};

TEST_F(BucManagerTest, SetCharaKeepsValidIdsMarksThemSeenAndResetsForOthers) {
    Buc portrait(1);
    EXPECT_EQ(portrait.getPortraitId(), -1);
    EXPECT_FALSE(portrait.isVisible());
    EXPECT_EQ(portrait.getShowState(), Buc::kStateNone);

    // Id 5 is not accepted: the portrait stays at -1 and no seen bit is set.
    portrait.setChara(5);
    EXPECT_EQ(portrait.getPortraitId(), -1);
    EXPECT_FALSE(SystemData::buc().test(0));

    // Id 0 is valid and marks bit 0. It also gives the scene a root, which stays hidden until the
    // portrait is shown by a separate step.
    portrait.setChara(0);
    EXPECT_EQ(portrait.getPortraitId(), 0);
    EXPECT_TRUE(SystemData::buc().test(0));
    EXPECT_FALSE(portrait.isVisible()) << "no step shows a portrait";
    ASSERT_NE(portrait.getScene().getRoot(), nullptr);
    EXPECT_FALSE(portrait.getScene().getRoot()->isVisible());

    portrait.setChara(-1);
    EXPECT_EQ(portrait.getPortraitId(), -1) << "an invalid id resets";
}

TEST_F(BucManagerTest, FocusStartsOnceAndItsWaitEndsAtOnceWhileInvisible) {
    Buc portrait(2);
    const EventCmdArgList focus = bucCommand({kBucCmdFocus, 2, 100});
    EXPECT_TRUE(portrait.isMyCommand(focus));
    EXPECT_FALSE(portrait.isMyCommand(bucCommand({kBucCmdFocus, 3, 100}))) << "another index";
    // The focus command is done within the call even though its mover runs for 100 / 100 = 1
    // second; holding the event up is left to the wait command.
    EXPECT_TRUE(bucRun(portrait, focus));
    EXPECT_EQ(portrait.getFocusState(), Buc::kFocused);
    EXPECT_TRUE(portrait.getFocusMover().isMoving());
    EXPECT_FLOAT_EQ(portrait.getFocusMover().getRemaining(), 1.0f);
    EXPECT_TRUE(bucRun(portrait, bucCommand({kBucCmdWaitFocus, 2}))) << "invisible: never focus-moving";

    // 1.0 - 0.4 leaves 0.6. The portrait is already focused, so the call with 5 seconds must not
    // restart the mover.
    portrait.update(0.4f);
    portrait.focus(5.0f);
    EXPECT_FLOAT_EQ(portrait.getFocusMover().getRemaining(), 0.6f) << "a second focus starts nothing";

    portrait.unfocus(0.5f);
    EXPECT_EQ(portrait.getFocusState(), Buc::kFocused) << "unfocus needs a visible portrait";

    EXPECT_TRUE(bucRun(portrait, bucCommand({kBucCmdWaitMove, 2})));
    // Queries addressed to the portrait are answered and leave the record alone.
    EventQueryResult result;
    // The index word has to match the portrait's own, 2 here; a query for 1 is refused.
    EXPECT_TRUE(portrait.queryCommand(bucCommand({kBucQuery, 2}), result));
    EXPECT_FALSE(portrait.queryCommand(bucCommand({kBucQuery, 1}), result));
}

TEST_F(BucManagerTest, AVisiblePortraitIsBusyUntilItsMoveEnds) {
    Buc portrait(0);
    portrait.setVisible(true, false);
    // The mover is started directly, so the portrait is busy because of this move alone and no
    // command is involved.
    portrait.getScalarMover().start(0.0f, 1.0f, 0.25f);
    EXPECT_TRUE(portrait.isBusy());
    // The wait is polled with no time passed, so the move of 0.25 is still running. The update by
    // 0.3 takes it past its end, and the same wait then answers true without being started again.
    EXPECT_FALSE(bucRun(portrait, bucCommand({kBucCmdWaitMove, 0})));
    portrait.update(0.3f);
    EXPECT_FALSE(portrait.isMoving());
    EXPECT_TRUE(portrait.updateCommand(0.0f, bucCommand({kBucCmdWaitMove, 0})));
}

TEST_F(BucManagerTest, PairCommandsFocusOnlyWithAVisiblePartnerOrInSingleMode) {
    BucManager manager;
    // None of the portraits is visible and single mode is off, so the three pair commands are
    // accepted but change no focus.
    for (uint32_t code : {kBucPairShowOrHide, kBucPairShow, kBucPairHide}) {
        bucRun(manager, bucCommand({code, 0, 50}));
        for (int32_t i = 0; i < BucManager::kPortraitCount; ++i)
            EXPECT_EQ(manager.getPortrait(i)->getFocusState(), Buc::kStateNone) << std::hex << code;
    }
    manager.setSingle(true);
    // Addressed to portrait 0, the command focuses 0 and its partner 1 over 50 / 100 = 0.5
    // seconds. Pairs are 0 with 1 and 2 with 3, so portrait 2 is left out.
    bucRun(manager, bucCommand({kBucPairShow, 0, 50}));
    for (int32_t i : {0, 1}) {
        EXPECT_EQ(manager.getPortrait(i)->getFocusState(), Buc::kFocused);
        EXPECT_FLOAT_EQ(manager.getPortrait(i)->getFocusMover().getRemaining(), 0.5f);
    }
    EXPECT_EQ(manager.getPortrait(2)->getFocusState(), Buc::kStateNone);
    EXPECT_EQ(BucManager::getPartner(2), 3);
    EXPECT_EQ(BucManager::getPartner(3), 2);
}

TEST_F(BucManagerTest, IndicesOutsideTheSlotsDoNothingAndTheirWaitsEndAtOnce) {
    BucManager manager;
    EXPECT_EQ(manager.getPortrait(4), nullptr);
    EXPECT_EQ(manager.getPortrait(-1), nullptr);
    // An index past the last slot, 3, finishes at once and must not spill over into a valid
    // portrait.
    EXPECT_TRUE(bucRun(manager, bucCommand({kBucPairSetChara, 4, 0})));
    for (int32_t i = 0; i < BucManager::kPortraitCount; ++i)
        EXPECT_EQ(manager.getPortrait(i)->getPortraitId(), -1);
    // There is no portrait 4 to wait for, and portrait 1 is invisible and idle. Both waits have to
    // end at once or the event would hang.
    EXPECT_TRUE(bucRun(manager, bucCommand({kBucPairWaitMove, 4})));
    EXPECT_TRUE(bucRun(manager, bucCommand({kBucPairWaitMove, 1})));
    EXPECT_TRUE(bucRun(manager, bucCommand({kBucPairSetChara, 3})));
    EXPECT_EQ(manager.getPortrait(3)->getPortraitId(), 0) << "the id defaults to 0";
}

TEST_F(BucManagerTest, ForwardedCommandsWaitInThePortraitQueuesAndHoldOffTheManagersWaits) {
    BucManager manager;
    const EventCmdArgList waitAll = bucCommand({kBucWaitAll});
    // With nothing queued in the portraits, the manager claims all three waits.
    for (uint32_t code : {kBucWaitAll, kBucWaitAllToo, kBucWaitManager})
        EXPECT_TRUE(manager.isMyWaitCommand(bucCommand({code}))) << std::hex << code;

    EXPECT_TRUE(manager.isMyCommand(bucCommand({kBucAllLast, 100, 200, 300})));
    // The one command becomes a place command per portrait, with the portrait's index put in front
    // of the three values: {kBucCmdPlace, i, 100, 200, 300}, five words.
    bucRun(manager, bucCommand({kBucAllLast, 100, 200, 300}));
    for (int32_t i = 0; i < BucManager::kPortraitCount; ++i) {
        EventCommandQueue& queue = manager.getPortrait(i)->getOwnQueue();
        ASSERT_FALSE(queue.isEmpty()) << i;
        EventCmdArgList queued;
        // The command is read but advance is not called, so the queues still count as holding
        // commands when the wait is checked after the loop.
        ASSERT_TRUE(queue.pop(queued));
        EXPECT_EQ(queued.getCode(), kBucCmdPlace);
        EXPECT_EQ(queued.getInt(1), i);
        EXPECT_EQ(queued.getInt(2), 100);
        EXPECT_EQ(queued.getInt(4), 300);
        EXPECT_EQ(queued.size(), 5u);
    }
    EXPECT_FALSE(manager.isMyWaitCommand(waitAll)) << "the portraits still hold commands";

    BucManager fresh;
    bucRun(fresh, bucCommand({kBucAllShowOrHide, 25}));
    // Draining one queue is not enough: the manager leaves the wait unclaimed until the last
    // portrait has worked off its command.
    fresh.getPortrait(0)->processQueue(0.0f);
    EXPECT_FALSE(fresh.isMyWaitCommand(waitAll));
    for (int32_t i = 1; i < BucManager::kPortraitCount; ++i)
        fresh.getPortrait(i)->processQueue(0.0f);
    EXPECT_TRUE(fresh.isMyWaitCommand(waitAll));
}

TEST_F(BucManagerTest, SetPortraitQueuesIdShowAndWaitThatFinishInTheNextPass) {
    BucManager manager;
    manager.setPortrait(2, 0);
    // Index 7 has no portrait and must queue nothing, which is why three commands are expected and
    // not six.
    manager.setPortrait(7, 0);
    std::vector<EventCmdArgList> queued;
    EventCommandQueue& queue = manager.getOwnQueue();
    EventCmdArgList cmd;
    // pop hands out the current command and advance moves on to the next; both are needed to walk
    // the queue to its end.
    while (queue.pop(cmd)) {
        queued.push_back(cmd);
        queue.advance();
    }
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].getCode(), kBucPairSetChara);
    // The id comes first so that the show step already has its portrait; the show uses 50, half a
    // second, and the wait closes the sequence.
    EXPECT_EQ(queued[0].getInt(2), 0);
    EXPECT_EQ(queued[1].getCode(), kBucPairShow);
    EXPECT_EQ(queued[1].getInt(2), 50);
    EXPECT_EQ(queued[2].getCode(), kBucPairWaitMove);
    for (const EventCmdArgList& c : queued)
        EXPECT_EQ(c.getInt(1), 2);

    // The loop above has emptied the first manager's queue, so a second one shows the steps being
    // run. A single pass with no time given gets through all three.
    BucManager running;
    running.setPortrait(2, 0);
    EXPECT_FALSE(running.getOwnQueue().isEmpty());
    running.processQueue(0.0f);
    EXPECT_TRUE(running.getOwnQueue().isEmpty());
    EXPECT_EQ(running.getPortrait(2)->getPortraitId(), 0);
}

TEST_F(BucManagerTest, OffsetsReachEveryPortrait) {
    BucManager manager;
    manager.setOffset(Vector3(10.0f, 0.0f, 0.0f));
    for (int32_t i = 0; i < BucManager::kPortraitCount; ++i)
        EXPECT_FLOAT_EQ(manager.getPortrait(i)->getOffset().getX(), 10.0f);
    // Both answer true even though no portrait is shown.
    EXPECT_TRUE(manager.update(0.1f));
    EXPECT_TRUE(manager.draw());
    EXPECT_NE(manager.getEffectManager(), nullptr);
}

} // namespace
