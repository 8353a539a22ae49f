// The demo data set's tables. The content is invented for this project: a handful of monsters,
// skills and places, with every fixed-size table filled to the row count the game indexes.
#include "DemoDataTables.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "ChannelTables.h"
#include "DemoTableNames.h"
#include "MenuDataTables.h"
#include "PeripheralTables.h"
#include "TableFiles.h"
#include "TableXml.h"

namespace {


bool addEncoded(TableSink& sink, const std::string& path, const std::string& text) {
    return sink.addTable(path, text, true);
}

std::string tag(TagGroup group, int32_t value) { return demoTagName(group, value); }

// Items are named by their tags (the fixed ITEM_ table); the demo monsters name the first one.
std::string itemTag() { return "ITEM_MAT_MAGIC_GRASS"; }

// ---- enemies ----

constexpr int kDemoMonsters = 6;
// Every demo monster id: the six demo monsters, then the demo boss, which takes demo monster 0's
// values (its "basis") but its character.
constexpr int kDemoMonsterIds[] = {0, 1, 2, 3, 4, 5, kDemoBossMonster};
constexpr int basisOf(int monster) { return monster == kDemoBossMonster ? 0 : monster; }
// Monsters of the encounter rows the demo battles start (rows 29 and 0 name monsters 60 and 64).
constexpr int kDemoEncounterMonsters[] = {kDemoFieldMonster, 64};
constexpr const char* kDemoEncounterMonsterNames[] = {"STR_MONSTER_NAME_MOB10A_BODY", "STR_MONSTER_NAME_MOB10B_BODY"};
// The first of the two think patterns of the encounter monsters (after the demo monsters' 0..4).
constexpr int kEncounterPattern = 5;
constexpr int kDemoSizeRows = 5;
// The drops of the encounter monsters: item 1, then item 73 at one chance in three.
constexpr const char* kEncounterDropTags[] = {"ITEM_MAT_COBALT_GRASS", "ITEM_MAT_CMN_00", ""};
constexpr int kEncounterDropRates[] = {100, 35, 0};
constexpr int kTreasureRows = 92;

// The names of the monsters the boss battle fights besides the encounter monsters: the boss and
// its part, by their own tags' name texts ("STR_MONSTER_NAME_" and the tag past "MONSTER_").
constexpr std::pair<int, const char*> kDemoBossBattleNames[] = {{kDemoBossMonster, "Boar Chieftain"},
                                                                {kDemoBossPartMonster, "Great Horn"}};

std::string demoMonsterNameId(int monster) {
    for (const auto& [named, text] : kDemoBossBattleNames)
        if (named == monster)
            return "STR_MONSTER_NAME_" + tag(TagGroup::Monster, monster).substr(std::string("MONSTER_").size());
    return "";
}

bool writeEnemyData(TableSink& sink) {
    TableXml xml;
    for (const int id : kDemoMonsterIds) {
        const int m = basisOf(id);
        const int modes = m == kDemoMonsters - 1 ? 2 : 1;  // the last monster is a two-form boss
        for (int mode = 0; mode < modes; ++mode) {
            xml.row();
            if (mode == 0) {
                xml.set("monster_tag", tag(TagGroup::Monster, id))
                    .set("name_id", demoMonsterNameId(id))
                    // A character of its own (100 + its id), so that the boss and demo monster 0
                    // are told apart by character id in a battle.
                    .set("chara_tag", tag(TagGroup::Chara, 100 + id))
                    .set("race_tag", tag(TagGroup::Race, m % 26))
                    .set("icon", m)
                    .set("division", tag(TagGroup::MonsterDivision, modes > 1 ? 1 : 0))
                    .set("turn", 2 + m % 3)
                    .set("exp", 12 + 9 * m)
                    .set("money", 30 + 15 * m)
                    .set("size", tag(TagGroup::Size, m % kDemoSizeRows))
                    .set("common", std::string("skill/") + kDemoMonsterCommonEffect + ".ebd");
            }
            const int lv = 3 + 4 * m + 5 * mode;
            xml.set("lv", lv).set("hp", 60 * lv).set("atk", 8 + 3 * lv).set("def", 5 + 2 * lv)
                .set("agi", 10 + lv).set("luc", 4 + lv / 2).set("stun", 100 + 10 * lv).set("stun_rec", 20)
                .set("recover", 5).set("atk_num", 1 + mode)
                // The boss's second form never fills its action gauge.
                .set("burst_up", mode == 1 ? 0 : 10).set("burst_max", 100)
                .set("att0", tag(TagGroup::Att, m % 10)).set("att1", "")
                .set("lv_hp", 40).set("lv_atk", 2).set("lv_def", 2).set("lv_agi", 1).set("lv_luc", 1);
        }
    }
    // The encounter monsters are named (the battle's target list and the library show the name).
    for (size_t i = 0; i < std::size(kDemoEncounterMonsters); ++i) {
        const int m = kDemoEncounterMonsters[i];
        const int lv = 2 + m % 5;
        xml.row().set("monster_tag", tag(TagGroup::Monster, m)).set("name_id", kDemoEncounterMonsterNames[i])
            .set("chara_tag", tag(TagGroup::Chara, 100 + m)).set("race_tag", tag(TagGroup::Race, m % 26))
            .set("icon", m % 12).set("division", tag(TagGroup::MonsterDivision, 0)).set("turn", 2)
            .set("exp", 10 + m).set("money", 20 + m).set("size", tag(TagGroup::Size, m % kDemoSizeRows))
            .set("common", std::string("skill/") + kDemoMonsterCommonEffect + ".ebd")
            .set("lv", lv).set("hp", 50 * lv).set("atk", 6 + 3 * lv).set("def", 4 + 2 * lv).set("agi", 8 + m % 7)
            .set("luc", 3 + lv / 2).set("stun", 100).set("stun_rec", 20).set("recover", 5).set("atk_num", 1)
            .set("burst_up", 10).set("burst_max", 100).set("att0", tag(TagGroup::Att, m % 10)).set("att1", "")
            .set("lv_hp", 30).set("lv_atk", 2).set("lv_def", 2).set("lv_agi", 1).set("lv_luc", 1);
    }
    return addEncoded(sink, "Saves/enemy/enemy_data.xml", xml.text());
}

bool writeEnemyModes(TableSink& sink) {
    TableXml movement, skills, reactions;
    for (const int id : kDemoMonsterIds) {
        const int m = basisOf(id);
        const int modes = m == kDemoMonsters - 1 ? 2 : 1;
        for (int mode = 0; mode < modes; ++mode) {
            movement.row().set("monster_tag", tag(TagGroup::Monster, id)).set("mode", mode)
                .set("pattern", tag(TagGroup::Pattern, (m + mode) % 5))
                .set("pattern_adv", tag(TagGroup::Pattern, (m + mode + 1) % 5));
            for (int i = 0; i < 9; ++i)
                movement.set("movement_" + std::to_string(i), (m + i) % 4);
            skills.row().set("monster_tag", tag(TagGroup::Monster, id)).set("mode", mode);
            for (int i = 0; i < 19; ++i)
                skills.set("skill_tag_" + std::to_string(i), i < 3 ? tag(TagGroup::Skill, 40 + 3 * m + i) : "");
            skills.set("difficulty_skill_0", tag(TagGroup::Skill, 60 + m));
            reactions.row().set("monster_tag", tag(TagGroup::Monster, id)).set("mode", mode)
                .set("skill_index", 0).set("reaction_tag", tag(TagGroup::Reaction, m % 39))
                .set("cond_0", "50").set("cond_1", "").set("num", 1);
        }
    }
    // The encounter monsters think from patterns of their own (normal 5, advanced 6); their nine
    // movements use their three skill slots in turn.
    for (int m : kDemoEncounterMonsters) {
        movement.row().set("monster_tag", tag(TagGroup::Monster, m)).set("mode", 0)
            .set("pattern", tag(TagGroup::Pattern, kEncounterPattern))
            .set("pattern_adv", tag(TagGroup::Pattern, kEncounterPattern + 1));
        for (int i = 0; i < 9; ++i)
            movement.set("movement_" + std::to_string(i), i % 3);
        skills.row().set("monster_tag", tag(TagGroup::Monster, m)).set("mode", 0);
        for (int i = 0; i < 19; ++i)
            skills.set("skill_tag_" + std::to_string(i), i < 3 ? tag(TagGroup::Skill, 24 + 3 * (m % 4) + i) : "");
        skills.set("difficulty_skill_0", "");
    }
    return addEncoded(sink, "Saves/enemy/movement_data.xml", movement.text()) &&
           addEncoded(sink, "Saves/enemy/monster_skill.xml", skills.text()) &&
           addEncoded(sink, "Saves/enemy/reaction_data.xml", reactions.text());
}

bool writeEnemyThink(TableSink& sink) {
    TableXml xml;
    for (int p = 0; p < 5; ++p)
        for (int k = 0; k < 2; ++k)
            xml.row().set("pattern_tag", k == 0 ? tag(TagGroup::Pattern, p) : "")
                .set("target", tag(TagGroup::SkillTarget, k)).set("target_cond", tag(TagGroup::TargetCondition, 0))
                .set("cond_tag", tag(TagGroup::MovementCondition, 0)).set("cond_param", 0)
                .set("rate", k == 0 ? 70 : 30).set("movement", tag(TagGroup::Movement, (p + k) % 11)).set("set", k);
    // The encounter monsters' patterns, one row of each condition kind: always, every third turn,
    // at or below 30 % HP (once), after the skill of slot 0, while character 1 is alive, and the
    // exec-turn kind that never holds; the advanced pattern adds every second turn.
    struct ThinkRow {
        int pattern, targetCond, cond, param, rate, movement, set;
    };
    static const ThinkRow kEncounterRows[] = {
        {kEncounterPattern, 0, 0, 0, 60, 0, -1},     {-1, 0, 1, 3, 40, 1, -1}, {-1, 3, 2, 30, 50, 2, 1},
        {-1, 0, 3, 0, 20, 1, -1},                    {-1, 0, 4, 1, 10, 0, -1}, {-1, 0, 5, 0, 100, 2, -1},
        {kEncounterPattern + 1, 3, 0, 0, 100, 2, -1}, {-1, 0, 1, 2, 50, 1, -1},
    };
    for (const ThinkRow& r : kEncounterRows)
        xml.row().set("pattern_tag", r.pattern >= 0 ? tag(TagGroup::Pattern, r.pattern) : "")
            .set("target", tag(TagGroup::SkillTarget, 2)).set("target_cond", tag(TagGroup::TargetCondition, r.targetCond))
            .set("cond_tag", tag(TagGroup::MovementCondition, r.cond)).set("cond_param", r.param).set("rate", r.rate)
            .set("movement", tag(TagGroup::Movement, r.movement)).set("set", r.set);
    return addEncoded(sink, "Saves/enemy/think_data.xml", xml.text());
}

void setItemValues(TableXml& xml, int i, int rate) {
    const std::string n = std::to_string(i);
    xml.set("rate_" + n, rate).set("quality_min_" + n, 10).set("quality_max_" + n, 40)
        .set("potential_min_" + n, 0).set("potential_max_" + n, 2).set("num_" + n, 1);
}

bool writeEnemyRewards(TableSink& sink) {
    TableXml drops, sizes, treasure;
    for (const int id : kDemoMonsterIds) {
        drops.row().set("monster_tag", tag(TagGroup::Monster, id));
        for (int i = 0; i < 3; ++i) {
            drops.set("item_tag_" + std::to_string(i), itemTag());
            setItemValues(drops, i, 60 - 20 * i);
        }
    }
    // The encounter monsters always leave their first item and now and then a second; the third
    // slot is empty.
    for (int m : kDemoEncounterMonsters) {
        drops.row().set("monster_tag", tag(TagGroup::Monster, m));
        for (int i = 0; i < 3; ++i) {
            drops.set("item_tag_" + std::to_string(i), kEncounterDropTags[i]);
            setItemValues(drops, i, kEncounterDropRates[i]);
        }
    }
    for (int s = 0; s < kDemoSizeRows; ++s)
        // Footprints in placement-grid cells around the anchor: larger sizes reach further back
        // and wider.
        sizes.row().set("vs", -s).set("vb", 0).set("hs", -(s + 1) / 2).set("hb", (s + 1) / 2);
    for (int t = 0; t < kTreasureRows; ++t) {
        treasure.row().set("money_min", 20 + 5 * t).set("money_max", 40 + 8 * t).set("num_min", 1)
            .set("num_max", 1 + t % 3);
        for (int i = 0; i < 10; ++i) {
            treasure.set("item_tag_" + std::to_string(i), i < 2 ? itemTag() : "");
            setItemValues(treasure, i, i < 2 ? 50 : 0);
        }
    }
    return addEncoded(sink, "Saves/enemy/drop_data.xml", drops.text()) &&
           addEncoded(sink, "Saves/enemy/size_data.xml", sizes.text()) &&
           addEncoded(sink, "Saves/enemy/treasure_data.xml", treasure.text());
}

bool writeEnemyParts(TableSink& sink) {
    TableXml xml;
    const int boss = kDemoMonsters - 1;
    xml.row().set("monster_tag", tag(TagGroup::Monster, boss)).set("main_pos", "0,0,0").set("damage_00", "0,120,0");
    for (int k = 1; k <= 2; ++k) {
        char n[8];
        std::snprintf(n, sizeof n, "%02d", k);
        xml.set(std::string("parts_tag_") + n, tag(TagGroup::Monster, boss - k))
            .set(std::string("parts_pos_") + n, std::to_string(k == 1 ? -150 : 150) + ",80,0")
            .set(std::string("appear_") + n, 1)
            .set(std::string("break_") + n, tag(TagGroup::SkillCommon, k))
            .set(std::string("repair_") + n, tag(TagGroup::SkillCommon, 2 + k))
            .set(std::string("emissive_") + n, tag(TagGroup::EmissiveGroup, k))
            .set(std::string("damage_") + n, std::to_string(k == 1 ? -150 : 150) + ",110,0");
    }
    // The demo boss has one part, which joins from the second phase on.
    xml.row().set("monster_tag", tag(TagGroup::Monster, kDemoBossMonster)).set("main_pos", "0,0,0").set("damage_00", "0,120,0")
        .set("parts_tag_01", tag(TagGroup::Monster, kDemoBossPartMonster)).set("parts_pos_01", "0,160,0")
        .set("appear_01", 1).set("break_01", tag(TagGroup::SkillCommon, kDemoBossBreakMacro))
        .set("repair_01", tag(TagGroup::SkillCommon, kDemoBossRepairMacro))
        .set("emissive_01", tag(TagGroup::EmissiveGroup, 3)).set("damage_01", "0,170,0");
    return addEncoded(sink, "Saves/enemy/enemy_parts.xml", xml.text());
}

// ---- party ----

constexpr int kPartyParamRows = 99;
constexpr int kGrowthRows = 30;
constexpr int kSupportMembers = 12;
// The support members' skills, one each from here.
constexpr int kDemoFirstSupportSkill = 96;
constexpr int kSupportParamRows = 100;

bool writePartyParams(TableSink& sink) {
    TableXml params, growth, supportParams;
    for (int r = 0; r < kPartyParamRows; ++r) {
        params.row();
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 3; ++j)
                params.set("param" + std::to_string(i) + std::to_string(j),
                           (i < 2 ? 80 : 10) + (r + 1) * (i < 2 ? 12 + 2 * j : 2 + (i + j) % 3));
    }
    for (int r = 0; r < kGrowthRows; ++r) {
        growth.row();
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 3; ++j)
                growth.set("growth" + std::to_string(i) + std::to_string(j), i < 2 ? 15 + j : 2 + (r + i + j) % 2);
    }
    for (int r = 0; r < kSupportParamRows; ++r) {
        supportParams.row();
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < kSupportMembers; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "param%02d%02d", j, i);
                supportParams.set(name, (j == 0 ? 20 : 5) + (r + 1) * (j == 0 ? 3 + i % 3 : 1));
            }
    }
    return addEncoded(sink, "Saves/party/party_param.xml", params.text()) &&
           addEncoded(sink, "Saves/party/growth_param.xml", growth.text()) &&
           addEncoded(sink, "Saves/party/support_param.xml", supportParams.text());
}

