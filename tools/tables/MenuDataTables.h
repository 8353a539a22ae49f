// Writers of the main menu's tables: the mission and rank tables (plain), the three growth skill
// files and the four item tables (encoded), each from rows of the file's own attributes (tags as
// text, "" for none), so tests build small or damaged files and the demo set its full ones.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "TableFiles.h"
#include "TableXml.h"

struct MissionTableRow {
    int title = 0, description = 0, iconMask = 0, points = 0, portrait = 0;
    std::string dungeonSet, issue;
    std::array<std::string, 3> targets;
    std::string completionEvent, clientName;
};

struct RankTableRow {
    int value = 0;
    std::string event;
};

// Requirements below 0 are left out of the row (the reader's default, no requirement).
struct GrowthSkillTableRow {
    std::string learnChara, skill;
    int fragmentSlots = 0;
    std::array<int, 4> requirements{-1, -1, -1, -1};
    std::string startEvent, endEvent;
    std::array<std::string, 4> prerequisites;
};

struct ItemTableRow {
    std::string name, use, kind, range;
    int image = 0, order = 0;
    std::array<std::string, 4> categories;
    std::array<bool, 3> pc{};
    std::array<int, 6> params{};
};

struct ItemStatusTableRow {
    std::array<std::string, 3> effects, potentials;
};

// Values as the file holds them: numbers or named constants, "" for none.
struct ItemEffectTableRow {
    std::string name, hitSe;
    std::array<std::string, 2> acts, atts;
    std::array<std::string, 8> values;  // min_0, max_0, min_1, max_1, min_2, max_2, min_3, max_3
};

struct ItemPotentialTableRow {
    std::string name;
    std::array<std::string, 2> subs, minimums, maximums;
};

TableXml missionTableXml(const std::vector<MissionTableRow>& rows);
TableXml rankTableXml(const std::vector<RankTableRow>& rows);
TableXml growthSkillTableXml(const std::vector<GrowthSkillTableRow>& rows);
TableXml itemTableXml(const std::vector<ItemTableRow>& rows);
TableXml itemStatusTableXml(const std::vector<ItemStatusTableRow>& rows);
TableXml itemEffectTableXml(const std::vector<ItemEffectTableRow>& rows);
TableXml itemPotentialTableXml(const std::vector<ItemPotentialTableRow>& rows);

// The growth skill file of a lower-case character name ("Saves/Growth/growth_skill_<name>.xml").
std::string growthSkillFilePath(const std::string& name);

// The demo set's contents: missions 0 to 510 (missions 0 to 2 issued by the demo goals), five
// ranks, a growth file for each party member and the 265 items with their status, effect and
// potential tables.
inline constexpr int kDemoMissionCount = 511;
inline constexpr int kDemoItemCount = 265;
std::vector<MissionTableRow> demoMissionRows();
std::vector<RankTableRow> demoRankRows();
std::vector<GrowthSkillTableRow> demoGrowthSkillRows(int member);
// The skills of the demo growth files: six for each member, growth entry k of member m teaching
// skill 100 + 10 m + k, with the growth stat of its first requirement.
inline constexpr int kDemoGrowthSkillsPerMember = 6;
inline constexpr int demoGrowthSkill(int member, int k) { return 100 + 10 * member + k; }
inline constexpr int kDemoGrowthSkillStats[kDemoGrowthSkillsPerMember] = {0, 1, 2, 3, 0, 2};
// An item's picture number: its own for the first sixteen items, its kind's for the others.
int demoItemImage(int item);
std::vector<ItemTableRow> demoItemRows();
std::vector<ItemStatusTableRow> demoItemStatusRows();
std::vector<ItemEffectTableRow> demoItemEffectRows();
std::vector<ItemPotentialTableRow> demoItemPotentialRows();
bool writeDemoMenuDataTables(TableSink& sink);
