// The friendship queries over small friend and item tables written by the table writers: the
// friend mappings, default points and the limit of the latest passed event (also as the friend
// section takes them), present values and reactions, reaction ranks and messages, and the return
// gifts' eligibility and draws.
#include <gtest/gtest.h>

#include "MenuDataTables.h"
#include "PackArchiveTestSupport.h"
#include "PeripheralTables.h"
#include "../SectionTestSupport.h"
#include "TableFiles.h"
#include "data/files/DataFileSystem.h"
#include "data/story/FriendData.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/battle/PartyData.h"
#include "save/sections/FriendQuery.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFriend.h"

using namespace savetest;

namespace {

constexpr int32_t kFriend = 2;
constexpr int32_t kPassEvents[kFriendPassEventCount] = {20, 21, 22, 23, 24};
// Items 0..4 are of the categories 0..4; item 5 is in the friend's extra list at 0 points.
constexpr int32_t kExtraItem = 5;
constexpr int32_t kReturnItems[kFriendReturnEntryCount] = {7, 8, 9, 10, 11};

class FriendQueryTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ItemTagTable::install();
        writeTables();
        ASSERT_TRUE(FriendData::getInstance()->load());
        std::vector<ItemTableRow> items(6);
        const char* kinds[] = {"ITEM_KIND_MATERIAL", "ITEM_KIND_HEAL", "ITEM_KIND_FIELD", "ITEM_KIND_ACCESSORY",
                               "ITEM_KIND_IMPORTANT", "ITEM_KIND_MATERIAL"};
        for (size_t i = 0; i < items.size(); ++i)
            items[i].kind = kinds[i];
        const std::string text = itemTableXml(items).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
        saveServices() = SaveSectionServices{};
        registerGameSaveSections();
        setGameDataLoaded(true);
        resetGameSections(true);
    }
    void TearDown() override {
        unregisterGameSaveSections();
        setGameDataLoaded(false);
        ItemStatusData::releaseInstance();
        FriendData::releaseInstance();
        // The party's reset made its table on this test's heaps.
        PartyData::releaseInstance();
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }

    void writeTables() {
        FriendTables tables;
        FriendPointRecord point;
        point.charaId = 40;
        point.defaultPoints = 12;
        point.limitDefault = 100;
        for (int k = 0; k < kFriendPassEventCount; ++k) {
            point.passEvents[k] = kPassEvents[k];
            point.limitPoints[k] = 200 + 100 * k;
        }
        tables.points.emplace_back(kFriend, point);
        tables.presentBase.emplace_back(kFriend, PresentBaseRecord{{4.0f, -2.0f, 0.0f, 6.0f, 0.0f}});
        tables.specialPresents.push_back({kFriend, ItemTagTable::itemName(kExtraItem), 0.0f});
        tables.specialPresents.push_back({kFriend, ItemTagTable::itemName(kExtraItem), 9.0f});
        std::vector<ReturnEntry> gifts;
        for (int n = 0; n < kFriendReturnEntryCount; ++n)
            gifts.push_back({kReturnItems[n], 20 * (n + 1), 100});
        gifts[2].percent = -1;  // never drawn
        tables.returns.emplace_back(kFriend, gifts);
        for (int level = 0; level < kFriendReactionLevelCount; ++level)
            tables.levels.push_back({100.0f - 10.0f * float(level + 1), 100.0f - 10.0f * float(level)});
        FriendMessageRow messages;
        for (int level = 0; level < kFriendReactionLevelCount; ++level)
            messages.messages[level] = level;
        tables.messages.resize(kFriendCount);
        tables.messages[kFriend] = messages;
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeFriendTables(sink, tables));
    }

    const FriendQuery& query = FriendQuery::get();
};

TEST_F(FriendQueryTest, NoCharacterOrSlotIsAFriend) {
    for (int32_t id : {-1, 0, 1, 40, 33, 1000}) {
        EXPECT_EQ(query.getFriendOfChara(id), -1) << id;
        EXPECT_EQ(query.getFriendAt(id), -1) << id;
    }
    EXPECT_FALSE(query.isFriend(-1));
    EXPECT_TRUE(query.isFriend(0));
}

TEST_F(FriendQueryTest, LimitIsThatOfTheLatestPassedEventAndTheSectionUsesIt) {
    EXPECT_EQ(query.getDefaultPoints(kFriend), 12.0f);
    EXPECT_EQ(query.getPointLimit(kFriend), 100.0f) << "no event passed";
    UserDataEvent::setExecuted(kPassEvents[1], true, 0);
    UserDataEvent::setExecuted(kPassEvents[3], true, 0);
    EXPECT_EQ(query.getPointLimit(kFriend), 500.0f) << "events 2 and 4 passed: limit 4";
    UserDataEvent::setExecuted(kPassEvents[4], true, 0);
    EXPECT_EQ(query.getPointLimit(kFriend), 600.0f);
    EXPECT_EQ(query.getDefaultPoints(7), 0.0f) << "a friend without a record";

    EXPECT_EQ(UserDataFriend::getMaximum(kFriend), 600.0f);
    UserDataFriend::reset();
    EXPECT_EQ(UserDataFriend::getFriendship(kFriend), 12.0f) << "a new game starts at the default points";
}

