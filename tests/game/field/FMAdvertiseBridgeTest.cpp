// What the notices read of the game through the field's bridge: gimmicks in the view volume by
// their bounding box or their point; for the news header, apps open from the start or after their
// unlock event, news of the music list, new missions, and no normal state without a field.
#include <gtest/gtest.h>

#include "ambrix/model/AXModelBase.h"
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

TEST(FMAdvertiseBridgeViewTest, AGimmickIsInViewWhenItsBoxOrItsPointMeetsTheViewVolume) {
    // Clip space is the world here: x and y from -1 to 1, depth from 0 to 1.
    const Matrix4& identity = Matrix4::identity();
    struct Case {
        Vector3 at;
        float half;  // 0: no box, the point alone
        bool inView;
    };
    const Case cases[] = {
        {Vector3(0.0f, 0.0f, 0.5f), 0.0f, true},   {Vector3(3.0f, 0.0f, 0.5f), 0.0f, false},
        {Vector3(0.0f, 0.0f, -2.0f), 0.0f, false}, {Vector3(0.0f, 0.0f, 2.0f), 0.0f, false},
        {Vector3(1.05f, 0.0f, 0.5f), 0.1f, true},  {Vector3(2.0f, 0.0f, 0.5f), 0.1f, false},
        {Vector3(0.0f, 0.0f, -0.05f), 0.1f, true},
    };
    for (const Case& c : cases) {
        ambrix::OrientedBox box;
        box.centre = Vector4(c.at.getX(), c.at.getY(), c.at.getZ(), 1.0f);
        for (int i = 0; i < 3; ++i)
            box.axes[i][i] = 1.0f;
        box.halfExtents = Vector4(c.half, c.half, c.half, 0.0f);
        EXPECT_EQ(FMAdvertiseBridge::isInView(identity, c.half > 0.0f ? &box : nullptr, c.at), c.inView)
            << c.at.getX() << " " << c.at.getZ() << " half " << c.half;
    }
}
