/*
 * Stores finished table text on disk, once for each language folder the sink was given.
 * FolderTableSink::addTable calls writeTableFor per folder, which replaces a leading "Saves/" with
 * that folder, encodes the text if asked and passes the bytes to writeBytes. The first failure
 * ends the loop, leaving the copies of earlier languages in place.
 */
#include "TableFiles.h"

#include <cstdio>
#include <fstream>

#include "data/files/DataFileEncoder.h"
#include "data/files/ByteBuffer.h"

namespace {

constexpr const char* kSavesFolder = "Saves/";

bool writeBytes(const std::filesystem::path& file, const void* data, size_t size) {
    std::error_code error;
    // The error is not checked here: without the folder the open below fails, and that is
    // reported.
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // Closing flushes the buffer, so a full disk shows up in the check that follows.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tables: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace

bool writeTableFor(const std::filesystem::path& root, const std::string& languageFolder, const std::string& path,
                   const std::string& text, bool encoded) {
    std::string localized = path;
    // Matches only at the start; "DLC/bgm/target_a.xml" keeps its path, so each language writes
    // the same file.
    if (localized.rfind(kSavesFolder, 0) == 0)
        localized = languageFolder + "/" + localized.substr(std::char_traits<char>::length(kSavesFolder));
    if (!encoded)
        return writeBytes(root / localized, text.data(), text.size());
    ByteBuffer out;
    if (!encodeDataFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), DataFileEncodeOptions{}, out)) {
        std::fprintf(stderr, "tables: cannot encode %s\n", path.c_str());
        return false;
    }
    return writeBytes(root / (localized + ".e"), out.data(), out.size());
}

bool FolderTableSink::addTable(const std::string& path, const std::string& text, bool encoded) {
    for (const std::string& folder : m_languageFolders)
        if (!writeTableFor(m_root, folder, path, text, encoded))
            return false;
    return true;
}
