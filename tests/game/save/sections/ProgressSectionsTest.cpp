// Event progress, items, knowledge, library, money, counters and the calendar: their rules, goal
// notifications and index checks.
#include <gtest/gtest.h>

#include "../PlayClock.h"
#include "../SectionTestSupport.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"
#include "save/sections/UserDataMoney.h"
#include "save/sections/UserDataTime.h"
#include "vxgl/math/Random.h"

#include "platform/system/Crt.h"

using namespace savetest;

// Marking an event as executed again raises its count. A value of -1 means no new value, so the 7
// of the first call is still there after the second. Each of the two calls notifies once.
TEST_F(SectionTest, EventExecutionCountsKeepsValuesAndNotifies) {
    UserDataEvent::setExecuted(10, true, 7);
    UserDataEvent::setExecuted(10, true, -1);
    EXPECT_EQ(UserDataEvent::getExecCount(10), 2);
    EXPECT_EQ(UserDataEvent::getExecValue(10), 7);
    EXPECT_EQ(sink.count(kAchievementEventExecuted), 2);

    // Taking the executed mark away touches the mark alone: the count stays 2, the value 5 is not
    // stored over the 7, and no third notification goes out.
    UserDataEvent::setExecuted(10, false, 5);
    EXPECT_FALSE(UserDataEvent::isExecuted(10));
    EXPECT_EQ(UserDataEvent::getExecCount(10), 2);
    EXPECT_EQ(UserDataEvent::getExecValue(10), 7);
    EXPECT_EQ(sink.count(kAchievementEventExecuted), 2);

    // The range has no starting event here (-1) and ends at event 20. It is open while 20 is not
    // executed, but only with the last argument false, and executing 20 closes it.
    EXPECT_TRUE(UserDataEvent::isBetween(-1, 20, false));
    EXPECT_FALSE(UserDataEvent::isBetween(-1, 20, true));
    UserDataEvent::setExecuted(20, true, -1);
    EXPECT_FALSE(UserDataEvent::isBetween(-1, 20, false));
}

TEST_F(SectionTest, EventIdsAndFlagsOutsideTheirTablesChangeNothing) {
    // The event table ends at id 1757, so 1758 is the first id past it. A refused id returns false
    // and reads back as not executed with a count of 0.
    for (int32_t id : {-1, 1758, 0x7FFFFFFF}) {
        EXPECT_FALSE(UserDataEvent::setExecutedAt(id, true, CalendarDate(3), 1, 1));
        EXPECT_FALSE(UserDataEvent::isExecuted(id));
        EXPECT_EQ(UserDataEvent::getExecCount(id), 0);
    }
    // Flag 150 is the last one. The writes to 151 and -1 are dropped before anything is notified,
    // which is why the sink is still empty below.
    UserDataEvent::setFlagValue(151, 3);
    UserDataEvent::addFlagValue(-1, 3);
    EXPECT_EQ(UserDataEvent::getFlagValue(151), 0);
    EXPECT_TRUE(sink.events.empty());
    UserDataEvent::setFlagValue(150, 3);
    UserDataEvent::addFlagValue(150, 4);
    EXPECT_EQ(UserDataEvent::getFlagValue(150), 7);
    EXPECT_EQ(sink.count(kAchievementEventFlagChanged), 2);
    // Each accepted flag write asks for one achievement check. The refused events and flags above
    // must not have asked for one, or the total would be higher than 2.
    EXPECT_EQ(sink.checks, 2);
}

// A record with fewer dates than the event table must still load. The events it doesn't reach get
// the calendar's first date, not a zero one.
TEST_F(SectionTest, EventReadFillsShortDatesAndForcesFlagSix) {
    ByteBuffer buffer;
    buildSectionRecord(buffer, "event", [](UserDataBase& out) {
        // A date takes two words here and the day is the first of them, so 200 words cover events
        // 0 to 99. Event 99 gets 500 + 99 = 599, and event 100 is the first without stored data.
        std::vector<int32_t> dates(200, 0);
        for (int i = 0; i < 100; ++i)
            dates[size_t(2 * i)] = 500 + i;
        out.writeArray("date", dates.data(), 800, 4);
        // Seven words reach up to flag 6, so the record holds a 0 for that flag. The 1 read back
        // below is therefore forced by the read over a stored value and is not a default for a
        // missing one.
        int32_t flags[7] = {0, 0, 0, 0, 0, 0, 0};
        out.writeArray("eventFlag", flags, sizeof flags, 4);
    });
    UserDataEvent section;
    ASSERT_TRUE(readSection(section, buffer));
    CalendarDate first;
    first.setDate(1, 1, 1, true);
    EXPECT_EQ(UserDataEvent::getExecDate(99).getDay(), 599);
    EXPECT_EQ(UserDataEvent::getExecDate(100), first);
    EXPECT_EQ(UserDataEvent::getExecDate(1757), first);
    EXPECT_EQ(UserDataEvent::getFlagValue(6), 1);
}