// The full name of a support member (its text name).
std::string supportFullName(int s) {
    char name[32];
    std::snprintf(name, sizeof name, "STR_CHARA_NAME_%03d", 100 + s);
    return name;
}

// Each member's own four skills and the two general ones fill the skill rows 0 to 5.
constexpr int kGeneralSkillRowsEnd = 6;
constexpr int kFirstSupportSkillRow = 20;
constexpr int kUnreachedSkillLevel = 99;

bool writePartyMembers(TableSink& sink) {
    TableXml party, skills, general, support;
    for (int member = 0; member < 3; ++member) {
        party.row().set("charaTag", tag(TagGroup::Chara, member)).set("genderTag", tag(TagGroup::Gender, member == 1 ? 1 : 0))
            .set("growth_atk", 1 + member % 2).set("growth_def", 1).set("growth_sup", member == 2 ? 2 : 1)
            .set("growth_tec", 1);
        for (int k = 0; k < 4; ++k) {
            skills.row();
            if (k == 0)
                skills.set("charaTag", tag(TagGroup::Chara, member));
            skills.set("skillTag", tag(TagGroup::Skill, 8 * member + k)).set("fragmentSlot", 1 + k % 3)
                .set("lv", k < 3 ? 1 + 6 * k : -1);
            if (k == 3)
                skills.set("startEv", tag(TagGroup::Event, 10 + member)).set("endEv", "");
        }
    }
    for (int k = 0; k < 2; ++k)
        general.row().set("skillTag", tag(TagGroup::Skill, 30 + k)).set("lv", 1 + 9 * k);
    // The rows on from there are learnt at no level a member reaches, so no skill list shows them.
    // The support members' help rules name the rows from 20 on (20 + 2 x support): rows 20 and 21
    // hold support member 0's skill; the rows before them repeat the second general skill.
    for (int row = kGeneralSkillRowsEnd; row < kFirstSupportSkillRow; ++row)
        general.row().set("skillTag", tag(TagGroup::Skill, 31)).set("lv", kUnreachedSkillLevel);
    for (int k = 0; k < 2; ++k)
        general.row().set("skillTag", tag(TagGroup::Skill, kDemoFirstSupportSkill)).set("lv", kUnreachedSkillLevel);
    for (int s = 0; s < kSupportMembers; ++s)
        support.row().set("charaTag", tag(TagGroup::Chara, 20 + s)).set("charaFullNameTag", supportFullName(s))
            .set("recoveryTurn", 3 + s % 3).set("chargeTime", 100 + 10 * s)
            .set("escapeMacro", tag(TagGroup::SkillCommon, 10 + s)).set("returnMacro", tag(TagGroup::SkillCommon, 30 + s));
    return addEncoded(sink, "Saves/party/party_data.xml", party.text()) &&
           addEncoded(sink, "Saves/party/party_skill.xml", skills.text()) &&
           addEncoded(sink, "Saves/party/party_general_skill.xml", general.text()) &&
           addEncoded(sink, "Saves/party/support_data.xml", support.text());
}

