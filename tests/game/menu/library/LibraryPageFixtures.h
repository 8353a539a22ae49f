// The tables and field stand-ins the library page tests share: six enemies with chosen values,
// attributes and drops, items 0 to 20 with their names, three recipes, the library's monster
// table, area records and gathering points of a few field maps and the placements of monster 2.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemoDataTables.h"
#include "DemoTableNames.h"
#include "MenuDataTables.h"
#include "MenuTables.h"
#include "TableFiles.h"
#include "TableXml.h"
#include "core/rules/MonsterDataManager.h"
#include "data/battle/EnemyXml.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"
#include "data/tables/TextNameTable.h"
#include "data/text/TextTable.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/library/LibraryData.h"
#include "menu/library/LibraryPageContents.h"
#include "save/archive/SaveSectionServices.h"

namespace library_pages {

inline std::string tag(TagGroup group, int32_t value) { return demoTagName(group, value); }
inline std::string itemTag(int32_t item) { return ItemTagTable::itemName(item); }
inline int32_t itemName(int32_t item) { return getItemNameTextId(item); }
inline int32_t areaName(int32_t area) {
    return TextTable::nameToId(("STR_FM_INFO_AREA_00" + std::to_string(area)).c_str());
}

// The n-th STR_ name of a group.
inline std::string textName(const char* prefix, int32_t n) {
    const TextNameGroup* groups = getTextNameGroups();
    for (int g = 0; g < kTextNameGroupCount; ++g)
        if (std::string(groups[g].prefix) == prefix && n < groups[g].count)
            return std::string(prefix) + groups[g].entries[n].suffix;
    return "";
}
inline int32_t monsterName(int32_t m) { return TextTable::nameToId(textName("STR_MONSTER_NAME", m).c_str()); }

// Field maps 10 and 11 lie in area 1, map 20 in area 2, maps 30 to 35 in areas 3 to 8; map 40 has
// no area name.
inline int32_t areaOfMap(int32_t map) {
    if (map == 10 || map == 11)
        return 1;
    if (map == 20)
        return 2;
    return map >= 30 && map <= 35 ? map - 27 : -1;
}
inline int32_t areaNameOfMap(int32_t map) { return areaOfMap(map) >= 0 ? areaName(areaOfMap(map)) : -1; }

// Items gathered on which maps.
inline std::map<int32_t, std::vector<int32_t>> g_gatherMaps;
inline bool gathers(int32_t map, int32_t item) {
    for (int32_t m : g_gatherMaps[item])
        if (m == map)
            return true;
    return false;
}

// Monster 2 leads encounter 5, placed on maps 11, 10 and 40 (in placement order).
inline const MonsterFieldPlacement kPlacements[] = {{11, -1, 5}, {10, -1, 5}, {40, -1, 5}, {20, -1, -1}};
inline int32_t placementCount() { return int32_t(std::size(kPlacements)); }
inline bool placementAt(int32_t i, MonsterFieldPlacement& out) {
    if (i < 0 || i >= placementCount())
        return false;
    out = kPlacements[i];
    return true;
}
inline bool leads(int32_t group, int32_t monster) { return group == 5 && monster == 2; }

// One enemy of the fixture: its first stat set and drops.
struct Monster {
    int32_t division;
    int32_t lv, hp, atk, def, agi, luc;
    int32_t lvHp, lvAtk, lvDef, lvAgi, lvLuc;
    std::array<int32_t, 4> att;
    std::array<int32_t, 3> drops;
};
// 0 and 1: base values at level 1, divisions 0 and 1; 2: growth to level 5; 3: values past 32 bits;
// 4: no drops; 5: a drop of item 9 only.
inline const Monster kMonsters[] = {
    {0, 1, 100, 7, 10, 12, 9, 40, 3, 3, 3, 3, {8, -1, -1, -1}, {1, 2, -1}},
    {1, 1, 100, 7, 10, 12, 9, 40, 3, 3, 3, 3, {18, 23, 28, 33}, {2, -1, 2}},
    {0, 5, 50, 7, 10, 12, 9, 30, 2, 1, 0, -1, {-1, -1, -1, -1}, {9, 1, -1}},
    {0, 1000000, 1, 1, 1, 1, 1, 2000000000, -2000000000, 1, 1, 1, {-1, -1, -1, -1}, {-1, -1, -1}},
    {0, 1, 10, 1, 1, 1, 1, 0, 0, 0, 0, 0, {-1, -1, -1, -1}, {-1, -1, -1}},
    {0, 1, 10, 1, 1, 1, 1, 0, 0, 0, 0, 0, {-1, -1, -1, -1}, {9, -1, -1}},
};
inline constexpr int32_t kMonsterRows = int32_t(std::size(kMonsters));

inline void writeEnemies(TableSink& sink) {
    ASSERT_TRUE(writeDemoEnemyTables(sink));
    TableXml enemies, drops;
    for (int32_t m = 0; m < kMonsterRows; ++m) {
        const Monster& x = kMonsters[m];
        enemies.row().set("monster_tag", tag(TagGroup::Monster, m))
            .set("name_id", textName("STR_MONSTER_NAME", m))
            .set("chara_tag", tag(TagGroup::Chara, 100 + m)).set("race_tag", tag(TagGroup::Race, 0))
            .set("icon", 20 + m).set("division", tag(TagGroup::MonsterDivision, x.division))
            .set("turn", 2).set("exp", 1).set("money", 1).set("size", tag(TagGroup::Size, 0)).set("common", "")
            .set("lv", x.lv).set("hp", x.hp).set("atk", x.atk).set("def", x.def).set("agi", x.agi)
            .set("luc", x.luc).set("stun", 1).set("stun_rec", 1).set("recover", 1).set("atk_num", 1)
            .set("burst_up", 1).set("burst_max", 1)
            .set("lv_hp", x.lvHp).set("lv_atk", x.lvAtk).set("lv_def", x.lvDef).set("lv_agi", x.lvAgi)
            .set("lv_luc", x.lvLuc);
        for (int k = 0; k < 4; ++k)
            enemies.set("att" + std::to_string(k), x.att[size_t(k)] >= 0 ? tag(TagGroup::Att, x.att[size_t(k)]) : "");
        drops.row().set("monster_tag", tag(TagGroup::Monster, m));
        for (int k = 0; k < 3; ++k) {
            const std::string n = std::to_string(k);
            drops.set("item_tag_" + n, x.drops[size_t(k)] >= 0 ? itemTag(x.drops[size_t(k)]) : "")
                .set("rate_" + n, 50).set("quality_min_" + n, 1).set("quality_max_" + n, 1)
                .set("potential_min_" + n, 0).set("potential_max_" + n, 0).set("num_" + n, 1);
        }
    }
    ASSERT_TRUE(sink.addTable("Saves/enemy/enemy_data.xml", enemies.text(), true));
    ASSERT_TRUE(sink.addTable("Saves/enemy/drop_data.xml", drops.text(), true));
    ASSERT_TRUE(EnemyXml::getInstance()->loadAll());
    ASSERT_NE(MonsterDataManager::getMode(kMonsterRows - 1, 0), nullptr);
}
// Items 0 to 20, item i named by the i-th item name; item 12 is made of items 1, 2 and 1
// again, item 13 of item 4, item 9 of item 3.
inline void writeItemsAndRecipes(TableSink& sink) {
    std::vector<ItemTableRow> rows(21);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].name = textName("STR_ITEM_NAME", int32_t(i));
        rows[i].kind = demoTagName(TagGroup::ItemKind, 0);
    }
    const std::string text = itemTableXml(rows).text();
    ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
    ASSERT_TRUE(writeCraftRecipeTable(
        sink, {{itemTag(12), "", {{itemTag(1), 1}, {itemTag(2), 1}, {itemTag(1), 2}}},
                     {itemTag(13), "", {{itemTag(4), 1}}},
                     {itemTag(9), "", {{itemTag(3), 1}}}}));
    ASSERT_TRUE(CraftRecipeData::getInstance()->load());
    ASSERT_NE(itemName(1), itemName(2));
}
// Library monster entries 0..5 name monsters 0..5; monster 1's entry is not permitted.
inline void writeLibraryMonsters(TableSink& sink) {
    std::vector<LibraryFileRow> rows(size_t(LibraryData::kMonsterCount));
    for (int32_t m = 0; m < kMonsterRows; ++m) {
        rows[size_t(m)].tag = tag(TagGroup::Monster, m);
        rows[size_t(m)].permit = m != 1;
    }
    ASSERT_TRUE(writeLibraryTable(sink, kLibraryMonster, rows));
    ASSERT_TRUE(LibraryData::getInstance()->loadTable(kLibraryMonster));
}

// Installs the stand-ins of the field (areas, gathering, placements); uninstalls with false.
inline void installFieldStandIns(bool install) {
    saveServices().areaOfFieldMap = install ? &areaOfMap : nullptr;
    setLibraryFieldQueries(install ? LibraryFieldQueries{&areaNameOfMap, &gathers} : LibraryFieldQueries{});
    MonsterDataManager::setFieldServices(install ? MonsterFieldServices{&placementCount, &placementAt, &leads}
                                                 : MonsterFieldServices{});
    g_gatherMaps.clear();
}

// Writes and loads every table above into the ROOT: folder's English tables.
inline void writePageTables(TableSink& sink) {
    ItemTagTable::install();
    writeEnemies(sink);
    writeItemsAndRecipes(sink);
    writeLibraryMonsters(sink);
}

inline void releasePageTables() {
    LibraryData::releaseInstance();
    CraftRecipeData::release();
    ItemStatusData::releaseInstance();
    EnemyXml::releaseInstance();
    setItemTagLookups({});
}

} // namespace library_pages