TEST_F(SectionTest, ItemCountsStayWithinZeroTo99) {
    // The notified amount is the delta that was asked for, not the part that fitted: 95 + 10 is
    // stored as 99 but reported as 10, not 4. A notified value of -1 marks a case where no event
    // may go out, as when the count falls.
    struct Case {
        int32_t start, delta, stored, notified;
    } cases[] = {{95, 10, 99, 10}, {3, -5, 0, -1}, {50, 48, 98, 48}, {50, 49, 99, 49}};
    for (const Case& c : cases) {
        UserDataItem::setCount(7, c.start);
        // Setting the start count can notify as well, so the sink is emptied to leave only what
        // addCount sends.
        sink.events.clear();
        EXPECT_EQ(UserDataItem::addCount(7, c.delta), c.stored);
        if (c.notified < 0) {
            EXPECT_TRUE(sink.events.empty());
        } else {
            ASSERT_EQ(sink.events.size(), 1u);
            EXPECT_EQ(sink.events[0].m_arg1, c.notified);
        }
    }
    UserDataItem::setCount(7, 5);
    sink.events.clear();
    // Writing the count that is already there is no change and sends nothing.
    UserDataItem::setCount(7, 5);
    EXPECT_TRUE(sink.events.empty());
    // Setting a count reports the rise before the limit is applied: from 5 to the requested 120 is
    // 115, although only 99 is stored.
    EXPECT_EQ(UserDataItem::setCount(7, 120), 99);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].m_arg1, 115);
    // Ids from events and scripts are checked.
    EXPECT_EQ(UserDataItem::addCount(265, 5), 0);
    EXPECT_EQ(UserDataItem::setCount(-1, 5), 0);
    EXPECT_EQ(UserDataItem::getCount(265), 0);
}

TEST_F(SectionTest, KnowledgeRisesUnlessForcedAndMarksTheLibrary) {
    // The library entry of an item or monster comes from these services. Item 7 maps to entry 30
    // and other items to none (-1), while a monster's entry is its id plus one, so monster 141
    // gives entry 142.
    saveServices().libraryItemEntry = [](int32_t item) { return item == 7 ? 30 : -1; };
    saveServices().libraryMonsterEntry = [](int32_t monster) { return monster + 1; };
    EXPECT_TRUE(UserDataKnowledge::setItemLevel(7, 5, false));
    // Without the force argument a level can only rise: 3 against a stored 5 returns false and
    // leaves the 5. With it, the same call lowers the level to 3.
    EXPECT_FALSE(UserDataKnowledge::setItemLevel(7, 3, false));
    EXPECT_EQ(UserDataKnowledge::getItemLevel(7), 5);
    EXPECT_TRUE(UserDataKnowledge::setItemLevel(7, 3, true));
    EXPECT_EQ(UserDataKnowledge::getItemLevel(7), 3);
    EXPECT_TRUE(UserDataKnowledge::setItemLevel(7, 10, false));
    EXPECT_TRUE(UserDataLibrary::itemNew().test(30));
    EXPECT_TRUE(UserDataKnowledge::setMonsterLevel(141, 10, false));
    EXPECT_TRUE(UserDataLibrary::monsterNew().test(142));
    // Forcing lifts the rule against lowering, not the index check: map 368 is refused all the
    // same.
    EXPECT_FALSE(UserDataKnowledge::setFieldMapLevel(368, 1, true));
    EXPECT_FALSE(UserDataKnowledge::setRecipeLevelOfItem(7, 1, false)); // no recipe table

    saveServices().areaOfFieldMap = [](int32_t map) { return map % 12; };
    // With the mapping by remainder, maps 14 and 26 both lie in area 2 (14 - 12 and 26 - 24). The
    // area shows level 5, the higher of the two. A remainder of 12 never occurs, so area 12 has
    // nothing to show and gives 0.
    UserDataKnowledge::setFieldMapLevel(14, 3, false);
    UserDataKnowledge::setFieldMapLevel(26, 5, false);
    EXPECT_EQ(UserDataKnowledge::getAreaLevel(2), 5);
    EXPECT_EQ(UserDataKnowledge::getAreaLevel(12), 0);

    // A word's notice also marks the word as new, so one call sets a bit in both sets.
    UserDataLibrary::setWordNotice(5, true);
    EXPECT_TRUE(UserDataLibrary::wordNotice().test(5));
    EXPECT_TRUE(UserDataLibrary::wordNew().test(5));
    UserDataLibrary::setWordNotice(43, true); // outside the set
    EXPECT_EQ(UserDataLibrary::wordNotice().count(), 1u);
}

