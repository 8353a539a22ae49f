// The skill table over a written skill file: texts, macro lines, types and action parameters.
#include <gtest/gtest.h>

#include "DemoDataTables.h"
#include "MenuDataTables.h"
#include "../TableTestSupport.h"

using namespace tabletest;

namespace {

using SkillDataTest = TableFileTest;

TEST_F(SkillDataTest, RowsBecomeRecordsByPosition) {
    TableXml xml;
    xml.row().set("debug_name", "slash").set("wt", 30).set("cost", 5).set("macro", "strike\nrecover")
        .set("type", "TYPE_DEF").set("target", tag(TagGroup::SkillTarget, 2)).set("rankup", tag(TagGroup::Skill, 7))
        .set("se", tag(TagGroup::Se, 12)).set("act_tag_1", tag(TagGroup::Act, 4)).set("lv_01", 3)
        .set("param_min_0_0", "-25").set("param_max_0_0", tag(TagGroup::Se, 9)).set("param_min_1_1", "");
    xml.row().set("name_id", "").set("type", "type_atk").set("macro", "last\n");
    xml.row();
    writeTable(SkillData::kPath, xml);

    SkillData* skills = SkillData::getInstance();
    ASSERT_TRUE(skills->loadAll());
    ASSERT_EQ(skills->getCount(), 3);
    const SkillRecord& slash = *skills->getSkill(0);
    EXPECT_EQ(slash.debugName, "slash");
    EXPECT_EQ(slash.nameId, -1);
    EXPECT_EQ(slash.comment, -1);
    EXPECT_EQ(slash.wt, 30);
    EXPECT_EQ(slash.target, 2);
    EXPECT_EQ(slash.rankup, 7);
    EXPECT_EQ(slash.se, 12);
    EXPECT_EQ(slash.type, SKILL_TYPE_DEF);
    EXPECT_EQ(slash.macro, (std::vector<std::string>{"strike", "recover"}));
    EXPECT_EQ(slash.actions[0].paramMin0, -25);
    EXPECT_EQ(slash.actions[0].paramMax0, 9);  // a sound name resolves to its SE_ value
    EXPECT_EQ(slash.actions[0].paramMin1, -1);
    EXPECT_EQ(slash.actions[1].act, 4);
    EXPECT_EQ(slash.actions[1].lv, 3);
    EXPECT_EQ(slash.actions[0].act, -1);

    const SkillRecord& lower = *skills->getSkill(1);
    EXPECT_EQ(lower.type, -1);  // type names are compared exactly
    EXPECT_EQ(lower.macro, (std::vector<std::string>{"last", ""}));
    EXPECT_EQ(skills->getSkill(2)->macro, std::vector<std::string>{""});
    EXPECT_EQ(skills->getSkill(3), nullptr);
    EXPECT_EQ(skills->getSkill(-1), nullptr);
}

TEST_F(SkillDataTest, AMissingOrBrokenFileLeavesTheTableAsItWas) {
    SkillData* skills = SkillData::getInstance();
    EXPECT_FALSE(skills->loadAll());
    EXPECT_EQ(skills->getSkill(0), nullptr);

    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(skills->loadAll());
    const int32_t count = skills->getCount();
    EXPECT_EQ(count, demoGrowthSkill(2, kDemoGrowthSkillsPerMember - 1) + 1) << "on to the growth screen's skills";
    EXPECT_EQ(skills->getSkill(0)->rankup, 1);
    // The party's skills (eight a member, and the two general ones) carry the action names the
    // battle's skill list shows.
    for (int32_t s = 0; s < 24; ++s)
        EXPECT_EQ(skills->getSkill(s)->nameId, 0x90001 + 0x11 * (s / 8) + s % 8) << s;
    EXPECT_EQ(skills->getSkill(30)->nameId, 0x9006D);
    EXPECT_EQ(skills->getSkill(31)->nameId, 0x9006E);
    // The skills the growth files teach have names and explanations of their own and the type of
    // their growth stat; member 1's first one, say.
    const SkillRecord* growth = skills->getSkill(demoGrowthSkill(1, 0));
    ASSERT_NE(growth, nullptr);
    EXPECT_EQ(growth->nameId, 0x9001A);
    EXPECT_EQ(growth->comment, 0xA0018);
    EXPECT_EQ(growth->type, kDemoGrowthSkillStats[0]);
    EXPECT_EQ(skills->getSkill(demoGrowthSkill(2, 5))->type, kDemoGrowthSkillStats[5]);

    writeTableText(SkillData::kPath, "<root><row wt=\"1\"></root>");
    EXPECT_FALSE(skills->loadAll());
    EXPECT_EQ(skills->getCount(), count);
    // A second good load rebuilds the table from scratch.
    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(skills->loadAll());
    EXPECT_EQ(skills->getCount(), count);
}

} // namespace
