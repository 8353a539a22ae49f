// What the notices read of the game through the field's bridge: gimmicks in the view volume by
// their bounding box or their point; for the news header, apps open from the start or after their
// channel's start event, news of the music list, the journal, the train game and the hide-and-seek
// list, new missions, and no normal state without a field.
#include <gtest/gtest.h>

#include <cstring>

#include "ChannelTables.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "ambrix/model/AXModelBase.h"
#include "data/files/DataFileSystem.h"
#include "data/sound/JukeboxDataTable.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/tags/TagTables.h"
#include "field/notices/FMAdvertiseBridge.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataMission.h"
#include "save/sections/UserDataSNS.h"

namespace {

class FMAdvertiseBridgeTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
    }
    void TearDown() override {
        freespace::FreeSpaceXml::release();
        BgmListMgr::release();
        JukeboxDataTable::releaseInstance();
        for (int32_t k = 0; k < UserDataSNS::kJukeBoxCount; ++k)
            UserDataSNS::setJukeBoxState(k, 0);
        std::memset(UserDataSNS::journal(), 0, UserDataSNS::kJournalBytes);
        std::memset(UserDataSNS::stuffed(), 0, UserDataSNS::kStuffedBytes);
        UserDataSNS::clearMapChangeCount();
        UserDataEvent::reset();
        UserDataMission::reset();
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }
    FMAdvertiseBridge bridge;
};

} // namespace

TEST_F(FMAdvertiseBridgeTest, AppsOpenFromTheStartOrOnceTheirChannelsStartEventHasRun) {
    EXPECT_FALSE(bridge.isAppUnlocked(0)) << "no free-space tables: no app";
    // Channels 0..4: app 3 opens with event 120, the others from the start.
    std::vector<ChannelRowSpec> rows(5);
    rows[3].startEvent = getTagName(TagGroup::Event, 120, "");
    ASSERT_TRUE(writeTableFor(m_folder, "Saves_EN", "Saves/channel/channel.xml", channelTableXml(rows), true));
    // The files after channel.xml are missing: the load fails with the channels read.
    EXPECT_FALSE(freespace::FreeSpaceXml::getInstance()->load());
    EXPECT_TRUE(bridge.isAppUnlocked(0));
    EXPECT_FALSE(bridge.isAppUnlocked(5));
    EXPECT_FALSE(bridge.isAppUnlocked(-1));
    EXPECT_FALSE(bridge.isAppUnlocked(3));
    UserDataEvent::setExecuted(120, true, 0);
    EXPECT_TRUE(bridge.isAppUnlocked(3));
    EXPECT_FALSE(bridge.isNormalFieldState()) << "no field states";
    EXPECT_FALSE(bridge.appHasNews(0)) << "no table chat records";
}

TEST_F(FMAdvertiseBridgeTest, ANewTrackAndANewMissionAreNews) {
    EXPECT_FALSE(bridge.appHasNews(1)) << "no music list";
    JukeboxRecord track;
    track.useTag = 1;
    JukeboxDataTable::getInstance()->setRecords(std::vector<JukeboxRecord>(6, track));
    UserDataSNS::setJukeBoxState(4, BgmListEntry::kKnown);
    BgmListMgr::get();
    EXPECT_FALSE(bridge.appHasNews(1));
    UserDataSNS::setJukeBoxState(5, BgmListEntry::kNew);
    BgmListMgr::get()->initialize();
    EXPECT_TRUE(bridge.appHasNews(1));

    EXPECT_FALSE(bridge.hasNewMission());
    UserDataMission::setState(510, 1);
    EXPECT_TRUE(bridge.hasNewMission());
}

TEST_F(FMAdvertiseBridgeTest, JournalTrainGameAndHideAndSeekNewsComeFromTheSaveData) {
    for (int32_t app = 2; app <= 4; ++app)
        EXPECT_FALSE(bridge.appHasNews(app)) << "app " << app;

    // Journal and hide-and-seek: an entry in state 1 (new) among the first ten or six is news;
    // unseen (0) and read (2) entries, and entries past those, are not.
    struct Case {
        uint8_t* states;
        int32_t app;
        int32_t entry;
        uint8_t state;
        bool news;
    };
    const Case cases[] = {
        {UserDataSNS::journal(), 2, 0, 1, true},  {UserDataSNS::journal(), 2, 9, 1, true},
        {UserDataSNS::journal(), 2, 4, 2, false}, {UserDataSNS::journal(), 2, 10, 1, false},
        {UserDataSNS::stuffed(), 4, 5, 1, true},  {UserDataSNS::stuffed(), 4, 0, 2, false},
        {UserDataSNS::stuffed(), 4, 6, 1, false},
    };
    for (const Case& c : cases) {
        c.states[c.entry] = c.state;
        EXPECT_EQ(bridge.appHasNews(c.app), c.news) << "app " << c.app << " entry " << c.entry;
        EXPECT_FALSE(bridge.appHasNews(c.app == 2 ? 4 : 2)) << "the other list stays without news";
        c.states[c.entry] = 0;
    }

    // The train game: news once its map-change count is full.
    UserDataSNS::setMapChangeCountFull();
    EXPECT_TRUE(bridge.appHasNews(3));
    UserDataSNS::clearMapChangeCount();
    EXPECT_FALSE(bridge.appHasNews(3));
    EXPECT_FALSE(bridge.appHasNews(5));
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