TEST_F(SectionTest, MoneyUsesTheLeadsWalletAndClamps) {
    UserDataMoney::setMoney(999990);
    // The first setMoney may have notified, so the counts below start from an empty sink.
    sink.events.clear();
    // 999990 + 20 would be 1000010 and is held at 999999. The clamped change still notifies once,
    // while adding 0 sends nothing.
    UserDataMoney::addMoney(20, false);
    EXPECT_EQ(UserDataMoney::getMoney(), 999999);
    EXPECT_EQ(sink.count(kAchievementEventMoneyChanged), 1);
    UserDataMoney::addMoney(0, false);
    EXPECT_EQ(sink.count(kAchievementEventMoneyChanged), 1);
    UserDataMoney::setMoney(-5);
    EXPECT_EQ(UserDataMoney::getMoney(), 0);
    EXPECT_EQ(sink.count(kAchievementEventMoneyChanged), 2);

    // The lead flag picks the wallet that money goes to. With the flag at 1 the 30 lands in wallet
    // 1, and wallet 0 is left as it was.
    UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 1);
    UserDataMoney::addMoney(30, true); // the sound plays through the sound-effect player
    EXPECT_EQ(UserDataMoney::getWallet(1), 30);
    // A lead flag that is no wallet index falls back to wallet 0.
    for (int32_t flag : {2, -1, 1 << 30}) {
        // The flag is an ordinary event value that scripts can set to anything, so it must be
        // checked before it indexes the two wallets.
        UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, flag);
        EXPECT_EQ(UserDataMoney::getWalletIndex(), 0);
    }
}

TEST_F(SectionTest, CountersSaturateAndClearCountStopsAtZero) {
    // The sum 2147484000 does not fit in 32 signed bits. The counter must stop at 2147483647, as
    // wrapping round would make it negative.
    UserDataGlobal::addBattleCount(2147483000);
    UserDataGlobal::addBattleCount(1000);
    EXPECT_EQ(UserDataGlobal::getBattleCount(), 2147483647);
    UserDataGlobal::addClearSaveCount(2);
    UserDataGlobal::subClearSaveCount(5);
    EXPECT_EQ(UserDataGlobal::getClearSaveCount(), 0);
}

TEST_F(SectionTest, TimeZoneAndDaysAdvanceTheCalendarAndDryThePlayer) {
    UserDataDate::setTimeZone(5);
    UserDataFMap::setWetLevel(2);
    int skies = 0;
    static int* s_skies = &skies;
    saveServices().applyCurrentSky = [] { ++*s_skies; };
    // Zone 5 is the last of the day, so one step goes to zone 0 of the next day, from day 0 to day
    // 1. The same step dries the player and applies the sky once.
    UserDataDate::advanceTimeZone();
    EXPECT_EQ(UserDataDate::getDay(), 1);
    EXPECT_EQ(UserDataDate::getTimeZone(), 0);
    EXPECT_EQ(UserDataDate::getTimeCategory(), 0);
    EXPECT_EQ(UserDataFMap::getWetLevel(), 0);
    EXPECT_EQ(skies, 1);
    // Advancing by 0 days reports false and changes nothing, so the 3 days that follow lead from
    // day 1 to day 4.
    EXPECT_FALSE(UserDataDate::advanceDays(0));
    EXPECT_TRUE(UserDataDate::advanceDays(3));
    EXPECT_EQ(UserDataDate::getDay(), 4);
    // Zones from events are kept inside 0 to 5.
    UserDataDate::setTimeZone(9);
    EXPECT_EQ(UserDataDate::getTimeZone(), 5);
    EXPECT_EQ(UserDataDate::getTimeCategory(), 3);
}

