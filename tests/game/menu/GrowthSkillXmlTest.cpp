// The growth skill table over the demo party: the learned rule from the saved stat levels,
// prerequisites learned or reachable, the collected entries, the loading of the three files (one
// unreadable, one unparsable), the fragment slot count of a skill, and the growth skills a party
// member counts as available.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoDataTables.h"
#include "MenuDataTables.h"
#include "TableTestSupport.h"
#include "menu/FragmentUtil.h"
#include "menu/GrowthSkillXml.h"
#include "core/rules/SkillQueries.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataFragment.h"
#include "save/party/UserDataParty.h"

namespace {

std::string skillTag(int32_t skill) { return tabletest::tag(TagGroup::Skill, skill); }

// Skills of the entries below (none is in the demo party's own skill table).
constexpr int32_t kAttackTen = 300;    // needs attack 10
constexpr int32_t kNoRequirement = 301;  // no requirement attributes (all -1)
constexpr int32_t kAllZero = 302;      // all four requirements 0
constexpr int32_t kAfterAttack = 303;  // defence 3, after kAttackTen
constexpr int32_t kAfterUntaught = 304;  // support 2, after a skill no entry teaches
constexpr int32_t kUntaught = 305;

class GrowthSkillXmlTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        ASSERT_TRUE(writeDemoPartyTables(demoSink()));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        UserDataParty::reset();
        GrowthSkillTableRow attack, none, zero, after, untaught;
        attack.skill = skillTag(kAttackTen);
        attack.requirements = {10, 0, 0, 0};
        attack.fragmentSlots = 2;
        none.skill = skillTag(kNoRequirement);
        zero.skill = skillTag(kAllZero);
        zero.requirements = {0, 0, 0, 0};
        after.skill = skillTag(kAfterAttack);
        after.requirements = {-1, 3, -1, -1};
        after.prerequisites[0] = skillTag(kAttackTen);
        untaught.skill = skillTag(kAfterUntaught);
        untaught.requirements = {-1, -1, 2, -1};
        untaught.prerequisites[2] = skillTag(kUntaught);
        const std::string text = growthSkillTableXml({attack, none, zero, after, untaught}).text();
        ASSERT_TRUE(growth().convertText(0, text.data(), text.size()));
    }
    void TearDown() override {
        GrowthSkillXml::release();
        UserDataParty::reset();
        TableFileTest::TearDown();
    }
    static GrowthSkillXml& growth() { return *GrowthSkillXml::getInstance(); }
    static void setLevels(const GrowthLevels& levels) {
        for (int32_t stat = 0; stat < kGrowthStatCount; ++stat)
            UserDataParty::getMember(0)->setDistribution(levels[size_t(stat)], stat);
    }
    static std::vector<int32_t> collected(const GrowthLevels& levels, bool all) {
        std::vector<const GrowthSkillEntry*> entries;
        growth().collectEntries(entries, 0, levels, all);
        std::vector<int32_t> skills;
        for (const GrowthSkillEntry* entry : entries)
            skills.push_back(entry->skill);
        return skills;
    }
    static const GrowthSkillEntry& entryOf(int32_t skill) {
        for (const GrowthSkillEntry& entry : growth().getEntries(0))
            if (entry.skill == skill)
                return entry;
        ADD_FAILURE() << skill;
        return growth().getEntries(0).front();
    }
};

