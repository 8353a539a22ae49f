// Writing table files into a game folder (the folder "ROOT:" names): the "Saves/" folder of a
// path becomes each language's folder ("Saves_EN/", "Saves_CH/", "Saves_JP/"), and encoded tables
// are written as their name + ".e" with the game's data-file encoder.
#pragma once

#include <filesystem>
#include <string>

// The three languages' folders: every table is written to each.
inline constexpr const char* kTableLanguageFolders[] = {"Saves_EN", "Saves_CH", "Saves_JP"};

// path names the file as the game does ("Saves/enemy/enemy_data.xml"). False (with a message on
// stderr) when a file cannot be encoded or written.
bool writeEncodedTable(const std::filesystem::path& root, const std::string& path, const std::string& text);
bool writePlainTable(const std::filesystem::path& root, const std::string& path, const std::string& text);
// One language's copy only ("Saves_EN" and so on); encoded when encoded is true.
bool writeTableFor(const std::filesystem::path& root, const char* languageFolder, const std::string& path,
                   const std::string& text, bool encoded);
