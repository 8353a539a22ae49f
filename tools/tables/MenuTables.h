// Writers of the menus' start-up tables: the six library tables under "Saves/library/", the craft
// recipes, the support members' fragment fields and the downloadable music catalogue (plain files
// under "DLC/bgm/", outside "Saves/"). Rows name everything by tag and STR_ name, as the files do;
// empty values are left out of their element. False when the sink cannot store a file.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "TableFiles.h"

// The library files by table kind (0 episodes, 1 fragment effects, 2 monsters, 3 items, 4 words,
// 5 help topics) and their fixed sizes.
inline constexpr const char* kLibraryTableFiles[6] = {
    "LibraryFragmentEpisode.xml", "LibraryFragmentBase.xml", "LibraryMonster.xml",
    "LibraryItem.xml",            "LibraryWord.xml",         "LibraryHelp.xml",
};
inline constexpr int kLibraryTableSizes[6] = {132, 224, 143, 265, 43, 58};
std::string libraryTablePath(int kind);
// The text name of the demo library's note of entry `entry` of table kind (the item table's entry
// n is item n, whose note the item screen's detail and the library's item page show); empty for a
// kind outside 0 to 5.
inline constexpr int kDemoLibraryItemKind = 3;
inline constexpr int kDemoLibraryWordKind = 4;
inline constexpr int kDemoLibraryHelpKind = 5;
std::string demoLibraryNoteName(int kind, int entry);
// The text name of page `page` (0 or 1) of the demo's word (kind 4) or help (kind 5) entry
// `entry`: names of the group past the ones the table's entries are named by, so that no page
// repeats an entry's name; empty for another kind or page, or where the group has no such name.
std::string demoLibraryPageTextName(int kind, int entry, int page);
// The demo's word and help entries a new game's library lists: permitted and unlocked from the
// start, as writeDemoMenuTables writes them.
bool isDemoLibraryEntryListedAtStart(int kind, int entry);

struct LibraryFileRow {
    std::string tag;
    std::string noteId;
    bool permit = false;
    // Word and help rows only.
    std::string startEvent;
    std::string endEvent;
    std::array<std::string, 5> images;
    std::array<std::string, 5> pageTexts;
    std::string tab;
};
// permit is written "TRUE" or "FALSE"; the word and help attributes only for kinds 4 and 5.
bool writeLibraryTable(TableSink& sink, int kind, const std::vector<LibraryFileRow>& rows);

struct CraftFileRecipe {
    std::string resultItem;
    std::string eventStart;
    // {ITEM_ tag, count per crafted item}
    std::vector<std::pair<std::string, int>> materials;
};
inline constexpr const char* kCraftRecipeFile = "Saves/Craft/craft_recipe.xml";
// One row per material: the recipe's first row carries its result and event, the rows after it
// leave the result empty. A recipe without materials is one row without a material.
bool writeCraftRecipeTable(TableSink& sink, const std::vector<CraftFileRecipe>& recipes);

// The main menu's release conditions: one element per condition, {item tag, event tag}; an empty
// event is left out (the item is released from the start).
struct ReleaseConditionFileRow {
    std::string tag;
    std::string event;
};
inline constexpr const char* kTopReleaseConditionFile = "Saves/mainmenu/MainMenuTopSelectItemsReleaseCondition.xml";
inline constexpr const char* kStatusReleaseConditionFile =
    "Saves/mainmenu/MainMenuStatusSelectItemsReleaseCondition.xml";
bool writeReleaseConditionTable(TableSink& sink, const char* path, const std::vector<ReleaseConditionFileRow>& rows);

struct SupportFieldFileSlot {
    int x = 0;
    int y = 0;
    std::string fragment;  // FRAGMENT_ tag
};
struct SupportFieldFileRecord {
    std::string supportTag;  // SUPPORT_ tag; empty leaves the attribute out
    std::vector<SupportFieldFileSlot> slots;
};
inline constexpr const char* kSupportMemberFieldFile = "Saves/Reinforcement/SupportMemberFragmentField.xml";
bool writeSupportMemberFieldTable(TableSink& sink, const std::vector<SupportFieldFileRecord>& fields);

struct DlcBgmFileTarget {
    std::string event;
    std::string category;
    std::string explain;
    std::string title;
    std::vector<std::string> files;
};
struct DlcBgmFileTrack {
    std::string device;  // without its ":"
    int loop = 0;
    std::string event;
    int order = 0;
    int icon = 0;
    int image = 0;
    std::string title;
    std::string product;
    std::string file;
    std::string category;
};
struct DlcBgmFilePack {
    std::string name;  // empty: no "package" element
    std::vector<DlcBgmFileTrack> tracks;
};
inline constexpr const char* kDlcBgmTargetFile = "DLC/bgm/target_a.xml";
std::string dlcBgmPackPath(int number);
bool writeDlcBgmTargets(TableSink& sink, const std::vector<DlcBgmFileTarget>& targets);
bool writeDlcBgmPack(TableSink& sink, int number, const DlcBgmFilePack& pack);

// The demo data set's content: the six library tables at their full sizes (about two thirds of
// the entries permitted, the first words and help topics unlocked from the start), twelve craft
// recipes of mixing results from materials, the twelve support members' fields; and the music
// catalogue: four targets (the title, field, battle and victory music), pack 00 with three tracks
// of one source and pack 01 with the targets' own music.
bool writeDemoMenuTables(TableSink& sink);
// The demo's craft recipes, as writeDemoMenuTables writes them.
std::vector<CraftFileRecipe> demoCraftRecipes();
bool writeDemoMusicCatalogue(TableSink& sink);
// The catalogue's names and the music screen's own words, by text name, for the text table.
std::vector<std::pair<std::string, std::string>> demoMusicTexts();
inline constexpr int kDemoCraftRecipes = 12;
inline constexpr int kDemoMusicTargets = 4;
inline constexpr int kDemoMusicPacks = 2;