TEST_F(GrowthSkillXmlTest, ASkillIsLearnedOnceTheSavedLevelsMeetItsRequirements) {
    setLevels({9, 1, 1, 1});
    EXPECT_FALSE(growth().isSkillLearned(0, kAttackTen));
    EXPECT_TRUE(growth().isSkillLearned(0, kNoRequirement)) << "no requirement: learned from the start";
    EXPECT_TRUE(growth().isSkillLearned(0, kAllZero));
    EXPECT_FALSE(growth().isSkillLearned(0, -1));
    EXPECT_FALSE(growth().isSkillLearned(1, kNoRequirement)) << "another character's entries";
    setLevels({10, 1, 1, 1});
    EXPECT_TRUE(growth().isSkillLearned(0, kAttackTen));
    std::vector<int32_t> learned;
    growth().collectLearnedSkills(0, learned);
    EXPECT_EQ(learned, (std::vector<int32_t>{kAttackTen, kNoRequirement, kAllZero}));

    EXPECT_FALSE(GrowthSkillXml::hasNoRequirement(entryOf(kNoRequirement))) << "-1 is not 0";
    EXPECT_TRUE(GrowthSkillXml::hasNoRequirement(entryOf(kAllZero)));
    EXPECT_EQ(entryOf(kAttackTen).growthChara, 0);
    EXPECT_EQ(entryOf(kAttackTen).fragmentSlots, 2);
    EXPECT_EQ(growth().getFragmentSlots(0, kAttackTen), 2);
    EXPECT_EQ(growth().getFragmentSlots(0, kUntaught), -1);
    EXPECT_TRUE(growth().getEntries(3).empty());
}

TEST_F(GrowthSkillXmlTest, TheMembersAvailableSkillsTakeOnlyTheLearnedGrowthSkills) {
    const PartyMember& member = *UserDataParty::getMember(0);
    struct Case {
        GrowthLevels levels;
        std::vector<int32_t> growthSkills;
    };
    const Case cases[] = {
        {{9, 1, 1, 1}, {kNoRequirement, kAllZero}},
        {{10, 3, 2, 0}, {kAttackTen, kNoRequirement, kAllZero, kAfterAttack, kAfterUntaught}},
    };
    for (const Case& c : cases) {
        setLevels(c.levels); // also moves the member's level, and with it the party table's part
        installGrowthServices(false);
        std::vector<int32_t> expected{-5};
        member.collectAvailableSkills(expected); // without the growth data: the party table's skills
        ASSERT_GT(expected.size(), 1u);
        expected.insert(expected.end(), c.growthSkills.begin(), c.growthSkills.end());
        installGrowthServices(true);
        std::vector<int32_t> available{-5};
        member.collectAvailableSkills(available);
        installGrowthServices(false);
        EXPECT_EQ(available, expected) << c.levels[0];
    }
}

