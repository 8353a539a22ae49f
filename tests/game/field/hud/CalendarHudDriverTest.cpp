// The calendar HUD's day-count driver: the dates it forms while its mover runs, and the HUD's
// auto-sync held off while it lives and given back after.
#include <gtest/gtest.h>

#include "PackArchiveTestSupport.h"
#include "field/hud/CalendarHudDriver.h"
#include "save/sections/UserDataDate.h"
#include "ui/overlays/CalendarHud.h"

namespace {

// The clock is pinned to day 20 before each test, so every expected day below is 20 plus what the
// driver adds. The HUD singleton is destroyed afterwards so that its sync flag and target date
// don't reach the next test.
class CalendarHudDriverTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        UserDataDate::setDay(20);
    }
    void TearDown() override {
        CalendarHud::destroyInstance();
        UserDataDate::resetToStartDate();
        packtest::FileSystemTest::TearDown();
    }
};

TEST_F(CalendarHudDriverTest, TheFormedDateFollowsTheMoverAndTheExtraDays) {
    CalendarHudDriver driver;
    EXPECT_FALSE(driver.isMoving());
    driver.start(4.0f, 1.0f);
    driver.setExtraDays(2);
    EXPECT_TRUE(driver.isMoving());
    // Half of the one-second run over 4 days gives 2.0, and the formed day is 20 + 2 extra + 2
    // moved = 24.
    driver.update(0.5f);
    EXPECT_FLOAT_EQ(driver.getDays(), 2.0f);
    EXPECT_EQ(driver.getFormedDate().getDay(), 24);
    driver.update(0.25f);
    EXPECT_EQ(driver.getFormedDate().getDay(), 25) << "3 whole days of the mover";
    // The steps now add up to 1.25 s, past the end of the run, and the count stays at 4: 20 + 2 +
    // 4 = 26.
    driver.update(0.5f);
    EXPECT_FALSE(driver.isMoving());
    EXPECT_EQ(driver.getFormedDate().getDay(), 26);
    // The reset takes back the mover's days but keeps the 2 extra ones, hence 22.
    driver.resetMover();
    driver.update(0.1f);
    EXPECT_EQ(driver.getFormedDate().getDay(), 22);
}

TEST_F(CalendarHudDriverTest, TheHudStopsFollowingTheGameDateWhileTheDriverLives) {
    CalendarHud* hud = CalendarHud::getInstance();
    ASSERT_TRUE(hud->isAutoSync());
    {
        CalendarHudDriver driver;
        EXPECT_FALSE(hud->isAutoSync());
        UserDataDate::setDay(23);
        driver.update(1.0f / 60.0f);
        EXPECT_EQ(hud->getTargetDate().getDay(), 20) << "the HUD updated without taking the new date";
    }
    EXPECT_TRUE(hud->isAutoSync());
    // The driver has to give back the setting it found, not simply switch syncing on.
    hud->setAutoSync(false);
    { CalendarHudDriver driver; }
    EXPECT_FALSE(hud->isAutoSync()) << "a HUD that was not following stays so";
}

} // namespace
