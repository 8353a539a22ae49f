// The demo set's missions as the mission screen's panel shows them: every mission the demo goals
// issue has a reward beside its REWARD caption (the text of the first target goal's bonus), so the
// caption never stands alone.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "DemoDataSet.h"
#include "../DemoTexts.h"
#include "DemoTables.h"
#include "MenuDataTables.h"
#include "data/items/BonusData.h"
#include "data/tags/TagTables.h"
#include "save/achievement/AchievementXml.h"

namespace {

using demotexts::demoTexts;

TEST(DemoMissionRewardTest, EveryIssuedMissionShowsAReward) {
    const std::string goals = demodata::demoGoalTableText();
    AchievementXml* table = AchievementXml::getInstance();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->parse(goals.data(), goals.size()));
    const std::vector<BonusRecord> bonuses = demodata::demoBonusRecords();
    const std::map<int32_t, std::string> texts = demoTexts();
    const std::vector<MissionTableRow> missions = demoMissionRows();
    int32_t issued = 0;
    for (size_t m = 0; m < missions.size(); ++m) {
        if (findAchievementTag(missions[m].issue.c_str()) < 0)
            continue;
        ++issued;
        // The panel's rule: the first target whose goal has a bonus with a text.
        std::string reward;
        for (const std::string& target : missions[m].targets) {
            const int32_t goal = findAchievementTag(target.c_str());
            if (goal < 0)
                continue;
            const int32_t bonus = table->getRecord(goal).m_bonus;
            if (bonus < 0 || bonus >= int32_t(bonuses.size()))
                continue;
            const auto text = texts.find(bonuses[size_t(bonus)].nameStrId);
            if (text != texts.end() && !text->second.empty()) {
                reward = text->second;
                break;
            }
        }
        EXPECT_FALSE(reward.empty()) << "mission " << m << " has no reward to show";
    }
    EXPECT_EQ(issued, 3);
    // A bonus's text names its reward, not the goal's name again.
    for (const BonusRecord& bonus : bonuses) {
        const auto text = texts.find(bonus.nameStrId);
        ASSERT_NE(text, texts.end());
        EXPECT_NE(text->second.find_first_of("0123456789"), std::string::npos) << text->second;
    }
    AchievementXml::release();
}

} // namespace