// ---- fragments ----

constexpr int kFragments = 132;
constexpr int kFragmentBases = 224;
constexpr int kFragmentActLaps = 24;
constexpr int kOpenerFragments = 3;

std::string fragmentTextName(const char* prefix, const char* format, int n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, format, n);
    return std::string(prefix) + suffix;
}

std::string fragmentName(int f) { return fragmentTextName("STR_FRAGMENT_NAME", "_%03d", f); }
std::string fragmentEffectName(int b) { return fragmentTextName("STR_FRAGMENT_EFF_NAME", "_%03d", b); }
std::string fragmentNote(int b) { return fragmentTextName("STR_FRAGMENT_DESC", "_%02d", b); }

bool writeFragments(TableSink& sink) {
    TableXml fragments, bases, laps, make, materials;
    for (int f = 0; f < kFragments; ++f) {
        fragments.row().set("name_str_id", fragmentName(f)).set("support_tag", tag(TagGroup::Support, f % kSupportMembers))
            .set("base_tag", tag(TagGroup::FragmentBase, f)).set("event_tag0", tag(TagGroup::Event, 100 + f))
            .set("pattern_tag0", tag(TagGroup::FragmentPattern, f % 10));
        // The opener's follow-up (event 2) hands out the first three with its pattern 0.
        if (f < kOpenerFragments)
            fragments.set("event_tag1", tag(TagGroup::Event, 2)).set("pattern_tag1", tag(TagGroup::FragmentPattern, 0));
    }
    for (int b = 0; b < kFragmentBases; ++b) {
        const bool top = b % 4 == 3;  // every fourth base is the last of its chain
        bases.row().set("name_str_id", fragmentEffectName(b)).set("note_str_id", fragmentNote(b))
            .set("fragment_type_tag", tag(TagGroup::FragmentType, b % 3))
            .set("param0", tag(TagGroup::FragmentAct, b % kFragmentActLaps));
        if (b % 2 == 0)
            bases.set("param1", tag(TagGroup::FragmentAct, (b + 5) % kFragmentActLaps));
        make.row().set("make_tag0", tag(TagGroup::FragmentBase, b)).set("make_tag1", top ? "" : tag(TagGroup::FragmentBase, b + 1));
        // Reinforcing takes what battles drop and treasures hold: the first level of a chain one
        // material, the second two, the third three, each a different item.
        materials.row();
        if (!top)
            materials.set("need_item0", "ITEM_MAT_COBALT_GRASS").set("need_num0", 1 + b % 2);
        if (b % 4 == 1 || b % 4 == 2)
            materials.set("need_item1", "ITEM_MAT_CMN_00").set("need_num1", 1);
        if (b % 4 == 2)
            materials.set("need_item2", itemTag()).set("need_num2", 1);
    }
    for (int a = 0; a < kFragmentActLaps; ++a)
        laps.row().set("act_tag", tag(TagGroup::Act, a)).set("att_tag", a % 4 == 0 ? tag(TagGroup::Att, a % 10) : "")
            .set("min1", 1 + a % 5).set("max1", 5 + a % 5).set("min2", 10 + a).set("max2", 20 + a);
    return addEncoded(sink, "Saves/Reinforcement/Fragment.xml", fragments.text()) &&
           addEncoded(sink, "Saves/Reinforcement/FragmentBase.xml", bases.text()) &&
           addEncoded(sink, "Saves/Reinforcement/FragmentActLap.xml", laps.text()) &&
           addEncoded(sink, "Saves/Reinforcement/MakeFragment.xml", make.text()) &&
           addEncoded(sink, "Saves/Reinforcement/MakeFragmentMaterial.xml", materials.text());
}

