// The demo data set: a game folder (the program's ROOT:) with the six pack archives of every
// language and the data tables inside them, made entirely by our own writers. Table writers add
// their files here; write() then builds the archives and puts them under Data/.
//
// Tables are stored once per language in that language's archive PACK02_<n>.PAK under its
// "Saves_EN/", "Saves_CH/" or "Saves_JP/" folder, which is where the game's language rewrite of
// "Saves/" looks; they can be stored plain or encoded (name + ".e").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PackWriter.h"

namespace demodata {

inline constexpr int32_t kLanguageCount = 3;

enum class TableForm { Plain, Encoded };

class DemoDataSet {
public:
    // Archive file names below Data/, in mount-slot order for each language.
    static const std::vector<std::string>& archiveNames();

    // A table under "Saves/", such as "shader/shader.xml", the same text in every language.
    void addTable(const std::string& savesPath, TableForm form, const std::string& text);
    // A file for one archive (a name from archiveNames), stored under "\" + path in lower case.
    void addFile(const std::string& archive, const std::string& path, const std::vector<uint8_t>& bytes);
    // Puts bytes in place of the data of every file added under path (in any archive); answers
    // how many were replaced.
    size_t replaceFile(const std::string& path, const std::vector<uint8_t>& bytes);

    // A file written as it stands below root (a loose file beside the archives), such as
    // "Data/x64/Sound/SE/bank_se.wh2"; a later file of the same path replaces it.
    void addLooseFile(const std::string& path, const std::vector<uint8_t>& bytes);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& looseFiles() const { return m_loose; }

    // Writes Data/<archive> for every archive into root (made when missing), and the loose files. False with
    // a reason in *error when a table cannot be encoded or an archive cannot be written.
    bool write(const std::string& root, std::string* error);
    // Marks the set as failed (the first reason is kept): write() then refuses to run.
    void fail(const std::string& reason);

    // One file as it goes into its archive (an encoded table encoded).
    struct Entry {
        std::string archive;
        nerithpack::PackInput input;
    };
    // The files added so far, in the order added; the fuzz seed writer draws valid inputs from them.
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_loose;
    bool m_failed = false;
    std::string m_error;
};

// The table writers, run in order by the generator; each adds its files to the set.
using TableWriter = void (*)(DemoDataSet& set);
struct TableWriterEntry {
    const char* name;
    TableWriter writer;
};
const std::vector<TableWriterEntry>& tableWriters();

} // namespace demodata
