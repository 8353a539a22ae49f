// Building the demo set's archives.
#include "DemoDataSet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "data/files/DataFileEncoder.h"

namespace demodata {

namespace {

// Folder of each language's tables and the suffix of its archives.
const char* const kSavesFolders[kLanguageCount] = {"Saves_EN", "Saves_CH", "Saves_JP"};
constexpr uint32_t kKeySeed = 17;

// Brings a path to the form in which entries are stored and compared: a leading backslash,
// backslashes for slashes, lower case. "Saves_EN/shader/shader.xml" becomes
// "\saves_en\shader\shader.xml". addFile() and replaceFile() both go through here, so callers may
// differ in case or slash direction and still mean the same entry.
std::string storedName(const std::string& path) {
    std::string name = "\\" + path;
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (char& c : name)
        c = c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

const std::vector<std::string>& DemoDataSet::archiveNames() {
    static const std::vector<std::string> names = {
        "PACK00_01.PAK",   "PACK00_02.PAK",   "PACK00_03.PAK",   "PACK00_04_1.PAK", "PACK00_04_2.PAK",
        "PACK00_04_3.PAK", "PACK01.PAK",      "PACK02_1.PAK",    "PACK02_2.PAK",    "PACK02_3.PAK",
    };
    return names;
}

// Duplicates are not merged: adding the same path twice keeps two entries. The archive name must
// match one in archiveNames() exactly, since write() gathers entries by that comparison.
void DemoDataSet::addFile(const std::string& archive, const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string name = storedName(path);
    m_entries.push_back({archive, {name, bytes, nerithpack::makeEntryKey(name, kKeySeed)}});
}

// The path is the full stored one, with language folder and any ".e" suffix. The bytes go in as
// given, so an encoded table needs encoded bytes here. A table from addTable() has a different
// folder per language, so one call reaches one language's copy.
size_t DemoDataSet::replaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string name = storedName(path);
    size_t replaced = 0;
    for (Entry& entry : m_entries) {
        if (entry.input.name == name) {
            entry.input.data = bytes;
            ++replaced;
        }
    }
    return replaced;
}

void DemoDataSet::addTable(const std::string& savesPath, TableForm form, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    std::string suffix;
    if (form == TableForm::Encoded) {
        ByteBuffer encoded;
        // A failed encoding adds no entry for any language; the reason is kept and surfaces when
        // write() is called.
        if (!encodeDataFile(bytes.data(), bytes.size(), DataFileEncodeOptions{}, encoded)) {
            fail("the table " + savesPath + " could not be encoded");
            return;
        }
        bytes.assign(encoded.data(), encoded.data() + encoded.size());
        suffix = ".e";
    }
    // Language 0 with "shader/shader.xml" encoded gives "Saves_EN/shader/shader.xml.e" in
    // PACK02_1.PAK; language 2 goes to PACK02_3.PAK.
    for (int32_t language = 0; language < kLanguageCount; ++language)
        addFile("PACK02_" + std::to_string(language + 1) + ".PAK",
                std::string(kSavesFolders[language]) + "/" + savesPath + suffix, bytes);
}

void DemoDataSet::fail(const std::string& reason) {
    if (m_failed)
        return;
    m_failed = true;
    m_error = reason;
}

bool DemoDataSet::write(const std::string& root, std::string* error) {
    // Checked before anything touches the disk, so a failed set leaves the folder as it was.
    if (m_failed) {
        if (error != nullptr)
            *error = m_error;
        return false;
    }
    const std::filesystem::path data = std::filesystem::path(root) / "Data";
    std::error_code failure;
    std::filesystem::create_directories(data, failure);
    if (failure) {
        if (error != nullptr)
            *error = "cannot make " + data.string() + ": " + failure.message();
        return false;
    }
    for (const std::string& archive : archiveNames()) {
        std::vector<nerithpack::PackInput> inputs;
        for (const Entry& entry : m_entries)
            if (entry.archive == archive)
                inputs.push_back(entry.input);
        // Every archive names itself, so each slot visibly holds the archive it should.
        const std::string marker = "demo/" + archive + ".txt";
        const std::string text = "Nerith demo data: " + archive + "\n";
        inputs.push_back({storedName(marker), {text.begin(), text.end()}, nerithpack::makeEntryKey(marker, kKeySeed)});
        // Stops at the first archive that fails; those written before it stay on disk.
        if (!nerithpack::writePackArchive((data / archive).string(), inputs, true, error))
            return false;
    }
    for (const auto& [path, bytes] : m_loose) {
        const std::filesystem::path target = std::filesystem::path(root) / path;
        std::filesystem::create_directories(target.parent_path(), failure);
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (failure || !file) {
            if (error != nullptr)
                *error = "cannot write " + target.string();
            return false;
        }
    }
    return true;
}

void DemoDataSet::addLooseFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Loose paths are compared exactly as given, without storedName(), so case and slashes count.
    // A replaced file keeps its place in the order.
    for (auto& entry : m_loose) {
        if (entry.first == path) {
            entry.second = bytes;
            return;
        }
    }
    m_loose.emplace_back(path, bytes);
}

} // namespace demodata
