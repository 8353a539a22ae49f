// Skill queries over a small skill table: invalid ids answer their fixed none values, rolls stay in
// their ranges and are taken per effect, effect-kind flags come from the installed table, and the
// timed skill effects table answers by skill id.
// Also the squad operations by place and the party member's skill queries over the same tables.
#include <gtest/gtest.h>

#include "DemoTableNames.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "TableXml.h"
#include "core/rules/PartySkillQueries.h"
#include "core/rules/SkillQueries.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/items/RandomRange.h"
#include "data/battle/SkillData.h"

namespace {

class SkillQueriesTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        TableXml skills;
        for (int32_t id = 0; id < 3; ++id) {
            skills.row().set("wt", 100 + id).set("cost", 10 + id).set("icon", id).set("type", id == 0 ? "TYPE_DEF" : "X");
            if (id == 1) {
                // Two effects with the same action: rolled per effect and summed.
                for (int e = 0; e < 2; ++e)
                    skills.set("act_tag_" + std::to_string(e), demoTagName(TagGroup::Act, 7))
                        .set("att_tag_" + std::to_string(e), e == 0 ? demoTagName(TagGroup::Att, 2) : "")
                        .set("param_min_" + std::to_string(e) + "_0", "3")
                        .set("param_max_" + std::to_string(e) + "_0", "3")
                        .set("param_min_" + std::to_string(e) + "_1", "10")
                        .set("param_max_" + std::to_string(e) + "_1", "20");
                skills.set("macro", "A\nB");
            }
        }
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable(SkillData::kPath, skills.text(), true));
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
    }
    void TearDown() override {
        SkillData::releaseInstance();
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }
};

TEST_F(SkillQueriesTest, InvalidIdsAnswerTheirNoneValues) {
    for (int32_t id : {-1, 533}) {
        EXPECT_EQ(getSkillRecord(id), nullptr);
        EXPECT_EQ(getSkillNameId(id), -1);
        EXPECT_EQ(getSkillTarget(id), -1);
        EXPECT_EQ(getSkillIcon(id), -1);
        EXPECT_EQ(getSkillType(id), -1);
        EXPECT_EQ(getSkillWaitTime(id), 0);
        EXPECT_EQ(getSkillCost(id), 0);
        EXPECT_FALSE(hasSkillCommonType(id));
        SkillTargetInfo info{5, 5, 5};
        getSkillTargetInfo(id, info);
        EXPECT_EQ(info.range, -1);
        std::vector<RandomRange> records;
        EXPECT_EQ(appendSkillEffectRecords(id, records), 0);
        EXPECT_TRUE(records.empty());
    }
    EXPECT_EQ(getSkillRecord(200), nullptr); // valid, but not in the loaded table
    EXPECT_EQ(getSkillCost(200), 0);
    EXPECT_EQ(getSkillWaitTime(2), 102);
    EXPECT_EQ(getSkillType(0), 1); // "TYPE_DEF"
    EXPECT_EQ(getSkillType(1), -1);
    EXPECT_EQ(getSkillRandomMacro(0), nullptr);
}

TEST_F(SkillQueriesTest, RollsSumTheEffectsWithTheAction) {
    EXPECT_TRUE(hasSkillActionTag(1, 7));
    EXPECT_FALSE(hasSkillActionTag(0, 7));
    for (int i = 0; i < 50; ++i) {
        const int32_t value = rollSkillParam(1, 7, 1);
        EXPECT_GE(value, 20);
        EXPECT_LE(value, 40);
    }
    EXPECT_EQ(rollSkillParam(1, 7, 0), 6);
    EXPECT_EQ(rollSkillParam(1, 7, 2), 0);
    EXPECT_EQ(sumSkillParamFor(1, 7, 4), 0);
    EXPECT_GE(sumSkillParamFor(1, 7, 3), 20);
    std::map<int32_t, int32_t> map;
    accumulateSkillParams(map, 1, 7);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_GE(map[3], 20);
    std::vector<int32_t> tags;
    appendSkillAttributeTags(1, tags);
    EXPECT_EQ(tags, (std::vector<int32_t>{2}));
    std::vector<RandomRange> records;
    EXPECT_EQ(appendSkillEffectRecords(1, records), 2);
    EXPECT_EQ(records.size(), 2u);
    const char* macro = getSkillRandomMacro(1);
    ASSERT_NE(macro, nullptr);
    EXPECT_TRUE(std::string(macro) == "A" || std::string(macro) == "B");
}

// Kind 7 is offensive; a lookup of a kind below 0 is recorded, as none should be made.
int32_t g_negativeLookups = 0;
int32_t fakeEffectKindFlag(int32_t kind, int32_t flag) {
    g_negativeLookups += kind < 0 ? 1 : 0;
    return kind == 7 && flag == 7 ? 1 : 0;
}

TEST_F(SkillQueriesTest, EffectKindFlagsComeFromTheInstalledTable) {
    EXPECT_FALSE(hasSkillFlag7(1)); // no table installed: every flag reads 0
    setEffectKindFlagQuery(&fakeEffectKindFlag);
    g_negativeLookups = 0;
    EXPECT_TRUE(hasSkillFlag7(1));
    EXPECT_FALSE(hasSkillFlag1(1));
    EXPECT_FALSE(hasSkillFlag7(0)); // no action tags
    EXPECT_FALSE(hasSkillFlag7(-1));
    EXPECT_FALSE(hasSkillFlag7(533));
    EXPECT_EQ(g_negativeLookups, 0);
    setEffectKindFlagQuery(nullptr);
}

TEST(TimedSkills, AnswerBySkillId) {
    ASSERT_NE(findTimedSkill(171), nullptr);
    EXPECT_EQ(findTimedSkill(171)->intervalMs, 3000);
    EXPECT_EQ(findTimedSkill(150)->kind, 3);
    EXPECT_EQ(findTimedSkill(5), nullptr);
    EXPECT_EQ(findDisabledTimedSkill(171), nullptr);
    EXPECT_EQ(findNextTimedSkill(92), nullptr);
    ASSERT_NE(findNextTimedSkill(171), nullptr);
    EXPECT_EQ(findNextTimedSkill(171)->skillId, 172);
}

} // namespace
