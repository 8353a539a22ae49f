// The command protocol: argument readers, the queue's state, owner and wait timer, and the
// executor's back-to-back processing, refusals, quitting, attachment, waits and queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/EventExec.h"

namespace {

TEST(EventCmdArgListTest, ReadersLeaveTheOutputWhenTheWordIsMissing) {
    // Word 0 is the command code and the arguments begin at index 1. A negative argument is stored
    // as its unsigned bit pattern and must come back as -325.
    const EventCmdArgList cmd({0x75000005u, 150, uint32_t(-325), 0});
    int32_t i = 7;
    float f = 9.0f;
    bool b = true;
    EXPECT_TRUE(cmd.getInt(2, i));
    EXPECT_EQ(i, -325);
    EXPECT_TRUE(cmd.getFloat(1, f));
    // Float arguments are whole numbers in hundredths: 150 reads as 1.5 and -325 as -3.25.
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_TRUE(cmd.getBool(3, b));
    EXPECT_FALSE(b);
    // Index 4 is one past the last word. The outputs get known values first, so the checks below
    // can tell "left alone" from "set to zero"; callers can thus preset a default and ignore the
    // result.
    i = 7;
    f = 9.0f;
    b = true;
    EXPECT_FALSE(cmd.getInt(4, i));
    EXPECT_FALSE(cmd.getFloat(4, f));
    EXPECT_FALSE(cmd.getBool(4, b));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 9.0f);
    EXPECT_TRUE(b);

    // The cursor readers move on by one word for each value read, so a float at index 1 and an
    // integer at index 2 leave the cursor at 3.
    int32_t cursor = 1;
    cmd.readFloat(cursor, f);
    cmd.readInt(cursor, i);
    EXPECT_EQ(cursor, 3);
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_EQ(i, -325);
    // Exactly two words left: the vector is not read and the cursor stays.
    Vector3 v(1.0f, 2.0f, 3.0f);
    // A vector takes three words or none. From index 2 only words 2 and 3 remain, so no component
    // may change; from index 1 all three are there and the cursor ends at 4.
    cursor = 2;
    cmd.readVector3(cursor, v);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(v.getX(), 1.0f);
    cursor = 1;
    cmd.readVector3(cursor, v);
    EXPECT_EQ(cursor, 4);
    EXPECT_FLOAT_EQ(v.getY(), -3.25f);
    cursor = 4;
    cmd.readInt(cursor, i);
    EXPECT_EQ(cursor, 4) << "the cursor stays at the end";
}

TEST(EventCmdArgListTest, AppendCodesStopsAtTheEndCode) {
    EventCmdArgList cmd({1u, 2u});
    const uint32_t table[] = {0x74200004u, 3u, 100u, ECT_END, 99u};
    // The flag chooses between adding to the words already there and replacing them. The end code
    // is not copied, and neither is the 99 behind it.
    cmd.appendCodes(table, false);
    EXPECT_EQ(cmd.words(), (std::vector<uint32_t>{1u, 2u, 0x74200004u, 3u, 100u}));
    cmd.appendCodes(table, true);
    EXPECT_EQ(cmd.words(), (std::vector<uint32_t>{0x74200004u, 3u, 100u}));
    const uint32_t unterminated[] = {0x75000001u, 4u};
    cmd.appendCodes(unterminated, true);
    EXPECT_EQ(cmd.size(), 2u) << "a table without ECT_END ends at its own end";
}

TEST(EventQueryResultTest, ANewRecordHoldsTheProtocolsDefaults) {
    const EventQueryResult result;
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.data, 0);
    EXPECT_EQ(result.first, -1);
    EXPECT_EQ(result.second, -1);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(result.list.empty());
    EXPECT_EQ(result.position.getX(), 0.0f);
    EXPECT_EQ(result.code, 0x70000000);
    EXPECT_EQ(result.value, -1);
    // Joining the three words with OR gives 0 only if each of them is 0.
    EXPECT_EQ(result.words[0] | result.words[1] | result.words[2], 0);
    EXPECT_EQ(result.last, -1);
}

