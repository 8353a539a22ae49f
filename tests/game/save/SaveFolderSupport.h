// Points the save folder alias at a folder of the test's own (a temporary "Documents/.../NERITH"),
// written the way the Windows paths of the game name it ("Z:" and backslashes).
#pragma once

#include <filesystem>
#include <string>

#include "ambrix/file/PathAlias.h"

namespace savetest {

inline void useSaveDataFolder(const std::filesystem::path& folder) {
    std::string drive = "Z:" + folder.string();
    for (char& c : drive)
        if (c == '/')
            c = '\\';
    ambrix::reregisterPathAlias(drive.c_str(), ambrix::kAliasSaveData);
}

} // namespace savetest