// ---- battle voices ----

bool writeBattleVoices(TableSink& sink) {
    TableXml partySkill, partySituation, monster, support;
    for (int member = 0; member < 3; ++member) {
        for (int k = 0; k < 3 * 4; ++k) {  // four skill entries of three variants
            partySkill.row();
            if (k == 0)
                partySkill.set("charaTag", tag(TagGroup::Chara, member));
            partySkill.set("no", 1000 * (member + 1) + k).set("frame", k % 3 == 0 ? 0 : 6);
        }
        // Situations 0 to 20 three rows each, 21 and 22 five rows each.
        for (int k = 0; k < 3 * 21 + 5 * 2; ++k) {
            partySituation.row();
            if (k == 0)
                partySituation.set("charaTag", tag(TagGroup::Chara, member));
            partySituation.set("no", 1000 * (member + 1) + 100 + k);
        }
    }
    for (const int id : kDemoMonsterIds)
        for (int index = 0; index < 2; ++index)
            monster.row().set("monsterTag", index == 0 ? tag(TagGroup::Monster, id) : "").set("mode", 0)
                .set("index", index).set("no", 5000 + 10 * basisOf(id) + index).set("frame", 0);
    for (int s = 0; s < kSupportMembers * 3; ++s)
        support.row().set("no", 7000 + s).set("frame", 0);
    return addEncoded(sink, "Saves/BtlVoice/party_skill_voice.xml", partySkill.text()) &&
           addEncoded(sink, "Saves/BtlVoice/party_systeml_voice.xml", partySituation.text()) &&
           addEncoded(sink, "Saves/BtlVoice/monster_skill_voice.xml", monster.text()) &&
           addEncoded(sink, "Saves/BtlVoice/support_skill_voice.xml", support.text());
}