TEST_F(FriendQueryTest, PresentsAreWorthTheirExtraPointsOrTheirCategorysValue) {
    struct Case {
        int32_t item;
        float points;
        int32_t reaction;
    };
    const Case cases[] = {
        {0, 4.0f, FriendQuery::kReactionGood},
        {1, -2.0f, FriendQuery::kReactionBad},
        {2, 0.0f, FriendQuery::kReactionNeutral},
        {3, 6.0f, FriendQuery::kReactionGood},
        {4, 0.0f, FriendQuery::kReactionNeutral},          // category 4 is worth nothing
        {kExtraItem, 0.0f, FriendQuery::kReactionNeutral},  // the first extra entry, though 0
        {200, 0.0f, FriendQuery::kReactionNeutral},         // no item record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(query.getPresentPoints(kFriend, c.item), c.points);
        EXPECT_EQ(query.getPresentReaction(kFriend, c.item), c.reaction);
    }
}

TEST_F(FriendQueryTest, RanksAndMessages) {
    const std::pair<float, int32_t> ranks[] = {{95.0f, 0}, {100.0f, 0}, {90.0f, 1}, {89.0f, 1},
                                               {0.5f, 9}, {0.0f, 10}, {-50.0f, 10}, {150.0f, 10}};
    for (const auto& [points, rank] : ranks)
        EXPECT_EQ(query.getReactionRank(points), rank) << points;
    EXPECT_EQ(query.getMessage(kFriend, 0), 0);
    EXPECT_EQ(query.getMessage(kFriend, 10), 10);
    EXPECT_EQ(query.getMessage(kFriend, -1), -1);
    EXPECT_EQ(query.getMessage(kFriend, 11), -1);
    EXPECT_EQ(query.getMessage(-1, 3), -1) << "no friend: no message";
}

TEST_F(FriendQueryTest, ReturnGiftsNeedPointsAndTheGiftMarkAndDrawDownward) {
    EXPECT_FALSE(query.canReturnGift(-1));
    EXPECT_FALSE(query.canReturnGift(kFriend)) << "below the first gift's threshold";
    UserDataFriend::addPoints(kFriend, 20.0f, 0);
    EXPECT_FALSE(query.canReturnGift(kFriend)) << "not marked for gifts";

    // From the fifth gift down: every reached gift with percent 100 is drawn, the third's failed
    // draw stops the walk.
    EXPECT_EQ(query.rollReturnGift(kFriend, 100.0f), kReturnItems[3]);
    EXPECT_EQ(query.rollReturnGift(kFriend, 45.0f), kReturnItems[0]) << "gifts 2 then 1 drawn";
    EXPECT_EQ(query.rollReturnGift(kFriend, 19.0f), -1);

    int32_t picked = -7;
    EXPECT_EQ(query.pickReturnGift(picked), -1);
    EXPECT_EQ(picked, -7) << "no friend can give";

    // Marked for gifts (as a save gives it) and long past its last data: the friend can give, in
    // every part of the day but the night (day entry 3: time zone 5).
    ByteBuffer buffer;
    buildSectionRecord(buffer, "friend", [](UserDataBase& out) {
        uint8_t presented[kFriendCount] = {};
        presented[kFriend] = 1;
        out.writeArray("isPresented", presented, sizeof presented, 1);
    });
    UserDataFriend section;
    ASSERT_TRUE(readSection(section, buffer));
    UserDataFriend::addPoints(kFriend, 20.0f, 0);
    UserDataDate::setDay(10);
    ASSERT_TRUE(query.canReturnGift(kFriend));
    // The parts of the day as the gate and the bed set them: only the night (part 5) refuses.
    for (int32_t part = 0; part < UserDataDate::kTimeZoneCount; ++part) {
        SCOPED_TRACE(part);
        UserDataDate::setTimePart(part);
        picked = -7;
        const int32_t gift = query.pickReturnGift(picked);
        if (part == 5) {
            EXPECT_EQ(gift, -1);
            EXPECT_EQ(picked, -7);
        } else {
            EXPECT_EQ(picked, kFriend);
            EXPECT_EQ(gift, kReturnItems[0]) << "32 points reach the first gift, drawn at 100 percent";
        }
    }
}

} // namespace
