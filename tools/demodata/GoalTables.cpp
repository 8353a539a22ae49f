// The goal definitions of the demo set: a few goals of different condition kinds with gates
// between them, written as the encoded "achievement/achievement.xml" that the data-load table
// reads. Names come from the game's own tag tables so every tag converts.
#include "DemoTables.h"

#include <string>

#include "data/TagTables.h"

namespace demodata {

namespace {

std::string tagOf(TagGroup group, int32_t value) {
    return getTagName(group, value, "");
}

} // namespace

void writeGoalTables(DemoDataSet& set) {
    const std::string firstGoal = tagOf(TagGroup::Achievement, 0);
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<AchievementList>\n"
        // Three battles won.
        "  <Achievement NameStrID=\"100\" IconNo=\"0\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_WIN_COUNT\" "
        "Prm0=\"3\"/>\n"
        // Five kills of the first monster, open once the first goal is achieved.
        "  <Achievement NameStrID=\"101\" IconNo=\"2\" StartAchievement=\"" +
        firstGoal + "\" WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_MONSTER_KILL_COUNT\" Prm0=\"" +
        tagOf(TagGroup::Monster, 0) +
        "\" Prm1=\"5\"/>\n"
        // Two of an item obtained, with a bonus.
        "  <Achievement NameStrID=\"102\" IconNo=\"1\" Bonus=\"" +
        tagOf(TagGroup::Bonus, 0) +
        "\" WorkCond=\"ACHIEVEMENT_WORK_COND_ITEM_GET_ITEM_COUNT\" Prm0=\"2\" Prm1=\"2\"/>\n"
        // 1,000 more money than when the goal opened, between two events.
        "  <Achievement NameStrID=\"103\" StartEvent=\"" +
        tagOf(TagGroup::Event, 0) + "\" EndEvent=\"" + tagOf(TagGroup::Event, 1) +
        "\" WorkCond=\"ACHIEVEMENT_WORK_COND_MONEY_PLUS\" Prm0=\"1000\"/>\n"
        // The first and third goals both achieved.
        "  <Achievement NameStrID=\"104\" WorkCond=\"ACHIEVEMENT_WORK_COND_ACHIEVEMENT_CLEAR\" Prm0=\"" +
        firstGoal + "\" Prm1=\"" + tagOf(TagGroup::Achievement, 2) +
        "\"/>\n"
        "</AchievementList>\n";
    set.addTable("achievement/achievement.xml", TableForm::Encoded, text);
}

} // namespace demodata