// ---- dungeons ----

bool writeDungeons(TableSink& sink) {
    TableXml sets, joints, collects;
    for (int s = 0; s < 4; ++s)
        sets.row().set("dungeonSetTag", tag(TagGroup::DungeonSet, s)).set("jointPtnTag", tag(TagGroup::JointPattern, s % 2))
            .set("mapMin", 6 + s).set("mapMax", 10 + s).set("collectPtnTag", tag(TagGroup::CollectPattern, s % 2));
    // Set 4: a run of exactly three floors, the three maps its pattern requires.
    sets.row().set("dungeonSetTag", tag(TagGroup::DungeonSet, 4)).set("jointPtnTag", tag(TagGroup::JointPattern, 2))
        .set("mapMin", 3).set("mapMax", 3).set("collectPtnTag", tag(TagGroup::CollectPattern, 0));
    for (int j = 0; j < 2; ++j) {
        joints.row().set("jointPtnTag", tag(TagGroup::JointPattern, j));
        // A 19 x 6 grid: a corridor along the middle rows, the start at its west end, one
        // required room at its east end, nothing elsewhere.
        for (int cell = 1; cell <= 114; ++cell) {
            const int column = (cell - 1) % 19, gridRow = (cell - 1) / 19;
            int value = -1;
            if (gridRow == 2 + j % 2)
                value = column == 0 ? 1 : column == 18 ? 2 : 0;
            char name[8];
            std::snprintf(name, sizeof name, "S%02d", cell);
            joints.set(name, value);
        }
    }
    joints.row().set("jointPtnTag", tag(TagGroup::JointPattern, 2));
    for (int cell = 1; cell <= 114; ++cell) {
        char name[8];
        std::snprintf(name, sizeof name, "S%02d", cell);
        joints.set(name, cell >= 101 && cell <= 103 ? 2 : -1);
    }
    for (int c = 0; c < 4; ++c)
        collects.row().set("collectPtnTag", tag(TagGroup::CollectPattern, c % 2)).set("itemGroupTag", tag(TagGroup::CollectGroup, c))
            .set("chgLv", c % 3 + 1).set("chgMin", c).set("chgMax", c + 2);
    return addEncoded(sink, "Saves/dungeon/dungeonSet.xml", sets.text()) &&
           addEncoded(sink, "Saves/dungeon/jointPtn.xml", joints.text()) &&
           addEncoded(sink, "Saves/dungeon/collectPtn.xml", collects.text());
}

} // namespace

std::vector<std::pair<std::string, std::string>> demoFragmentTexts() {
    // Names made of a word of feeling and a thing remembered; the effects by their base's type
    // (attack, recovery, common, as the bases cycle through them) and level in the chain of four.
    static const char* const kFeelings[] = {"Bright", "Quiet", "Warm", "Lost", "Brave", "Gentle",
                                            "Distant", "Sudden", "Shared", "Faded", "Secret"};
    static const char* const kThings[] = {"Promise", "Song", "Letter", "Path", "Wish", "Morning",
                                          "Rain", "Laugh", "Window", "Field", "Lantern", "Bell"};
    static const char* const kEffects[] = {"Attack Up", "Recovery Up", "Focus"};
    static const char* const kNotes[] = {"Raises the power of attacks", "Heals a little more",
                                         "Steadies the whole party"};
    static const char* const kLevels[] = {"I", "II", "III", "IV"};
    std::vector<std::pair<std::string, std::string>> texts;
    for (int f = 0; f < kFragments; ++f)
        texts.emplace_back(fragmentName(f), std::string(kFeelings[f % 11]) + " " + kThings[f / 11 % 12]);
    for (int b = 0; b < kFragmentBases; ++b) {
        texts.emplace_back(fragmentEffectName(b), std::string(kEffects[b % 3]) + " " + kLevels[b % 4]);
        texts.emplace_back(fragmentNote(b), std::string(kNotes[b % 3]) + " (level " + std::to_string(b % 4 + 1) + ").");
    }
    return texts;
}


std::vector<std::pair<std::string, std::string>> demoBossBattleMonsterTexts() {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [monster, text] : kDemoBossBattleNames)
        texts.emplace_back(demoMonsterNameId(monster), text);
    return texts;
}

bool writeDemoEnemyTables(TableSink& sink) {
    return writeEnemyData(sink) && writeEnemyModes(sink) && writeEnemyThink(sink) && writeEnemyRewards(sink) &&
           writeEnemyParts(sink);
}

// The power (percent of the attack over half the defence) of the demo's damage skills.
constexpr int kDemoDamagePower = 400;

// The skills the battles use come first; the table runs on to the growth screen's skills (100 to
// 125, named by action-name numbers the party's skills leave free, typed by their growth stat).
constexpr int kDemoBattleSkills = 64;
constexpr int kDemoSkillRecords = demoGrowthSkill(2, kDemoGrowthSkillsPerMember - 1) + 1;
constexpr int kGrowthSkillNameNumbers[kDemoGrowthSkillsPerMember] = {8, 9, 13, 14, 15, 16};

// The encounter monsters' attack (skill 24) also tries to blind the party member it hits: a second
// effect (slot 1) whose chance (percent) and turns are fixed. A bad-status effect lets the skill
// miss, so each of its hits rolls once per effect. The monsters act only in longer battles: with
// seed 7 the playthrough's battle is won before their first turn.
constexpr int kActBadBlind = 35;
constexpr int kDemoBlindingSkill = 24;
constexpr int kDemoBlindChance = 100;
constexpr int kDemoBlindTurns = 3;

// The growth member and entry of a skill; false for the other skills.
bool growthSkillOf(int s, int& member, int& k) {
    for (member = 0; member < 3; ++member)
        for (k = 0; k < kDemoGrowthSkillsPerMember; ++k)
            if (demoGrowthSkill(member, k) == s)
                return true;
    return false;
}

