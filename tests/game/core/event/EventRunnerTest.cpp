// The event runner and manager: pages 998, 0, sub-pages and 999; claimed codes, jumps, waits and
// queries; mode openings; the queue modes, notifications and follow-up events; the preparation's
// page rule; the run record.
#include <gtest/gtest.h>

#include <fstream>

#include "../EventTestSupport.h"
#include "core/CoreProbe.h"
#include "core/gamemode/CurrentModeShortcuts.h"
#include "ambrix/model/MotionController.h"
#include "ambrix/render/EventDisplayFlags.h"
#include "event/EventAnalyzer.h"
#include "event/EventMessageLogManager.h"
#include "event/VariIndexTable.h"
#include "event/chara/Chara.h"
#include "event/chara/EventExecChara.h"
#include "save/sections/UserDataEvent.h"

using namespace eventtest;

namespace {

// Runs whole events in a real event manager and compares the codes that fake modes were offered
// with the order the script should give. A script is a list of words for each page, placed in an
// event directly or written to a file by event number, and frame advances the game. The event
// carries out some codes itself, such as jumps and sub-page calls, and offers others to the modes,
// which note them as lines in a log. Tests read that log between frames, so they check the frame
// in which something happens as well as its order.
constexpr uint32_t kA = 0x73000001u;
constexpr uint32_t kB = 0x73000002u;
constexpr uint32_t kC = 0x73000003u;
constexpr uint32_t kD = 0x73000004u;

// The codes the modes were offered, in order.
class RunnerTest : public EventTest {
protected:
    ExecMode* taker = nullptr;
    void SetUp() override {
        EventTest::SetUp();
        // The display flags are process-wide; an event another test left running may have set them.
        ambrix::setEventDisplayFlags(0);
        taker = addExecMode(0, GAME_MODE_TYPE_FIELDMAP);
        // The taker claims these four codes, so a script can use them as markers: each one offered
        // leaves a line that shows how far the script got.
        taker->commands = {kA, kB, kC, kD};
        take();
    }
    // Reading the lines also removes them, so each call returns just what was offered since the
    // last one.
    Log offered() { return linesWith("exec "); }
    static std::string exec(uint32_t code) { return "exec " + ExecMode::hex(code); }
    // The default index of -1 makes an unnumbered event. Callers pass the words of page 0 without
    // ECT_END.
    Event* loaded(std::vector<uint32_t> words, int32_t index = -1) {
        return modetest::makeEvent(events, index, std::move(words));
    }
};

TEST_F(RunnerTest, AnEventByIndexRunsItsPreProcessMainAndPostProcessPages) {
    // The outer list is indexed by event number and each entry holds the pre-process page, then
    // the post-process page. Event 0 has neither; event 1 gets kA on page 998 and kC on page 999,
    // around kB on page 0 of its script.
    setProcessLists({{}, {{kA, ECT_END}, {kC, ECT_END}}});
    writeScript(1, {{kB, ECT_END}});
    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    EXPECT_TRUE(UserDataEvent::isExecuted(1)) << "marked when it starts";
    EXPECT_EQ(ambrix::getEventDisplayFlag(0), 1);
    EXPECT_EQ(ambrix::getEventDisplayFlag(1), 1);
    take();
    frame();
    EXPECT_EQ(offered(), (Log{exec(kA), exec(kB), exec(kC)}));
    EXPECT_FALSE(events->isEventRunning()) << "the whole event ran within the frame";
    EXPECT_EQ(ambrix::getEventDisplayFlag(0), 0);
    ASSERT_EQ(EventRunLog::getCount(), 1);
    EXPECT_EQ(EventRunLog::describe(*EventRunLog::get(0)),
              "event EVENT_CE01_010: started at frame 1, ended at frame 1 (pages 998 0 999)");
}

// An event made without a queue takes the first event manager of the program as its queue, and
// what it carries out for the queue (here the skip permission) reaches that manager.
TEST_F(RunnerTest, AnEventMadeWithoutAQueueRunsInTheFirstManager) {
    EventManager* first = EventManager::getFirst();
    ASSERT_NE(first, nullptr);
    Event* event = modetest::makeEvent(nullptr, -1, {});
    EXPECT_EQ(event->getQueueHost(), first);
    const int32_t allowed = first->getSkipAllowed();
    // Set to 1 first so that the command's argument of 0 makes a visible change. The event is
    // never started: execCommand is called on it directly, so the test restores the permission and
    // destroys the event itself.
    first->setSkipAllowed(1);
    EXPECT_TRUE(event->execCommand(EventCmdArgList({0x75000085u, 0})));
    EXPECT_EQ(first->getSkipAllowed(), 0);
    first->setSkipAllowed(allowed);
    destroyGameObject(event);
}

TEST_F(RunnerTest, FileEventsAndUnmarkedEventsGetNoPostProcessPage) {
    setProcessLists({{}, {{}, {kC, ECT_END}}});
    writeScript(1, {{kB, ECT_END}});
    // Event 1 has a post-process page, but this start names only its file and passes -1 as the
    // number, so kC is not offered.
    ASSERT_TRUE(events->startEventFile(-1, getEventFilePath(1), EVENT_QUEUE_BACK));
    frame();
    EXPECT_EQ(offered(), Log{exec(kB)});
    ASSERT_TRUE(events->startEventByIndex(EventStartRecord{1, 0, 1, 0}, EVENT_QUEUE_BACK));
    // Changes the file while the first event is already queued. That event still offers kB and kC,
    // which shows that a script is read when its event starts and not when it runs.
    writeScript(1, {{0x7500003fu, kB, ECT_END}});
    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    frame();
    EXPECT_EQ(offered(), (Log{exec(kB), exec(kC), exec(kB)}));
    EXPECT_FALSE(UserDataEvent::isExecuted(1)) << "0x7500003f takes the executed mark back";
    // A number can be refused, unlike a file that cannot be read, which still starts an event.
    EXPECT_FALSE(events->startEventByIndex(1758, EVENT_QUEUE_BACK));
}

// The shortcuts over the current manager queue in front of the running event.
TEST_F(RunnerTest, TheStartShortcutsQueueInFrontOfTheRunningEvent) {
    writeScript(1, {{kB, ECT_END}});
    ASSERT_TRUE(events->startEventFile(-1, getEventFilePath(1), EVENT_QUEUE_BACK));
    // The events started next have the numbers 1 and then -1, so the running index changes each
    // time a new one goes in front. The count keeps growing because the events pushed back stay
    // queued.
    ASSERT_EQ(events->getRunningEventIndex(), -1);
    startEventById(1);
    EXPECT_EQ(events->getEventCount(), 2);
    EXPECT_EQ(events->getRunningEventIndex(), 1) << "by number: in front";
    startEventByName(getEventFilePath(1));
    EXPECT_EQ(events->getEventCount(), 3);
    EXPECT_EQ(events->getRunningEventIndex(), -1) << "by name: in front";
}

TEST_F(RunnerTest, AFileThatCannotBeReadStillStartsAnEventThatEndsAtOnce) {
    EXPECT_TRUE(events->startEventFile(-1, "skill/NO_SUCH_FILE.ebd", EVENT_QUEUE_BACK));
    EXPECT_TRUE(events->isEventRunning());
    frame();
    EXPECT_TRUE(offered().empty()) << "no pages of its own: no commands";
    frame();
    EXPECT_FALSE(events->isEventRunning());
}

TEST_F(RunnerTest, ATimedWaitHolds90FramesAt60FramesASecond) {
    // The wait counts hundredths of a second: 150 is 1.5 seconds, and 1.5 x 60 = 90 frames. kA
    // follows it, so the first frame that offers kA marks the end of the wait, and the bound of
    // 120 keeps a wait that never ends from hanging the test.
    events->startLoadedEvent(loaded({0x70000001u, 150, kA}), EVENT_QUEUE_BACK);
    int32_t ranAt = 0;
    for (int32_t n = 1; n <= 120 && ranAt == 0; ++n) {
        frame();
        if (!offered().empty())
            ranAt = n;
    }
    EXPECT_EQ(ranAt, 90);
}

TEST_F(RunnerTest, JumpsSubPagesAndTheEventsOwnCodes) {
    struct Case {
        const char* what;
        std::vector<Words> pages;
        int32_t conditionNo;
        Log expected;
    };
    const uint32_t label = kEventCmdLabel;
    // A jump looks for a label command with the wanted number. In the first case label 7 lies past
    // kA, so only kB is offered; 3 + 4 and conditionNo 2 + 5 reach the same label. Labels do not
    // stop a script, so the case with labels 7 and 8 runs through both kB and kC.
    const Case cases[] = {
        {"jump to a label", {{0x75000005u, 7, kA, label, 7, kB}}, 1, {exec(kB)}},
        {"jump to a + b", {{0x75000006u, 3, 4, kA, label, 7, kB}}, 1, {exec(kB)}},
        {"conditionNo -1 does not jump", {{0x75000007u, 7, kA, label, 7, kB}}, -1, {exec(kA), exec(kB)}},
        {"conditionNo + a", {{0x75000007u, 5, kA, label, 7, kB}}, 2, {exec(kB)}},
        {"a missing label goes on after the jump",
         {{0x75000005u, 9, kA, label, 7, kB}},
         1,
         {exec(kA), exec(kB)}},
        {"below a variable",
         {{0x75000009u, 7, 0, 5, kA, label, 7, kB, label, 8, kC}},
         1,
         {exec(kB), exec(kC)}},
        {"a sub-page call returns after the call",
         {{0x77000001u, 4, kA, ECT_END}, {kB, ECT_END}},
         1,
         {exec(kB), exec(kA)}},
        {"0x77000004 does nothing", {{0x77000004u, 4, kA}}, 1, {exec(kA)}},
        {"0x75400009 is consumed by the event", {{0x75400009u, kA}}, 1, {exec(kA)}},
    };
    // The taker claims this code too, so if the event passed it on, an extra line would appear in
    // the log.
    taker->commands.insert(0x75400009u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Event* event = createGameObject<Event>(EventStartRecord{-1, c.conditionNo, 1, 0}, events);
        for (size_t page = 0; page < c.pages.size(); ++page) {
            Words words = c.pages[page];
            if (words.back() != ECT_END)
                words.push_back(ECT_END);
            // The second list goes to page 4, the number that the sub-page call names.
            event->setPageSequence(page == 0 ? 0 : 4, words);
        }
        // Storing pages selects none of them, so page 0 is chosen before the event starts.
        event->selectPage(0);
        events->startLoadedEvent(event, EVENT_QUEUE_BACK);
        frame();
        EXPECT_EQ(offered(), c.expected);
        EXPECT_FALSE(events->isEventRunning());
    }
}

TEST_F(RunnerTest, APageThatCallsItselfStopsAtTheDepthLimit) {
    Event* event = loaded({0x77000001u, 4, kB});
    // kA stands behind the call, so it is reached only when no deeper call is made. It is offered
    // once and not once per level.
    event->setPageSequence(4, Words{0x77000001u, 4, kA, ECT_END});
    events->startLoadedEvent(event, EVENT_QUEUE_BACK);
    frame();
    // The calls rewind the one page 4 until the stack is full; then its command runs and every
    // level of it ends (they share its cursor), and page 0 goes on.
    EXPECT_EQ(offered(), (Log{exec(kA), exec(kB)}));
    EXPECT_FALSE(events->isEventRunning());
}

TEST_F(RunnerTest, AQueryFillsTheEventVariableAndAWaitNobodyClaimsEnds) {
    ExecMode* answerer = addExecMode(1, GAME_MODE_TYPE_MENU);
    // The answerer claims the code as a command and as a wait, and supplies 42 for the query
    // 0x76000011. It does not list 0x70000003, so nobody holds the wait near the end of the
    // script.
    answerer->commands = {0x7500001au};
    answerer->waits = {0x7500001au};
    answerer->queries = {0x76000011u};
    answerer->answer = 42;
    const uint32_t label = kEventCmdLabel;
    // The first code names variable 3 for the answer, and 0x75000008 then jumps by that variable.
    // kA stands between the jump and label 42, so it would be offered if the answer had not
    // arrived.
    events->startLoadedEvent(loaded({0x7500001au, 3, 0x75000008u, 0, 3, kA, label, 42, kB, 0x70000003u, kC}),
                             EVENT_QUEUE_BACK);
    for (int32_t n = 0; n < 10 && events->isEventRunning(); ++n)
        frame();
    EXPECT_EQ(offered(), (Log{"exec 7500001a", exec(kB), exec(kC)}))
        << "the answer 42 in variable 3 sent the jump to label 42; the unclaimed wait ended";
}

TEST_F(RunnerTest, AWaitOnAModeHoldsTheScriptUntilItsCommandsFinish) {
    // Each command now keeps the taker busy for three frames, and the taker also claims the wait,
    // so kB is held back until kA is done.
    taker->frames = 3;
    taker->waits = {0x70000003u};
    events->startLoadedEvent(loaded({kA, 0x70000003u, kB}), EVENT_QUEUE_BACK);
    frame();
    frame();
    EXPECT_EQ(offered(), Log{exec(kA)});
    frame();
    EXPECT_EQ(offered(), Log{}) << "the mode's command finishes after the event looked";
    frame();
    frame();
    EXPECT_EQ(offered(), Log{exec(kB)}) << "the wait ended once the mode's queue was empty";
}

TEST_F(RunnerTest, ModeOpeningsBecomeRequestsRunAtOnce) {
    // The first opening lands on layer 1 and the type 20 on layer 0. The script then waits for
    // type 20 to close, which holds back kA.
    events->startLoadedEvent(
        loaded({0x7500001bu, GAME_MODE_TYPE_TIMEZONE_TITLE, 0x7500001bu, 20, 0x7500001eu, 20, kA}),
        EVENT_QUEUE_BACK);
    frame();
    EXPECT_NE(manager->findMode(GAME_MODE_TYPE_TIMEZONE_TITLE, 1), nullptr);
    EXPECT_NE(manager->findMode(20, 0), nullptr);
    EXPECT_TRUE(offered().empty()) << "0x7500001e waits while the mode is open";
    // The first event is stuck in its wait, so a second one is put in front to close the mode.
    // When it has ended, the first event goes on to kA.
    events->startLoadedEvent(loaded({0x7500001cu}), EVENT_QUEUE_FRONT);
    frame();
    frame();
    EXPECT_EQ(manager->findMode(20, 0), nullptr) << "0x7500001c popped the mode";
    EXPECT_EQ(offered(), Log{exec(kA)});
}

TEST(EventClockCalendarTest, AClockTimeOfZeroOpensTheCalendarMenuWithTheFirstFlag) {
    struct Case {
        int32_t hour;
        int32_t minute;
        std::vector<int32_t> expected; // first flag, hour, minute
    };
    // The flag is set only when hour and minute are both 0; 0:30 leaves it clear. A negative time
    // wraps past midnight: 0 x 60 - 30 = -30 minutes, and 1440 - 30 = 1410, which is 23:30.
    const Case cases[] = {{0, 0, {1, 0, 0}}, {0, -30, {0, 23, 30}}, {9, 15, {0, 9, 15}}, {0, 30, {0, 0, 30}}};
    for (const Case& c : cases) {
        const GAMEMODE_CREATE_DATA data = makeClockCalendarRequest(c.hour, c.minute);
        EXPECT_EQ(data.m_type, GAME_MODE_TYPE_CALENDAR_MENU);
        EXPECT_EQ(data.m_menuArg, 2);
        EXPECT_EQ((std::vector<int32_t>{data.m_calendarArgs.values[0], data.m_calendarArgs.values[1],
                                        data.m_calendarArgs.values[2]}),
                  c.expected)
            << c.hour << ":" << c.minute;
    }
}

TEST_F(RunnerTest, EventModesOpenOnLayerTwoAndCloseWhenTheLastEventEnds) {
    // The wait of 10 is a tenth of a second, or 6 frames. The event therefore still runs when the
    // modes are looked up after one frame, and ends within the 10 frames of the loop.
    events->startLoadedEvent(loaded({0x75000002u, 8, 0x70000001u, 10}), EVENT_QUEUE_BACK);
    frame();
    EXPECT_NE(manager->findMode(GAME_MODE_TYPE_BALLOON_BUC, 2), nullptr);
    EXPECT_NE(manager->findMode(22, 2), nullptr);
    for (int32_t n = 0; n < 10 && events->isEventRunning(); ++n)
        frame();
    EXPECT_FALSE(events->isEventRunning());
    EXPECT_TRUE(manager->isLayerEmpty(2));
}

TEST_F(RunnerTest, RunningEventsSwitchTheLookAndLayerFourOnUntilTheQueueEmpties) {
    // Both are switched off first so that the checks after the starts prove that starting an event
    // turned them on.
    ambrix::MotionController::setLookAtEnabled(false);
    ambrix::MotionController::setLayer4Enabled(false);
    events->startLoadedEvent(loaded({0x70000001u, 2}), EVENT_QUEUE_BACK);
    events->startLoadedEvent(loaded({0x70000001u, 2}), EVENT_QUEUE_BACK);
    EXPECT_TRUE(ambrix::MotionController::isLookAtEnabled());
    EXPECT_TRUE(ambrix::MotionController::isLayer4Enabled());
    // The first event ending with a second queued keeps both on.
    bool offWhileQueued = false;
    for (int32_t n = 0; n < 20 && events->isEventRunning(); ++n) {
        frame();
        // Looks only while an event is left, so the switch-off that belongs to the end of the last
        // event is not counted.
        if (events->isEventRunning() && !ambrix::MotionController::isLookAtEnabled())
            offWhileQueued = true;
    }
    EXPECT_FALSE(events->isEventRunning());
    EXPECT_FALSE(offWhileQueued);
    EXPECT_FALSE(ambrix::MotionController::isLookAtEnabled());
    EXPECT_FALSE(ambrix::MotionController::isLayer4Enabled());
}

TEST_F(RunnerTest, QueueModesNotificationsAndFollowUps) {
    modetest::FakeSpec& watcher = spec("W");
    manager->requestPush(1, data(GAME_MODE_TYPE_MENU, watcher));
    // The watcher has to be in place before the first start, since it records the notifications
    // under the name W.
    manager->processRequests();
    struct Queued {
        uint32_t code;
        int32_t mode;
    };
    // 0 at the back, 1 in front, 2 before the last queued event.
    const struct {
        const char* what;
        std::vector<Queued> starts;
        Log expected;
    } cases[] = {
        {"back", {{kA, 0}, {kB, 0}}, {exec(kA), exec(kB)}},
        {"front runs first", {{kA, 0}, {kB, 1}}, {exec(kB), exec(kA)}},
        {"before the only one", {{kA, 0}, {kB, 2}}, {exec(kB), exec(kA)}},
        {"before the last", {{kA, 0}, {kB, 0}, {kC, 0}, {kD, 2}}, {exec(kA), exec(kB), exec(kD), exec(kC)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Queued& q : c.starts)
            events->startLoadedEvent(loaded({q.code}), q.mode);
        // Starting an event can notify modes before any frame runs, so the lines from before and
        // after the frame are joined before they are counted.
        Log all = take();
        frame();
        const Log ran = take();
        all.insert(all.end(), ran.begin(), ran.end());
        Log execs;
        int32_t starts = 0;
        for (const std::string& line : all) {
            if (line.rfind("exec ", 0) == 0)
                execs.push_back(line);
            starts += line == "W eventStart" ? 1 : 0;
        }
        EXPECT_EQ(execs, c.expected);
        EXPECT_EQ(starts, 1) << "an event put in front of a running one starts without a second start";
    }

    // Two events in a row: the second starts in the frame the first ends, without an end between.
    events->startLoadedEvent(loaded({kA}), EVENT_QUEUE_BACK);
    events->startLoadedEvent(loaded({kB}), EVENT_QUEUE_BACK);
    take();
    frame();
    // The number is how many events remain: 1 after the first and 0 after the second. Only then
    // does the end follow.
    EXPECT_EQ(linesWith("W event"), (Log{"W eventRemoved 1", "W eventRemoved 0", "W eventEnd"}));

    // A follow-up found by the event check starts at once; the modes of layer 2 stay open.
    static int32_t s_asked = -2;
    EventManager::setEventCheck([](int32_t kind, int32_t operand, EventStartRecord& out) {
        if (kind != kEventTriggerFollowUp || operand != 1)
            return false;
        s_asked = operand;
        out = EventStartRecord{2, 0, 1, 0};
        return true;
    });
    // Event 1's pre-process page asks for follow-up 1, which the check above turns into event 2.
    // Event 2's page has only kB, so the chain stops there.
    setProcessLists({{}, {{0x75000002u, 1, ECT_END}}, {{kB, ECT_END}}});
    events->startEventByIndex(1, EVENT_QUEUE_BACK);
    take();
    frame();
    EXPECT_EQ(s_asked, 1);
    // The queue had already dropped to 0, so the follow-up brings a new start, but no end comes in
    // between.
    EXPECT_EQ(linesWith("W event"),
              (Log{"W eventRemoved 0", "W eventStart", "W eventAdded 1", "W eventRemoved 0", "W eventEnd"}));
    // The unnumbered events run earlier in this test left no record; only events 1 and 2 are
    // counted.
    EXPECT_EQ(EventRunLog::getCount(), 2);
}

TEST_F(RunnerTest, FollowUpChainsAreCappedPerFrame) {
    EventManager::setEventCheck([](int32_t, int32_t operand, EventStartRecord& out) {
        // Event 1 leads to 2 and any other operand back to 1, whatever the kind, so the chain
        // never ends by itself. Removing the check further down is what lets it finish.
        out = EventStartRecord{operand == 1 ? 2 : 1, 0, 1, 0};
        return true;
    });
    events->startEventByIndex(1, EVENT_QUEUE_BACK);
    frame();
    EXPECT_TRUE(events->isEventRunning()) << "an endless chain goes on in the next frame";
    EXPECT_LE(EventRunLog::getCount(), kEventFollowUpsPerFrame + 2);
    EventManager::setEventCheck(nullptr);
    frame();
    EXPECT_FALSE(events->isEventRunning());
}

// Notes the code of every command it is given.
class RecordingAnalyzer final : public EventAnalyzer {
public:
    // The codes go into a list owned by the test, so they can be read without asking the analyser.
    explicit RecordingAnalyzer(Words* seen) : m_seen(seen) {}
    void analyzeCommand(const EventCmdArgList& cmd) override { m_seen->push_back(cmd.getCode()); }

private:
    Words* m_seen;
};

TEST_F(RunnerTest, TheAnalyserSeesEveryPageInPageOrderBeforeTheEventRuns) {
    Words seen;
    events->setAnalyzer(new RecordingAnalyzer(&seen));
    writeScript(1, {{kB, 5, kC, ECT_END}, {}, {kD, ECT_END}});
    setProcessLists({{}, {{kA, ECT_END}}});
    events->startEventByIndex(1, EVENT_QUEUE_BACK);
    // No frame has run, so the analysis happens inside the start call. The 5 after kB is an
    // argument and not a code, so it is missing. The empty page 1 adds nothing, and the last
    // ECT_END is all that page 999 holds.
    EXPECT_EQ(seen, (Words{kB, kC, ECT_END, kD, ECT_END, ECT_END})) << "pages 0, 2 and 999, before 998 exists";
    events->clearAnalyzer();
    EXPECT_EQ(events->getAnalyzer(), nullptr);
}

// Records the commands the preparation hands to the index table, with the page they came from.
class RecordingIndexTable final : public VariIndexTable {
public:
    bool rewrite(EventCmdArgList& cmd) override {
        seen.push_back(cmd.getCode());
        // Returning true tells the preparation that the command was changed. Only kD is, so one
        // page shows a rewrite while the others must stay as they were.
        if (cmd.getCode() == kD) {
            cmd = EventCmdArgList({kD, 77});
            return true;
        }
        return false;
    }
    Words seen;
};

TEST_F(RunnerTest, PreparationFollowsEachCallOfPageZeroIntoTheNextSubPage) {
    auto* table = new RecordingIndexTable();
    CoreProbe::setIndexTable(*events, table);
    Event* event = createGameObject<Event>(EventStartRecord{}, events);
    // Page 0 calls pages 9, 9 and 5; the preparation walks pages 1, 2 and 3 in call order.
    event->setPageSequence(0, Words{kA, 0x77000001u, 9, kB, 0x77000004u, 9, kC, 0x77000001u, 5, ECT_END});
    event->setPageSequence(1, Words{0x75000101u, ECT_END});
    event->setPageSequence(2, Words{kD, 1, ECT_END});
    event->setPageSequence(3, Words{0x75000103u, uint32_t(-325), 2, ECT_END});
    events->prepareEvent(*event);
    // The commands of a sub-page come before the call that led to it: 0x75000101 from page 1
    // precedes the first 0x77000001. The page is picked by counting calls and not by their
    // argument, and 0x77000004 counts as a call here although it does nothing when the event runs.
    EXPECT_EQ(table->seen,
              (Words{kA, 0x75000101u, 0x77000001u, kB, kD, 0x77000004u, kC, 0x75000103u, 0x77000001u}));
    EXPECT_EQ(event->getData().findPage(2)->getWords(), (Words{kD, 77, ECT_END}))
        << "a changed command is written back";
    EXPECT_EQ(table->seen.size(), 9u) << "a negative argument does not cut its command";
    // Preparing an event leaves no page selected, so it must be done without disturbing where the
    // event will begin.
    EXPECT_FALSE(event->getData().hasPage());
    destroyGameObject(event);

    // A sub-page without ECT_END makes the same call lead into the next sub-page number.
    table->seen.clear();
    event = createGameObject<Event>(EventStartRecord{}, events);
    event->setPageSequence(0, Words{kA, 0x77000001u, 4, kB, ECT_END});
    // Written through the event's data so that the page holds just this one word. The walk then
    // runs on into page 2 before it returns to page 0.
    event->getData().setPageWords(1, Words{0x75000101u}, 1);
    event->setPageSequence(2, Words{0x75000102u, ECT_END});
    events->prepareEvent(*event);
    EXPECT_EQ(table->seen, (Words{kA, 0x75000101u, 0x75000102u, 0x77000001u, kB}));
    destroyGameObject(event);
}

TEST_F(RunnerTest, PreparationRewritesCharacterVariablesInScriptOrder) {
    // The manager's own table: slot 5 (variable 10032) is bound to character 20 before the
    // motion commands that name it, in full and in its short form, and cleared before the last.
    Event* event = createGameObject<Event>(EventStartRecord{}, events);
    event->setPageSequence(0, Words{0x73000005u, 10032, 1, 0x74300002u, 5, 20, 0x73000005u, 10032, 1,
                                    0x73000005u, 687, 2, 0x74300001u, 0x73000005u, 10032, 3, ECT_END});
    events->prepareEvent(*event);
    // The first two motions get 20 in place of 10032 and 687. The last keeps 10032 because the
    // binding was cleared before it, and the commands that bind and clear are not changed.
    EXPECT_EQ(event->getData().findPage(0)->getWords(),
              (Words{0x73000005u, 10032, 1, 0x74300002u, 5, 20, 0x73000005u, 20, 1, 0x73000005u, 20, 2,
                     0x74300001u, 0x73000005u, 10032, 3, ECT_END}));
    destroyGameObject(event);
}

// A mode that shows one event character and hands its commands to the character's executor.
class CharaCastMode final : public EventExecGameModeBase {
public:
    CharaCastMode(GameModeManager* manager, int32_t type, Chara* chara)
        : EventExecGameModeBase(manager, type), m_exec(chara->getEventExec()) {}
    // The character's executor decides what is claimed, so the mode takes only commands that this
    // character accepts.
    bool isMyCommand(const EventCmdArgList& cmd) override { return m_exec->isMyCommand(cmd); }
    bool isMyQueryCommand(const EventCmdArgList& cmd) override { return m_exec->isMyQueryCommand(cmd); }
    bool execImmediate(const EventCmdArgList& cmd) override { return m_exec->execImmediate(cmd); }
    bool execCommand(const EventCmdArgList& cmd) override { return m_exec->execCommand(cmd); }
    bool updateCommand(float dt, const EventCmdArgList& cmd) override {
        return m_exec->updateCommand(dt, cmd);
    }
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override {
        return m_exec->execQuery(cmd, result);
    }

private:
    EventExecChara* m_exec;
};

TEST_F(RunnerTest, TheRunRecordCountsTheCharacterCommandsAndWhereThePlayerEnded) {
    Chara player(12, -1);
    // Must come before the mode is made, because the mode's constructor fetches the executor and
    // keeps the pointer.
    player.createEventExecs();
    UserDataEvent::setFlagValue(4, 12);
    // The placement code 0x73000004 has the same value as kD. Left as it was, the taker would also
    // claim a command meant for the character.
    taker->commands.clear();
    auto* cast = createGameObject<CharaCastMode>(manager, GAME_MODE_TYPE_FIELDMAP, &player);
    manager->attachMode(1, cast);
    // A turn and a placement at the world point (150, 0, -20) for the map player (413) and a
    // motion of character 13, whom nobody shows; the modes run them while the event waits.
    setProcessLists({{}, {{}, {}}});
    writeScript(1, {{0x73000017u, 413, 0, 90, 0, 0x73000004u, 413, 0, 0, 0, 150, 0, uint32_t(-20),
                     0x73000005u, 13, 1, 0x70000001u, 10, ECT_END}});
    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    for (int i = 0; i < 30 && events->isEventRunning(); ++i)
        frame();
    ASSERT_EQ(EventRunLog::getCount(), 1);
    const EventRunRecord& record = *EventRunLog::get(0);
    // Three character commands are in the script, but nobody takes the one for character 13, so 2
    // are counted. The description gives the end point as (150, -20), without the middle value of
    // the placement.
    EXPECT_EQ(record.charaCommands, 2);
    EXPECT_EQ(EventRunLog::describeCharacters(record),
              "event EVENT_CE01_010: character commands taken 2; player moved to (150, -20)");
    UserDataEvent::setFlagValue(4, 0);
}

TEST_F(RunnerTest, TheRunningEventAnswersWhatItIsWaitingFor) {
    // The wait of 100 lasts one second, or 60 frames, so the event is still held by it after a
    // single frame.
    events->startLoadedEvent(loaded({0x70000001u, 100, kA}), EVENT_QUEUE_BACK);
    frame();
    EventQueryResult result;
    EXPECT_TRUE(manager->queryEventCommand(EventCmdArgList({0x76000010u}), result));
    // The query goes through the mode manager, yet the running event fills in the code of the wait
    // that holds it.
    EXPECT_EQ(result.code, 0x70000001);
    EXPECT_FALSE(result.answered) << "answered is left to the modes";
}

TEST_F(RunnerTest, TheMessageLogBelongsToTheManagerThatMadeIt) {
    EventMessageLogManager* messageLog = EventMessageLogManager::getInstance();
    ASSERT_NE(messageLog, nullptr);
    {
        // The inner block destroys the second manager before the last check, so both its
        // construction and its destruction are covered.
        GameModeManager second;
        EXPECT_EQ(EventMessageLogManager::getInstance(), messageLog);
    }
    EXPECT_EQ(EventMessageLogManager::getInstance(), messageLog)
        << "a second manager leaves the first one's log";
}

} // namespace
