// Field map, mission, goal, fragment, friend, downloadable-music, chat, costume and info sections:
// their rules, their file forms and what a damaged or foreign file leaves behind.
#include <gtest/gtest.h>

#include <cstring>

#include "../SectionTestSupport.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/tags/TagTables.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataBonus.h"
#include "save/sections/UserDataCostume.h"
#include "save/sections/UserDataDLCBgm.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataFMapEffect.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataFriend.h"
#include "save/sections/UserDataInfo.h"
#include "save/sections/UserDataMission.h"
#include "save/sections/UserDataSNS.h"
#include "save/sections/UserDataStagedInstall.h"
#include "save/sections/UserDataTownMap.h"

using namespace savetest;

// The list takes new ids until it holds 256 and afterwards accepts only changes to ids already
// listed. A null return does not by itself mean that nothing was stored: the append that fills the
// last place returns null too, so the test checks the size and looks the id up as well.
TEST_F(SectionTest, GimmickListsHoldAtMost256Entries) {
    // Ids 0 to 254 are 255 distinct entries, which leaves exactly one free place for id 1000
    // below.
    for (int32_t id = 0; id < 255; ++id)
        UserDataFMap::storeGimmick(3, id, 0, 0, 0, 0);
    // This entry is the 256th. It is stored although the result is null, as the size of 256 shows;
    // the next new id, 1001, leaves the size unchanged and cannot be found.
    EXPECT_EQ(UserDataFMap::storeGimmick(3, 1000, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(UserDataFMap::gimmickList(3)->size(), 256u);
    EXPECT_EQ(UserDataFMap::storeGimmick(3, 1001, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(UserDataFMap::gimmickList(3)->size(), 256u);
    EXPECT_EQ(UserDataFMap::findGimmick(3, 1001), nullptr);
    // Id 1000 is already listed, so the full list does not matter: the entry is updated in place
    // and returned. The arguments after the id are first flag, second flag, then value, so 4, 5, 6
    // land in firstFlag, secondFlag and value.
    FMapGimmickEntry* entry = UserDataFMap::storeGimmick(3, 1000, 4, 5, 6, 7);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->firstFlag, 4);
    EXPECT_EQ(entry->value, 6);
    EXPECT_EQ(entry->secondFlag, 5);
    // Map numbers outside the table, 368 above and -1 below, give null from both the lookup and
    // the store.
    EXPECT_EQ(UserDataFMap::findGimmick(368, 1), nullptr);
    EXPECT_EQ(UserDataFMap::storeGimmick(-1, 1, 1, 1, 1, 1), nullptr);
    EXPECT_TRUE(UserDataFMap::hasBgmIntroEntry(0));
    EXPECT_FALSE(UserDataFMap::hasBgmIntroEntry(5));
    EXPECT_FALSE(UserDataFMap::hasBgmIntroEntry(-1));
}

// The read works map by map: a map's list is replaced only when the file has a record for that
// map, and the number of entries taken is bounded by what the record really holds, not by the
// count written in front of them.
TEST_F(SectionTest, GimmickRecordsReadPerMapInFullAndHugeCountsOnlyAsFarAsTheirEntries) {
    UserDataFMap::storeGimmick(2, 9, 1, 1, 1, 1); // map 2 has no record in the file: kept
    UserDataFMap::storeGimmick(1, 9, 1, 1, 1, 1); // map 1's record holds 0 entries: emptied
    ByteBuffer buffer;
    buildSectionRecord(buffer, "fieldmap", [](UserDataBase& out) {
        out.beginRecord("m_userDataFMGimmick");
        // This tag names map 0: its three entries are expected in gimmickList(0), with ids 100,
        // 101 and 102.
        out.beginRecord("FIELDMAP_S01_M_CENTER");
        const int32_t three = 3;
        out.writeBytes(&three, 4, 4);
        for (int32_t i = 0; i < 3; ++i) {
            const FMapGimmickEntry e{100 + i, 1, 2, 3, 4};
            out.writeBlob(&e, sizeof e, 4);
        }
        out.endRecord();
        out.beginRecord(getTagName(TagGroup::FieldMap, 1, ""));
        const int32_t zero = 0;
        out.writeBytes(&zero, 4, 4);
        out.endRecord();
        // A count far beyond the record's entries and the list limit.
        out.beginRecord(getTagName(TagGroup::FieldMap, 3, ""));
        // Multiplied by the size of an entry, this count no longer fits 32 bits, so it cannot be
        // used as it stands for a byte length or an allocation. One entry follows it, and one
        // entry is what the list must hold.
        const int32_t huge = 0x7FFFFFF0;
        out.writeBytes(&huge, 4, 4);
        const FMapGimmickEntry e{55, 0, 0, 0, 0};
        out.writeBlob(&e, sizeof e, 4);
        out.endRecord();
        out.beginRecord(getTagName(TagGroup::FieldMap, 4, ""));
        // A negative count reads as an empty list, not as a huge unsigned one.
        const int32_t negative = -5;
        out.writeBytes(&negative, 4, 4);
        out.endRecord();
        // More entries than storing ever puts in one list: all of them are read.
        out.beginRecord(getTagName(TagGroup::FieldMap, 5, ""));
        // 256 + 44 = 300 entries, with ids 1000 to 1299 and values 0 to 299. The 256 limit belongs
        // to storing; applying it on load would lose the last 44.
        const int32_t many = UserDataFMap::kMaxListEntries + 44;
        out.writeBytes(&many, 4, 4);
        for (int32_t i = 0; i < many; ++i) {
            // In the entry the value is the third member, directly after the first flag, while
            // storeGimmick takes it after both flags. Keep the two orders apart when adding cases.
            const FMapGimmickEntry e{1000 + i, 0, i, 0, 0};
            out.writeBlob(&e, sizeof e, 4);
        }
        out.endRecord();
        out.endRecord();
    });
    // The object only carries out the read. The lists themselves are reached through static calls,
    // so what was stored before the read is still there unless the read replaces it.
    UserDataFMap section;
    ASSERT_TRUE(readSection(section, buffer));
    ASSERT_EQ(UserDataFMap::gimmickList(0)->size(), 3u);
    EXPECT_EQ((*UserDataFMap::gimmickList(0))[2].gimmickId, 102);
    EXPECT_TRUE(UserDataFMap::gimmickList(1)->empty());
    EXPECT_EQ(UserDataFMap::gimmickList(2)->size(), 1u);
    ASSERT_EQ(UserDataFMap::gimmickList(3)->size(), 1u);
    EXPECT_EQ((*UserDataFMap::gimmickList(3))[0].gimmickId, 55);
    EXPECT_TRUE(UserDataFMap::gimmickList(4)->empty());
    ASSERT_EQ(UserDataFMap::gimmickList(5)->size(), size_t(UserDataFMap::kMaxListEntries + 44));
    EXPECT_EQ(UserDataFMap::gimmickList(5)->back().value, UserDataFMap::kMaxListEntries + 43);
    // Such a list is full: a new gimmick is not stored, a listed one still is.
    EXPECT_EQ(UserDataFMap::storeGimmick(5, 7, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(UserDataFMap::findGimmick(5, 7), nullptr);
    // Id 1299 is the last of the 300 entries read, so this also shows that the lookup searches
    // past the 256th place.
    ASSERT_NE(UserDataFMap::storeGimmick(5, 1299, 1, 1, 9, 1), nullptr);
    EXPECT_EQ(UserDataFMap::findGimmick(5, 1299)->value, 9);
}

TEST_F(SectionTest, VisibilityWordsAreStoredMostSignificantFirst) {
    UserDataFMapEffect section;
    ByteBuffer buffer;
    writeSection(section, buffer);
    const std::vector<uint8_t> bytes = fieldBytes(buffer, "fieldmap_effect", "m_visibleData");
    // The field is a 4-byte prefix followed by 360 records of 8 bytes: 360 * 8 = 2880. Index 4 is
    // therefore the first byte of record 0.
    ASSERT_EQ(bytes.size(), 4u + 2880u);
    EXPECT_EQ(bytes[4], 1); // visible by default without a control table

    buildSectionRecord(buffer, "fieldmap_effect", [](UserDataBase& out) {
        // Only one record of the 360 is written. Its first byte is the visible mark and its last
        // four bytes are the value word, 7 with the most significant byte first.
        const uint8_t record[8] = {1, 0, 0, 0, 0, 0, 0, 7};
        out.writeArray("m_visibleData", record, 8, 1);
    });
    // The default is turned to hidden before the read, so a visible place 0 can only come from the
    // file and a hidden place 1 only from the default.
    saveServices().mapControlDefaultVisibility = [](int32_t) { return 0; };
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_TRUE(UserDataFMapEffect::isVisible(0));
    // The record's value word survives the read: written back, it is stored most significant first.
    ByteBuffer again;
    writeSection(section, again);
    const std::vector<uint8_t> written = fieldBytes(again, "fieldmap_effect", "m_visibleData");
    ASSERT_EQ(written.size(), 4u + 2880u);
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 4, written.begin() + 12), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 7}));
    EXPECT_FALSE(UserDataFMapEffect::isVisible(1)); // beyond the stored records: the default
    // Valid places are 0 to 359, so the store at 360 is dropped and the query answers false.
    UserDataFMapEffect::setVisible(360, true);
    EXPECT_FALSE(UserDataFMapEffect::isVisible(360));
}

// Place 99 is kept in mark 15, behind the marks of places 0 to 14. The number 15 is a mark and not
// a place, so both accessors have to refuse it; otherwise asking for place 15 would answer for
// place 99.
TEST_F(SectionTest, TownMapPlace99UsesMark15) {
    UserDataTownMap::setVisited(99, true);
    EXPECT_TRUE(UserDataTownMap::isVisited(99));
    EXPECT_FALSE(UserDataTownMap::isVisited(15));
    UserDataTownMap::setVisited(15, true); // not a place of the town map
    EXPECT_FALSE(UserDataTownMap::isVisited(15));
}

// The marks are shared by all section objects, so a load has to clear them before it reads. The
// two saves hold different places to make any leftover mark visible.
TEST_F(SectionTest, ARestoreClearsTheVisitedMarksBeforeReadingThem) {
    // Save A: places 2 and 99 visited.
    UserDataTownMap::clearVisited();
    UserDataTownMap::setVisited(2, true);
    UserDataTownMap::setVisited(99, true);
    UserDataTownMap section;
    ByteBuffer saveA;
    writeSection(section, saveA);
    // Save B: place 7 only.
    UserDataTownMap::clearVisited();
    UserDataTownMap::setVisited(7, true);
    ByteBuffer saveB;
    writeSection(section, saveB);

    ASSERT_TRUE(readSection(section, saveA));
    EXPECT_TRUE(UserDataTownMap::isVisited(99)) << "place 99 is mark 15 through a save and a load";
    EXPECT_TRUE(UserDataTownMap::isVisited(2));
    // Loading B directly after A, with no clearing by the test in between, is the point here:
    // marks 2 and 99 must go although B does not mention them as visited.
    ASSERT_TRUE(readSection(section, saveB));
    EXPECT_FALSE(UserDataTownMap::isVisited(2)) << "a second load is never a union with the first";
    EXPECT_FALSE(UserDataTownMap::isVisited(99));
    EXPECT_TRUE(UserDataTownMap::isVisited(7));

    // A save without the field loads (successfully) with every mark clear; a short field gives
    // the marks it holds (places 0 to 14 here) and leaves the rest (place 99's mark 15) clear.
    for (uint32_t bytes : {0u, 60u}) {
        // Places 3 and 99 are set before each load so that a read which skips the clearing would
        // be caught: by place 3 in the first round, by place 99 in both.
        UserDataTownMap::setVisited(3, true);
        UserDataTownMap::setVisited(99, true);
        ByteBuffer save;
        buildSectionRecord(save, "townmap", [bytes](UserDataBase& out) {
            if (bytes > 0) {
                const std::vector<int32_t> marks(bytes / 4, 1);
                out.writeField("m_isVisited", marks.data(), bytes, 4);
            }
        });
        EXPECT_TRUE(readSection(section, save)) << bytes;
        for (int32_t place : {0, 3, 14})
            EXPECT_EQ(UserDataTownMap::isVisited(place), bytes > 0) << bytes << " " << place;
        EXPECT_FALSE(UserDataTownMap::isVisited(99)) << bytes;
    }
}

TEST_F(SectionTest, MissionStatesNotifyOnCompletionAndKeepTheItemLog) {
    // State 3 is the completed state: it sends the one notification counted below, while state 2
    // for mission 6 sends none.
    UserDataMission::setState(5, 3);
    UserDataMission::setState(6, 2);
    EXPECT_EQ(sink.count(kAchievementEventMissionCleared), 1);
    UserDataMission::setState(4, 2);
    UserDataMission::setState(7, 1);
    EXPECT_TRUE(UserDataMission::isActiveAndNot(-1, -1));
    EXPECT_TRUE(UserDataMission::isActiveAndNot(4, -1));
    // Of the missions set here only 7 is in state 1. Naming it as the second argument turns the
    // answer false, although missions 4 and 6 are in state 2.
    EXPECT_FALSE(UserDataMission::isActiveAndNot(4, 7));
    // Mission 511 is outside the table: nothing is stored, it reads back as 0, and no completion
    // is notified, so the count stays at 1.
    UserDataMission::setState(511, 3);
    EXPECT_EQ(UserDataMission::getState(511), 0);
    EXPECT_EQ(sink.count(kAchievementEventMissionCleared), 1);

    std::vector<int32_t> log;
    // The log is a flat list of pairs. 35 pairs make 70 values, of which 30 pairs, 60 values, are
    // kept. loadLog replaces the contents of the vector instead of appending, or the size would be
    // 130.
    for (int32_t i = 0; i < 35; ++i) {
        log.push_back(i);
        log.push_back(i * 2);
    }
    UserDataMission::storeLog(log);
    UserDataMission::loadLog(log);
    EXPECT_EQ(log.size(), 60u);

    ByteBuffer buffer;
    buildSectionRecord(buffer, "mission", [](UserDataBase& out) {
        // Three pairs: (3, 10), (-1, 0) and (8, 2). A pair whose first value is -1 is an empty
        // place: it is skipped but does not end the list, so (8, 2) is still loaded.
        const int32_t logs[6] = {3, 10, -1, 0, 8, 2};
        out.writeArray("mission_logs", logs, sizeof logs, 4);
    });
    UserDataMission section;
    ASSERT_TRUE(readSection(section, buffer));
    UserDataMission::loadLog(log);
    EXPECT_EQ(log, (std::vector<int32_t>{3, 10, 8, 2}));
    EXPECT_EQ(UserDataMission::getState(5), 0); // the read starts from a reset
}

TEST_F(SectionTest, IndexedAccessorsChangeNothingOutsideTheirTables) {
    // The indices here sit at or just past the edges of each table. Reading outside gives a fixed
    // answer: 0 for bonus and achievement values, -1 for fragment, talk and current costume
    // values, and false for a costume's new mark.
    UserDataBonus::setValue(128, 5);
    UserDataBonus::setValue(-1, 5);
    EXPECT_EQ(UserDataBonus::getValue(128), 0);
    UserDataAchievement::setValue(1241, 0, 9);
    UserDataAchievement::setValue(0, 4, 9);
    EXPECT_EQ(UserDataAchievement::getValue(1241, 0), 0);
    EXPECT_EQ(UserDataAchievement::getValue(0, 4), 0);
    UserDataAchievement::setMessageShown(0);
    UserDataAchievement::setMessageShown(5);
    UserDataAchievement::setMessageShown(614);
    UserDataAchievement::setMessageShown(615);
    UserDataAchievement::setMessageShown(-1);
    // Only 0, 5 and 614 count. 615 and -1 are outside, which makes 614 the last valid message.
    EXPECT_EQ(UserDataAchievement::countMessagesShown(), 3);
    UserDataFragment::setPlacement1(132, 4);
    EXPECT_EQ(UserDataFragment::getEffect(132), -1);
    EXPECT_EQ(UserDataFragment::getPlacement1(132), -1);
    UserDataSNS::setTalkMatterStatus(30, 1);
    EXPECT_EQ(UserDataSNS::getTalkMatterStatus(30), -1);
    // A new game keeps the music list and the wallpaper, so an earlier test may have set them: start
    // from known values and check an out-of-range store leaves them.
    UserDataSNS::setJukeBoxState(10, 2);
    UserDataSNS::setSkin(3);
    // The index 10 is valid here; it is the state 4 that is refused, and likewise the skin 9. A
    // refused value leaves the earlier one in place instead of being clamped.
    UserDataSNS::setJukeBoxState(10, 4);
    UserDataSNS::setSkin(9);
    EXPECT_EQ(UserDataSNS::getJukeBoxState(10), 2);
    EXPECT_EQ(UserDataSNS::getSkin(), 3);
    UserDataCostume::setNew(118, false);
    EXPECT_FALSE(UserDataCostume::isNew(118));
    EXPECT_EQ(UserDataCostume::getCurrentCostume(15), -1);
}

TEST_F(SectionTest, BonusReadZeroesMissingExperience) {
    // Both values are set to something other than 0 first, so the 0 expected for the field missing
    // from the record must come from the read itself.
    UserDataBonus::setMixExp(40);
    UserDataBonus::setBattleExp(41);
    ByteBuffer buffer;
    buildSectionRecord(buffer, "bonus", [](UserDataBase& out) {
        const int32_t exp = 7;
        out.writeArray("battleExp", &exp, 4, 4);
    });
    UserDataBonus section;
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataBonus::getBattleExp(), 7);
    EXPECT_EQ(UserDataBonus::getMixExp(), 0);
}

