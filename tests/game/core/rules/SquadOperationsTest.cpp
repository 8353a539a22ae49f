// Squad operations by place over the demo party tables (members 0, 1 and 2 are characters 0, 1
// and 2; member 0's skill table holds skills 0 to 3, learnt at levels 1, 7, 13 and by events), the
// party member's skill cost for the lead and the attribute effects of its skills.
#include <gtest/gtest.h>

#include <memory>

#include "DemoDataTables.h"
#include "DemoTableNames.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "TableXml.h"
#include "core/rules/PartySkillQueries.h"
#include "core/rules/SquadOperations.h"
#include "data/files/DataFileSystem.h"
#include "data/story/FriendData.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/battle/PartyData.h"
#include "data/battle/SkillData.h"
#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataBonus.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"

namespace {

constexpr int32_t kAddAttribute = 191;
constexpr int32_t kResistPoison = 171;
constexpr int32_t kResistSleep = 172;

class SquadOperationsTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeDemoPartyTables(sink));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        setGameDataLoaded(true);
        resetGameSections(true);
        UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 0); // member 0 leads
    }
    void TearDown() override {
        SkillData::releaseInstance();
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
    SquadOperations::swapSquadPlaces(1, 2); // squad 2, -1, 0
    EXPECT_EQ(SquadOperations::getSquadSlot(3), -1);
    EXPECT_EQ(SquadOperations::getSquadSlot(2), 0);

    std::vector<int32_t> slots;
    SquadOperations::collectSquadSlots(slots);
    EXPECT_EQ(slots, (std::vector<int32_t>{2, 0}));
    slots.clear();
    SquadOperations::collectSquadSlotsExceptLead(slots);
    EXPECT_EQ(slots, (std::vector<int32_t>{2}));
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
    EXPECT_EQ(SquadOperations::getSquadAverageLevel(), 20);
    UserDataParty::leaveSquad(1);
    UserDataParty::keepOnlyLead();
    UserDataParty::leaveSquad(0);
    SquadOperations::restoreSquadHpMp();
    EXPECT_EQ(UserDataParty::getMember(0)->getParam(0), UserDataParty::getMember(0)->getParam(59));
}

TEST_F(SquadOperationsTest, UsableSelfSkillsGiveTheirAttributeEffects) {
    // Skill: target kind, then each effect's action and first-range maximum.
    struct SkillRow {
        int32_t target, act0, max0, act1, max1;
    };
    const SkillRow rows[] = {
        {0, kAddAttribute, 12, kResistPoison, 0},      // modifier 12 (kind 0, factor 1.5)
        {0, kAddAttribute, 11, kAddAttribute, 3},      // modifier 11 (kind 0, 0.5) and kind 3
        {1, kAddAttribute, 13, kResistSleep, 0},       // acts on others
        {0, kAddAttribute, 6, -1, 0},                  // learnt by events only
    };
    TableXml skills;
    for (const SkillRow& row : rows) {
        skills.row().set("target", demoTagName(TagGroup::SkillTarget, row.target));
        const int32_t acts[2] = {row.act0, row.act1};
        const int32_t maxima[2] = {row.max0, row.max1};
        for (int e = 0; e < 2; ++e)
            skills.set("act_tag_" + std::to_string(e), acts[e] >= 0 ? demoTagName(TagGroup::Act, acts[e]) : "")
                .set("param_min_" + std::to_string(e) + "_0", "0")
                .set("param_max_" + std::to_string(e) + "_0", std::to_string(maxima[e]));
    }
    FolderTableSink sink(m_folder, {"Saves_EN"});
    ASSERT_TRUE(sink.addTable(SkillData::kPath, skills.text(), true));
    ASSERT_TRUE(SkillData::getInstance()->loadAll());
    PartyMember& member = *UserDataParty::getMember(0);
    ASSERT_EQ(member.getSkillIdAt(0), 0);

    using List = std::vector<int32_t>;
    auto collected = [&](void (*collect)(const PartyMember&, List&)) {
        List list;
        collect(member, list);
        return list;
    };
    // Level 1: only skill 0 is learnt.
    EXPECT_EQ(collected(&PartySkillQueries::collectSkillEffects), (List{12}));
    EXPECT_EQ(collected(&PartySkillQueries::collectSkillEffectsSmall), (List{}));
    EXPECT_EQ(collected(&PartySkillQueries::collectEffectPackNumbers), (List{2})); // resistance slot of 12
    List modifiers, resists;
    PartySkillQueries::splitSkillEffects(member, modifiers, resists);
    EXPECT_EQ(modifiers, (List{12}));
    EXPECT_EQ(resists, (List{kResistPoison}));

    // Level 13: skill 1's modifier of the same first kind has the lower factor and takes 12's place.
    member.setLevel(13);
    EXPECT_EQ(collected(&PartySkillQueries::collectSkillEffects), (List{11}));
    EXPECT_EQ(collected(&PartySkillQueries::collectSkillEffectsSmall), (List{3}));
    EXPECT_EQ(collected(&PartySkillQueries::collectEffectPackNumbers), (List{1}));
    modifiers.clear();
    resists = {kResistPoison};
    PartySkillQueries::splitSkillEffects(member, modifiers, resists);
    EXPECT_EQ(modifiers, (List{11}));
    EXPECT_EQ(resists, (List{kResistPoison}));

    // The growth data's modifiers follow the skills'.
    saveServices().addGrowthEffects = [](int32_t, List& list) { list.push_back(20); };
    EXPECT_EQ(collected(&PartySkillQueries::collectSkillEffects), (List{11, 20}));
    saveServices().addGrowthEffects = nullptr;
}

} // namespace
