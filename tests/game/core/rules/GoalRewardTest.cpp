// Goal rewards over fixture reward records: the entry kinds that change the save data, the
// kinds that do nothing, nested records with their own follow-up and the stop on a record still
// being applied, and the hit-point gain added again after every later entry.
#include "core/rules/GoalReward.h"

#include <gtest/gtest.h>

#include "PeripheralTables.h"
#include "TableTestSupport.h"
#include "data/items/BonusData.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataBonus.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"

namespace {

// Slot 0's character tag. The three members get tags 3, 4 and 5, so a lead flag of 3 picks slot 0.
constexpr int32_t kLeadChara = 3;

// One entry as the tests write it: a kind and three parameters. Those left out are -1, so {21, 50}
// stands for 50, -1, -1.
struct GoalRewardRow {
    int32_t kind;
    int32_t a;
    int32_t b = -1;
    int32_t c = -1;
};

class GoalRewardTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        tabletest::TableFileTest::SetUp();
        // The party tables with three members and zero base stats.
        TableXml party, skills, general, support, params, growth, supportParams;
        for (int32_t member = 0; member < 3; ++member)
            party.row().set("charaTag", demoTagName(TagGroup::Chara, kLeadChara + member));
        skills.row().set("skillTag", demoTagName(TagGroup::Skill, 5)).set("lv", 1);
        general.row().set("skillTag", demoTagName(TagGroup::Skill, 30)).set("lv", 1);
        support.row().set("charaTag", demoTagName(TagGroup::Chara, 20));
        // One zero row for each level from 1 to 99, so that stats come only from the permanent
        // values set below.
        for (int32_t level = 1; level <= 99; ++level)
            params.row().set("param00", 0);
        for (int32_t rank = 0; rank < 30; ++rank)
            growth.row().set("growth00", 0);
        supportParams.row().set("param0000", 1);
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable("Saves/party/party_data.xml", party.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/party_skill.xml", skills.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/party_general_skill.xml", general.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/support_data.xml", support.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/party_param.xml", params.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/growth_param.xml", growth.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/support_param.xml", supportParams.text(), true));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        for (int32_t slot = 0; slot < 3; ++slot)
            UserDataParty::getMember(slot)->init(slot);
        UserDataEvent::reset();
        // Must follow the reset, which would otherwise undo it, and come before the lead slot is
        // looked up.
        UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, kLeadChara);
        UserDataMoney::reset();
        UserDataBonus::reset();
        clearBonusValues();
        lead = UserDataParty::getMember(UserDataParty::getLeadSlot());
        ASSERT_NE(lead, nullptr);
        // A maximum of 500 hit points and 40 skill points.
        lead->setParam(PartyMember::kPermanentOffset + 0, 500);
        lead->setParam(PartyMember::kPermanentOffset + 1, 40);
        // Carries the permanent values into the maxima. With zero base stats the 500 arrives
        // unchanged in parameter 59, which the assertion checks before any test relies on it.
        lead->recalcParams();
        ASSERT_EQ(lead->getParam(59), 500);
        // Current hit points start far below the maximum, so several gains fit before the cap
        // hides them.
        lead->setParam(0, 10);
        lead->setParam(1, 0);
    }
    void TearDown() override {
        // Drops the records this test loaded, since each test writes a table of its own.
        BonusData::releaseInstance();
        UserDataParty::reset();
        tabletest::TableFileTest::TearDown();
    }
    // Records 0.. with up to five entries each.
    void records(const std::vector<std::vector<GoalRewardRow>>& rows) {
        // A record's position in the list is the number later passed to applyGoalReward.
        std::vector<BonusRecord> table(rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t e = 0; e < rows[r].size(); ++e) {
                table[r].entries[e].kind = rows[r][e].kind;
                table[r].entries[e].param[0] = rows[r][e].a;
                table[r].entries[e].param[1] = rows[r][e].b;
                table[r].entries[e].param[2] = rows[r][e].c;
            }
        ASSERT_TRUE(writeBonusTable(demoSink(), table));
        ASSERT_TRUE(BonusData::getInstance()->loadAll());
    }

    // Points at the party's own member, so the tests see directly what a reward changes.
    PartyMember* lead = nullptr;
};

