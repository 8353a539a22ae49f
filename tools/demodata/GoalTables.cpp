// The goal definitions of the demo set: a few goals of different condition kinds with gates
// between them, written as the encoded "achievement/achievement.xml" that the data-load table
// reads, and the bonus table with the reward of the goal that has one. Names come from the game's
// own tag tables so every tag converts.
#include "DemoDataTables.h"
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "PeripheralTables.h"

#include <iterator>
#include <string>
#include <vector>

#include "data/items/BonusData.h"
#include "data/tags/TagTables.h"

namespace demodata {

namespace {

std::string tagOf(TagGroup group, int32_t value) {
    return getTagName(group, value, "");
}

} // namespace

std::string demoGoalTableText() {
    const std::string firstGoal = tagOf(TagGroup::Achievement, 0);
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<AchievementList>\n"
        // Three battles won, with a bonus.
        "  <Achievement NameStrID=\"100\" IconNo=\"0\" Bonus=\"" +
        tagOf(TagGroup::Bonus, 2) +
        "\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_WIN_COUNT\" Prm0=\"3\"/>\n"
        // Five kills of the monster the field's encounters fight, open once the first goal is
        // achieved, with a bonus.
        "  <Achievement NameStrID=\"101\" IconNo=\"2\" Bonus=\"" +
        tagOf(TagGroup::Bonus, 3) + "\" StartAchievement=\"" +
        firstGoal + "\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_MONSTER_KILL_COUNT\" Prm0=\"" +
        tagOf(TagGroup::Monster, kDemoFieldMonster) +
        "\" Prm1=\"5\"/>\n"
        // Two of an item obtained, with a bonus.
        "  <Achievement NameStrID=\"102\" IconNo=\"1\" Bonus=\"" +
        tagOf(TagGroup::Bonus, 0) +
        "\" WorkCond=\"ACHIEVEMENT_WORK_COND_ITEM_GET_ITEM_COUNT\" Prm0=\"2\" Prm1=\"2\"/>\n"
        // 1,000 more money than when the goal opened, between two events.
        "  <Achievement NameStrID=\"103\" StartEvent=\"" +
        tagOf(TagGroup::Event, 0) + "\" EndEvent=\"" + tagOf(TagGroup::Event, 1) +
        "\" WorkCond=\"ACHIEVEMENT_WORK_COND_MONEY_PLUS\" Prm0=\"1000\"/>\n"
        // The first and third goals both achieved, with a bonus.
        "  <Achievement NameStrID=\"104\" Bonus=\"" +
        tagOf(TagGroup::Bonus, 4) + "\" WorkCond=\"ACHIEVEMENT_WORK_COND_ACHIEVEMENT_CLEAR\" Prm0=\"" +
        firstGoal + "\" Prm1=\"" + tagOf(TagGroup::Achievement, 2) +
        "\"/>\n"
        // The first battle won, with the victory's reward.
        "  <Achievement NameStrID=\"105\" IconNo=\"0\" Bonus=\"" +
        tagOf(TagGroup::Bonus, 1) +
        "\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_WIN_COUNT\" Prm0=\"1\"/>\n"
        "</AchievementList>\n";
    return text;
}

std::vector<BonusRecord> demoBonusRecords() {

    // Each bonus's name is the text of its reward, which the mission screens show beside REWARD
    // for a mission whose target goal has the bonus (the missions' targets are goals 0, 1 and 4).
    // The reward of the item goal (bonus 0): 1,000 money, 50 battle experience and 2 on bonus
    // value 1.
    std::vector<BonusRecord> bonuses(5);
    const int32_t rewards[][2] = {{findBonusEntryTag("BonusEntry_GetMoney"), 1000},
                                  {findBonusEntryTag("BonusEntry_Get_Exp"), 50},
                                  {findBonusEntryTag("BonusEntry_Get_Adv_Exp_Rate"), 2}};
    for (size_t i = 0; i < std::size(rewards); ++i) {
        bonuses[0].entries[i].kind = rewards[i][0];
        bonuses[0].entries[i].param[0] = rewards[i][1];
    }
    bonuses[0].nameStrId = kDemoBonusTexts[0];
    // The reward of the first victory (bonus 1): 40 battle experience and a growth point for each
    // party member.
    bonuses[1].entries[0].kind = findBonusEntryTag("BonusEntry_Get_Exp");
    bonuses[1].entries[0].param[0] = kDemoFirstVictoryExp;
    bonuses[1].entries[1].kind = findBonusEntryTag("BonusEntry_Get_Growth_Point");
    bonuses[1].entries[1].param[0] = kDemoFirstVictoryGrowthPoints;
    bonuses[1].nameStrId = kDemoBonusTexts[1];
    // The rewards of the missions' targets: money for three battles won (bonus 2), for the five
    // kills (bonus 3) and for both goals (bonus 4).
    const int32_t money = findBonusEntryTag("BonusEntry_GetMoney");
    for (size_t b = 2; b < bonuses.size(); ++b) {
        bonuses[b].entries[0].kind = money;
        bonuses[b].entries[0].param[0] = kDemoMissionBonusMoney[b - 2];
        bonuses[b].nameStrId = kDemoBonusTexts[b];
    }
    return bonuses;
}

void writeGoalTables(DemoDataSet& set) {
    set.addTable("achievement/achievement.xml", TableForm::Encoded, demoGoalTableText());
    DemoSetTableSink sink(set);
    writeBonusTable(sink, demoBonusRecords());
}

} // namespace demodata
