// The goal bonus entries this layer applies: a goal achieved with a bonus that holds a store
// achievement entry unlocks that position, and a goal-reset entry clears another goal's words.
#include "core/app/AchievementAppSteps.h"

#include <gtest/gtest.h>

#include "PeripheralTables.h"
#include "TableTestSupport.h"
#include "core/app/AppSteps.h"
#include "core/dataload/DataLoadTable.h"
#include "core/rules/GoalReward.h"
#include "core/title/TitleServices.h"
#include "data/items/BonusData.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementServices.h"
#include "save/achievement/AchievementXml.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/sections/UserDataAchievement.h"

namespace {

class AchievementBonusTest : public tabletest::TableFileTest {
protected:
    void TearDown() override {
        // Undo what installAchievementAppSteps put in place for the rest of this program's tests.
        DataLoadTable::setEntry(kGoalDefinitionsLoadEntry, nullptr);
        DataLoadTable::setRelease(kGoalDefinitionsLoadEntry, nullptr);
        for (AppStep step :
             {APP_STEP_BIND_PLATFORM_ACHIEVEMENTS, APP_STEP_CREATE_ACHIEVEMENT_MANAGER,
              APP_STEP_RELEASE_MISSIONS_AND_ACHIEVEMENTS, APP_STEP_RELEASE_PLATFORM_ACHIEVEMENTS})
            setAppStep(step, nullptr);
        setTitleServices(TitleServices{});
        AchievementManager::release();
        AchievementXml::release();
        BonusData::releaseInstance();
        achievementServices() = AchievementServices{};
        UserDataAchievement::reset();
        PlatformAchievement::bindServiceForTest(nullptr);
        tabletest::TableFileTest::TearDown();
    }
};

TEST_F(AchievementBonusTest, AnAchievedGoalsBonusUnlocksItsPositionAndResetsItsGoal) {
    // Bonus 1: store achievement position 12, then a reset of goal 2.
    std::vector<BonusRecord> bonuses(2);
    bonuses[1].entries[0].kind = findBonusEntryTag("BonusEntry_Get_Trophy");
    bonuses[1].entries[0].param[0] = 12;
    bonuses[1].entries[1].kind = findBonusEntryTag("BonusEntry_Init_Achievement");
    bonuses[1].entries[1].param[0] = 2;
    ASSERT_TRUE(writeBonusTable(demoSink(), bonuses));
    ASSERT_TRUE(BonusData::getInstance()->loadAll());

    const std::string goals =
        "<R><A WorkCond=\"ACHIEVEMENT_WORK_COND_FIELD_JUMP_COUNT\" Prm0=\"1\" Bonus=\"" +
        std::string(getTagName(TagGroup::Bonus, 1, "")) + "\"/></R>";
    ASSERT_TRUE(AchievementXml::getInstance()->parse(goals.data(), goals.size()));
    installAchievementAppSteps();
    UserDataAchievement::reset();
    UserDataAchievement::setValue(2, 0, 9);
    UserDataAchievement::setValue2(2, 1);
    PlatformAchievement::bindServiceForTest(nullptr);

    AchievementManager::getInstance()->notifyJump();
    EXPECT_EQ(UserDataAchievement::getValue2(0), 1);
    EXPECT_TRUE(PlatformAchievement::isMarked(12));
    EXPECT_EQ(UserDataAchievement::getValue(2, 0), 0);
    EXPECT_EQ(UserDataAchievement::getValue2(2), 0);
    // A bonus outside the table applies nothing: no position is sent and no goal is cleared.
    PlatformAchievement::reset();
    UserDataAchievement::setValue(2, 0, 9);
    for (int32_t bonus : {200, -1, 2})
        applyGoalReward(bonus);
    EXPECT_FALSE(PlatformAchievement::isMarked(12));
    EXPECT_EQ(UserDataAchievement::getValue(2, 0), 9);
    // Bonus 1 again after the reset sends its position once more.
    applyGoalReward(1);
    EXPECT_TRUE(PlatformAchievement::isMarked(12));
    EXPECT_EQ(UserDataAchievement::getValue(2, 0), 0);
}

} // namespace
