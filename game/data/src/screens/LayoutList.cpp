// The layout file lists. Names are kept and compared in small letters: lists found on disk may
// carry capitals in their file names, and the screens ask in either case.
#include "data/screens/LayoutList.h"

#include <cstring>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/language/LanguageSetting.h"
#include "vxgl/file/FileFind.h"

namespace {

DataTableHolder<LayoutList> g_layoutList;

constexpr const char* kListSuffix = ".xml";
constexpr size_t kQueryCapacity = 1024;

struct LayoutFileRow {
    std::string filename;
    static void bind(FileXmlLoader& loader) { loader.addString(&LayoutFileRow::filename, "filename"); }
};

// A to Z turned to a to z, except up to and including the last ':'.
std::string lowerCaseName(const char* name) {
    std::string lowered(name);
    const size_t colon = lowered.rfind(':');
    for (size_t i = colon == std::string::npos ? 0 : colon + 1; i < lowered.size(); ++i)
        if (lowered[i] >= 'A' && lowered[i] <= 'Z')
            lowered[i] = char(lowered[i] - 'A' + 'a');
    return lowered;
}

// The bare file name of a listed path, with its first ".xml" removed.
std::string listNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const size_t at = name.find(kListSuffix); at != std::string::npos)
        name.erase(at, std::strlen(kListSuffix));
    return lowerCaseName(name.c_str());
}

} // namespace

LayoutList* LayoutList::getInstance() { return g_layoutList.get(); }
void LayoutList::releaseInstance() { g_layoutList.release(); }

bool LayoutList::registerList(const std::string& documentName, const std::string& fileName) {
    FileXmlLoader loader;
    loader.reset();
    LayoutFileRow::bind(loader);
    std::vector<LayoutFileRow> rows;
    if (!loadPlainXmlRecords(loader, documentName.c_str(), rows))
        return false;
    auto entry = std::make_unique<LayoutListEntry>();
    entry->name = listNameOf(fileName);
    entry->files.reserve(rows.size());
    for (LayoutFileRow& row : rows)
        entry->files.push_back(std::move(row.filename));
    m_entries.push_back(std::move(entry));
    return true;
}

bool LayoutList::load() {
    m_entries.clear();
    const std::string folder = ambrix::localizePath((std::string("ROOT:") + kFolder).c_str());

    // The archives first: their entries are named by their path below the ROOT folder.
    std::vector<std::string> listed;
    ambrix::findContainingInArchives(folder.c_str(), listed);
    for (const std::string& name : listed) {
        if (name.find(kListSuffix) == std::string::npos)
            continue;
        const size_t start = name.find_first_not_of("/\\");
        if (!registerList(start == std::string::npos ? name : name.substr(start), name))
            return false;
    }

    // Then the disk.
    vxgl::CFileFind find;
    bool ok = true;
    if (find.findFirst((folder + "/*").c_str(), 0, 2, false) == 0) {
        do {
            const char* found = find.getFileName();
            if (found == nullptr || find.isDirectory() || std::strstr(found, kListSuffix) == nullptr)
                continue;
            if (!registerList(std::string(kFolder) + "/" + found, found)) {
                ok = false;
                break;
            }
        } while (find.findNext(false) == 0);
        find.close(false);
    }
    return ok;
}

const char* LayoutList::findPath(const char* name, int32_t n) const {
    if (name == nullptr || std::strlen(name) >= kQueryCapacity)
        return nullptr;
    const std::string query = lowerCaseName(name);
    for (const std::unique_ptr<LayoutListEntry>& entry : m_entries) {
        if (entry->name != query)
            continue;
        return n >= 0 && n < int32_t(entry->files.size()) ? entry->files[size_t(n)].c_str() : nullptr;
    }
    return nullptr;
}
