// The main menu's table writers and the demo set's menu tables. The demo content is invented for
// this project: a few missions the demo goals issue, invented ranks, growth skills and items.
#include "MenuDataTables.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "DemoTableNames.h"
#include "data/items/ItemTagTable.h"
#include "data/tables/TextNameTable.h"

namespace {

std::string menuTag(TagGroup group, int32_t value) { return demoTagName(group, value); }

std::string numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The n-th name of a text-name group ("STR_ITEM_NAME" + its n-th suffix); "" past the group.
std::string textName(const char* prefix, int n) {
    const TextNameGroup* groups = getTextNameGroups();
    for (int g = 0; g < kTextNameGroupCount; ++g)
        if (std::strcmp(groups[g].prefix, prefix) == 0)
            return n >= 0 && n < groups[g].count ? std::string(prefix) + groups[g].entries[n].suffix : std::string();
    return {};
}

std::string lowerCharaName(int member) {
    std::string name = menuTag(TagGroup::Chara, member);
    const std::string prefix = "CHARA_";
    if (name.compare(0, prefix.size(), prefix) == 0)
        name.erase(0, prefix.size());
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The demo goals (tools/demodata's goal table): 0 three battles won, 1 five kills of a monster,
// 2 two of an item, 4 goals 0 and 2, 5 the first battle won.
constexpr int kGoalThreeWins = 0;
constexpr int kGoalKills = 1;
constexpr int kGoalItems = 2;
constexpr int kGoalBoth = 4;
constexpr int kGoalFirstWin = 5;

} // namespace

TableXml missionTableXml(const std::vector<MissionTableRow>& rows) {
    TableXml xml("MissionList", "Mission");
    for (const MissionTableRow& row : rows) {
        xml.row().set("name_str_id", row.title).set("flavor_text_str_id", row.description)
            .set("category", row.iconMask).set("dgn_tag", row.dungeonSet).set("ach_issue", row.issue);
        for (size_t t = 0; t < row.targets.size(); ++t)
            xml.set(numbered("ach_tag_%02d", int(t)), row.targets[t]);
        xml.set("point", row.points).set("achieve_ev", row.completionEvent).set("chara_id", row.portrait)
            .set("name_tag", row.clientName);
    }
    return xml;
}

TableXml rankTableXml(const std::vector<RankTableRow>& rows) {
    TableXml xml("RankList", "Rank");
    for (const RankTableRow& row : rows)
        xml.row().set("value", row.value).set("event", row.event);
    return xml;
}

TableXml growthSkillTableXml(const std::vector<GrowthSkillTableRow>& rows) {
    static const char* const kStats[] = {"attack", "defence", "support", "technic"};
    TableXml xml("GrowthSkillList", "GrowthSkill");
    for (const GrowthSkillTableRow& row : rows) {
        xml.row().set("learn_chara", row.learnChara).set("skill_tag", row.skill).set("fragment_slot", row.fragmentSlots);
        for (size_t i = 0; i < row.requirements.size(); ++i)
            if (row.requirements[i] >= 0)
                xml.set(kStats[i], row.requirements[i]);
        xml.set("learn_startEv", row.startEvent).set("learn_endEv", row.endEvent);
        for (size_t i = 0; i < row.prerequisites.size(); ++i)
            xml.set(numbered("pre_skill_%02d", int(i)), row.prerequisites[i]);
    }
    return xml;
}

TableXml itemTableXml(const std::vector<ItemTableRow>& rows) {
    TableXml xml("ItemList", "Item");
    for (const ItemTableRow& row : rows) {
        xml.row().set("name_str_id", row.name).set("image_no", row.image).set("abc_order", row.order)
            .set("use", row.use).set("kind", row.kind).set("range", row.range);
        for (size_t i = 0; i < row.categories.size(); ++i)
            xml.set(numbered("category%02d", int(i)), row.categories[i]);
        for (size_t i = 0; i < row.pc.size(); ++i)
            xml.set(numbered("pc%02d", int(i)), row.pc[i] ? "true" : "false");
        for (size_t i = 0; i < row.params.size(); ++i)
            xml.set(numbered("param%02d", int(i)), row.params[i]);
    }
    return xml;
}

TableXml itemStatusTableXml(const std::vector<ItemStatusTableRow>& rows) {
    TableXml xml("ItemStatusList", "ItemStatus");
    for (const ItemStatusTableRow& row : rows) {
        xml.row();
        for (size_t i = 0; i < row.effects.size(); ++i)
            xml.set(numbered("eff_%d", int(i)), row.effects[i]);
        for (size_t i = 0; i < row.potentials.size(); ++i)
            xml.set(numbered("potential_%d", int(i)), row.potentials[i]);
    }
    return xml;
}

TableXml itemEffectTableXml(const std::vector<ItemEffectTableRow>& rows) {
    TableXml xml("ItemEffectList", "ItemEffect");
    for (const ItemEffectTableRow& row : rows) {
        xml.row().set("name_str_id", row.name).set("hit_se", row.hitSe);
        for (int a = 0; a < 2; ++a) {
            xml.set(numbered("act_tag_%d", a), row.acts[size_t(a)]).set(numbered("att_tag_%d", a), row.atts[size_t(a)]);
            for (int v = 0; v < 4; ++v)
                xml.set(numbered(v % 2 == 0 ? "min_%d" : "max_%d", 2 * a + v / 2), row.values[size_t(4 * a + v)]);
        }
    }
    return xml;
}

TableXml itemPotentialTableXml(const std::vector<ItemPotentialTableRow>& rows) {
    TableXml xml("ItemPotentialList", "ItemPotential");
    for (const ItemPotentialTableRow& row : rows) {
        xml.row().set("name_str_id", row.name);
        for (int e = 0; e < 2; ++e)
            xml.set(numbered("item_sub_%d", e), row.subs[size_t(e)]).set(numbered("min_%d", e), row.minimums[size_t(e)])
                .set(numbered("max_%d", e), row.maximums[size_t(e)]);
    }
    return xml;
}

std::string growthSkillFilePath(const std::string& name) { return "Saves/Growth/growth_skill_" + name + ".xml"; }

std::vector<MissionTableRow> demoMissionRows() {
    std::vector<MissionTableRow> rows(kDemoMissionCount);
    for (int k = 0; k < kDemoMissionCount; ++k) {
        MissionTableRow& row = rows[size_t(k)];
        row.title = 0x150001 + k;
        row.description = 0x160001 + k;
        row.iconMask = 1 << (k % 4);
        row.points = 10 + 10 * (k % 5);
        row.portrait = k % 16;
        row.clientName = menuTag(TagGroup::Name, 1 + k % 20);
        // Every mission names its targets; only the first three are ever issued.
        row.targets[0] = menuTag(TagGroup::Achievement, 100 + k % 900);
    }
    // The first victory issues missions 0 and 1; collecting the item issues mission 2.
    rows[0].issue = menuTag(TagGroup::Achievement, kGoalFirstWin);
    rows[0].targets = {menuTag(TagGroup::Achievement, kGoalThreeWins), "", ""};
    rows[1].issue = menuTag(TagGroup::Achievement, kGoalFirstWin);
    rows[1].targets = {menuTag(TagGroup::Achievement, kGoalKills), menuTag(TagGroup::Achievement, kGoalThreeWins), ""};
    rows[2].issue = menuTag(TagGroup::Achievement, kGoalItems);
    rows[2].targets = {menuTag(TagGroup::Achievement, kGoalBoth), "", ""};
    rows[2].dungeonSet = menuTag(TagGroup::DungeonSet, 0);
    return rows;
}

std::vector<RankTableRow> demoRankRows() {
    std::vector<RankTableRow> rows;
    const int thresholds[] = {30, 80, 150, 300, 600};
    for (int r = 0; r < 5; ++r)
        rows.push_back(RankTableRow{thresholds[r], menuTag(TagGroup::Event, 1700 + r)});
    return rows;
}

std::vector<GrowthSkillTableRow> demoGrowthSkillRows(int member) {
    // Six skills per member; every one needs a stat level above the starting ones, so nothing is
    // learned in a new game. The second needs the first, the sixth the third.
    const std::array<int, 4> requirements[] = {{3, -1, -1, -1}, {-1, 3, -1, -1}, {-1, -1, 4, -1},
                                               {-1, -1, -1, 4}, {6, 5, -1, -1}, {-1, -1, 6, 6}};
    std::vector<GrowthSkillTableRow> rows;
    for (int k = 0; k < kDemoGrowthSkillsPerMember; ++k) {
        GrowthSkillTableRow row;
        row.learnChara = menuTag(TagGroup::Chara, member);
        row.skill = menuTag(TagGroup::Skill, demoGrowthSkill(member, k));
        row.fragmentSlots = 1 + k % 3;
        row.requirements = requirements[k];
        if (k == 1)
            row.prerequisites[0] = menuTag(TagGroup::Skill, demoGrowthSkill(member, 0));
        if (k == 5)
            row.prerequisites[0] = menuTag(TagGroup::Skill, demoGrowthSkill(member, 2));
        rows.push_back(row);
    }
    return rows;
}

// The item icons ("item_icon" list): the first sixteen items have a picture each (two grasses, a
// lantern...); the others show the picture of their kind (id % 5): a bundle of materials, a salve
// jar, a compass for the field, a ring, or the key of an important item.
int demoItemImage(int item) {
    constexpr int kOwnPictures = 16;
    constexpr int kKindPictures[5] = {12, 13, 14, 15, 4};
    // The named items past them by what their names say: the craft recipes' results (47 Healing
    // Salve ... 58 Wind Charm) and the common materials (73 Cloth Scrap ... 76 Stone Dust).
    constexpr int kFirstCraftResult = 47, kFirstCommonMaterial = 73;
    // The tonic and the water come in the salve's jar, the dust in a sack.
    constexpr int kCraftResultPictures[] = {13, 13, 12, 3, 13, 12, 3, 13, 6, 11, 15, 3};
    constexpr int kCommonMaterialPictures[] = {8, 10, 12, 12};
    if (item < kOwnPictures)
        return item;
    if (item >= kFirstCraftResult && item < kFirstCraftResult + int(std::size(kCraftResultPictures)))
        return kCraftResultPictures[item - kFirstCraftResult];
    if (item >= kFirstCommonMaterial && item < kFirstCommonMaterial + int(std::size(kCommonMaterialPictures)))
        return kCommonMaterialPictures[item - kFirstCommonMaterial];
    return kKindPictures[item % 5];
}

std::vector<ItemTableRow> demoItemRows() {
    static const char* const kKinds[] = {"ITEM_KIND_MATERIAL", "ITEM_KIND_HEAL", "ITEM_KIND_FIELD",
                                         "ITEM_KIND_ACCESSORY", "ITEM_KIND_IMPORTANT"};
    static const char* const kRanges[] = {"RANGE_SINGLE", "RANGE_CENTER_RANGE", "RANGE_ALL"};
    std::vector<ItemTableRow> rows(kDemoItemCount);
    for (int k = 0; k < kDemoItemCount; ++k) {
        ItemTableRow& row = rows[size_t(k)];
        row.name = textName("STR_ITEM_NAME", k);
        row.image = demoItemImage(k);
        row.order = kDemoItemCount - 1 - k;
        // Every fifth item is used nowhere.
        row.use = k % 5 == 4 ? "ITEM_USE_NONE" : ItemTagTable::useName(k % 5);
        row.kind = kKinds[k % 5];
        row.range = kRanges[k % 3];
        // The important items (kind 4) are key items; the others cycle through the categories
        // that are not.
        row.categories[0] = ItemTagTable::categoryName(k % 5 == 4 ? 29 : k % 29);
        row.categories[1] = k % 2 == 0 ? ItemTagTable::categoryName(30 + k % 6) : "";
        row.pc = {true, k % 2 == 0, k % 3 == 0};
        row.params = {k, 10 + k % 7, 0, 0, k % 3, 1};
    }
    return rows;
}

std::vector<ItemStatusTableRow> demoItemStatusRows() {
    std::vector<ItemStatusTableRow> rows(kDemoItemCount);
    for (int k = 0; k < kDemoItemCount; ++k) {
        ItemStatusTableRow& row = rows[size_t(k)];
        // Healing items (kind 1) carry an effect; every seventh of them a second one and the
        // potential that adds a rolled effect.
        if (k % 5 == 1) {
            row.effects[0] = menuTag(TagGroup::ItemEff, k % 38);
            if (k % 7 == 1) {
                row.effects[1] = menuTag(TagGroup::ItemEff, (k + 1) % 38);
                row.potentials[0] = menuTag(TagGroup::ItemPotential, 0);
            }
        }
    }
    return rows;
}

std::vector<ItemEffectTableRow> demoItemEffectRows() {
    std::vector<ItemEffectTableRow> rows(39);
    for (int e = 0; e < 38; ++e) {
        ItemEffectTableRow& row = rows[size_t(e)];
        row.name = textName("STR_ITEM_EFFECT", e);
        row.hitSe = menuTag(TagGroup::Se, 10 + e % 5);
        row.acts[0] = e % 2 == 0 ? "ACT_HEAL_HP" : "ACT_HEAL_MP";
        row.values = {std::to_string(10 + e), std::to_string(20 + e), "0", "0", "", "", "", ""};
        // Every third effect also raises a figure for the area.
        if (e % 3 == 0) {
            row.acts[1] = "ACT_PLUS_PARM_AREA";
            row.atts[1] = menuTag(TagGroup::Att, e % 38);
            row.values[4] = "1";
            row.values[5] = "3";
        }
    }
    // The last effect with data also raises figure 42 for good by 5, which makes its items (item
    // 151, and item 36 as its second effect) useful on a member whose HP and MP are full.
    rows[37].acts[1] = "ACT_PLUS_PARM_ETERNAL";
    rows[37].values[4] = "42";
    rows[37].values[5] = "42";
    rows[37].values[6] = "5";
    rows[37].values[7] = "5";
    // The last effect names no data and has no action.
    rows[38].name = textName("STR_ITEM_EFFECT", 38);
    return rows;
}

std::vector<ItemPotentialTableRow> demoItemPotentialRows() {
    std::vector<ItemPotentialTableRow> rows(2);
    rows[0].name = textName("STR_ITEM_POTENTIAL", 0);
    rows[0].subs = {"ITEM_SUB_BTL_ADD_USEEFFECT", ""};
    rows[0].minimums = {"0", ""};
    rows[0].maximums = {"3", ""};
    rows[1].name = textName("STR_ITEM_POTENTIAL", 1);
    return rows;
}

bool writeDemoMenuDataTables(TableSink& sink) {
    if (!sink.addTable("Saves/mission/mission_data.xml", missionTableXml(demoMissionRows()).text(), false) ||
        !sink.addTable("Saves/rank/rank.xml", rankTableXml(demoRankRows()).text(), false))
        return false;
    for (int member = 0; member < 3; ++member)
        if (!sink.addTable(growthSkillFilePath(lowerCharaName(member)),
                           growthSkillTableXml(demoGrowthSkillRows(member)).text(), true))
            return false;
    return sink.addTable("Saves/item/item_data.xml", itemTableXml(demoItemRows()).text(), true) &&
           sink.addTable("Saves/item/item_status.xml", itemStatusTableXml(demoItemStatusRows()).text(), true) &&
           sink.addTable("Saves/item/item_effect.xml", itemEffectTableXml(demoItemEffectRows()).text(), true) &&
           sink.addTable("Saves/item/item_potential.xml", itemPotentialTableXml(demoItemPotentialRows()).text(), true);
}
