// The event check debugger: the mission and event lists with their executed state, marking a
// whole group, the detail view's toggle and the restored cursor, and the test event built from
// an event's process lists.
#include <cstring>

#include "../MenuFilesSupport.h"
#include "../SmallModeTestSupport.h"
#include "ambrix/file/PathAlias.h"
#include "core/event/Event.h"
#include "core/devtools/EventCheckDebugMode.h"
#include "core/devtools/EventDebugModeCreators.h"
#include "core/gamemode/GameModeFactory.h"
#include "event/EventCmdArgList.h"
#include "event/EventProcessData.h"
#include "event/EventSequenceData.h"
#include "event/EventTables.h"
#include "save/sections/UserDataEvent.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "core/CoreProbe.h"

using namespace modetest;

namespace {

// Drives the event check debugger by hand, one update and one render per step, and walks its
// mission list, event list and detail view with key presses. Expected rows are worked out from the
// event tables, so the tests look for a mission with enough events instead of naming one. The
// executed flags in UserDataEvent and the process data are global state shared by the mode and the
// tests, so the fixture resets them around each test. The start test also follows the built event
// into the manager's EventManager and runs its commands.
constexpr float kCheckDt = 1.0f / 60.0f;

class EventCheckDebugModeTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        menuFiles.install();
        // Flags left by an earlier test would change the row texts and the checks for untouched
        // events.
        UserDataEvent::reset();
        mode = createGameObject<EventCheckDebugMode>(manager);
        ASSERT_NE(mode, nullptr);
        mode->start();
        // Runs one step with no key held, so a test's first press meets a mode that has already
        // been updated.
        step();
    }
    void TearDown() override {
        // The mode goes first, while the process data, flags and path aliases it may use still
        // exist.
        destroyGameObject(mode);
        destroyEventProcessData();
        UserDataEvent::reset();
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
    }
    void step() {
        mode->update(kCheckDt);
        mode->render();
    }
    void press(const char* key) {
        // One step with the key down and one with it up, so pressing the same key again moves the
        // cursor again.
        holdKeys({key});
        step();
        holdKeys({});
        step();
    }
    static std::vector<int32_t> eventsOf(int32_t mission) {
        std::vector<int32_t> events;
        // Scans upward, so the result is in ascending event order. The comparison with
        // getRowEvents() relies on this and therefore checks the order of the rows too.
        for (int32_t e = 0; e < kEventIndexCount; ++e)
            if (getEventMission(e) == mission)
                events.push_back(e);
        return events;
    }
    static bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    MenuFiles menuFiles;
    EventCheckDebugMode* mode = nullptr;
};

// The literal is split before the digit because a hex escape takes in all hex digits after it;
// unsplit, the 7 would become part of the last byte's escape.
const char* const kExecutedCond7 = "\x8d\xcf(\x8f\xf0\x8c\x8f" "7)";
const char* const kExecutedCond0 = "\x8d\xcf(\x8f\xf0\x8c\x8f" "0)";
const char* const kNotYet = "\x96\xa2";

} // namespace