TEST(EventCommandQueueTest, StateOwnerAndWaitTimer) {
    EventCommandQueue queue;
    // Two executors without behaviour of their own are enough, since the queue only compares owner
    // addresses.
    struct Plain : EventExec {
    } a, b;
    queue.setState(EventCommandQueue::kBusy, &a);
    // The busy state belongs to the executor that set it, so another one reporting idle is
    // ignored. Otherwise it could release a command that is still running.
    queue.setState(EventCommandQueue::kIdle, &b);
    EXPECT_EQ(queue.getState(), EventCommandQueue::kBusy) << "only the owner clears the busy state";
    queue.setState(EventCommandQueue::kIdle, &a);
    EXPECT_EQ(queue.getState(), EventCommandQueue::kIdle);
    EXPECT_EQ(queue.getOwner(), &a) << "the owner is never cleared";

    EXPECT_TRUE(queue.updateWait(0.0f)) << "a timer never started is over at once";
    EXPECT_TRUE(queue.startWait(1.0f));
    // A command that calls startWait on every update must not restart its timer. Had the 5.0 been
    // taken, the two steps of 0.5 below would not end the wait; with 1.0 they do.
    EXPECT_FALSE(queue.startWait(5.0f)) << "only the first start of one command counts";
    EXPECT_FALSE(queue.updateWait(0.5f));
    EXPECT_TRUE(queue.updateWait(0.5f));
    EXPECT_EQ(queue.getWaitTimer(), EventCommandQueue::kWaitStopped);
    queue.push(EventCmdArgList({1u}));
    // Dropping the front command arms the timer again, so the right to start a wait belongs to one
    // command at a time.
    queue.dropFront();
    EXPECT_TRUE(queue.startWait(2.0f)) << "the next command can start it again";

    // The list starts with a word in it to show that a failed pop empties the output instead of
    // leaving an old command there.
    EventCmdArgList out({9u});
    EXPECT_FALSE(queue.pop(out));
    EXPECT_TRUE(out.empty());
    queue.push(EventCmdArgList({1u}));
    queue.setState(EventCommandQueue::kBusy, &a);
    // A busy queue does not move on: the front command stays until its owner is done.
    EXPECT_FALSE(queue.advance());
    EXPECT_EQ(queue.size(), 1u);
    // Reset does away with the busy state without asking the owner and arms the timer, although a
    // wait of 2.0 was started above.
    queue.reset();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.getState(), EventCommandQueue::kIdle);
    EXPECT_TRUE(queue.isWaitArmed());
}

// Claims codes 1..9; code n takes n frames (0 refuses the start); logs every call.
class RecordingExec : public EventExec {
public:
    // Code 0 is claimed as well. It therefore gets into the queue and is refused later by
    // execCommand, which is the path the refusal test needs.
    bool isMyCommand(const EventCmdArgList& cmd) override { return cmd.getCode() < 10; }
    bool isMyWaitCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == 20; }
    bool isMyQueryCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == 30; }
    bool execImmediate(const EventCmdArgList& cmd) override { return cmd.getCode() == 8; }
    bool execCommand(const EventCmdArgList& cmd) override {
        log.push_back("exec " + std::to_string(cmd.getCode()));
        // One counter serves all commands because an executor runs one at a time, and each start
        // sets it back.
        frames = 0;
        return cmd.getCode() != 0;
    }
    bool updateCommand(float, const EventCmdArgList& cmd) override {
        log.push_back("update " + std::to_string(cmd.getCode()));
        // Counts first and compares afterwards: code 1 finishes in its first update, and code 3
        // returns false, false and then true.
        return ++frames >= int32_t(cmd.getCode());
    }
    bool execQuery(const EventCmdArgList&, EventQueryResult& result) override {
        result.value = 5;
        return true;
    }
    // Empties the log as it returns it, so each check sees just the calls made since the one
    // before.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
    int32_t frames = 0;
};

using Log = std::vector<std::string>;

TEST(EventExecTest, CommandsRunBackToBackUntilOneDoesNotFinish) {
    RecordingExec exec;
    for (uint32_t code : {1u, 3u, 1u})
        EXPECT_TRUE(exec.acceptCommand(EventCmdArgList({code})));
    // A code nobody claims is turned away on acceptance and does not reach the queue, so it leaves
    // no trace in the logs below.
    EXPECT_FALSE(exec.acceptCommand(EventCmdArgList({12u})));
    exec.processQueue(0.1f);
    // Command 1 starts and finishes in this call, so command 3 starts in it too. It needs three
    // updates, gets one here and stops the loop, leaving the last command waiting.
    EXPECT_EQ(exec.take(), (Log{"exec 1", "update 1", "exec 3", "update 3"}));
    EXPECT_TRUE(exec.isBusy());
    exec.processQueue(0.1f);
    EXPECT_EQ(exec.take(), (Log{"update 3"}));
    // The third frame finishes it; the command behind it starts in the same call.
    exec.processQueue(0.1f);
    EXPECT_EQ(exec.take(), (Log{"update 3", "exec 1", "update 1"}));
    EXPECT_FALSE(exec.isBusy());
    EXPECT_TRUE(exec.getQueue()->isEmpty());
}

