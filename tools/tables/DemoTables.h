// The demo data set's tables: small but complete content of our own for every table the game
// loads through these writers, written into a game folder in the game's layout (each language's
// "Saves_*" folder). Each function writes one table's files; false (with a message on stderr)
// when a file cannot be written.
#pragma once

#include <filesystem>

bool writeDemoEnemyTables(const std::filesystem::path& root);
bool writeDemoSkillTable(const std::filesystem::path& root);
bool writeDemoPartyTables(const std::filesystem::path& root);
bool writeDemoFragmentTables(const std::filesystem::path& root);
bool writeDemoLayoutLists(const std::filesystem::path& root);
bool writeDemoBattleVoiceTables(const std::filesystem::path& root);
bool writeDemoResidentEffects(const std::filesystem::path& root);
bool writeDemoActionList(const std::filesystem::path& root);
bool writeDemoDungeonTables(const std::filesystem::path& root);
bool writeDemoSchoolMap(const std::filesystem::path& root);

// Every table above.
bool writeDemoTables(const std::filesystem::path& root);