TEST_F(EventCheckDebugModeTest, MissionListMarksWholeGroupsKeepingStoredConditionNumbers) {
    ASSERT_NE(mode->getMissionMenu(), nullptr);
    EXPECT_EQ(mode->getMissionMenu()->getEntryCount(), size_t(kMissionCount));
    EXPECT_EQ(EventCheckDebugMode::missionRowText(0),
              std::string(getMissionIdName(0)) + "\x81\x40" + getMissionTitle(0));

    // The first group with several events.
    int32_t mission = 0;
    // Two events are needed: one with a stored condition number and one without.
    while (mission < kMissionCount && eventsOf(mission).size() < 2)
        ++mission;
    // The next mission must exist as well, since it serves as the group that must stay unmarked.
    ASSERT_LT(mission + 1, kMissionCount);
    for (int32_t row = 0; row < mission; ++row)
        press("DOWN_ARROW");
    ASSERT_EQ(mode->getMissionMenu()->getCursor(), mission);
    const std::vector<int32_t> events = eventsOf(mission);
    // Stores condition 7, then clears the flag with -1, which leaves the number in place. Marking
    // the group must therefore show 7 for this event and 0 for events[0], which never had a
    // number.
    UserDataEvent::setExecuted(events[1], true, 7);
    UserDataEvent::setExecuted(events[1], false, -1);
    press("TAB");  // TRIANGLE
    for (int32_t e : events)
        EXPECT_TRUE(UserDataEvent::isExecuted(e)) << e;
    EXPECT_TRUE(contains(EventCheckDebugMode::eventRowText(events[1]), kExecutedCond7));
    EXPECT_TRUE(contains(EventCheckDebugMode::eventRowText(events[0]), kExecutedCond0));
    // Other groups are left alone.
    const std::vector<int32_t> others = eventsOf(mission + 1);
    ASSERT_FALSE(others.empty());
    EXPECT_FALSE(UserDataEvent::isExecuted(others[0]));

    press("BS");  // SELECT
    for (int32_t e : events)
        EXPECT_TRUE(contains(EventCheckDebugMode::eventRowText(e), kNotYet)) << e;

    // A group without events: nothing changes anywhere.
    for (int32_t m = 0; m < kMissionCount; ++m) {
        // All events are unmarked by now, so a flag found after marking an empty mission could
        // only have been set by that call.
        if (!eventsOf(m).empty())
            continue;
        EventCheckDebugMode::markMission(m, true);
        for (int32_t e = 0; e < kEventIndexCount; ++e)
            ASSERT_FALSE(UserDataEvent::isExecuted(e)) << "mission " << m;
    }
    // Cancelling the mission list closes the debugger.
    press("ESC");
    // Closing is a request queued on the mode manager, so the mode object still exists here and
    // TearDown destroys it.
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 1u);
}

TEST_F(EventCheckDebugModeTest, DetailTogglesAtOnceAndCancelRestoresTheEventCursor) {
    int32_t mission = 0;
    // Three events let the cursor rest on row 2, which a list reopened at its first row would not
    // show.
    while (mission < kMissionCount && eventsOf(mission).size() < 3)
        ++mission;
    ASSERT_LT(mission, kMissionCount);
    for (int32_t row = 0; row < mission; ++row)
        press("DOWN_ARROW");
    press("ENTER");
    ASSERT_EQ(mode->getMode(), EventCheckDebugMode::kModeEvents);
    step();
    EXPECT_EQ(mode->getRowEvents(), eventsOf(mission));
    ASSERT_GE(mode->getRowEvents().size(), 3u);
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    ASSERT_EQ(mode->getEventMenu()->getCursor(), 2);
    // Taken from the displayed rows, so the detail view can be checked against the row that was
    // chosen.
    const int32_t chosen = mode->getRowEvents()[2];

    press("ENTER");
    step();
    ASSERT_EQ(mode->getMode(), EventCheckDebugMode::kModeDetail);
    EXPECT_EQ(mode->getEventIndex(), chosen);
    // The compared length is the id name plus 3 bytes: the two-byte separator and the digit 0 for
    // not executed. The rest of the row is not checked.
    EXPECT_EQ(EventCheckDebugMode::detailRowText(chosen).substr(0, std::strlen(getEventIdName(chosen)) + 3),
              std::string(getEventIdName(chosen)) + "\x81\x40" + "0");
    press("ENTER");
    step();
    EXPECT_TRUE(UserDataEvent::isExecuted(chosen));
    // The toggle takes effect without closing the view; ESC then goes back one level at a time.
    EXPECT_EQ(mode->getMode(), EventCheckDebugMode::kModeDetail);
    EXPECT_TRUE(contains(EventCheckDebugMode::detailRowText(chosen), "\x81\x40" "1\x81\x40"));

    press("ESC");
    step();
    ASSERT_EQ(mode->getMode(), EventCheckDebugMode::kModeEvents);
    EXPECT_EQ(mode->getEventMenu()->getCursor(), 2);
    // The list shows the new state.
    EXPECT_TRUE(contains(EventCheckDebugMode::eventRowText(chosen), "\x8d\xcf"));
    press("ESC");
    step();
    EXPECT_EQ(mode->getMode(), EventCheckDebugMode::kModeMissions);
}