// A skill's icon ("skill_icon" list: 0 a sword, 1 crossed swords, 2 a banner, 3 a shield, 4 a dash,
// 5 an eye, 6 wind, 7 a heart, 8 lightning, 9 a flame, 10 a healing cross, 11 a snowflake, 12 a
// fist, 13 a flash, 14 a guard raised, 15 a song), by what the skill's name says it does.
int demoSkillIcon(int s) {
    // The party's eight skills each (Slash ... Last Stand, Spark ... Renew, Jab ... Guard Up).
    constexpr int kPartyIcons[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 5, 8, 10, 12, 4, 2, 3, 4, 7, 12, 14};
    // The growth entries of each member, by entry (Rising Blade ... Battle Hymn, Flare Burst ...
    // Sanctuary, Heavy Blow ... Pep Talk).
    constexpr int kGrowthIcons[3][kDemoGrowthSkillsPerMember] = {
        {0, 3, 2, 5, 1, 15}, {9, 3, 10, 6, 9, 10}, {12, 3, 2, 4, 12, 15}};
    if (s < 24)
        return kPartyIcons[s];
    if (s == 30 || s == 31) // Strike and Power Strike
        return 12;
    int member = 0, k = 0;
    if (growthSkillOf(s, member, k))
        return kGrowthIcons[member][k];
    return s % 16;
}

// A skill's MP cost: the damage skills two points (the general skills' strike four),
// the others by their number.
int demoSkillCost(int s, bool damage) {
    if (damage)
        return s == 30 || s == 31 ? 4 : 2;
    return s % 5 * 10;
}

bool writeDemoSkillTable(TableSink& sink) {
    TableXml xml;
    static const char* const kTypes[] = {"TYPE_ATK", "TYPE_DEF", "TYPE_SPT", "TYPE_TEC"};
    for (int s = 0; s < kDemoSkillRecords; ++s) {
        // The first skill of each party member (0, 8, 16), the two general skills (30, and 31,
        // which the rows of the general list from the link's skill slot on repeat, so it is also
        // the link's action) and the first skill of the encounter monsters (24) deal HP damage to
        // one enemy by attack.
        const bool damage = s == 0 || s == 8 || s == 16 || s == 24 || s == 30 || s == 31;
        // The party members' skills (eight each from 0) and the two general ones (30, 31) are
        // named by their action-name tags.
        char name[48] = "";
        char comment[48] = "";
        const char* type = kTypes[s % 4];
        int member = 0, k = 0;
        if (s < 24)
            std::snprintf(name, sizeof name, "STR_ACTION_NAME_PT_PC%02d_SKILL_%02d", s / 8, s % 8);
        else if (s == 30 || s == 31)
            std::snprintf(name, sizeof name, "STR_ACTION_NAME_PT_CMN1_SKILL_%02d", s - 30);
        else if (growthSkillOf(s, member, k)) {
            std::snprintf(name, sizeof name, "STR_ACTION_NAME_PT_PC%02d_SKILL_%02d", member, kGrowthSkillNameNumbers[k]);
            std::snprintf(comment, sizeof comment, "STR_ACTION_COMMENT_PT_PC%02d_SKILL_%02d", member,
                          kGrowthSkillNameNumbers[k]);
            type = kTypes[kDemoGrowthSkillStats[k]];
        }
        // The support members' skills (96 on, one each) that no growth skill takes are named and
        // described by the second general group's names and comments.
        if (comment[0] == '\0' && s >= kDemoFirstSupportSkill && s < kDemoFirstSupportSkill + kSupportMembers) {
            std::snprintf(comment, sizeof comment, "STR_ACTION_COMMENT_PT_CMN2_SKILL_%02d", s - kDemoFirstSupportSkill);
            if (name[0] == '\0')
                std::snprintf(name, sizeof name, "STR_ACTION_NAME_PT_CMN2_SKILL_%02d", s - kDemoFirstSupportSkill);
        }
        xml.row().set("name_id", name).set("debug_name", "demo skill " + std::to_string(s))
            .set("target", tag(TagGroup::SkillTarget, damage ? 2 : s % 7)).set("wt", demoSkillWait(s))
            .set("cost", demoSkillCost(s, damage))
            .set("category", tag(TagGroup::SkillCategory, s % 2)).set("range", tag(TagGroup::Range, damage ? 0 : s % 3))
            .set("se", tag(TagGroup::Se, s)).set("hit_check", tag(TagGroup::ActHitCheck, damage ? 0 : s % 3))
            .set("common_type", tag(TagGroup::CommonSkillType, s % 3)).set("icon", demoSkillIcon(s))
            .set("rankup", s + 1 < kDemoBattleSkills && s % 4 != 3 ? tag(TagGroup::Skill, s + 1) : "")
            .set("act_tag_0", tag(TagGroup::Act, damage ? 0 : s % 20)).set("att_tag_0", tag(TagGroup::Att, damage ? 0 : s % 10))
            .set("param_min_0_0", std::to_string(damage ? kDemoDamagePower : 80 + s))
            .set("param_max_0_0", std::to_string(damage ? kDemoDamagePower + 20 : 100 + s))
            .set("param_min_0_1", "").set("param_max_0_1", "")
            .set("lv_00", damage ? 0 : 1 + s / 4).set("hp_00", 0).set("mp_00", 0).set("atk_00", damage ? 1 : 2)
            .set("def_00", 0).set("spd_00", 0).set("luc_00", 0)
            .set("comment", comment).set("macro", "step " + std::to_string(s) + "\nfinish")
            .set("type", type);
        if (s == kDemoBlindingSkill)
            xml.set("act_tag_1", tag(TagGroup::Act, kActBadBlind)).set("att_tag_1", tag(TagGroup::Att, 0))
                .set("param_min_1_0", kDemoBlindChance).set("param_max_1_0", kDemoBlindChance)
                .set("param_min_1_1", kDemoBlindTurns).set("param_max_1_1", kDemoBlindTurns)
                .set("lv_01", 0).set("hp_01", 0).set("mp_01", 0).set("atk_01", 0).set("def_01", 0)
                .set("spd_01", 0).set("luc_01", 0);
    }
    return addEncoded(sink, "Saves/skill/skill_data.xml", xml.text());
}

