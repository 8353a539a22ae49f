// Where table files go. The writers hand each file to a TableSink by the path the game names it
// by ("Saves/enemy/enemy_data.xml"); FolderTableSink writes it into a game folder (the folder
// "ROOT:" names), once per language: the "Saves/" folder becomes "Saves_EN/", "Saves_CH/" and
// "Saves_JP/", and encoded tables are written as their name + ".e" with the game's encoder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The three languages' folders.
inline constexpr const char* kTableLanguageFolders[] = {"Saves_EN", "Saves_CH", "Saves_JP"};

class TableSink {
public:
    virtual ~TableSink() = default;
    // False (with a message on stderr) when the file cannot be stored.
    virtual bool addTable(const std::string& path, const std::string& text, bool encoded) = 0;
};

class FolderTableSink final : public TableSink {
public:
    // Every language's folder, or only the ones given.
    explicit FolderTableSink(std::filesystem::path root,
                             std::vector<std::string> languageFolders = {std::begin(kTableLanguageFolders),
                                                                         std::end(kTableLanguageFolders)})
        : m_root(std::move(root)), m_languageFolders(std::move(languageFolders)) {}
    bool addTable(const std::string& path, const std::string& text, bool encoded) override;

private:
    std::filesystem::path m_root;
    std::vector<std::string> m_languageFolders;
};

// One language's copy of a table ("Saves_EN" and so on); encoded when encoded is true.
bool writeTableFor(const std::filesystem::path& root, const std::string& languageFolder, const std::string& path,
                   const std::string& text, bool encoded);
