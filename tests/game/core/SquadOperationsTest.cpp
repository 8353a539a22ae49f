// Squad operations by place over the demo party tables (members 0, 1 and 2 are characters 0, 1
// and 2), and the party member's skill cost for the lead.
#include <gtest/gtest.h>

#include <memory>

#include "DemoDataTables.h"
#include "PackArchiveTestSupport.h"
#include "core/PartySkillQueries.h"
#include "core/SquadOperations.h"
#include "data/DataFileSystem.h"
#include "data/FriendData.h"
#include "data/LocalizedPath.h"
#include "data/PartyData.h"
#include "save/GameSaveSections.h"
#include "save/UserDataBonus.h"
#include "save/UserDataEvent.h"
#include "save/UserDataParty.h"

namespace {

// The tests here write the demo party tables to a folder, load them through the data file system,
// and run squad edits on the shared party state. SetUp has to go in order: file access is
// installed before the tables are written and loaded, and the game sections are reset once the
// tables are in. The lead flag is set after that reset, so each test starts with member 0 leading.
class SquadOperationsTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(kLanguageEnglish);
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeDemoPartyTables(sink));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        setGameDataLoaded(true);
        resetGameSections(true);
        UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 0); // member 0 leads
    }
    // The table singletons outlive a test unless released, so both go before the file access they
    // loaded through is taken down.
    void TearDown() override {
        PartyData::releaseInstance();
        FriendData::releaseInstance(); // the new-game reset asked it for the friends' limits
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }
};

TEST_F(SquadOperationsTest, PlacesAreReadCollectedAndSwapped) {
    EXPECT_EQ(UserDataParty::getLeadSlot(), 0);
    UserDataParty::joinSquad(2);
    UserDataParty::joinSquad(1);
    UserDataParty::joinSquad(0);
    UserDataParty::leaveSquad(1); // squad 2, 0, -1
    // A swap may involve an empty place: the -1 moves to the middle and member 0 to the last
    // place, leaving a gap that the queries below must cope with.
    SquadOperations::swapSquadPlaces(1, 2); // squad 2, -1, 0
    EXPECT_EQ(SquadOperations::getSquadSlot(3), -1);
    EXPECT_EQ(SquadOperations::getSquadSlot(2), 0);

    std::vector<int32_t> slots;
    SquadOperations::collectSquadSlots(slots);
    EXPECT_EQ(slots, (std::vector<int32_t>{2, 0}));
    slots.clear();
    SquadOperations::collectSquadSlotsExceptLead(slots);
    EXPECT_EQ(slots, (std::vector<int32_t>{2}));
    // Unlike the collected lists, this array keeps the places: the gap comes back as a null
    // pointer, so callers must check each entry.
    PartyMember* members[3];
    SquadOperations::getSquadMembers(members);
    EXPECT_EQ(members[0], UserDataParty::getMember(2));
    EXPECT_EQ(members[1], nullptr);
    EXPECT_EQ(members[2], UserDataParty::getMember(0));

    SquadOperations::swapSquadPlaces(0, 2);
    int32_t squad[3];
    SquadOperations::copySquad(squad);
    EXPECT_EQ(squad[0], 0);
    EXPECT_EQ(squad[1], -1);
    EXPECT_EQ(squad[2], 2);
    // Place 3 is past the end, so the swap is refused and place 0 keeps member 0.
    SquadOperations::swapSquadPlaces(0, 3);
    SquadOperations::copySquad(squad);
    EXPECT_EQ(squad[0], 0);
}

TEST_F(SquadOperationsTest, ReviveRaisesOnlySquadMembersAndAveragesLevels) {
    UserDataParty::joinSquad(0);
    UserDataParty::getMember(0)->setLevel(10);
    UserDataParty::getMember(1)->setLevel(30);
    // Current hit points of 0 are stored as the file or a battle leaves them.
    UserDataParty::getMember(0)->setParam(0, 0);
    UserDataParty::getMember(1)->setParam(0, 0);
    SquadOperations::reviveSquad();
    EXPECT_EQ(UserDataParty::getMember(0)->getParam(0), 1);
    EXPECT_EQ(SquadOperations::getSquadAverageLevel(), 10);
    UserDataParty::joinSquad(1);
    // Both members count now: (10 + 30) / 2 = 20.
    EXPECT_EQ(SquadOperations::getSquadAverageLevel(), 20);
    UserDataParty::leaveSquad(1);
    UserDataParty::keepOnlyLead();
    UserDataParty::leaveSquad(0);
    SquadOperations::restoreSquadHpMp();
    // The restore brings param 0 up to param 59, from the 1 that the revive left.
    EXPECT_EQ(UserDataParty::getMember(0)->getParam(0), UserDataParty::getMember(0)->getParam(59));
}

} // namespace
