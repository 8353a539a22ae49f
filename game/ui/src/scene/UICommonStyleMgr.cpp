// The shared style table and the style folders it is filled from.
#include "ui/scene/UICommonStyleMgr.h"

#include <cstring>
#include <string>
#include <vector>

#include "ambrix/file/PackArchive.h"
#include "ambrix/language/LanguageSetting.h"
#include "vxgl/file/FileFind.h"

namespace {

constexpr int32_t kFindPriority = 2;

bool isStyleFileName(const char* name) {
    return std::strstr(name, ".xml") != nullptr && std::strstr(name, "uis_") != nullptr;
}

} // namespace

int32_t UICommonStyleMgr::loadAll() {
    const int32_t before = m_table.getLoadedFileCount();
    m_table.load(kCommonStylePath);
    for (const char* folder : kStyleFolders)
        loadFolder(folder);
    return m_table.getLoadedFileCount() - before;
}

int32_t UICommonStyleMgr::loadFolder(const char* folder) {
    if (folder == nullptr)
        return 0;
    const int32_t before = m_table.getLoadedFileCount();
    const std::string localized = ambrix::localizePath((std::string("ROOT:") + folder).c_str());
    if (localized.empty())
        return 0;

    // The archives: entries are named by their path below the ROOT folder (the table drops a
    // leading separator).
    std::vector<std::string> listed;
    ambrix::findContainingInArchives(localized.c_str(), listed);
    for (const std::string& name : listed)
        if (isStyleFileName(name.c_str()))
            m_table.load(name.c_str());

    // Then the disk, in the language's folder; a file already read from an archive under the same
    // name is not read again.
    const std::string diskFolder = localized.substr(std::strlen("ROOT:"));
    vxgl::CFileFind find;
    if (find.findFirst((localized + "/*").c_str(), 0, kFindPriority, false) == vxgl::kFileOk) {
        do {
            const char* name = find.getFileName();
            if (find.getEntry() == nullptr || name == nullptr || find.isDirectory() || !isStyleFileName(name))
                continue;
            m_table.load((diskFolder + "/" + name).c_str());
        } while (find.findNext(false) == vxgl::kFileOk);
        find.close(false);
    }
    return m_table.getLoadedFileCount() - before;
}
