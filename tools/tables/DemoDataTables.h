// The demo data set's tables: small but complete content of our own for every table below, handed
// to a sink by the paths the game reads them under. Each function writes one table's files;
// false when the sink cannot store one.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TableFiles.h"

// The demo boss: the boss body of boss type 6 (monster 26), whose target shot frames a beast
// standing on the ground, as the demo's beast and the monsters fought beside it are. It carries
// demo monster 0's values (look, skills, statistics) under the boss body's id, with a character
// of its own (126).
inline constexpr int kDemoBossMonster = 26;
inline constexpr int kDemoBossType = 6;
// The battle macros of the demo boss: its two phase entries, its defeat, and its part's break and
// repair.
inline constexpr int kDemoBossEnterMacro = 200;
inline constexpr int kDemoBossDeadMacro = 202;
inline constexpr int kDemoBossBreakMacro = 203;
inline constexpr int kDemoBossRepairMacro = 204;
// The demo boss's part (demo monster 1) joins from the second phase on.
inline constexpr int kDemoBossPartMonster = 1;
// The monster the demo's field encounters fight (encounter 29, the first battle from the field,
// and the chained fight's encounters 416 and 417 field it): the demo goal of five kills counts it.
inline constexpr int kDemoFieldMonster = 60;
// The skill effect every demo monster plays as its common effect (its table's "common" file, in
// the battle's "skill/" event folder).
inline constexpr const char* kDemoMonsterCommonEffect = "DEMO_MONSTER_COMMON";

bool writeDemoEnemyTables(TableSink& sink);
// The name texts of the boss and its part, by the name text ids their enemy rows give them, for the
// text table (the battle's target list shows them).
std::vector<std::pair<std::string, std::string>> demoBossBattleMonsterTexts();
// The battle's turn bar: the party's end and the others' end stand this far either side of its
// middle, and its cards are this wide (layout units). A wait of 8000 units spans the half-width.
inline constexpr float kDemoTimelineHalfWidth = 560.0f;
inline constexpr int kDemoTimelineCardSide = 72;
// A skill's wait ("wt"): at least a card's width of the bar and more for the later skills of a
// block of 30, so that after an action the card that acted leaves the middle clear for the next
// actor's card rather than sliding under it.
inline constexpr int kDemoSkillWaitFirst = 1300;
inline constexpr int kDemoSkillWaitStep = 40;
constexpr int demoSkillWait(int s) { return kDemoSkillWaitFirst + kDemoSkillWaitStep * (s % 30); }
bool writeDemoSkillTable(TableSink& sink);
bool writeDemoPartyTables(TableSink& sink);
bool writeDemoFragmentTables(TableSink& sink);
// The fragments' names, their bases' effect names and notes, by the text names the fragment tables
// give them, for the text table.
std::vector<std::pair<std::string, std::string>> demoFragmentTexts();
bool writeDemoLayoutLists(TableSink& sink);
bool writeDemoBattleVoiceTables(TableSink& sink);
bool writeDemoResidentEffects(TableSink& sink);
bool writeDemoActionList(TableSink& sink);
bool writeDemoDungeonTables(TableSink& sink);
// The battle field points: a party formation for each of the 32 stage points.
bool writeDemoBattleFieldTable(TableSink& sink);
// The boss types: the demo boss's type (kDemoBossType) is a main boss of two phases, fought on the
// stage points below (the demo set builds their stages); main false writes the same row without its
// main flag.
inline constexpr int kDemoBossPhaseStagePoints[2] = {3, 4};
bool writeDemoBattleBossTable(TableSink& sink, bool main = true);
// The commentary tables: an entry for each of the six timings with two lines each.
inline constexpr int kDemoLiveTimings = 6;
inline constexpr int kDemoLiveTextBase = 0x550001;
bool writeDemoBattleLiveTables(TableSink& sink);
// The school map's places: 29 records, the four top areas first, each later record a place of
// the area its index leaves modulo 4. Each record's comment (the line the menu shows under the
// list for the row under the cursor) is text kDemoSchoolMapCommentBase + its index.
inline constexpr int kDemoSchoolMapPlaces = 29;
inline constexpr int kDemoSchoolMapCommentBase = 0x4D0001;
bool writeDemoSchoolMap(TableSink& sink);
// The comment texts of the school map's places, by text id, for the text table.
std::vector<std::pair<int, std::string>> demoSchoolMapComments();

// Every table above, the peripheral tables (PeripheralTables.h), the chat channels
// (ChannelTables.h) and the main menu's tables (MenuTables.h).
bool writeDemoTables(TableSink& sink);
