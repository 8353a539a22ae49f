// A goal's icon file through the layout file lists: monster-kill goals use "battle_target_icon",
// item and gathering goals "item_icon", other goals none.
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "save/achievement/AchievementXml.h"

namespace {

// Each test writes small list files, loads them through the shared layout lists, parses goals into
// the shared achievement table and then asks for icon paths by goal index.
class GoalIconPathTest : public tabletest::TableFileTest {
protected:
    void TearDown() override {
        // The goals sit in a shared instance that outlives a test, so they are released here,
        // before the base fixture's own teardown.
        AchievementXml::release();
        tabletest::TableFileTest::TearDown();
    }
    // Row order matters: a goal's icon number counts rows from 0, so number 2 picks the third
    // name.
    static std::string listFile(std::initializer_list<const char*> files) {
        TableXml xml;
        for (const char* file : files)
            xml.row().set("filename", file);
        return xml.text();
    }
};

TEST_F(GoalIconPathTest, TheGoalsKindChoosesTheListAndItsIconNumberTheFile) {
    writePlain("Saves/Layout/item_icon.xml", listFile({"tex_item_00", "tex_item_01", "tex_item_02"}));
    writePlain("Saves/Layout/battle_target_icon.xml", listFile({"tex_target_00"}));
    ASSERT_TRUE(LayoutList::getInstance()->loadAll());
    const std::string goals =
        "<R><A IconNo=\"2\" WorkCond=\"ACHIEVEMENT_WORK_COND_ITEM_GET_ITEM_COUNT\"/>"
        "<A IconNo=\"0\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_MONSTER_KILL_KIND\"/>"
        "<A IconNo=\"0\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_COUNT\"/>"
        "<A IconNo=\"1\" WorkCond=\"ACHIEVEMENT_WORK_COND_FIELD_GATHER_ITEM_KIND\"/>"
        "<A IconNo=\"5\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_RACE_KILL_COUNT\"/></R>";
    ASSERT_TRUE(AchievementXml::getInstance()->parse(goals.data(), goals.size()));
    EXPECT_STREQ(getAchievementIconPath(0), "tex_item_02");
    EXPECT_STREQ(getAchievementIconPath(1), "tex_target_00");
    // Icon 0 exists in both lists, so the null comes from the goal's kind and not from its number.
    EXPECT_EQ(getAchievementIconPath(2), nullptr);
    EXPECT_STREQ(getAchievementIconPath(3), "tex_item_01");
    EXPECT_EQ(getAchievementIconPath(4), nullptr); // no sixth icon in the list
    EXPECT_EQ(getAchievementIconPath(5), nullptr); // no such goal
}

} // namespace
