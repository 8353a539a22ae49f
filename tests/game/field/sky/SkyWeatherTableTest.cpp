// Sky ids and names, the weather rules read from a document, and the sky the rules and the
// calendar ask for.
#include <gtest/gtest.h>

#include <string>

#include "core/event/EventStateSeams.h"
#include "data/tags/TagTables.h"
#include "field/sky/FMSkyIds.h"
#include "field/sky/SkyWeatherTable.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"

namespace {

class SkyWeatherTableTest : public ::testing::Test {
protected:
    void TearDown() override {
        SkyWeatherTable::destroyInstance();
        UserDataEvent::reset();
        UserDataDate::reset();
    }
    static std::string doc(const std::string& rows) { return "<?xml version=\"1.0\"?>\n<root>\n" + rows + "</root>\n"; }
};

TEST_F(SkyWeatherTableTest, IdsAndNames) {
    EXPECT_EQ(skyIdFor(2, 3), 13);
    EXPECT_STREQ(skyPresetName(13), "FM_SKY_EVENING_HEAVY_RAIN");
    EXPECT_STREQ(skyPresetName(0), "FM_SKY_MORNING_CLEAR");
    EXPECT_STREQ(skyPresetName(19), "FM_SKY_NIGHT_SPECIAL");
    EXPECT_STREQ(skyPresetName(20), "FM_SKY_NONE");
    EXPECT_STREQ(skyPresetName(-1), "FM_SKY_NONE");
    // A sky without a time zone or a weather is no sky, not another preset's id.
    EXPECT_EQ(skyIdFor(-1, 3), -1);
    EXPECT_EQ(skyIdFor(2, -1), -1);
    EXPECT_EQ(skyIdToTimePart(-1), -1);
    EXPECT_EQ(skyIdToWeather(-1), -1);
    EXPECT_EQ(skyIdWithWeather(13, 1), 11);
    EXPECT_EQ(skyIdWithWeather(-1, 1), -1);
    EXPECT_EQ(weatherFromTag("WEATHER_LIGHT_RAIN"), 2);
    EXPECT_EQ(weatherFromTag("WEATHER_NONE"), -1);
    EXPECT_EQ(weatherFromTag(""), -1);
    EXPECT_EQ(weatherFromTag(nullptr), -1);
    EXPECT_STREQ(weatherName(4), "WEATHER_SPECIAL");
    EXPECT_STREQ(weatherName(-1), "WEATHER_NONE");
    EXPECT_STREQ(weatherName(5), "WEATHER_NONE");
    const int32_t zones[] = {0, 0, 1, 1, 2, 3};
    for (int32_t part = 0; part < 6; ++part)
        EXPECT_EQ(timeZoneOfPart(part), zones[part]) << part;
    EXPECT_EQ(timeZoneOfPart(6), -1);
}

// A move of the day (the school gate, the bed) sets the time part, and the calendar's time zone
// follows it: leaving school gives the night. Before any move a new game's calendar is in the
// morning.
TEST_F(SkyWeatherTableTest, TheCalendarsTimeZoneIsThatOfTheTimePartTheDayMovedTo) {
    UserDataDate::reset();
    EXPECT_EQ(calendarTimeZone(), 0) << "a new game";
    const int32_t zones[] = {0, 0, 1, 1, 2, 3};
    for (int32_t part = 0; part < 6; ++part) {
        UserDataDate::setTimePart(part);
        EXPECT_EQ(calendarTimeZone(), zones[part]) << "time part " << part;
    }
    UserDataDate::reset();
}

TEST_F(SkyWeatherTableTest, TheFirstRuleWhoseWindowHoldsGivesTheWeather) {
    const int32_t first = findEventTag("EVENT_CE01_010");
    const int32_t second = findEventTag("EVENT_CE01_020");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    SkyWeatherTable& table = *SkyWeatherTable::getInstance();
    ASSERT_TRUE(table.parse(doc("<r weather=\"WEATHER_SPECIAL\"/>\n"  // no window: never applies
                                "<r end=\"CE01_010\" weather=\"WEATHER_CLOUDY\"/>\n"
                                "<r begin=\"CE01_010\" end=\"CE01_020\" weather=\"WEATHER_HEAVY_RAIN\"/>\n"
                                "<r begin=\"CE01_020\" weather=\"WEATHER_FOG\"/>\n"
                                "<r begin=\"NO_SUCH_EVENT\" end=\"CE01_020\" weather=\"WEATHER_CLEAR\"/>\n")));
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table.get(1)->beginEvent, -1);
    EXPECT_EQ(table.get(1)->endEvent, first);
    EXPECT_EQ(table.get(3)->weather, -1);
    EXPECT_EQ(table.get(4)->beginEvent, -1); // an unknown event name reads as none
    EXPECT_EQ(table.get(5), nullptr);

    UserDataDate::setTimeZone(4); // evening
    EXPECT_EQ(pickSkyId(), skyIdFor(2, 1));
    UserDataEvent::setExecuted(first, true, 0);
    EXPECT_EQ(pickSkyId(), skyIdFor(2, 3));
    // After the second event the rule with an unknown weather applies: no sky.
    UserDataEvent::setExecuted(second, true, 0);
    EXPECT_EQ(pickSkyId(), -1);

    EXPECT_FALSE(table.parse("<root"));
    EXPECT_EQ(table.size(), 0u);
}

} // namespace
