// The event check: condition codes against the saved game state and the question asked, and
// start-condition files read, indexed and asked (highest priority, a random pick among equals,
// the repeat flag, the date window, group 0, suppression and a running event).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "EventFileWriter.h"
#include "PackArchiveTestSupport.h"
#include "event/EventCheck.h"
#include "event/EventConditionCodes.h"
#include "save/archive/SaveSectionServices.h"
#include "save/saveload/SaveDataManager.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataMoney.h"

namespace {

using CheckWords = std::vector<int32_t>;

// Save state and services as a new game has them; every test leaves them so.
void resetCheckState() {
    // Both fixtures call this before and after a test, because the sections and services are
    // global: a flag, item count or service left behind would change what the next test's
    // conditions read.
    UserDataEvent::reset();
    UserDataItem::reset();
    UserDataMoney::reset();
    UserDataDate::reset();
    // A test may install a lambda that maps field maps to areas. Clearing the pointer here stops
    // that mapping from answering area questions in later tests.
    saveServices().areaOfFieldMap = nullptr;
    // A default services object replaces the lambdas a fixture installed, so later questions no
    // longer draw from its list, record into it or read its running flag.
    setEventCheckServices(EventCheckServices{});
}

class EventConditionTest : public ::testing::Test {
protected:
    void SetUp() override { resetCheckState(); }
    void TearDown() override { resetCheckState(); }