// Two limits apply to a friend's points: a cap for the category and a maximum for the total, which
// can change with executed events. The total never passes the maximum and a category never drops
// below 0.
TEST_F(SectionTest, FriendPointsAreCappedByCategoryAndMaximum) {
    saveServices().friendLimits = [](int32_t, FriendLimits& out) {
        out.defaultMaximum = 100.0f;
        // Once event 40 has been executed, the maximum of 60 replaces the default of 100. The
        // friend number is ignored, so the same limits hold for every friend in this test.
        out.events[0] = 40;
        out.maxima[0] = 60.0f;
        return true;
    };
    UserDataFriend::addPoints(3, 10.0f, 0);
    // 10 + 50 = 60 is cut to 20, the cap of category 0.
    UserDataFriend::addPoints(3, 50.0f, 0);
    EXPECT_FLOAT_EQ(UserDataFriend::getCategoryPoints(3, 0), 20.0f);
    UserDataFriend::addPoints(3, 30.0f, 1);
    // 20 + 30 + 50 = 100: the total reaches the maximum exactly, so the 5 points offered to
    // category 3 next have no room left.
    UserDataFriend::addPoints(3, 50.0f, 2);
    EXPECT_FLOAT_EQ(UserDataFriend::getFriendship(3), 100.0f);
    UserDataFriend::addPoints(3, 5.0f, 3);
    EXPECT_FLOAT_EQ(UserDataFriend::getFriendship(3), 100.0f);

    UserDataFriend::addPoints(4, 3.0f, 1);
    // 3 - 5 would be -2; the category stops at 0.
    UserDataFriend::addPoints(4, -5.0f, 1);
    EXPECT_FLOAT_EQ(UserDataFriend::getCategoryPoints(4, 1), 0.0f);
    UserDataEvent::setExecuted(40, true, -1); // the friend's maximum drops to 60
    UserDataFriend::addPoints(4, 100.0f, 3);
    EXPECT_FLOAT_EQ(UserDataFriend::getFriendship(4), 60.0f);
    UserDataFriend::addPoints(4, 5.0f, 4);
    UserDataFriend::addPoints(34, 5.0f, 0);
    EXPECT_FLOAT_EQ(UserDataFriend::getFriendship(4), 60.0f);
}

