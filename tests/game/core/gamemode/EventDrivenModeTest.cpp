// Event-driven game modes: the six event operations go through the embedded executor, which only
// queues; the queued commands run in updateEventCommands, strictly in order.
#include <gtest/gtest.h>

#include "../EventTestSupport.h"

using namespace eventtest;

namespace {

// Overrides only the claim and the start, like the money and skip-icon overlays.
class TwoOperationMode final : public EventExecGameModeBase {
public:
    explicit TwoOperationMode(GameModeManager* manager)
        : EventExecGameModeBase(manager, GAME_MODE_TYPE_MONEY_GP) {}
    // Claims exactly one code, which is why the neighbouring 0x75000041 is refused at the end of
    // the first test.
    bool isMyCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == 0x75000040u; }
    // Counts starts rather than offers: the counter stays 0 while commands are only queued and
    // moves once updateEventCommands runs.
    bool execCommand(const EventCmdArgList&) override {
        ++started;
        return true;
    }
    int32_t started = 0;
};

// Overrides the seven mode-side operations but not the event operations.
class PlainWrapper final : public GameModeBaseWrapper {
public:
    explicit PlainWrapper(GameModeManager* manager) : GameModeBaseWrapper(manager, GAME_MODE_TYPE_MENU) {}
    // This and the other claims say yes to whatever they are given, so a refusal in the test must
    // come from the inherited event operations and not from a claim.
    bool isMyCommand(const EventCmdArgList&) override { return true; }
    bool isMyWaitCommand(const EventCmdArgList&) override { return true; }
    bool isMyQueryCommand(const EventCmdArgList&) override { return true; }
    bool execCommand(const EventCmdArgList&) override { return true; }
    bool execQuery(const EventCmdArgList&, EventQueryResult&) override { return true; }
};

class EventDrivenModeTest : public EventTest {};

const EventCmdArgList kCommand({0x75000040u});

TEST_F(EventDrivenModeTest, AskingNeverQueuesAndOfferingOnlyQueues) {
    // The mode is built on the stack and never pushed, so nothing but the explicit
    // updateEventCommands call below runs its queue.
    TwoOperationMode mode(manager);
    EXPECT_TRUE(mode.canAcceptEventCommand(kCommand));
    // Asked twice so that a queue entry left by either call would show in the count.
    EXPECT_TRUE(mode.canAcceptEventCommand(kCommand));
    EXPECT_EQ(mode.getQueuedCount(), 0u);
    EXPECT_TRUE(mode.acceptEventCommandTimed(0.1f, kCommand));
    EXPECT_EQ(mode.getQueuedCount(), 1u);
    EXPECT_EQ(mode.started, 0) << "the frame time starts nothing";
    EXPECT_TRUE(mode.acceptEventCommand(kCommand));
    // Both run in one pass: the default update finishes each in the frame it starts.
    mode.updateEventCommands(0.1f);
    EXPECT_EQ(mode.started, 2);
    EXPECT_EQ(mode.getQueuedCount(), 0u);
    EXPECT_FALSE(mode.acceptEventCommand(EventCmdArgList({0x75000041u})));
}

TEST_F(EventDrivenModeTest, RefusalsWaitsAndQueries) {
    // This mode claims 1 and 2 as commands, 5 as a wait and 6 as a query. Code 7 is in none of the
    // lists and stands for the unclaimed case.
    ExecMode* mode = addExecMode(0, GAME_MODE_TYPE_FIELDMAP);
    mode->commands = {1u, 2u};
    mode->waits = {5u};
    mode->queries = {6u};
    mode->refused = 1u;
    // Empties the log, so the comparison below sees only what the two commands cause.
    take();
    mode->acceptEventCommand(EventCmdArgList({1u}));
    mode->acceptEventCommand(EventCmdArgList({2u}));
    mode->updateEventCommands(0.1f);
    // Command 1 is started but refused, so it has no update entry. Command 2 then starts and gets
    // its update in the same call, which also finishes it and leaves the queue empty for the wait
    // below.
    EXPECT_EQ(take(), (Log{"exec 00000001", "exec 00000002", "update 00000002"}))
        << "the refused command is dropped and the next starts in the same pass";

    bool done = false;
    EXPECT_TRUE(mode->isEventCommandWaitDone(EventCmdArgList({5u}), done));
    EXPECT_TRUE(done) << "an empty queue: the wait is over at once";
    // Set back to false because the claimed wait left it true. Otherwise the check after code 7
    // could not show that an unclaimed wait leaves the flag alone.
    done = false;
    EXPECT_FALSE(mode->isEventCommandWaitDone(EventCmdArgList({7u}), done));
    EXPECT_FALSE(done);

    EventQueryResult result;
    EXPECT_FALSE(mode->queryEventCommand(EventCmdArgList({7u}), result));
    EXPECT_EQ(take(), Log{}) << "an unclaimed query never reaches execQuery";
    EXPECT_TRUE(mode->queryEventCommand(EventCmdArgList({6u}), result));
}

TEST_F(EventDrivenModeTest, APlainWrapperTakesNoEventCommand) {
    PlainWrapper mode(manager);
    bool done = false;
    EventQueryResult result;
    // The wrapper's own isMyCommand would accept this code, yet the offer is refused: overriding
    // the mode-side operations alone does not make a mode take event commands.
    EXPECT_FALSE(mode.acceptEventCommand(kCommand));
    EXPECT_FALSE(mode.acceptEventCommandTimed(0.1f, kCommand));
    EXPECT_FALSE(mode.canAcceptEventCommand(kCommand));
    EXPECT_FALSE(mode.isEventCommandWaitDone(kCommand, done));
    EXPECT_FALSE(mode.queryEventCommand(kCommand, result));
}

} // namespace