    // Passes the real number of words along with the pointer, which is how a case with fewer words
    // than its code needs can be tested. The event index matters to conditions that compare the
    // question with the event owning them, such as the program trigger; the rest can leave it at
    // 0.
    static bool holds(const CheckWords& words, const EventCheckQuery& query = {}, int32_t eventIndex = 0) {
        return evaluateEventCondition(words.data(), int32_t(words.size()), query, eventIndex);
    }
};

TEST_F(EventConditionTest, TheCodeTableHasEveryCodeWithItsLengthAndKind) {
    int32_t triggers = 0;
    // Walks the codes as one unbroken range, so a gap in the table fails at the null check. That
    // check is an ASSERT because the lines after it read through the pointer.
    for (int32_t code = kEventConditionFirst; code < kEventConditionFirst + kEventConditionCodeCount; ++code) {
        const EventConditionCodeInfo* info = getConditionCodeInfo(code);
        ASSERT_NE(info, nullptr);
        EXPECT_GE(info->wordCount, 1);
        EXPECT_LE(info->wordCount, 8);
        // The table and isTriggerCode must agree in both directions: a trigger code has a kind of
        // 0 or more, and a plain condition has a negative one.
        EXPECT_EQ(info->triggerKind >= 0, isTriggerCode(code)) << std::hex << code;
        triggers += info->triggerKind >= 0 ? 1 : 0;
    }
    EXPECT_EQ(triggers, 50);
    // One past the last code and a value outside the range must both give null. The group walk
    // depends on telling codes from other words.
    EXPECT_EQ(getConditionCodeInfo(kEventConditionFirst + kEventConditionCodeCount), nullptr);
    EXPECT_EQ(getConditionCodeInfo(0x6fffffff), nullptr);
    // Lengths include the code word itself: the date range is the code plus two dates of three
    // words, so 7, and the box is the code, a map and six bounds, so 8.
    EXPECT_EQ(getConditionCodeInfo(EVENT_CONDITION_DATE_BETWEEN)->wordCount, 7);
    EXPECT_EQ(getConditionCodeInfo(EVENT_TRIGGER_MAP_FIELDMAP_RECT)->wordCount, 8);
    EXPECT_EQ(getConditionCodeInfo(EVENT_TRIGGER_TIMEPART_CURRENT)->triggerKind, 42);
    EXPECT_STREQ(getConditionCodeInfo(EVENT_TRIGGER_DATE_EVENT_WORLD_IS_OVER)->name,
                 "EVENT_TRIGGER_DATE_EVENT_WORLD_IS_OVER");
    // Kind 42 has a name and kind 43 has none, so the name lookup gives null past its end instead
    // of a placeholder text.
    EXPECT_STREQ(getEventTriggerKindName(42), "EVENT_CHECK_TRIGGER_GROUP_TIMEPART_CURRENT");
    EXPECT_EQ(getEventTriggerKindName(43), nullptr);
}

TEST_F(EventConditionTest, PlainConditionsReadTheSavedState) {
    // Each case starts from a reset state, runs its own setup and then evaluates one condition.
    // The text is printed on failure, since all cases share one EXPECT line.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        CheckWords words;
        bool expected;
    };
    // The comparisons include equality: MT holds at "at least" (500 money against 500) and LT at
    // "at most". In the op4 case one item is held: 1 is at most 5 would pass on op2, but 1 is at
    // most 0 fails on op4, so false proves which word is compared.
    const std::vector<Case> cases = {
        {"no item held at all", [] {}, {EVENT_CONDITION_ITEM_MT, EVENT_CHECK_VALUE_ANY, 0, 0, 1}, false},
        {"any item: the last one counts", [] { UserDataItem::setCount(264, 2); },
         {EVENT_CONDITION_ITEM_MT, EVENT_CHECK_VALUE_ANY, 0, 0, 2}, true},
        {"-1 means any item too", [] { UserDataItem::setCount(3, 1); }, {EVENT_CONDITION_ITEM_EQ, -1, 9, 9, 1}, true},
        {"one item against op4, not op2", [] { UserDataItem::setCount(3, 1); },
         {EVENT_CONDITION_ITEM_LT, 3, 5, 5, 0}, false},
        {"a value of -2147483648 is at most anything", [] {}, {EVENT_CONDITION_PLAYER_PARAM_LT, 1, -5}, true},
        {"money word of lead 1", [] {
             // The order of flag and money matters. Here the lead is chosen first, so the 500 is
             // stored and read under lead 1. The next money case stores 500 while the flag has its
             // reset value and only then sets it to 2, for which no money is found.
             UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 1);
             UserDataMoney::setMoney(500);
         },
         {EVENT_CONDITION_MONEY_MT, 500}, true},
        {"no money word for flag value 2", [] {
             UserDataMoney::setMoney(500);
             UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 2);
         },
         {EVENT_CONDITION_PLAYER_PARAM_MT, 0, 1}, false},
        {"zero dates: day index -31 never brackets today", [] {},
         {EVENT_CONDITION_DATE_BETWEEN, 0, 0, 0, 0, 0, 0}, false},
        {"event flag 3 at least 2", [] { UserDataEvent::setFlagValue(3, 2); }, {EVENT_CONDITION_EVENTFLAG_MT, 3, 2},
         true},
        {"an event not run yet", [] {}, {EVENT_CONDITION_EVENT_NOT_OCCURRENCE, 9}, true},
        {"item selection 0 looks at item 0 only", [] { UserDataItem::setCount(1, 1); },
         {EVENT_CONDITION_ITEM_SELECT_IS_HAVE, 0}, false},
        {"item selection 1 is item 0", [] { UserDataItem::setCount(0, 1); },
         {EVENT_CONDITION_ITEM_SELECT_IS_HAVE, 1}, true},
        {"no field: the map test fails", [] {}, {EVENT_CONDITION_MAP_FIELDMAP_BE, EVENT_CHECK_VALUE_ANY}, false},
        {"a code without a rule", [] {}, {EVENT_CONDITION_PLATFORM_WIN}, false},
        {"friend points never hold", [] {}, {EVENT_CONDITION_CHARA_FRIEND_POINT_LT, 0, 1000}, false},
        {"a condition shorter than its code", [] {}, {EVENT_CONDITION_EVENTFLAG_EQ, 3}, false},
    };
    for (const Case& c : cases) {
        // Without a reset for each case, items and flags set by earlier cases would still count,
        // and a case such as "item selection 0" could pass or fail for the wrong reason.
        resetCheckState();
        c.setUp();
        EXPECT_EQ(holds(c.words), c.expected) << c.what;
    }
}

TEST_F(EventConditionTest, TimePartRangesWrapRoundTheEndOfTheDay) {
    // Indexed by time part. When the start is greater than the end, the range runs over the end of
    // the day: 4 to 1 covers 4, 5, 0 and 1 and leaves out 2 and 3. The range 1 to 4 does not wrap,
    // and both ends belong to it.
    const bool fourToOne[] = {true, true, false, false, true, true};
    const bool oneToFour[] = {false, true, true, true, true, false};
    for (int32_t t = 0; t < 6; ++t) {
        UserDataDate::setTimePart(t);
        EXPECT_EQ(holds({EVENT_CONDITION_TIMEPART, 4, 1}), fourToOne[t]) << "time part " << t;
        EXPECT_EQ(holds({EVENT_CONDITION_TIMEPART, 1, 4}), oneToFour[t]) << "time part " << t;
    }
    // The part, not the zone it falls in: the night (part 5) lies in zone 3.
    UserDataDate::setTimePart(5);
    // Both ranges are asked at part 5. If the zone were compared, the results would swap: zone 3
    // lies outside 4 to 5 and inside 3 to 3.
    EXPECT_TRUE(holds({EVENT_CONDITION_TIMEPART, 4, 5}));
    EXPECT_FALSE(holds({EVENT_CONDITION_TIMEPART, 3, 3}));
}

