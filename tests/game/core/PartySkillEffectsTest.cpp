// The small attribute effects a party member's usable self-targeted skills add, over the demo party
// tables (member 0's table holds skills 0 to 3, learnt at levels 1, 7, 13 and by events).
#include <gtest/gtest.h>

#include "DemoDataTables.h"
#include "DemoTableNames.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "TableXml.h"
#include "core/PartySkillQueries.h"
#include "data/DataFileSystem.h"
#include "data/FriendData.h"
#include "data/LocalizedPath.h"
#include "data/PartyData.h"
#include "data/SkillData.h"
#include "save/GameSaveSections.h"
#include "save/PartyMember.h"
#include "save/UserDataParty.h"

namespace {

constexpr int32_t kAddAttribute = 191;

class PartySkillEffectsTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(kLanguageEnglish);
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeDemoPartyTables(sink));
        // Skill: target kind, then the two effects' action and first-range maximum.
        struct SkillRow {
            int32_t target, act0, max0, act1, max1;
        };
        const SkillRow rows[] = {
            {0, kAddAttribute, 5, kAddAttribute, 12}, // 12 names an effect group
            {0, kAddAttribute, 3, kAddAttribute, 5},  // 5 again is not added twice
            {1, kAddAttribute, 4, -1, 0},             // not on the user
            {0, kAddAttribute, 6, -1, 0},             // learnt by events only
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
        ASSERT_TRUE(sink.addTable(SkillData::kPath, skills.text(), true));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
        setGameDataLoaded(true);
        resetGameSections(true);
    }
    void TearDown() override {
        SkillData::releaseInstance();
        PartyData::releaseInstance();
        FriendData::releaseInstance(); // the new-game reset asked it for the friends' limits
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }
};

TEST_F(PartySkillEffectsTest, UsableSelfSkillsAddEachSmallEffectOnce) {
    PartyMember& member = *UserDataParty::getMember(0);
    ASSERT_EQ(member.getSkillIdAt(0), 0);
    std::vector<int32_t> effects;
    PartySkillQueries::collectSkillEffectsSmall(member, effects);
    EXPECT_EQ(effects, (std::vector<int32_t>{5}));

    member.setLevel(13); // skills 1 and 2 become usable; skill 2 acts on others
    effects = {3};
    PartySkillQueries::collectSkillEffectsSmall(member, effects);
    EXPECT_EQ(effects, (std::vector<int32_t>{3, 5}));
}

} // namespace