// The gate and the bed set a part of the day; the zone, the category every reader takes (the
// scripts, the friend queries, the sky) and the saved word all follow that one part.
TEST_F(SectionTest, ThePartOfTheDayGivesTheZoneTheCategoryAndTheSavedWord) {
    // The six parts fold into four categories: parts 0 and 1 share category 0, parts 2 and 3 share
    // 1, and parts 4 and 5 have 2 and 3 to themselves.
    constexpr int32_t kCategory[6] = {0, 0, 1, 1, 2, 3};
    for (int32_t part = 0; part < 6; ++part) {
        SCOPED_TRACE(part);
        UserDataDate::setTimePart(part);
        EXPECT_EQ(UserDataDate::getTimePart(), part);
        EXPECT_EQ(UserDataDate::getTimeZone(), part);
        EXPECT_EQ(UserDataDate::getTimeCategory(), kCategory[part]);
    }
    UserDataDate::setTimePart(6);
    EXPECT_EQ(UserDataDate::getTimePart(), 5) << "a part past the day is ignored";
    EXPECT_EQ(UserDataDate::getTimeCategory(), 3) << "part 5 is the night";

    // The night is saved as part 5 and loads as the night.
    UserDataDate::setDay(7);
    UserDataDate section;
    ByteBuffer buffer;
    writeSection(section, buffer);
    // The live part is moved away from the night before the read, so the 5 found afterwards can
    // only come from the buffer.
    UserDataDate::setTimePart(0);
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataDate::getDay(), 7);
    EXPECT_EQ(UserDataDate::getTimePart(), 5);
    EXPECT_EQ(UserDataDate::getTimeCategory(), 3);

    // From the night the next part is the next day's first.
    UserDataDate::nextTimePart();
    // Only the step out of part 5 changes the day. The second step goes from part 0 to part 1 and
    // stays on day 8.
    EXPECT_EQ(UserDataDate::getDay(), 8);
    EXPECT_EQ(UserDataDate::getTimePart(), 0);
    EXPECT_EQ(UserDataDate::getTimeCategory(), 0);
    UserDataDate::nextTimePart();
    EXPECT_EQ(UserDataDate::getDay(), 8);
    EXPECT_EQ(UserDataDate::getTimePart(), 1);
}

// Saves that stored the part through the zone table (0 to 3) keep the category, the zone and the
// part they loaded with before.
TEST_F(SectionTest, DateReadKeepsTheTimeOfDayOfStoredZoneWords) {
    struct Case {
        int32_t word;
        int32_t category;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{5, 3}}) {
        SCOPED_TRACE(c.word);
        ByteBuffer buffer;
        buildSectionRecord(buffer, "date", [&](UserDataBase& out) {
            // The record is a plain run of seven words without field names, so position decides
            // the meaning: the first word is read as the day and the third as the time of day.
            const int32_t words[7] = {12, 2, c.word, 1, -1, -1, -1};
            out.writeBytes(words, sizeof words, 4);
        });
        UserDataDate section;
        ASSERT_TRUE(readSection(section, buffer));
        EXPECT_EQ(UserDataDate::getTimeZone(), c.word);
        EXPECT_EQ(UserDataDate::getTimePart(), c.word);
        EXPECT_EQ(UserDataDate::getTimeCategory(), c.category);
    }
}

TEST_F(SectionTest, WeatherMovesOneStepADayTowardsItsTarget) {
    // Whatever the draws, the forecast holds one-step moves and today takes its first value.
    for (int seed = 0; seed < 200; ++seed) {
        UserDataDate::setDay(1);
        const int32_t before = UserDataDate::getWeather();
        ASSERT_GE(before, 0);
        ASSERT_LE(before, 3);
        UserDataDate::advanceWeather();
        const int32_t today = UserDataDate::getWeather();
        // The weather may stay the same for a day when the drawn target equals today's, so a
        // difference of 0 is allowed here. Entries of the forecast itself must differ by exactly
        // 1.
        EXPECT_LE(std::abs(today - before), 1);
        int32_t previous = today;
        for (int32_t d = 1; d <= 3 && UserDataDate::getWeatherAt(d) != -1; ++d) {
            EXPECT_EQ(std::abs(UserDataDate::getWeatherAt(d) - previous), 1);
            previous = UserDataDate::getWeatherAt(d);
        }
        // Weathers run from 0 to 3, so a target is at most three steps away. Today takes the first
        // step, which leaves two at most for the forecast: from 0 to 3 today becomes 1 and the
        // entries are 2 and 3.
        EXPECT_EQ(UserDataDate::getWeatherAt(3), -1);
    }
}

TEST_F(SectionTest, DateReadClampsAStoredTimeZone) {
    // One value below the range, the first above it and one far above. The test asks only that
    // zone and category end up in range, and that the bad word does not spoil the day stored
    // before it.
    for (int32_t zone : {-3, 6, 1000}) {
        ByteBuffer buffer;
        buildSectionRecord(buffer, "date", [&](UserDataBase& out) {
            const int32_t words[7] = {12, 2, zone, 1, -1, -1, -1};
            out.writeBytes(words, sizeof words, 4);
        });
        UserDataDate section;
        ASSERT_TRUE(readSection(section, buffer));
        EXPECT_EQ(UserDataDate::getDay(), 12);
        EXPECT_GE(UserDataDate::getTimeZone(), 0);
        EXPECT_LE(UserDataDate::getTimeZone(), 5);
        EXPECT_GE(UserDataDate::getTimeCategory(), 0);
        EXPECT_LE(UserDataDate::getTimeCategory(), 3);
    }
}