// The time-part trigger compares its operand with the time part the day moved to (0 to 5), not
// with the time zone that part falls in.
TEST_F(EventConditionTest, TheCurrentTimePartTriggerHoldsForItsOwnPart) {
    const CheckWords night = {EVENT_TRIGGER_TIMEPART_CURRENT, 5};
    // The question carries a kind but no operands, because the trigger takes the current part from
    // the saved date. The same query object therefore gives different answers as the date changes
    // below.
    const EventCheckQuery afterTheMove(EVENT_CHECK_TRIGGER_GROUP_TIMEPART_CURRENT, {});
    UserDataDate::setTimePart(5);
    EXPECT_TRUE(holds(night, afterTheMove));
    EXPECT_FALSE(holds({EVENT_TRIGGER_TIMEPART_CURRENT, 3}, afterTheMove)) << "3 is the night's zone, not its part";
    UserDataDate::setTimePart(4);
    EXPECT_FALSE(holds(night, afterTheMove));
    // An event stepping the day on from after school reaches the night's part.
    UserDataDate::nextTimePart();
    EXPECT_TRUE(holds(night, afterTheMove));
    EXPECT_TRUE(holds({EVENT_CONDITION_TIMEPART, 5, 5}));
}

TEST_F(EventConditionTest, TriggerCodesHoldOnlyForQuestionsOfTheirKind) {
    const CheckWords talk = {EVENT_TRIGGER_OTHER_TALK_BEFORE_IS, 7};
    // A trigger needs both the kind and the operand to match: kind 12 with character 7 holds,
    // while another character or another kind fails even if the rest is equal.
    EXPECT_TRUE(holds(talk, EventCheckQuery(12, {7})));
    EXPECT_FALSE(holds(talk, EventCheckQuery(12, {8})));
    EXPECT_FALSE(holds(talk, EventCheckQuery(13, {7}))) << "kind 13 asks after the talk";
    // The any-value operand accepts character 99, but the question must still be of kind 12.
    EXPECT_TRUE(holds({EVENT_TRIGGER_OTHER_TALK_BEFORE_IS, EVENT_CHECK_VALUE_ANY}, EventCheckQuery(12, {99})));

    // Areas: map 5 lies in area 3, maps 0 and 1 in areas 0 and 1; map 9 has no area record.
    saveServices().areaOfFieldMap = [](int32_t map) { return map == 9 ? -1 : map < 2 ? map : 3; };
    // The operands are read in pairs, kind and map, first for the map being left and then for the
    // one being entered. This one asks for a move out of an outer-area map of kind 0 to anywhere.
    const CheckWords leaveOuter = {EVENT_TRIGGER_MAP_FROM_TO_BEFORE, 0, EVENT_CHECK_VALUE_OUTER_AREA,
                              EVENT_CHECK_VALUE_ANY, EVENT_CHECK_VALUE_ANY};
    // Map 5 is left and lies in area 3, so it counts as outer. Two lines down the left map is 1,
    // in area 1, which is not outer; the entered map 5 does not help there, since only the first
    // pair carries the outer-area value.
    EXPECT_TRUE(holds(leaveOuter, EventCheckQuery(0, {0, 5, 0, 1})));
    EXPECT_TRUE(holds(leaveOuter, EventCheckQuery(0, {0, 9, 0, 1}))) << "a map without an area is outer";
    EXPECT_FALSE(holds(leaveOuter, EventCheckQuery(0, {0, 1, 0, 5})));
    EXPECT_FALSE(holds(leaveOuter, EventCheckQuery(1, {0, 5, 0, 1}))) << "after the change is kind 1";
    // The outer-area value applies to maps of field kind 0 only.
    const CheckWords fromOtherKind = {EVENT_TRIGGER_MAP_FROM_TO_BEFORE, 2, EVENT_CHECK_VALUE_OUTER_AREA,
                                 EVENT_CHECK_VALUE_ANY, EVENT_CHECK_VALUE_ANY};
    // Map 5 would count as outer under kind 0. Here both the operand and the question say kind 2,
    // so the kinds match and it is the outer-area value alone that fails.
    EXPECT_FALSE(holds(fromOtherKind, EventCheckQuery(0, {2, 5, 0, 1})));

    // A position question names the map as an operand and carries the point in a separate list,
    // which the box trigger reads.
    EventCheckQuery atPlace(2, {5});
    atPlace.positions.push_back(Vector3(150.0f, 0.0f, -225.0f));
    // The bounds are the three minimum values and then the three maximum values, in x, y, z order.
    // The point (150, 0, -225) lies within 100 to 200, -10 to 10 and -300 to -200. Moving z to
    // -190 passes the upper bound of -200 and leaves the box.
    const CheckWords box = {EVENT_TRIGGER_MAP_FIELDMAP_RECT, EVENT_CHECK_VALUE_OUTER_AREA, 100, -10, -300, 200, 10, -200};
    EXPECT_TRUE(holds(box, atPlace));
    atPlace.positions[0] = Vector3(150.0f, 0.0f, -190.0f);
    EXPECT_FALSE(holds(box, atPlace));

    // This trigger has no operand of its own. It compares the question's first operand, 12, with
    // the index of the event that owns the condition, so the same question holds for event 12 and
    // fails for event 13.
    EXPECT_TRUE(holds({EVENT_TRIGGER_PROGRAM_EXEC}, EventCheckQuery(29, {12, 0}), 12));
    EXPECT_FALSE(holds({EVENT_TRIGGER_PROGRAM_EXEC}, EventCheckQuery(29, {12, 0}), 13));
}