TEST_F(GrowthSkillXmlTest, PrerequisitesAreLearnedOrReachableAndTheCollectionFollowsThem) {
    setLevels({1, 1, 1, 1});
    const GrowthSkillEntry& after = entryOf(kAfterAttack);
    const GrowthSkillEntry& untaught = entryOf(kAfterUntaught);
    EXPECT_FALSE(growth().arePrerequisitesLearned(0, after));
    EXPECT_FALSE(growth().arePrerequisitesReachable(0, after, {9, 5, 5, 5}));
    EXPECT_TRUE(growth().arePrerequisitesReachable(0, after, {10, 0, 0, 0}));
    // A prerequisite no entry teaches never blocks reaching, but is never learned either.
    EXPECT_TRUE(growth().arePrerequisitesReachable(0, untaught, {0, 0, 0, 0}));
    EXPECT_FALSE(growth().arePrerequisitesLearned(0, untaught));

    struct Case {
        GrowthLevels levels;
        bool all;
        std::vector<int32_t> skills;
    };
    const Case cases[] = {
        // Everything still to learn whose prerequisites allow it; the all-zero entry never.
        {{1, 1, 1, 1}, true, {kAttackTen, kAfterUntaught}},
        {{10, 1, 1, 1}, true, {kAttackTen, kAfterAttack, kAfterUntaught}},
        // What the proposed levels would teach.
        {{10, 3, 2, 1}, false, {kAttackTen, kAfterAttack, kAfterUntaught}},
        {{9, 3, 1, 1}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collected(c.levels, c.all), c.skills) << c.levels[0] << c.levels[1] << c.all;
    setLevels({10, 1, 1, 1});
    EXPECT_EQ(collected({10, 3, 1, 1}, false), std::vector<int32_t>{kAfterAttack}) << "learned skills are left out";
}

TEST_F(GrowthSkillXmlTest, AnUnreadableFileIsSkippedAndAnUnparsableOneFailsTheLoad) {
    const std::string first = GrowthSkillXml::filePath(0);
    ASSERT_EQ(first.rfind("Saves/Growth/growth_skill_", 0), 0u) << first;
    EXPECT_EQ(first.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::string("Saves/Growth/growth_skill_").size()), std::string::npos) << "a lower-case name: " << first;
    EXPECT_TRUE(GrowthSkillXml::filePath(3).empty());
    GrowthSkillTableRow row;
    row.skill = skillTag(310);
    row.requirements = {5, -1, -1, -1};
    writeTable(first, growthSkillTableXml({row, row}));
    writeTable(GrowthSkillXml::filePath(2), growthSkillTableXml({row}));
    // File 1 is missing: skipped, character 1 keeps nothing.
    ASSERT_TRUE(growth().load());
    EXPECT_EQ(growth().getEntries(0).size(), 2u);
    EXPECT_TRUE(growth().getEntries(1).empty());
    EXPECT_EQ(growth().getEntries(2).size(), 1u);
    EXPECT_EQ(growth().getEntries(2)[0].growthChara, 2);

    // File 0 does not parse: the load fails, character 0 has no entries and file 2 is not
    // converted again (its old entries stay).
    writeTableText(first, "<Root><G skill_tag=\"x\"></Root>");
    writeTable(GrowthSkillXml::filePath(2), growthSkillTableXml({row, row, row}));
    EXPECT_FALSE(growth().load());
    EXPECT_TRUE(growth().getEntries(0).empty());
    EXPECT_EQ(growth().getEntries(2).size(), 1u);
}

TEST_F(GrowthSkillXmlTest, TheSlotCountComesFromThePartyTableThenTheGrowthTable) {
    // The demo party's own skill k of member 0 is skill k with 1 + k % 3 slots.
    EXPECT_EQ(FragmentUtil::getSlotCount(0, 0), 1);
    EXPECT_EQ(FragmentUtil::getSlotCount(0, 2), 3);
    EXPECT_EQ(FragmentUtil::getSlotCount(0, kAttackTen), 2);
    EXPECT_EQ(FragmentUtil::getSlotCount(0, kUntaught), 0) << "listed by neither table";
    EXPECT_EQ(FragmentUtil::getSlotCount(1, kAttackTen), 0) << "another member's growth table";
}

TEST_F(GrowthSkillXmlTest, FragmentsLeaveSkillsTheMemberHasNotLearned) {
    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(SkillData::getInstance()->loadAll());
    UserDataFragment::reset();
    PartyMember& member = *UserDataParty::getMember(0);
    member.rebuildSkillLists();
    // Of the member's own skills, the first is learned at level 1 and the fourth only by events.
    const int32_t learned = member.getSkillIdAt(0);
    const int32_t unlearned = member.getSkillIdAt(3);
    ASSERT_TRUE(member.isSkillUsable(0));
    ASSERT_FALSE(member.isSkillUsable(3));
    ASSERT_NE(getSkillTarget(unlearned), 0);
    FragmentUtil::attach(-1, 4, member.getCharaId(), learned, 0);
    FragmentUtil::attach(-1, 5, member.getCharaId(), unlearned, 1);
    FragmentUtil::detachUnlearnedFragments(member);
    EXPECT_EQ(FragmentUtil::getSkill(4), learned);
    EXPECT_EQ(FragmentUtil::getSkill(5), -1);
    EXPECT_EQ(FragmentUtil::getOwner(5), -1);
    UserDataFragment::reset();
}

} // namespace