TEST_F(EventCheckDebugModeTest, StartBuildsAnUnnumberedTestEventFromBothProcessLists) {
    // In image, after the first two words, each list is led by its length in words. For "both", 3
    // leads wait, 5, end and 2 leads wait, end, so the page is the two lists joined without their
    // lengths.
    struct Case {
        const char* name;
        std::vector<int32_t> image;  // the process data file, empty for none
        std::vector<uint32_t> page;
    };
    const uint32_t wait = 0x75000017u;
    // Event 0's lists 0 and 1, then a list 1 too long for the fetch buffer (refused).
    std::vector<int32_t> tooLong = {1, 2, 2, int32_t(wait), int32_t(ECT_END), 1001};
    // The length 1001 covers these 1000 commands and the end code.
    for (int i = 0; i < 1000; ++i)
        tooLong.push_back(int32_t(wait));
    tooLong.push_back(int32_t(ECT_END));
    // A list that is absent or refused still adds a lone end code to the page: "absent" gives two
    // of them, and "too long" keeps list 0 and ends list 1 at once.
    const std::vector<Case> cases = {
        {"absent", {}, {ECT_END, ECT_END}},
        {"both", {1, 2, 3, int32_t(wait), 5, int32_t(ECT_END), 2, int32_t(wait), int32_t(ECT_END)},
         {wait, 5, ECT_END, wait, ECT_END}},
        {"too long", tooLong, {wait, ECT_END, ECT_END}},
    };
    // Event 0 must belong to the mission under the cursor, or ENTER would open a list without it.
    ASSERT_EQ(getEventMission(0), mode->getMissionMenu()->getCursor());
    press("ENTER");
    step();
    ASSERT_EQ(mode->getMode(), EventCheckDebugMode::kModeEvents);
    ASSERT_EQ(mode->getRowEvents().at(0), 0);
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's data; for "absent" no new object is made, so the mode finds
        // none at all.
        destroyEventProcessData();
        if (!c.image.empty()) {
            ASSERT_NE(createEventProcessData(), nullptr);
            // The parser takes bytes, so the word count is multiplied by 4: the 9 words of "both"
            // become 36 bytes.
            getEventProcessData()->parse(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.image.data()), c.image.size() * 4));
        }
        // START marks the event as executed, so the flag is cleared to see that happen in each
        // case.
        UserDataEvent::setExecuted(0, false, -1);
        press("F1");  // START
        EXPECT_TRUE(UserDataEvent::isExecuted(0));
        Event* started = events->getRunningEvent();
        ASSERT_NE(started, nullptr);
        EXPECT_EQ(started->getEventIndex(), -1);
        EXPECT_EQ(started->getData().getCurrentPage(), 0);
        ASSERT_EQ(started->getData().getPages().count(0), 1u);
        EXPECT_EQ(started->getData().getPages().at(0)->getWords(), c.page);
        // Page 0 is selected once per list, so list 1 runs once list 0's end code has popped it.
        EXPECT_EQ(started->getData().getPageStack(), (std::vector<int32_t>{0, 0}));
        std::vector<uint32_t> run;
        EventCmdArgList command;
        // The guard stops a page that would never end. The longest case needs four commands: wait,
        // end, wait, end.
        for (int guard = 0; guard < 8 && started->getData().hasPage(); ++guard) {
            ASSERT_TRUE(started->getData().nextCommand(command, true));
            run.push_back(command.getCode());
            // Each end code pops one of the two stack entries, so the loop finishes after the
            // second.
            if (command.getCode() == ECT_END)
                started->getData().popPage();
        }
        std::vector<uint32_t> codes;
        // Keeps the command codes and drops arguments: in "both" the 5 belongs to the wait command
        // and is not run by itself.
        for (size_t i = 0; i < c.page.size(); ++i)
            if (c.page[i] == wait || c.page[i] == ECT_END)
                codes.push_back(c.page[i]);
        EXPECT_EQ(run, codes) << "both lists' commands run in order";
        EXPECT_EQ(mode->getEventMenu()->getCursor(), 0);
        EXPECT_EQ(mode->getMode(), EventCheckDebugMode::kModeEvents);
        // The event is ended before the next case, so getRunningEvent() cannot return this one
        // again.
        while (events->isEventRunning())
            events->endEvent();
    }
}

TEST_F(EventCheckDebugModeTest, TheFactoryBuildsItFromItsType) {
    // The creators are registered first, since createMode finds the class by its type.
    registerEventDebugModeCreators();
    IGameMode* built = createMode(*manager, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_DEBUG_EVENT_CHECK));
    ASSERT_NE(dynamic_cast<EventCheckDebugMode*>(built), nullptr);
    EXPECT_EQ(built->getTypeId(), GAME_MODE_TYPE_DEBUG_EVENT_CHECK);
    // This is a second instance beside the fixture's mode, which is the only one TearDown
    // destroys.
    destroyGameObject(built);
}