TEST_F(EventConditionTest, GroupsWalkByTheCodeTableAndFailOnBadWords) {
    const EventCheckQuery query(12, {7});
    // Three words of an inventory condition (always), then the trigger.
    EXPECT_TRUE(evaluateConditionGroup(CheckWords{EVENT_CONDITION_INVENTORY_MT, 0, EVENT_TRIGGER_OTHER_TALK_BEFORE_IS, 7},
                                       query, 0));
    // The flag condition takes three words and only two are left. The walk has to fail the group
    // before reading the value, or it would read past the end of the vector.
    EXPECT_FALSE(evaluateConditionGroup(CheckWords{EVENT_CONDITION_EVENTFLAG_EQ, 3}, query, 0)) << "runs past the end";
    // The trigger in front holds for character 7, yet the group fails. A word that is no code has
    // no known length, so the walk cannot go on from it, and what came before does not rescue the
    // group.
    EXPECT_FALSE(evaluateConditionGroup(CheckWords{EVENT_TRIGGER_OTHER_TALK_BEFORE_IS, 7, 12345}, query, 0))
        << "a word that is not a code";
    // All conditions of a group must hold: the trigger at the end matches the question, but the
    // first condition fails and decides the result.
    EXPECT_FALSE(evaluateConditionGroup(CheckWords{EVENT_CONDITION_PLATFORM_WIN, EVENT_TRIGGER_OTHER_TALK_BEFORE_IS, 7},
                                        query, 0));
    EXPECT_TRUE(evaluateConditionGroup(CheckWords{}, query, 0)) << "an empty group holds";

    // The kind is found by stepping over whole conditions using the table's lengths: three words
    // for the flag condition, then the item trigger with kind 6. A group of plain conditions gives
    // -1.
    EXPECT_EQ(getGroupTriggerKind(CheckWords{EVENT_CONDITION_EVENTFLAG_EQ, 1, 1, EVENT_TRIGGER_ITEM_GET, 4}), 6);
    EXPECT_EQ(getGroupTriggerKind(CheckWords{EVENT_CONDITION_DLC, 0}), -1);
}