TEST_F(SectionTest, DownloadableMusicPlacesPackAndUnknownMusicIsDropped) {
    ASSERT_TRUE(UserDataDLCBgm::addEntry(5, 501, 1));
    ASSERT_TRUE(UserDataDLCBgm::addEntry(5, 502, 2));
    ASSERT_TRUE(UserDataDLCBgm::addEntry(5, 503, 3));
    EXPECT_FALSE(UserDataDLCBgm::addEntry(5, 502, 2));
    EXPECT_FALSE(UserDataDLCBgm::addEntry(100, 1, 1));
    // Removing the middle entry moves the later ones down, so 503 goes from place 2 to place 1 and
    // no gap is left.
    ASSERT_TRUE(UserDataDLCBgm::removeEntry(5, 502, 2));
    const DlcBgmPlace* track = UserDataDLCBgm::getTrack(5);
    EXPECT_EQ(track[0].firstId, 501);
    EXPECT_EQ(track[1].firstId, 503);
    EXPECT_TRUE(track[2].isEmpty());
    EXPECT_EQ(UserDataDLCBgm::countEntries(5), 2);
    // Two entries remain, and eight more fill the track's ten places; the eleventh is refused.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_TRUE(UserDataDLCBgm::addEntry(5, 600 + i, 0));
    EXPECT_FALSE(UserDataDLCBgm::addEntry(5, 700, 0));

    UserDataDLCBgm::reset();
    UserDataDLCBgm::addEntry(6, 501, 1);
    UserDataDLCBgm::addEntry(6, 9, 1);
    UserDataDLCBgm::addEntry(6, 503, 1);
    UserDataDLCBgm section;
    ByteBuffer buffer;
    writeSection(section, buffer);
    // The check is installed after the write so that id 9 gets into the file and is rejected only
    // on load. Unlike removeEntry, the load empties the place without packing: 503 stays in place
    // 2.
    saveServices().isDownloadableMusic = [](int32_t id) { return id >= 500; };
    ASSERT_TRUE(readSection(section, buffer));
    track = UserDataDLCBgm::getTrack(6);
    EXPECT_EQ(track[0].firstId, 501);
    EXPECT_TRUE(track[1].isEmpty());
    EXPECT_EQ(track[2].firstId, 503);
}

