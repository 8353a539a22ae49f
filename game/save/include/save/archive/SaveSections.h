// The save sections of the two archives, in the order their records are written, and the
// creators that build them. Each section class registers a creator for its record name (as game
// modes register with the game-mode factory); a save-data manager builds, in table order, the
// sections that have one.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

class UserDataBase;

inline constexpr int kSaveListGame = 0;
inline constexpr int kSaveListSystem = 1;
inline constexpr int kSaveListCount = 2;

inline constexpr const char* kGameSectionNames[] = {
    "StagedInstall", "event",  "knowledge", "money",    "party",  "fieldmap",    "friend",
    "library",       "item",   "time",      "fieldmap_effect",    "event_check", "date",
    "global",        "bonus",  "system",    "dlcbgm",   "mission", "achievement", "Fragment",
    "costume",       "sns",    "townmap",   "Info",
};
inline constexpr const char* kSystemSectionNames[] = {"system_data", "option"};
inline constexpr size_t kGameSectionCount = std::size(kGameSectionNames);
inline constexpr size_t kSystemSectionCount = std::size(kSystemSectionNames);

using SaveSectionCreator = std::unique_ptr<UserDataBase> (*)();

// Installs (or, with null, removes) the creator of a list's record name. False for a list or a
// name that is not in the tables.
bool registerSaveSection(int list, const char* recordName, SaveSectionCreator creator);
SaveSectionCreator getSaveSectionCreator(int list, const char* recordName);
// The sections of a list with a creator, built in table order.
std::vector<std::unique_ptr<UserDataBase>> buildSaveSections(int list);
