// The event skip: the replacement event built from the kept commands (both worked layouts of a
// main page with and without sub-page calls), a skip run to its end between the picture capture
// and erase with the post-process page, the refusals, and the variable character index
// operations.
#include "../EventTestSupport.h"
#include "core/gamemode/GameModeType.h"
#include "event/EventData.h"
#include "event/EventSequenceData.h"
#include "event/VariIndexTable.h"

using namespace eventtest;

namespace {

constexpr uint32_t kCapture = 0x75300001u;
constexpr uint32_t kDropped = 0x73000004u;
constexpr uint32_t kCall = 0x77000001u;

class EventSkipTest : public EventTest {
protected:
    // An event started by index with the given pages (0..n-1), pre- and post-process pages, page
    // 0 selected with its cursor at `cursor`.
    Event* numbered(int32_t index, const std::vector<Words>& pages, int32_t cursor) {
        Event* event = createGameObject<Event>(EventStartRecord{index, 3, 1, 0}, events);
        for (size_t p = 0; p < pages.size(); ++p)
            event->getData().setPageWords(int32_t(p), pages[p], int32_t(pages[p].size()));
        static constexpr uint32_t kEnd[] = {ECT_END};
        event->getData().setPreProcessPage(kEnd);
        event->getData().setPostProcessPage(kEnd);
        event->getData().findPage(kEventMainPage)->setCursor(cursor);
        event->selectPage(kEventMainPage);
        return event;
    }
    static const Words& pageWords(Event* event, int32_t page) { return event->getData().findPage(page)->getWords(); }
};

TEST_F(EventSkipTest, KeptCommandsFromTheCursorRunBetweenCaptureAndErase) {
    Event* found = numbered(7, {{0x75000001, 0x75100004, 1, kDropped, 5, ECT_END}}, 1);
    ASSERT_TRUE(events->startLoadedEvent(found, EVENT_QUEUE_BACK));
    ASSERT_TRUE(events->skipEvent());
    EXPECT_TRUE(events->isSkipping());
    Event* replacement = events->getRunningEvent();
    ASSERT_NE(replacement, found);
    EXPECT_EQ(replacement->getEventIndex(), 7);
    EXPECT_EQ(replacement->getConditionNo(), 3);
    EXPECT_EQ(pageWords(replacement, 0),
              (Words{kCapture, 0, 0x75f00006, 0x75100004, 1, kCapture, 1, ECT_END}));
    EXPECT_EQ(pageWords(replacement, kEventPreProcessPage), Words{ECT_END});
    EXPECT_TRUE(found->isFinished()) << "the skipped event's pages are cleared";
    EXPECT_TRUE(events->skipEvent()) << "a skip while skipping";
    EXPECT_EQ(events->getEventCount(), 2);
}

TEST_F(EventSkipTest, KeptSubPageCallsAreRenumberedAndCallsBeyondThePagesDropped) {
    std::vector<Words> pages(8, Words{ECT_END});
    pages[0] = {0x71000006, kCall, 9, kCall, 7, ECT_END};
    pages[7] = {kDropped, 0x7510000c, 2, ECT_END};
    Event* found = numbered(7, pages, 0);
    events->startLoadedEvent(found, EVENT_QUEUE_BACK);
    ASSERT_TRUE(events->skipEvent());
    Event* replacement = events->getRunningEvent();
    EXPECT_EQ(pageWords(replacement, 0),
              (Words{kCapture, 0, 0x75f00006, 0x71000006, kCall, 1, kCapture, 1, ECT_END}));
    EXPECT_EQ(pageWords(replacement, 1), (Words{0x7510000c, 2, ECT_END}));
}

TEST_F(EventSkipTest, NestedCallsAreDroppedAndNegativeArgumentsKept) {
    std::vector<Words> pages(4, Words{ECT_END});
    pages[0] = {kCall, 1, kCall, 2, 0x7510000b, uint32_t(-1), 4, ECT_END};
    pages[1] = {0x7510000c, 2, kCall, 3, ECT_END};
    pages[2] = {kDropped, 1};   // no kept code: the call is dropped
    Event* found = numbered(9, pages, 0);
    events->startLoadedEvent(found, EVENT_QUEUE_BACK);
    ASSERT_TRUE(events->skipEvent());
    Event* replacement = events->getRunningEvent();
    EXPECT_EQ(pageWords(replacement, 0),
              (Words{kCapture, 0, 0x75f00006, kCall, 1, 0x7510000b, uint32_t(-1), 4, kCapture, 1, ECT_END}));
    EXPECT_EQ(pageWords(replacement, 1), (Words{0x7510000c, 2, ECT_END}));
    EXPECT_EQ(replacement->getData().findPage(2), nullptr);
}

TEST_F(EventSkipTest, RefusalsChangeNothing) {
    EXPECT_FALSE(events->skipEvent()) << "no event";
    // Only an event started from a file path.
    Event* file = modetest::makeEvent(events, -1, {kDropped, 1});
    events->startLoadedEvent(file, EVENT_QUEUE_BACK);
    EXPECT_FALSE(events->skipEvent());
    EXPECT_FALSE(file->isFinished());
    // The cursor at the end of page 0.
    Event* spent = numbered(4, {{0x75100004, 1, ECT_END}}, 3);
    events->startLoadedEvent(spent, EVENT_QUEUE_BACK);
    EXPECT_FALSE(events->skipEvent());
    EXPECT_FALSE(spent->isFinished());
    EXPECT_FALSE(events->isSkipping());
    EXPECT_EQ(events->getEventCount(), 2);
}

TEST_F(EventSkipTest, NothingKeptEndsTheSkippedEventWithoutAReplacement) {
    Event* found = numbered(4, {{kDropped, 1, 0x73000005, 2}}, 0);
    events->startLoadedEvent(found, EVENT_QUEUE_BACK);
    EXPECT_FALSE(events->skipEvent());
    EXPECT_TRUE(found->isFinished());
    EXPECT_FALSE(events->isSkipping());
    EXPECT_EQ(events->getEventCount(), 1);
}

TEST_F(EventSkipTest, ASkippedEventRunsItsKeptCommandsAndTheReplacementsPostProcess) {
    constexpr uint32_t kHold = 0x73000010u;
    constexpr uint32_t kHoldWait = 0x70000003u; // a macro wait on the holding mode
    constexpr uint32_t kPost = 0x73000003u;
    ExecMode* holder = addExecMode(1, GAME_MODE_TYPE_FIELDMAP);
    holder->commands = {kHold};
    holder->waits = {kHoldWait};
    holder->frames = 1000;
    ExecMode* taker = addExecMode(0, GAME_MODE_TYPE_FIELDMAP);
    taker->commands = {kCapture, 0x7100000d, kDropped, kPost};
    setProcessLists({{}, {{}, {kPost, ECT_END}}});
    writeScript(1, {{kHold, kHoldWait, 0x7100000d, kDropped, 5, ECT_END}});
    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    frame();
    frame();
    ASSERT_TRUE(events->isEventRunning()) << "held on the wait";
    take();
    ASSERT_TRUE(events->skipEvent());
    frame();
    frame();
    Log execs;
    for (const std::string& line : linesWith("exec "))
        if (line.find("73000010") == std::string::npos)
            execs.push_back(line);
    EXPECT_EQ(execs, (Log{"exec 75300001", "exec 7100000d", "exec 75300001", "exec 73000003"}));
    EXPECT_FALSE(events->isEventRunning());
    EXPECT_FALSE(events->isSkipping()) << "cleared with the last event";
}

TEST_F(EventSkipTest, VariableIndexOperations) {
    EXPECT_EQ(events->getVariableCharacter(10027), 10027);
    EXPECT_EQ(events->getVariableCharacter(10080), 10080);
    EXPECT_EQ(EventManager::variableIdOfSlot(0), 10027);
    EXPECT_EQ(EventManager::variableIdOfSlot(52), 10079);
    EXPECT_EQ(EventManager::variableIdOfSlot(53), -1);
    EXPECT_EQ(EventManager::variableIdOfSlot(-1), -1);
    EXPECT_TRUE(EventManager::isCharacterId(0));
    EXPECT_TRUE(EventManager::isCharacterId(654));
    EXPECT_FALSE(EventManager::isCharacterId(655));
    EXPECT_FALSE(EventManager::isCharacterId(-1));

    events->setVariableCharacter(10030, 12);
    events->setVariableValue(10030, Vector3(1.0f, 2.0f, 3.0f));
    events->setVariableCharacter(10026, 5); // outside: nothing
    events->setVariableValue(10080, Vector3(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(events->getVariableCharacter(10030), 12);
    EXPECT_EQ(events->getVariableValue(10030).getZ(), 3.0f);
    EXPECT_EQ(events->getVariableValue(10080).getX(), 0.0f);
    events->setSpecial10001(77);
    EXPECT_EQ(events->getIndexTable()->resolveRole(10001), 77);

    // Slot 3 is taken: the 52 free slots fill, then the table is full.
    for (int32_t i = 0; i < 52; ++i)
        ASSERT_TRUE(events->assignVariableCharacter(100 + i)) << i;
    EXPECT_EQ(events->getVariableCharacter(10027), 100);
    EXPECT_EQ(events->getVariableCharacter(10031), 103);
    EXPECT_FALSE(events->assignVariableCharacter(200));
    events->resetVariableIndex();
    EXPECT_EQ(events->getVariableCharacter(10030), 10030);
    EXPECT_EQ(events->getVariableValue(10030).getZ(), 0.0f);
    EXPECT_EQ(events->getIndexTable()->resolveRole(10001), 77) << "specials survive the reset";
    EXPECT_TRUE(events->assignVariableCharacter(200));
    EXPECT_EQ(events->getVariableCharacter(10027), 200);
}

} // namespace