TEST_F(SectionTest, ArrayFieldsCutShortAreStillChecked) {
    // Each blob claims its whole array but its record ends after the first values.
    saveServices().isDownloadableMusic = [](int32_t id) { return id >= 500; };
    UserDataItem item;
    UserDataDLCBgm music;
    ByteBuffer buffer;
    buildSectionRecord(buffer, "item", [](UserDataBase& out) {
        // The count 200 is brought down to the item maximum of 99, while 5 passes unchanged. The
        // check has to run on the values that were read even when the array ends early.
        const uint8_t counts[2] = {200, 5};
        writeCutShortArray(out, "UserDataItem::m_item_num", counts, sizeof counts, UserDataItem::kItemCount, 1);
    });
    ASSERT_TRUE(readSection(item, buffer));
    EXPECT_EQ(UserDataItem::getCount(0), 99);
    EXPECT_EQ(UserDataItem::getCount(1), 5);

    buildSectionRecord(buffer, "dlcbgm", [](UserDataBase& out) {
        // Two places of two values each: (7, 1) is below 500 and is emptied, (600, 2) is kept in
        // its own place 1.
        const int32_t places[4] = {7, 1, 600, 2};
        writeCutShortArray(out, "m_dlcbgm_data", places, sizeof places, 8000, 4);
    });
    ASSERT_TRUE(readSection(music, buffer));
    const DlcBgmPlace* track = UserDataDLCBgm::getTrack(0);
    EXPECT_TRUE(track[0].isEmpty()); // music the list does not know
    EXPECT_EQ(track[1].firstId, 600);
    EXPECT_EQ(track[1].secondId, 2);
}