bool writeDemoPartyTables(TableSink& sink) { return writePartyMembers(sink) && writePartyParams(sink); }
bool writeDemoFragmentTables(TableSink& sink) { return writeFragments(sink); }
bool writeDemoBattleVoiceTables(TableSink& sink) { return writeBattleVoices(sink); }
bool writeDemoDungeonTables(TableSink& sink) { return writeDungeons(sink); }

bool writeDemoLayoutLists(TableSink& sink) {
    struct List {
        const char* name;
        const char* prefix;
        int count;
    };
    static constexpr List kLists[] = {
        // Twelve pictures, then four faces for each of the twelve support members.
        {"battle_live_icon", "tex_btl_live_icon_", 60},
        {"frag_owner", "tex_frag_owner_", 12},
        {"item_category_icon", "tex_item_category_", 6},
        // The battle HUD's number textures, icons and fragment type marks.
        {"battle_number_m", "tex_btl_num_m_", 10},
        {"battle_number_timeflag", "tex_btl_num_timeflag_", 52},
        {"battle_target_icon", "tex_btl_target_icon_", 8},
        {"battle_buff_icon", "tex_btl_buff_icon_", 16},
        {"battle_eval_icon", "tex_btl_eval_icon_", 5},
        {"skill_icon", "tex_cmn_skl_icon_", 16},
        {"item_icon", "tex_cmn_item_icon_", 16},
        // The missions' client portraits; the last entry stands for no client.
        {"mission_chara_icon", "tex_msn_chara_icon_", 16},
        // The library's monster portraits, by the monsters' icon numbers.
        {"extra_mob_icon", "tex_extra_mob_icon_", 12},
        {"flagment_type_icon", "tex_frag_type_icon_", 4},
        // The phone's app icons, by app id (the home screen's icon layout carries them).
        {"freepsace_app_icon", "17_freespe_app_icon_", 8},
        // The table chats' member faces and chat icons (the table chat's selection carries them).
        {"freespace_table_member_icon", "17_tc_char_icon", 19},
        // The faces beside the lines of an open chat, by the same face numbers.
        {"freespace_table_chat_chara_icon", "17_tc_char_icon", 19},
        // The raising window's pictures: the ten monsters, their names, then three answers for each
        // of the five questions (entry 20 + 3 x question + answer).
        {"freespace_ikusei_monster", "17_nurture_tex_", 35},
    };
    for (const List& list : kLists) {
        TableXml xml;
        for (int i = 0; i < list.count; ++i) {
            char file[64];
            std::snprintf(file, sizeof file, "%s%02d", list.prefix, i);
            xml.row().set("filename", file);
        }
        if (!sink.addTable(std::string("Saves/Layout/") + list.name + ".xml", xml.text(), false))
            return false;
    }
    return true;
}

bool writeDemoBattleFieldTable(TableSink& sink) {
    // One formation per stage point: the leader in front, the other two behind on either side. The
    // party faces the monsters across the stage's middle (the placement grid puts them from the
    // centre towards -z), all three inside the stage's edge 500 from the centre, where the camera's
    // view of a party target, from (0, 170, 870) towards (0, 50, 400), finds them.
    TableXml xml;
    for (int point = 0; point < 32; ++point) {
        const int z = 400 + point;
        xml.row()
            .set("btlfield_tag", tag(TagGroup::BtlField, point))
            .set("pos0", "0,0," + std::to_string(z))
            .set("pos1", "-170,0," + std::to_string(z + 30))
            .set("pos2", "170,0," + std::to_string(z + 30));
    }
    return addEncoded(sink, "Saves/BtlField/btlfield_data.xml", xml.text());
}

bool writeDemoBattleBossTable(TableSink& sink, bool main) {
    // The demo boss type's two phases: its own stage point, the boss music and a stand well back; then a second
    // stage and the music whose boundaries the phase change waits for. The other types name no
    // record.
    struct Phase {
        int enterMacro;
        bool partyWait;
        int point;
        int bgm;
        const char* position;
    };
    const Phase phases[] = {{kDemoBossEnterMacro, false, kDemoBossPhaseStagePoints[0], 3, "0,0,-300"},
                            {kDemoBossEnterMacro + 1, true, kDemoBossPhaseStagePoints[1], 30, "0,0,-450"}};
    TableXml xml;
    for (const Phase& phase : phases) {
        xml.row()
            .set("btlboss_type", tag(TagGroup::Boss, kDemoBossType))
            .set("main", main ? "TRUE" : "FALSE")
            .set("dead_macro", tag(TagGroup::SkillCommon, kDemoBossDeadMacro))
            .set("enter_macro", tag(TagGroup::SkillCommon, phase.enterMacro))
            .set("party_wait", phase.partyWait ? "true" : "false")
            .set("field", tag(TagGroup::BtlField, phase.point))
            .set("bgm", tag(TagGroup::Bgm, phase.bgm))
            .set("weather", tag(TagGroup::Weather, 0))
            .set("time", tag(TagGroup::TimePart, 4))
            .set("boss_pos", phase.position);
    }
    return addEncoded(sink, "Saves/BtlBoss/btlboss_type.xml", xml.text());
}

bool writeDemoBattleLiveTables(TableSink& sink) {
    // The 72 entries in tag order: entry t (t = 0..5) speaks at timing t with no condition and
    // always; the other entries never match.
    TableXml entries;
    for (int e = 0; e < 72; ++e) {
        const bool used = e < kDemoLiveTimings;
        entries.row()
            .set("entryTag", tag(TagGroup::BtlLiveEntry, e))
            .set("condTag", used && e % 2 == 1 ? tag(TagGroup::BtlLiveCond, 18) : std::string())
            .set("initRate", used ? 100 : 0)
            .set("addRate", 0)
            .set("priority", used ? 1 : -1)
            .set("timingTag", used ? tag(TagGroup::BtlLiveTiming, e) : std::string());
        for (int p = 1; p <= 5; ++p)
            entries.set("prm" + std::to_string(p), "");
    }
    // Two lines per used entry, by support members 0 and 1 (characters 20 and 21), their texts
    // STR_BTL_LIVE_000 onwards.
    TableXml lines;
    for (int e = 0; e < kDemoLiveTimings; ++e)
        for (int speaker = 0; speaker < 2; ++speaker) {
            const int n = 2 * e + speaker;
            char text[32];
            std::snprintf(text, sizeof text, "STR_BTL_LIVE_%03d", n);
            lines.row()
                .set("messID", text)
                .set("messTag", tag(TagGroup::BtlLiveMessage, n))
                .set("entryTag", tag(TagGroup::BtlLiveEntry, e))
                .set("charaTag", tag(TagGroup::Chara, 20 + speaker))
                .set("faceTag", tag(TagGroup::BtlLiveFace, n % 4))
                .set("beginEvent", "")
                .set("endEvent", "")
                .set("voiceNo", -1);
        }
    return addEncoded(sink, "Saves/btlLive/live_entry.xml", entries.text()) &&
           addEncoded(sink, "Saves/btlLive/live_data.xml", lines.text());
}

