// An executed event passes through the installed free-time step: table chat, talk topics, music
// list, then the journal and hide-and-seek entries (seen in the order of their marquee messages),
// with entries past the save section's 11 and 7 state bytes never marked.
#include <gtest/gtest.h>

#include "FreeTimeTestSupport.h"
#include "freespace/talktopic/TalkMatterStatus.h"

namespace {

using freetimetest::event;

class FreeTimeEventTest : public freetimetest::FreeTimeTest {
protected:
    void SetUp() override {
        FreeTimeTest::SetUp();
        installFreeTimeServices(true);
    }
    void TearDown() override {
        installFreeTimeServices(false);
        FreeTimeTest::TearDown();
    }
};

TEST_F(FreeTimeEventTest, AnEventRunsTheStepsInOrder) {
    FreeSpaceTableSet set;
    fillChatIdTableSet(set);
    set.groups.push_back(freetimetest::tableChatGroup("TABLE_CHAT_PRIVATE_01"));
    set.groups[0].finishEvent = event(60);
    set.groups[0].finishChatList = "CHAT_L_PRIVATE_01_001";
    for (int32_t n = 0; n < 13; ++n)
        set.journal.push_back({"", "", n == 12 ? "" : event(60)});
    for (int32_t n = 0; n < 9; ++n)
        set.stuffed.push_back({"", "", n < 2 ? event(61) : ""});
    ASSERT_TRUE(loadFreeSpace(set));
    TalkMatterSpec topic;
    topic.topic = getTagName(TagGroup::TalkMatter, 0, "");
    topic.category = "TALK_MATTER_CATEGORY_EVENT";
    topic.start = event(60);
    write(TalkMatterTable::kFile, talkMatterXml({topic}));
    ASSERT_TRUE(TalkMatterTable::load(*TalkMatterTable::getInstance()));
    JukeboxRecord track;
    track.useTag = 1;
    track.startEventTag = event(60);
    JukeboxDataTable::getInstance()->setRecords({track});
    BgmListMgr::get();

    run(60);
    EXPECT_EQ(freetimetest::marquee(),
              (std::vector<std::pair<int32_t, int32_t>>{{0, -1}, {5, -1}, {1, -1}, {2, -1}, {4, -1}}));
    EXPECT_EQ(UserDataSNS::getGroup(0)->m_lines, (std::vector<int16_t>{0}));
    EXPECT_EQ(UserDataSNS::getTalkMatterStatus(0), TalkMatterStatus::kNew);
    EXPECT_EQ(BgmListMgr::get()->getEntry(0)->getState(), BgmListEntry::kNew);
    for (int32_t j = 0; j < UserDataSNS::kJournalBytes; ++j)
        EXPECT_EQ(UserDataSNS::journal()[j], 1) << j;
    EXPECT_EQ(UserDataSNS::stuffed()[0], 0) << "its event has not run";
    EXPECT_EQ(UserDataSNS::stuffed()[6], 1);
    // The section's values after the two byte arrays are untouched.
    EXPECT_EQ(UserDataSNS::getMonsterTag(), 255);
    EXPECT_EQ(UserDataSNS::getGameState(), 0);

    freetimetest::marquee().clear();
    UserDataSNS::journal()[3] = 2;
    run(61);
    EXPECT_EQ(freetimetest::marquee(), (std::vector<std::pair<int32_t, int32_t>>{{4, -1}})) << "only new entries";
    EXPECT_EQ(UserDataSNS::journal()[3], 2);
    EXPECT_EQ(UserDataSNS::stuffed()[0], 1);
}

} // namespace