// A check data set built from the writer's bytes, with injected random draws and the services
// recording the events started.
class EventCheckDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCheckState();
        // The recording members are static and so outlive a single test. They must be emptied
        // here, or one test's draws and started events would be seen by the next.
        s_draws.clear();
        s_started.clear();
        s_running = false;
        EventCheckServices services;
        // Hands out the queued draws in order and then 0 for ever, so a test that does not care
        // about the random pick can leave the list empty and still get a fixed result.
        services.randomDraw = [] {
            const int draw = s_draws.empty() ? 0 : s_draws.front();
            if (!s_draws.empty())
                s_draws.erase(s_draws.begin());
            return draw;
        };
        // Records the event and reports success without running anything, so a started event has
        // no side effects on the saved state, and it is not marked as executed either.
        services.startCheckedEvent = [](const EventStartRecord& record) {
            s_started.push_back(record.eventIndex);
            return true;
        };
        services.isAnyEventRunning = [] { return s_running; };
        setEventCheckServices(services);
    }
    void TearDown() override {
        destroyEventCheckData();
        resetCheckState();
    }

    static eventfiles::EventCheckEntry talkEvent(int32_t priority, int32_t character) {
        eventfiles::EventCheckEntry entry;
        entry.priority = priority;
        // Group 0 is a gate that applies to the whole event; left empty, it holds. The trigger
        // goes into group 1, which is why a found event reports condition number 1.
        entry.groups = {{}, {EVENT_TRIGGER_OTHER_TALK_BEFORE_IS, character}};
        return entry;
    }
    void load(const std::vector<eventfiles::EventCheckEntry>& entries) {
        // The entries pass through the file writer and the parser, so each test covers the byte
        // format as well. An entry's position in the vector becomes its event index.
        createEventCheckData()->parse(eventfiles::writeEventCheckData(entries));
    }
    static EventCheckQuery talkTo(int32_t character) { return EventCheckQuery(12, {character}); }

    // Static so that the service lambdas can reach them without capturing the fixture.
    static inline std::vector<int> s_draws;
    static inline std::vector<int32_t> s_started;
    static inline bool s_running = false;
};

TEST_F(EventCheckDataTest, TheHighestPriorityWinsAndEqualsArePickedByTheDraw) {
    // Entry 0 stays at its defaults and is not expected as an answer to the talk questions.
    // Entries 1 and 2 tie at priority 5 for character 7, entry 3 answers the same question at
    // priority 1, and entry 4 has the highest priority but waits for character 8.
    std::vector<eventfiles::EventCheckEntry> entries(5);
    entries[1] = talkEvent(5, 7);
    entries[2] = talkEvent(5, 7);
    // Two groups of event 2 hold for the same question: it stays one candidate.
    entries[2].groups.push_back({EVENT_TRIGGER_OTHER_TALK_BEFORE_IS, EVENT_CHECK_VALUE_ANY});
    entries[3] = talkEvent(1, 7);
    entries[4] = talkEvent(9, 8);
    load(entries);

    std::vector<EventStartRecord> candidates;
    getEventCheckData()->collectStartableEvents(talkTo(7), candidates);
    // A multiset keeps duplicates, so event 2 listed once for each matching group would show up as
    // {1, 2, 2}. It also shows that collecting already leaves out event 3 with its lower priority.
    std::multiset<int32_t> events;
    for (const EventStartRecord& record : candidates)
        events.insert(record.eventIndex);
    EXPECT_EQ(events, (std::multiset<int32_t>{1, 2}));

    std::set<int32_t> picked;
    // Four successive draws must reach both tied events. The test does not fix which draw gives
    // which event, only that neither is out of reach and nothing else is picked.
    for (int draw = 0; draw < 4; ++draw) {
        s_draws = {draw};
        const EventStartRecord found = askEventCheck(talkTo(7), false);
        EXPECT_EQ(found.priority, 5);
        EXPECT_EQ(found.processNo, 1);
        picked.insert(found.eventIndex);
    }
    EXPECT_EQ(picked, (std::set<int32_t>{1, 2})) << "each of the two, never the lower priority";
    EXPECT_TRUE(s_started.empty()) << "the start flag was false";

    // Event 2 answers this question too, through its any-character group, but its priority is 5
    // against 9 for event 4. One candidate is left, and with the start flag set it is handed to
    // the start service.
    const EventStartRecord started = askEventCheck(talkTo(8), true);
    EXPECT_EQ(started.eventIndex, 4);
    EXPECT_EQ(started.conditionNo, 1);
    EXPECT_EQ(s_started, std::vector<int32_t>{4});
}