TEST_F(SectionTest, PlayTimeGrowsAtEachSaveByTheTimeSinceTheLoad) {
    PlayClock clock;
    // The clock must be set before the read, because the section counts elapsed time from the
    // moment of loading.
    clock.setSeconds(50.0);
    ByteBuffer buffer;
    buildSectionRecord(buffer, "time", [](UserDataBase& out) {
        const int32_t seconds = 100;
        out.writeBlob(&seconds, 4, 4);
    });
    UserDataTime section;
    ASSERT_TRUE(readSection(section, buffer));
    // 2.6 seconds pass between load and save. Added to the stored 100 they give 102, as the
    // fraction is dropped.
    clock.setSeconds(52.6);
    writeSection(section, buffer);
    EXPECT_EQ(UserDataTime::getPlaySeconds(), 102);
}

TEST_F(SectionTest, MissingMoneyRecordKeepsTheWallets) {
    // A new game's wallet holds 200, so this makes 500. The read below succeeds without a money
    // field and must leave that amount alone.
    UserDataMoney::addMoney(300, false);
    ByteBuffer buffer;
    buildSectionRecord(buffer, "money", [](UserDataBase&) {});
    UserDataMoney section;
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataMoney::getMoney(), 500);
    // A stored wallet out of range is brought back into range.
    buildSectionRecord(buffer, "money", [](UserDataBase& out) {
        // Each wallet is clamped on its own: -20 becomes 0 and 5000000 becomes 999999.
        const int32_t wallets[2] = {-20, 5000000};
        out.writeField("money", wallets, 8, 4);
    });
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataMoney::getWallet(0), 0);
    EXPECT_EQ(UserDataMoney::getWallet(1), 999999);
}

namespace {
// Seeds the runtime generator so that the next weather draw gives the wanted weather.
void seedForWeather(int32_t weather) {
    for (unsigned seed = 1; seed < 100000; ++seed) {
        platform::srand(seed);
        const int32_t r = randRange(0, 100);
        // These limits must match those of the weather draw: 0 to 5 gives weather 3, 6 to 15 gives
        // 2, 16 to 34 gives 1 and the rest 0.
        const int32_t drawn = r <= 5 ? 3 : r <= 15 ? 2 : r <= 34 ? 1 : 0;
        if (drawn == weather) {
            // The trial used up the draw, so the generator is seeded again to hand the same number
            // to the code under test.
            platform::srand(seed);
            return;
        }
    }
    // FAIL returns from this helper only. The calling test is marked as failed but runs on.
    FAIL() << "no seed draws weather " << weather;
}
} // namespace

TEST_F(SectionTest, ForecastStepsFromTodayTowardsTheDrawnTarget) {
    UserDataDate::setDay(0); // today clear, forecast empty
    seedForWeather(3);
    // Target 3 from today's 0 gives the steps 1, 2, 3. Today takes the 1 and the other two become
    // the forecast.
    UserDataDate::advanceWeather();
    EXPECT_EQ(UserDataDate::getWeather(), 1);
    EXPECT_EQ(UserDataDate::getWeatherAt(1), 2);
    EXPECT_EQ(UserDataDate::getWeatherAt(2), 3);
    EXPECT_EQ(UserDataDate::getWeatherAt(3), -1);

    // Today 2, target 0: forecast 1, 0; after the step today 1, forecast 0.
    UserDataDate::setDay(0);
    seedForWeather(2);
    UserDataDate::advanceWeather(); // today 1, forecast 2
    // The forecast still holds an entry, so this step uses it up and draws no new target.
    UserDataDate::advanceWeather(); // today 2, forecast empty
    ASSERT_EQ(UserDataDate::getWeather(), 2);
    for (int32_t d = 1; d <= 3; ++d)
        ASSERT_EQ(UserDataDate::getWeatherAt(d), -1);
    // A new target is drawn only when the forecast is empty, which the loop above has checked.
    // Seeding earlier would have no effect on this step.
    seedForWeather(0);
    UserDataDate::advanceWeather();
    EXPECT_EQ(UserDataDate::getWeather(), 1);
    EXPECT_EQ(UserDataDate::getWeatherAt(1), 0);
    EXPECT_EQ(UserDataDate::getWeatherAt(2), -1);
}