TEST_F(SectionTest, StagedInstallIsAlwaysSavedAsZero) {
    UserDataStagedInstall section;
    ByteBuffer buffer;
    buildSectionRecord(buffer, "StagedInstall", [](UserDataBase& out) { out.writeU8(1); });
    ASSERT_TRUE(readSection(section, buffer));
    // The stored 1 is visible after the read. The 0 at the end therefore comes from the write,
    // which does not use the value in memory.
    EXPECT_EQ(UserDataStagedInstall::getValue(), 1);
    writeSection(section, buffer);
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataStagedInstall::getValue(), 0);
}

namespace {
// The hooks below hand out pointers into these tables. They have static storage, so the pointers
// stay valid after a hook returns.
const int16_t kGroups[3] = {10, 11, 12};
const int16_t kLines[4] = {100, 101, 102, 103};
} // namespace

TEST_F(SectionTest, ChatLinesFollowTheMasterTablesOnLoad) {
    SaveSectionServices& s = saveServices();
    s.chatGroupTags = [](int32_t& count) -> const int16_t* {
        count = 3;
        return kGroups;
    };
    s.chatLineTags = [](int32_t& count) -> const int16_t* {
        count = 4;
        return kLines;
    };
    // Gives the line's place in the master table, or -1 for an unknown one; 555 and 77 in the file
    // below are unknown and must be dropped.
    s.chatLineIndexOf = [](int32_t id) { return id >= 100 && id <= 103 ? id - 100 : -1; };
    ByteBuffer buffer;
    buildSectionRecord(buffer, "sns", [](UserDataBase& out) {
        out.beginRecord("TCtableData");
        const int16_t n = 2;
        out.writeField("tdNum", &n, 2, 2);
        for (int16_t tag : {int16_t(99), int16_t(11)}) {
            out.beginRecord("tdOneData");
            out.writeField("tblTag", &tag, 2, 2);
            const int16_t lines = 2, a = 101, b = 555;
            out.writeField("clNum", &lines, 2, 2);
            out.writeField("NWCList", &a, 2, 2);
            out.writeField("NWCList", &b, 2, 2);
            const int16_t wait = -1;
            out.writeField("waitCL", &wait, 2, 2);
            const uint8_t time = 250;
            out.writeField("waitTime", &time, 1, 1);
            out.endRecord();
        }
        out.endRecord();
        out.beginRecord("TCChatData");
        const int16_t m = 3;
        out.writeField("chatNum", &m, 2, 2);
        const int32_t tags[3] = {102, 77, 100};
        // The marks belong to the tags above by position. Both -1 and 1 come out as read, so it is
        // not only the value 1 that counts.
        const int32_t marks[3] = {-1, 0, 1};
        for (int i = 0; i < 3; ++i) {
            out.writeField("chatTag", &tags[i], 4, 4);
            out.writeField("chatReadF", &marks[i], 4, 4);
        }
        out.endRecord();
    });
    UserDataSNS section;
    ASSERT_TRUE(readSection(section, buffer));
    // Groups from the file come first, in file order, then the master groups the file lacked, in
    // table order: 11, then 10 and 12. The chats follow the same rule: 102 and 100 from the file,
    // then 101 and 103, with 101 unread.
    EXPECT_EQ(UserDataSNS::getGroupAt(0)->m_groupTag, 11);
    EXPECT_EQ(UserDataSNS::getGroupAt(0)->m_lines, (std::vector<int16_t>{101}));
    EXPECT_EQ(UserDataSNS::getGroupAt(1)->m_groupTag, 10);
    EXPECT_EQ(UserDataSNS::getGroupAt(2)->m_groupTag, 12);
    EXPECT_EQ(UserDataSNS::getChatAt(0)->tag, 102);
    EXPECT_TRUE(UserDataSNS::getChatAt(0)->read);
    EXPECT_EQ(UserDataSNS::getChatAt(1)->tag, 100);
    EXPECT_TRUE(UserDataSNS::getChatAt(1)->read);
    EXPECT_EQ(UserDataSNS::getChatAt(2)->tag, 101);
    EXPECT_FALSE(UserDataSNS::getChatAt(2)->read);
    EXPECT_EQ(UserDataSNS::getChatAt(3)->tag, 103);

    UserDataSNS::setWaitingLine(12, 102);
    UserDataSNS::getGroup(12)->m_waitTime = 250;
    UserDataSNS::advanceWaitTimes(10);
    // 250 + 10 = 260 comes out as 260 - 256 = 4: the wait time wraps like a byte and does not stop
    // at 255.
    EXPECT_EQ(UserDataSNS::getGroup(12)->m_waitTime, 4);
}