TEST_F(EventCheckDataTest, RepeatFlagDateWindowAndGroupZeroGateEveryStart) {
    // Each entry has a character of its own, 7 to 10, so every question reaches one entry and a
    // result of -1 can be put down to that entry's gate.
    std::vector<eventfiles::EventCheckEntry> entries(4);
    entries[0] = talkEvent(0, 7);
    entries[0].repeatable = 0;
    entries[1] = talkEvent(0, 8);
    // The trigger in group 1 still matches character 8; only the added flag condition in group 0
    // holds the event back until flag 10 is 1.
    entries[1].groups[0] = {EVENT_CONDITION_EVENTFLAG_EQ, 10, 1};
    entries[2] = talkEvent(0, 9);
    // Open from day 1 of month 6 of year 1 to day 10 of the same month.
    entries[2].from[0] = 1, entries[2].from[1] = 6, entries[2].from[2] = 1;
    entries[2].to[0] = 1, entries[2].to[1] = 6, entries[2].to[2] = 10;
    entries[3] = talkEvent(0, 10);
    entries[3].needsFlag1 = 1;
    load(entries);

    EXPECT_EQ(askEventCheck(talkTo(7), false).eventIndex, 0);
    // Finding an event with the start flag off does not mark it as run, so the test marks it by
    // hand before asking the same question again.
    UserDataEvent::setExecuted(0, true, 0);
    EXPECT_EQ(askEventCheck(talkTo(7), false).eventIndex, -1) << "run once, not repeatable";

    EXPECT_EQ(askEventCheck(talkTo(8), false).eventIndex, -1) << "group 0 fails";
    UserDataEvent::setFlagValue(10, 1);
    EXPECT_EQ(askEventCheck(talkTo(8), false).eventIndex, 1);

    const int32_t first = eventCheckDayIndex(1, 6, 1);
    const int32_t last = eventCheckDayIndex(1, 6, 10);
    // Checks one day on either side of each edge: both the first and the last day belong to the
    // window, and the days just outside it give -1.
    for (const auto& [day, expected] : std::vector<std::pair<int32_t, int32_t>>{
             {first - 1, -1}, {first, 2}, {last, 2}, {last + 1, -1}}) {
        UserDataDate::setDay(day);
        EXPECT_EQ(askEventCheck(talkTo(9), false).eventIndex, expected) << "day " << day;
    }

    EXPECT_EQ(askEventCheck(talkTo(10), false).eventIndex, -1);
    // The entry's needsFlag1 gate opens when the clear-data flag is 1; neither its trigger nor its
    // groups change between the two questions.
    UserDataEvent::setFlagValue(UserDataEvent::kFlagClearData, 1);
    EXPECT_EQ(askEventCheck(talkTo(10), false).eventIndex, 3);

    // Suppression blocks both the question that starts an event and the one that only asks whether
    // there is one. It is lifted again below, so that the running-event check is not hidden behind
    // it.
    getEventCheckData()->setSuppressed(true);
    EXPECT_EQ(askEventCheck(talkTo(10), true).eventIndex, -1);
    EXPECT_FALSE(getEventCheckData()->hasStartableEvent(talkTo(10)));
    getEventCheckData()->setSuppressed(false);
    s_running = true;
    EXPECT_EQ(askEventCheck(talkTo(10), true).eventIndex, -1) << "an event runs";
    s_running = false;
    EXPECT_TRUE(getEventCheckData()->hasStartableEvent(talkTo(10)));
    // Event 3 is the only candidate for character 10, so excluding it leaves nothing to start.
    const int32_t except[] = {3};
    EXPECT_FALSE(getEventCheckData()->hasStartableEventExcept(talkTo(10), except));
    // The two questions above that asked for a start were both refused, so the start service must
    // not have been called at all.
    EXPECT_TRUE(s_started.empty());
}

TEST_F(EventCheckDataTest, DamagedAndMissingFilesGiveNoEvents) {
    std::vector<uint8_t> image = eventfiles::writeEventCheckData({talkEvent(0, 7), talkEvent(0, 7)});
    // A record count far beyond the bytes, and a group count running out: read as far as they go.
    image[0] = 0xff, image[1] = 0xff, image[2] = 0xff, image[3] = 0x0f;
    EventCheckData* data = createEventCheckData();
    data->parse(image);
    EXPECT_EQ(data->getRecordCount(), 2u);
    // Both records match with equal priority, so either index is right; what matters is that
    // records read from a file with a wrong count still answer.
    EXPECT_GE(askEventCheck(talkTo(7), false).eventIndex, 0);

    // Cuts the file at 70 bytes, inside its records. The same object is parsed again, so a count
    // of at most 1 also shows that the two records read before are gone.
    const std::vector<uint8_t> truncated(image.begin(), image.begin() + 70);
    data->parse(truncated);
    EXPECT_LE(data->getRecordCount(), 1u);
    EXPECT_EQ(askEventCheck(talkTo(7), false).eventIndex, -1);

    data->parse(std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff}); // a negative count
    EXPECT_EQ(data->getRecordCount(), 0u);
    EXPECT_EQ(getEventCheckRecord(0), nullptr);
    EXPECT_EQ(checkEventTrigger(12, std::vector<int32_t>{7}, true).eventIndex, -1);

    // The pointer taken from createEventCheckData must not be used after this call. The fixture's
    // teardown destroys the data a second time, so destroying when nothing is loaded has to be
    // allowed.
    destroyEventCheckData();
    EXPECT_EQ(askEventCheck(talkTo(7), true).eventIndex, -1) << "no data loaded";
    EXPECT_FALSE(isEventFileAvailable(0));
}