TEST(EventExecTest, ARefusedCommandIsDroppedAndTheNextStartsAtOnce) {
    RecordingExec exec;
    exec.acceptCommand(EventCmdArgList({0u}));
    exec.acceptCommand(EventCmdArgList({1u}));
    exec.processQueue(0.1f);
    // There is no "update 0": a command that refuses its start is not updated, and it costs no
    // frame, since the next one runs in the same call.
    EXPECT_EQ(exec.take(), (Log{"exec 0", "exec 1", "update 1"}));
    EXPECT_TRUE(exec.getQueue()->isEmpty());
}

TEST(EventExecTest, PushStartsAtOnceWhenIdleAndImmediateCommandsAreNotQueued) {
    RecordingExec exec;
    EXPECT_TRUE(exec.pushCommand(0.1f, EventCmdArgList({2u})));
    // Code 2 needs two updates and has had one, so the executor stays busy for the pushes that
    // follow.
    EXPECT_EQ(exec.take(), (Log{"exec 2", "update 2"}));
    EXPECT_TRUE(exec.pushCommand(0.1f, EventCmdArgList({1u})));
    EXPECT_EQ(exec.take(), Log{}) << "queued behind the busy command";
    EXPECT_TRUE(exec.pushCommand(0.1f, EventCmdArgList({8u})));
    // The running command stays in the queue until it finishes, so the two entries are codes 2 and
    // 1. Code 8 was accepted and handled on the spot without adding a third.
    EXPECT_EQ(exec.getQueue()->size(), 2u);
    EXPECT_FALSE(exec.pushCommand(0.1f, EventCmdArgList({15u})));
}

bool g_quitting = false;

TEST(EventExecTest, WhileQuittingQueuedCommandsAreDroppedUnrun) {
    RecordingExec exec;
    exec.acceptCommand(EventCmdArgList({3u}));
    exec.acceptCommand(EventCmdArgList({1u}));
    g_quitting = true;
    // The check is shared by all executors and not tied to this object. It has to be removed after
    // the call, or later tests would ask it as well.
    EventExec::setQuitCheck([] { return g_quitting; });
    exec.processQueue(0.1f);
    EventExec::setQuitCheck(nullptr);
    g_quitting = false;
    EXPECT_EQ(exec.take(), Log{});
    EXPECT_TRUE(exec.getQueue()->isEmpty());
}

TEST(EventExecTest, AnAttachedExecutorLendsItsQueueAndSeesCommandsFirst) {
    RecordingExec inner;
    RecordingExec outer;
    outer.setAttached(&inner);
    // Both executors claim the same codes, so only the queues and logs can show which one took the
    // command: accepting through the outer one fills the inner one's queue.
    outer.acceptCommand(EventCmdArgList({2u}));
    EXPECT_EQ(inner.getOwnQueue().size(), 1u);
    EXPECT_TRUE(outer.getOwnQueue().isEmpty());
    outer.processQueue(0.1f);
    EXPECT_EQ(inner.take(), (Log{"exec 2", "update 2"}));
    EXPECT_EQ(outer.take(), Log{}) << "the attached executor ran it";
    EXPECT_TRUE(inner.isBusy());
}

TEST(EventExecTest, WaitsAndQueriesAnswerOnlyForTheirOwnCommands) {
    RecordingExec exec;
    bool done = false;
    EXPECT_FALSE(exec.checkWait(EventCmdArgList({21u}), done));
    EXPECT_TRUE(exec.checkWait(EventCmdArgList({20u}), done));
    EXPECT_TRUE(done) << "an empty queue: the wait is over";
    // Accepting only queues the command and nothing processes it, so the queue is not empty and
    // the wait is not over.
    exec.acceptCommand(EventCmdArgList({1u}));
    done = false;
    EXPECT_TRUE(exec.checkWait(EventCmdArgList({20u}), done));
    EXPECT_FALSE(done);
    // A wait may set the flag but not clear it, so a caller must set it to false before each new
    // check.
    done = true;
    exec.checkWait(EventCmdArgList({20u}), done);
    EXPECT_TRUE(done) << "a wait never clears the flag";

    EventQueryResult result;
    // A query nobody claims returns false and leaves the record at its default of -1, so a caller
    // can tell it from an answer.
    EXPECT_FALSE(exec.queryCommand(EventCmdArgList({31u}), result));
    EXPECT_EQ(result.value, -1);
    EXPECT_TRUE(exec.queryCommand(EventCmdArgList({30u}), result));
    EXPECT_EQ(result.value, 5);
}

} // namespace