// A damaged save's raising bytes: a state byte other than 0..2 is no raising, a count past 3 is
// ready; neither lets the map changes count on.
TEST_F(SectionTest, ADamagedRaisingStateOrCountIsBroughtBackIntoRange) {
    // Counting also needs these two events. With both executed, only the state and the count
    // decide the result in the cases below.
    UserDataEvent::setExecuted(36, true, -1);
    UserDataEvent::setExecuted(1098, true, -1);
    struct Case {
        uint8_t state, count;
        uint8_t wantState, wantCount;
        bool counts;
    };
    // State 7 becomes 0 and keeps its count of 1; count 9 becomes 3 and keeps its state of 2. The
    // third case is in range and has room, 2 being below 3, and shows that counting works when
    // nothing was damaged.
    for (const Case& c : {Case{7, 1, 0, 1, false}, Case{2, 9, 2, 3, false}, Case{1, 2, 1, 2, true}}) {
        ByteBuffer buffer;
        buildSectionRecord(buffer, "sns", [&c](UserDataBase& out) {
            out.writeField("m_gameState", &c.state, 1, 1);
            out.writeField("m_mapChangeCount", &c.count, 1, 1);
        });
        UserDataSNS section;
        ASSERT_TRUE(readSection(section, buffer));
        EXPECT_EQ(UserDataSNS::getGameState(), c.wantState) << int(c.state);
        EXPECT_EQ(UserDataSNS::getMapChangeCount(), c.wantCount) << int(c.count);
        // Asked last, since a successful call counts a map change and would disturb the count
        // compared above.
        EXPECT_EQ(UserDataSNS::countMapChange(), c.counts) << int(c.state) << "/" << int(c.count);
    }
}