TEST_F(EventCheckDataTest, QuestionsCheckTheirKindAndOperandCount) {
    std::vector<eventfiles::EventCheckEntry> entries(3);
    // Index 0 of the groups is again the empty gate. The four operands are two pairs, kind 0 with
    // map 3 and then kind 0 with map 4.
    entries[1].groups = {{}, {EVENT_TRIGGER_MAP_FROM_TO_AFTER, 0, 3, 0, 4}};
    entries[2].groups = {{}, {EVENT_TRIGGER_DATE_SLEEP_IS_OVER, 1, 6, 1}};
    load(entries);
    EXPECT_EQ(checkEventTrigger(1, std::vector<int32_t>{0, 3, 0, 4}, true).eventIndex, 1);
    // A question with too few operands is turned down with -1, although the two it has agree with
    // the trigger and starting is allowed.
    EXPECT_EQ(checkEventTrigger(1, std::vector<int32_t>{0, 3}, true).eventIndex, -1) << "two operands short";
    EXPECT_EQ(checkEventTrigger(23, std::vector<int32_t>{}, true).eventIndex, -1) << "no question of kind 23";
    // Of the three questions asked with the start flag set, only the complete one may have started
    // something.
    EXPECT_EQ(s_started, std::vector<int32_t>{1});

    // The trigger names day 1 of month 6. Asking with that same date gives nothing, and asking
    // with the day after finds event 2, so the date has to be over before the trigger holds.
    EXPECT_EQ(checkEventAfterDate(17, CalendarDate(eventCheckDayIndex(1, 6, 1)), false).eventIndex, -1);
    EXPECT_EQ(checkEventAfterDate(17, CalendarDate(eventCheckDayIndex(1, 6, 2)), false).eventIndex, 2);
    EXPECT_EQ(checkEventAfterDate(20, CalendarDate(0), false).eventIndex, -1);
    // Only three records are loaded, yet 1757 is available and 1758 is not: this limit does not
    // come from the number of records.
    EXPECT_TRUE(isEventFileAvailable(1757));
    EXPECT_FALSE(isEventFileAvailable(1758));
}

class EventCheckDemoTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        // The base class goes first here and last in the teardown, so the check data is destroyed
        // while the base fixture's file system is still set up.
        packtest::FileSystemTest::SetUp();
        resetCheckState();
    }
    void TearDown() override {
        destroyEventCheckData();
        resetCheckState();
        packtest::FileSystemTest::TearDown();
    }
};

TEST_F(EventCheckDemoTest, TheOpenersEndStartsItsFollowUpOnce) {
    demodata::DemoDataSet set;
    demodata::writeEventTables(set);
    std::string error;
    // The data set must be written before the archive is mounted, and the archive mounted before
    // the check data is loaded. Each step asserts, because the later ones would only report
    // confusing failures.
    ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK01.PAK"));

    // Creating gives an empty object, and loading then fills it from the mounted archive; the two
    // calls are needed in this order.
    ASSERT_NE(createEventCheckData(), nullptr);
    loadEventCheckData();
    ASSERT_NE(getEventCheckRecord(2), nullptr);
    EXPECT_EQ(getEventCheckRecord(1)->repeatable, 0);
    const int32_t ended[] = {1};
    // Event 1 having ended is the operand that finds event 2. Once event 2 is marked as run, the
    // same question gives -1, which is what keeps the follow-up from starting twice.
    EXPECT_EQ(checkEventTrigger(EVENT_CHECK_TRIGGER_GROUP_EVENT_END, ended, false).eventIndex, 2);
    UserDataEvent::setExecuted(2, true, 0);
    EXPECT_EQ(checkEventTrigger(EVENT_CHECK_TRIGGER_GROUP_EVENT_END, ended, false).eventIndex, -1);
}