TEST_F(GoalRewardTest, EntryKindsChangeTheirSaveData) {
    records({{{0, 500000}, {3, 20, 6}, {4, 20, 2}, {1, 40}, {6, 100}},
             {{7, -5}, {12, 3}, {15, 4}, {23, 7}, {52, 8}},
             {{57, 1}, {59, 2}, {22, 15}, {2, 40}, {8, 4}},
             {{8, 100}, {20, 0}, {20, 0}, {20, 0}, {6, 9}}});
    // 700000 plus the reward of 500000 would be 1200000, so the result shows the cap of 999999.
    UserDataMoney::setMoney(700000);
    applyGoalReward(0);
    EXPECT_EQ(UserDataMoney::getMoney(), 999999);
    // Kind 4 adds its 2 to the 6 that kind 3 left in flag 20.
    EXPECT_EQ(UserDataEvent::getFlagValue(20), 8);
    EXPECT_TRUE(UserDataEvent::isExecuted(40));
    EXPECT_EQ(UserDataBonus::getBattleExp(), 100);

    // Starts at 2 so that a skipped entry would show: 2 - 5 is -3, which is stored as 0.
    UserDataBonus::setMixExp(2);
    applyGoalReward(1);
    EXPECT_EQ(UserDataBonus::getMixExp(), 0) << "clamped at 0";
    EXPECT_EQ(getBonusValue(1), 3);
    EXPECT_EQ(getBonusValue(3), 4);
    EXPECT_EQ(getBonusValue(6), 7);
    EXPECT_EQ(getBonusValue(35), 8);

    applyGoalReward(2);
    EXPECT_EQ(getBonusValue(39), 1);
    EXPECT_EQ(getBonusValue(41), 2);
    EXPECT_EQ(getBonusValue(5), 15);
    // Record 0 marked event 40 as executed and kind 2 clears it again, so the records must be
    // applied in this order.
    EXPECT_FALSE(UserDataEvent::isExecuted(40));
    // The gain of 15 is the third of five entries, so it is added after entries three, four and
    // five: 45, cut to 40.
    EXPECT_EQ(lead->getParam(1), 40) << "the skill-point gain, added after three entries, capped at 40";
    // Type 8 raises only the growth points of all three members; 100 is capped at 30.
    EXPECT_EQ(UserDataParty::getMember(2)->getGrowthPoints(), 4);
    applyGoalReward(3);
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(UserDataParty::getMember(slot)->getGrowthPoints(), 30) << slot;
    // Type 20 reads entry 4 (the battle experience entry, 9) into bonus value 4; entries past the
    // record count 0.
    EXPECT_EQ(getBonusValue(4), 9 * 3);
    EXPECT_EQ(getBonusValue(13), 0);
}

TEST_F(GoalRewardTest, KindsWithoutAnEffectChangeNothing) {
    std::vector<std::vector<GoalRewardRow>> rows;
    // Each kind gets its own record with 5 in every parameter, so a stray effect would show up as
    // a changed amount, bonus value or flag 5.
    for (int32_t kind : {10, 11, 13, 14, 16, 17, 18, 19, 53, 54, 55, 61, 63, -1})
        rows.push_back({{kind, 5, 5, 5}});
    records(rows);
    UserDataMoney::setMoney(100);
    for (size_t r = 0; r < rows.size(); ++r)
        applyGoalReward(int32_t(r));
    // The numbers just outside the table, -1 and the record count, must be ignored as well.
    applyGoalReward(-1);
    applyGoalReward(int32_t(rows.size()));
    EXPECT_EQ(UserDataMoney::getMoney(), 100);
    for (int32_t i = 0; i < kBonusValueCount; ++i)
        ASSERT_EQ(getBonusValue(i), 0) << i;
    EXPECT_EQ(UserDataEvent::getFlagValue(5), 0);
    EXPECT_EQ(lead->getParam(0), 10);
}

TEST_F(GoalRewardTest, HitPointGainIsAddedAgainAfterEveryLaterEntry) {
    // The gain of 50 is added after each of the five entries: 10 becomes 260; in the last
    // position it is added once.
    records({{{21, 50}}, {{10, 0}, {10, 0}, {10, 0}, {10, 0}, {21, 50}}});
    applyGoalReward(0);
    EXPECT_EQ(lead->getParam(0), 260);
    EXPECT_EQ(getBonusValue(4), 50);
    // Back to 10 so that the second record is measured alone. Its result of 60 also shows that the
    // 50 from the first call is not carried over.
    lead->setParam(0, 10);
    applyGoalReward(1);
    EXPECT_EQ(lead->getParam(0), 60);
    // The first addition already reaches 530 and is cut to 500; the four after it change nothing.
    lead->setParam(0, 480);
    applyGoalReward(0);
    EXPECT_EQ(lead->getParam(0), 500) << "capped at the maximum";
}

TEST_F(GoalRewardTest, NestedRecordsApplyWithTheirOwnFollowUpAndStopOnRecordsInProgress) {
    // The parameters of kind 9 are record numbers, with -1 for none. Record 0 only passes on to
    // record 3, while records 1 and 2 name each other.
    records({{{9, 3, -1, -1}},
             {{9, 1, 2, -1}, {0, 1}},
             {{9, 1, -1, -1}, {0, 10}},
             {{21, 50}, {0, 100}}});
    applyGoalReward(0);
    EXPECT_EQ(UserDataMoney::getMoney(), UserDataMoney::kStartMoney + 100);
    // Were record 0 to repeat the nested gain after its own entries, the total would pass the
    // maximum and read 500 instead of 260.
    EXPECT_EQ(lead->getParam(0), 260) << "record 3 adds its gain after each of its five entries, record 0 none";
    // Record 1 names itself and record 2, which names record 1 again: each applies once.
    UserDataMoney::setMoney(0);
    // Record 1 skips itself, then runs record 2, which skips record 1 and adds 10; back in record
    // 1 the last 1 makes 11. Without the stop the two would call each other endlessly.
    applyGoalReward(1);
    EXPECT_EQ(UserDataMoney::getMoney(), 11);
}

} // namespace
