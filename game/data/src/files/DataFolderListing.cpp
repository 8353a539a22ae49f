// Folder listings through the engine file device's finder.
#include "data/files/DataFolderListing.h"

#include <cstring>

#include "ambrix/language/LanguageSetting.h"
#include "vxgl/file/FileDeviceTypes.h"
#include "vxgl/file/FileFind.h"

namespace {

// Lists one folder, without descending, by walking the engine's finder over a wildcard pattern.
// listFolder passes each entry to a callback, and the two public functions keep the folders or the
// XML files, as bare names in the finder's order.
constexpr int32_t kFindPriority = 2;

// Calls visit(name, isDirectory) for every entry of the folder but "." and "..".
template <class Visit>
void listFolder(const std::string& folder, Visit visit) {
    // The folder is localised before the wildcard is added.
    const std::string pattern = std::string(ambrix::localizePath(("ROOT:" + folder).c_str())) + "/*";
    vxgl::CFileFind find;
    // A folder that cannot be searched gives an empty list, the same as one without matches.
    if (find.findFirst(pattern.c_str(), 0, kFindPriority, false) != vxgl::kFileOk)
        return;
    do {
        const char* name = find.getFileName();
        if (find.getEntry() != nullptr && name != nullptr && !find.isDotEntry())
            visit(name, find.isDirectory());
    } while (find.findNext(false) == vxgl::kFileOk);
    find.close(false);
}

} // namespace

std::vector<std::string> listSubfolders(const std::string& folder) {
    std::vector<std::string> names;
    listFolder(folder, [&](const char* name, bool directory) {
        if (directory)
            names.emplace_back(name);
    });
    return names;
}

std::vector<std::string> listXmlFiles(const std::string& folder) {
    std::vector<std::string> names;
    listFolder(folder, [&](const char* name, bool directory) {
        // The match is case-sensitive and accepts .xml anywhere in the name.
        if (!directory && std::strstr(name, ".xml") != nullptr)
            names.emplace_back(name);
    });
    return names;
}