// The night's event starts when a move of the day reaches the time part "night at home", and at
// no other part.
TEST_F(EventCheckDemoTest, TheNightsEventStartsWhenTheDayMovesOnToTheNight) {
    demodata::DemoDataSet set;
    demodata::writeEventTables(set);
    std::string error;
    ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK01.PAK"));
    ASSERT_NE(createEventCheckData(), nullptr);
    loadEventCheckData();
    for (int32_t part = 0; part < 6; ++part) {
        UserDataDate::setTimePart(part);
        // The operand list is empty since the part is read from the saved date, so setTimePart has
        // to come before the question. Event 9 is expected at part 5 and no event at the other
        // five.
        EXPECT_EQ(checkEventTrigger(EVENT_CHECK_TRIGGER_GROUP_TIMEPART_CURRENT, {}, false).eventIndex, part == 5 ? 9 : -1)
            << "time part " << part;
    }
}

// The ending starts 11 to 12 m ahead of map 1's entry point, on the way to its two lanterns and
// short of the stream across it, never near the entry point (where the door and the school map leave the player, and where its
// save point stands) nor on map 0: a player arriving on map 1 has the school map and the costume
// screen before it.
TEST_F(EventCheckDemoTest, TheEndingStartsOnTheWayAheadFarFromMapOnesEntryPoint) {
    demodata::DemoDataSet set;
    demodata::writeEventTables(set);
    std::string error;
    ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK01.PAK"));
    ASSERT_NE(createEventCheckData(), nullptr);
    loadEventCheckData();
    ASSERT_NE(getEventCheckRecord(3), nullptr);
    EXPECT_EQ(getEventCheckRecord(3)->repeatable, 0);
    // One metre is 100 units. The points probe the box from all sides: on the z axis 1000 is short
    // of it, 1100 inside and 1300 beyond it; along x, -1400 and 1100 are inside and 1600 is out.
    // The last point would be inside on map 1 and differs only by its map.
    const struct {
        int32_t map;
        Vector3 at;
        int32_t expected;
    } cases[] = {
        {1, Vector3(0.0f, 0.0f, 0.0f), -1},       {1, Vector3(0.0f, 0.0f, 300.0f), -1},
        {1, Vector3(-400.0f, 0.0f, 200.0f), -1},  {1, Vector3(0.0f, 0.0f, -1300.0f), -1},
        {1, Vector3(1300.0f, 0.0f, 0.0f), -1},    {1, Vector3(0.0f, 0.0f, 1000.0f), -1},
        {1, Vector3(0.0f, 0.0f, 1100.0f), 3},     {1, Vector3(1100.0f, 0.0f, 1150.0f), 3},
        {1, Vector3(-1400.0f, 0.0f, 1200.0f), 3}, {1, Vector3(1600.0f, 0.0f, 1150.0f), -1},
        {1, Vector3(0.0f, 0.0f, 1300.0f), -1},    {0, Vector3(0.0f, 0.0f, 1150.0f), -1},
    };
    // Asked without starting, so the event is not marked as run and can be found at several points
    // in one loop even though it is not repeatable.
    for (const auto& c : cases)
        EXPECT_EQ(checkEventAtPosition(c.map, c.at, false).eventIndex, c.expected)
            << "map " << c.map << " at (" << c.at.getX() << ", " << c.at.getZ() << ")";
}

} // namespace

// A save made after the demo's opener names the first chapter: the events the opener's follow-up
// marks as run (support members, the phone, the school map) include no event at which a story
// chapter begins or ends.
TEST(EventDemoChapterTest, TheOpenersFollowUpLeavesTheGameInTheFirstChapter) {
    // There is no fixture here, so the test clears the event section itself, before and after.
    UserDataEvent::reset();
    UserDataEvent::setExecuted(1, true, 0);
    UserDataEvent::setExecuted(2, true, 0);
    // Marks everything the follow-up would mark, on top of events 1 and 2. If one of those events
    // moved the story on, the text id below would be that of another chapter.
    for (uint32_t marked : demodata::demoFollowUpMarkedEvents())
        UserDataEvent::setExecuted(int32_t(marked), true, 0);
    EXPECT_EQ(SaveDataManager::getChapterTextId(), 0x440012);
    UserDataEvent::reset();
}