TEST_F(SectionTest, MapChangesCountOnlyWhileTheRaisingAppRuns) {
    const int32_t zeros[5] = {};
    UserDataSNS::setMonsterState(3, zeros, zeros, 1);
    EXPECT_FALSE(UserDataSNS::countMapChange()); // events 36 and 1098 not run
    UserDataEvent::setExecuted(36, true, -1);
    UserDataEvent::setExecuted(1098, true, -1);
    EXPECT_TRUE(UserDataSNS::countMapChange());
    // Full means 3. From there a further map change is refused and the count stays at 3.
    UserDataSNS::setMapChangeCountFull();
    EXPECT_FALSE(UserDataSNS::countMapChange());
    EXPECT_EQ(UserDataSNS::getMapChangeCount(), 3);
}

TEST_F(SectionTest, InfoTextsAreWordReversedAndAlwaysTerminated) {
    UserDataInfo::clear();
    UserDataInfo::setTitle("ABCDEFGH");
    UserDataInfo section;
    ByteBuffer buffer;
    writeSection(section, buffer);
    UserDataBase in;
    in.attach(&buffer, kSaveArchiveHeaderBytes);
    ASSERT_TRUE(in.findRecord("Info"));
    // The title is the first thing in the block. Each group of four bytes is reversed on its own,
    // so ABCD and EFGH become DCBA and HGFE and the groups keep their order.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data() + in.position()), 8), "DCBAHGFE");

    // A file whose texts fill their whole fields still reads as terminated texts.
    buildSectionRecord(buffer, "Info", [](UserDataBase& out) {
        std::vector<uint8_t> block(UserDataInfo::kBlockBytes, 'x');
        out.writeBytes(block.data(), uint32_t(block.size()), 4);
    });
    ASSERT_TRUE(readSection(section, buffer));
    // The last byte of each text field is given up for the terminator, so at most kTextBytes - 1
    // characters survive.
    EXPECT_EQ(std::strlen(UserDataInfo::getTitle()), UserDataInfo::kTextBytes - 1);
    EXPECT_EQ(writtenInfoText(2), std::string(UserDataInfo::kTextBytes - 1, 'x')) << "the date, written back";

    // A short record (the title's 1,024 bytes only) leaves the rest of the block 0.
    UserDataInfo::setChapterTextId(77);
    UserDataInfo::setClearData(true);
    buildSectionRecord(buffer, "Info", [](UserDataBase& out) {
        std::vector<uint8_t> title(UserDataInfo::kTextBytes, 0);
        std::memcpy(title.data(), "ABCD", 4); // stored word-reversed
        out.writeBytes(title.data(), uint32_t(title.size()), 4);
    });
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_STREQ(UserDataInfo::getTitle(), "ABCD");
    EXPECT_EQ(writtenInfoText(2), "") << "the date, written back";
    EXPECT_EQ(UserDataInfo::getChapterTextId(), 0);
    EXPECT_FALSE(UserDataInfo::isClearData());

    SaveLocalTime t;
    t.year = 2017;
    t.month = 9;
    t.day = 13;
    t.hour = 8;
    t.minute = 5;
    t.second = 9;
    // The number is the same moment as the fields above, in Unix seconds taken as UTC.
    UserDataInfo::stampSaveTime(t, 1505289909);
    // The framework's language in use picks the order.
    ambrix::setLanguage(ambrix::kLanguageJapanese);
    EXPECT_STREQ(UserDataInfo::formatDateText(), "2017/09/13 08:05:09");
    // The date is not stamped again: the text is built from the stored time on each call, so a
    // change of language shows at once.
    ambrix::setLanguage(ambrix::kLanguageEnglish);
    EXPECT_STREQ(UserDataInfo::formatDateText(), "09/13/2017 08:05:09");
    EXPECT_EQ(UserDataInfo::getSaveTime64(), 1505289909);
    UserDataInfo::setPlayTimeSeconds(3 * 3600 + 4 * 60 + 5);
    // 3 * 3600 + 4 * 60 + 5 = 11045 seconds, written with three digits for the hours and two each
    // for minutes and seconds.
    EXPECT_STREQ(UserDataInfo::getPlayTimeText(), "003:04:05");
}

