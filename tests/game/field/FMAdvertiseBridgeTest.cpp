// What the news header reads of the game through the field's notice bridge: apps open from the
// start or after their unlock event, news of the music list, new missions, and no normal state
// without a field.
#include <gtest/gtest.h>

#include "field/FMAdvertiseBridge.h"
#include "freespace/BgmListMgr.h"
#include "freespace/FreeSpaceData.h"
#include "save/UserDataEvent.h"
#include "save/UserDataMission.h"

namespace {

class FMAdvertiseBridgeTest : public ::testing::Test {
protected:
    void TearDown() override {
        FreeSpaceData::reset();
        UserDataEvent::reset();
        UserDataMission::reset();
        BgmListMgr::release();
    }
    FMAdvertiseBridge bridge;
};

} // namespace

TEST_F(FMAdvertiseBridgeTest, AppsOpenFromTheStartOrOnceTheirUnlockEventHasRun) {
    EXPECT_TRUE(bridge.isAppUnlocked(0));
    EXPECT_FALSE(bridge.isAppUnlocked(5));
    EXPECT_FALSE(bridge.isAppUnlocked(-1));
    FreeSpaceData::setUnlockEvent(3, 120);
    EXPECT_FALSE(bridge.isAppUnlocked(3));
    UserDataEvent::setExecuted(120, true, 0);
    EXPECT_TRUE(bridge.isAppUnlocked(3));
    EXPECT_FALSE(bridge.isNormalFieldState()) << "no field states";
}

TEST_F(FMAdvertiseBridgeTest, ANewTrackAndANewMissionAreNews) {
    EXPECT_FALSE(bridge.appHasNews(1)) << "no music list";
    BgmListEntry track;
    track.inUse = true;
    track.state = 3;  // known
    ASSERT_TRUE(BgmListMgr::get()->setEntry(4, track));
    EXPECT_FALSE(bridge.appHasNews(1));
    track.state = 1;
    ASSERT_TRUE(BgmListMgr::get()->setEntry(5, track));
    EXPECT_TRUE(bridge.appHasNews(1));
    EXPECT_FALSE(bridge.appHasNews(2)) << "the news app keeps no news state";

    EXPECT_FALSE(bridge.hasNewMission());
    UserDataMission::setState(510, 1);
    EXPECT_TRUE(bridge.hasNewMission());
}