bool writeDemoResidentEffects(TableSink& sink) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ResidentEffect>\n";
    for (int g = 0; g < 4; ++g) {
        const std::string name = tag(TagGroup::Resident, g).substr(3);  // after "RE_"
        xml += "  <Group Name=\"" + escapeXmlAttribute(name) + "\" LoopStartFrame=\"0\" LoopEndFrame=\"" +
               std::to_string(60 + 30 * g) + "\">\n";
        for (int e = 0; e < 2; ++e)
            xml += "    <Effect EffectNo=\"" + std::to_string(10 * g + e) + "\" EffectHashID=\"" +
                   std::to_string(0x1000 + 16 * g + e) + "\" StartFrame=\"0\" EndFrame=\"-1\" Translation=\"0," +
                   std::to_string(50 * e) + ",0\" Scale=\"1,1,1\" ParentObjectName=\"head\" Activity=\"true\"/>\n";
        xml += "  </Group>\n";
    }
    xml += "</ResidentEffect>\n";
    return addEncoded(sink, "Saves/effect/resident_effect_combined_data.xml", xml);
}

bool writeDemoActionList(TableSink& sink) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ActionList>\n";
    for (int c = 0; c < 3; ++c) {
        const std::string name = tag(TagGroup::CharaBase, c).substr(11);  // after "CHARA_BASE_"
        xml += "  <Chara CharaName=\"" + escapeXmlAttribute(name) + "\">\n";
        for (int a = 0; a < 2; ++a) {
            xml += "    <Action Name=\"demo_action_" + std::to_string(a) + "\" ActNo=\"" + std::to_string(a) +
                   "\" BMotNo=\"" + std::to_string(10 + a) + "\">\n";
            xml += "      <EfDp><Ef ef=\"" + std::to_string(20 + a) + "\" StF=\"5\" EdF=\"40\" Tr=\"0,100,0\" "
                   "Sc=\"1,1,1\" PObj=\"hand_r\" Act=\"true\"/></EfDp>\n";
            xml += "      <CmDp><Cm WrF=\"0\" OfY=\"20\" AnmDt=\"cam_demo_" + std::to_string(a) +
                   "\"><Key LcF=\"0\" FrF=\"30\"/></Cm></CmDp>\n";
            xml += "    </Action>\n";
        }
        xml += "  </Chara>\n";
    }
    xml += "</ActionList>\n";
    return addEncoded(sink, "Saves/wrenAction/action_dope_list.xml", xml);
}

std::vector<std::pair<int, std::string>> demoSchoolMapComments() {
    // The top areas, then each area's places in record order (record p is place p / 4 - 1 of
    // area p % 4), as the school map's layout names them.
    static const char* const kAreas[4] = {"Classrooms and the club rooms, floor by floor.",
                                          "Rooms everyone shares: books, sports, lunch and more.",
                                          "Around the buildings: gates, garden and the pool.",
                                          "The open grounds around the school."};
    static const char* const kPlaces[4][7] = {
        {"The entrance hall and the shoe lockers.", "First-year classrooms.", "Second-year classrooms.",
         "Third-year classrooms.", "The club rooms.", "A quiet place with a view of the town.",
         "The old wing across the walkway."},
        {"Shelves of books and a reading corner.", "Where the sports clubs train.", "Lunch, and the talk of the day.",
         "For a scrape or a headache.", "Instruments and the choir's stage.", "Easels, clay and paint."},
        {"Benches under the trees between the buildings.", "The main way in and out of the school.",
         "The short way to the station.", "Flower beds the gardening club looks after.",
         "Open for swimming in the warm months.", "Change clothes here."},
        {"The track by the field.", "The baseball field.", "The tennis courts.", "The old storehouse.",
         "The bicycle sheds.", "The path along the river."}};
    std::vector<std::pair<int, std::string>> texts;
    for (int p = 0; p < kDemoSchoolMapPlaces; ++p)
        texts.emplace_back(kDemoSchoolMapCommentBase + p, p < 4 ? kAreas[p] : kPlaces[p % 4][p / 4 - 1]);
    return texts;
}

bool writeDemoSchoolMap(TableSink& sink) {
    TableXml xml;
    for (int p = 0; p < kDemoSchoolMapPlaces; ++p) {
        xml.row().set("name_id", 0).set("comment_id", kDemoSchoolMapCommentBase + p)
            .set("parent", p < 4 ? "" : tag(TagGroup::SchoolMap, p % 4))
            .set("ev_begin", "").set("ev_end", "").set("ev_ex", "");
        for (int zone = 0; zone < 6; ++zone)
            xml.set("time_zone_" + std::to_string(zone), zone == 5 && p % 3 == 0 ? "true" : "false");
    }
    return addEncoded(sink, "Saves/SchoolMap/SchoolMap.xml", xml.text());
}

bool writeDemoTables(TableSink& sink) {
    return writeDemoEnemyTables(sink) && writeDemoSkillTable(sink) && writeDemoPartyTables(sink) &&
           writeDemoFragmentTables(sink) && writeDemoLayoutLists(sink) && writeDemoBattleVoiceTables(sink) &&
           writeDemoResidentEffects(sink) && writeDemoActionList(sink) && writeDemoDungeonTables(sink) &&
           writeDemoBattleFieldTable(sink) && writeDemoBattleBossTable(sink) && writeDemoBattleLiveTables(sink) && writeDemoSchoolMap(sink) && writeDemoPeripheralTables(sink) &&
           writeDemoChannelTables(sink) && writeDemoMenuDataTables(sink);
}