TEST_F(SectionTest, CostumeResetMakesUnconditionedCostumesAvailable) {
    // Kind 0 means no condition, here every third costume: 0, 3 and so on up to 117, the last in
    // the table. Costume 118 is outside and reads as not available.
    saveServices().costumeFirstConditionKind = [](int32_t i) { return i % 3 == 0 ? 0 : 2; };
    saveServices().defaultCostumeOf = [](int32_t k) { return k; };
    UserDataCostume::reset();
    EXPECT_TRUE(UserDataCostume::isAvailable(0));
    EXPECT_FALSE(UserDataCostume::isAvailable(1));
    EXPECT_TRUE(UserDataCostume::isAvailable(117));
    EXPECT_FALSE(UserDataCostume::isAvailable(118));
    // Costume 5 has a condition and is not available after the reset, yet it is marked new: the
    // two marks are independent.
    EXPECT_TRUE(UserDataCostume::isNew(5));
    EXPECT_EQ(UserDataCostume::getCurrentCostume(14), 14);
}

TEST_F(SectionTest, AnOlderFriendRecordWithoutCategoriesKeepsItsFriendship) {
    ByteBuffer buffer;
    buildSectionRecord(buffer, "friend", [](UserDataBase& out) {
        float points[UserDataFriend::kFriendCount] = {};
        points[6] = 42.0f;
        out.writeArray("fFriendshipPoint", points, sizeof points, 4);
    });
    UserDataFriend section;
    ASSERT_TRUE(readSection(section, buffer));
    // The record has only the total, so the read puts all 42 points into category 3. Category and
    // total then agree, and later additions start from the right sum.
    EXPECT_FLOAT_EQ(UserDataFriend::getCategoryPoints(6, 3), 42.0f);
    EXPECT_FLOAT_EQ(UserDataFriend::getFriendship(6), 42.0f);
}

TEST_F(SectionTest, DownloadableMusicBackupRestoresWhatTheMenuChanged) {
    UserDataDLCBgm::addEntry(1, 501, 1);
    UserDataDLCBgm::makeBackup();
    EXPECT_FALSE(UserDataDLCBgm::differsFromBackup());
    // One entry is removed and another added on a different track, so the number of entries stays
    // at one; the comparison has to look at the contents.
    UserDataDLCBgm::clearTrack(1);
    UserDataDLCBgm::addEntry(2, 502, 1);
    EXPECT_TRUE(UserDataDLCBgm::differsFromBackup());
    // The whole list goes back to the backup: the cleared entry returns and the one added since is
    // gone.
    UserDataDLCBgm::restoreBackup();
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(1, 501, 1));
    EXPECT_FALSE(UserDataDLCBgm::trackHasEntry(2));
    EXPECT_EQ(UserDataDLCBgm::countEntries(100), 0);
    EXPECT_EQ(UserDataDLCBgm::getTrack(-1), nullptr);
}
