// The alias table, its registrations with the engine file device and the archive-first existence
// test and listing.
#include "ambrix/file/PathAlias.h"

#include <cstring>
#include <map>
#include <new>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/file/PackArchive.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/file/FileFind.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

using AliasTable = std::map<std::string, std::string>;

// Maps each prefix to its directory. It stays null until createPathAliasTable succeeds; until then
// registrations reach only the file device and both lookups answer an empty string.
AliasTable* g_aliasTable = nullptr;
// The heap the table came from; null when it was made with the host allocator.
vxgl::IMemoryAllocator* g_tableHeap = nullptr;

constexpr int32_t kFindPriority = 2;

vxgl::CFileDevice* aliasFileDevice() {
    vxgl::CDX11System* system = vxgl::getSystem();
    return system != nullptr ? system->getFileDevice() : nullptr;
}

// The current directory in the ANSI code page; empty when it cannot be had or does not fit.
std::string currentDirectory() {
    platform::WCHAR wide[kCurrentDirectoryCapacity];
    const uint32_t length = platform::GetCurrentDirectoryW(kCurrentDirectoryCapacity, wide);
    // On success the call returns the length without the terminator, at most capacity - 1. When
    // the buffer is too small it returns the size it needs, so a result at or above the capacity
    // means wide holds no usable path.
    if (length == 0 || length >= kCurrentDirectoryCapacity)
        return {};
    char narrow[kCurrentDirectoryCapacity];
    // The length of -1 makes the conversion include the terminator, so narrow can be returned as a
    // C string. A result of 0 also covers a converted text too long for the buffer.
    if (platform::WideCharToMultiByte(platform::kCodePageAnsi, wide, -1, narrow, sizeof narrow) == 0)
        return {};
    return narrow;
}

// The save folder below the Documents folder, in the device's drive form; empty without one.
std::string saveDataDirectory() {
    const std::string documents = platform::GetDocumentsFolder();
    if (documents.empty())
        return {};
    std::string path = documents.front() == '/' ? "Z:" + documents : documents;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    path += kSaveDataSubfolder;
    // The wide join is limited to its buffer; keep the same limit on the UTF-8 result's source.
    if (path.size() >= kSaveDataPathCapacity)
        return {};
    return path;
}

} // namespace

bool createPathAliasTable() {
    if (g_aliasTable != nullptr)
        return true;
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    if (heap != nullptr) {
        g_aliasTable = createObject<AliasTable>(heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT});
        // The heap is remembered only when it really supplied the table, because
        // destroyPathAliasTable picks the matching release by this pointer.
        g_tableHeap = g_aliasTable != nullptr ? heap : nullptr;
    } else {
        g_aliasTable = new (std::nothrow) AliasTable();
    }
    return g_aliasTable != nullptr;
}

void destroyPathAliasTable() {
    if (g_aliasTable == nullptr)
        return;
    if (g_tableHeap != nullptr)
        destroyObject(g_aliasTable, g_tableHeap);
    else
        delete g_aliasTable;
    g_aliasTable = nullptr;
    g_tableHeap = nullptr;
}

bool hasPathAliasTable() { return g_aliasTable != nullptr; }

size_t getPathAliasCount() { return g_aliasTable != nullptr ? g_aliasTable->size() : 0; }

void normalisePathCase(const char* source, char* destination, size_t capacity) {
    if (capacity == 0)
        return;
    size_t length = std::strlen(source);
    if (length > capacity - 1)
        length = capacity - 1;
    // Everything before the last colon keeps its case, and A to Z after it are lowered:
    // ROOT:Data\A.BIN becomes ROOT:data\a.bin. Without a colon the whole text is lowered. The
    // search covers the full source, so if the colon lies beyond the cut, the copied part keeps
    // its case.
    const char* colon = std::strrchr(source, ':');
    const size_t keep = colon != nullptr ? size_t(colon - source) : 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = source[i];
        destination[i] = (i >= keep && c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    destination[length] = 0;
}

// The device and the table are updated independently, so either may be missing. In the table a
// repeated prefix replaces its earlier directory.
void registerPathAlias(const char* directory, const char* prefix) {
    char normalised[kAliasDirectoryCapacity];
    normalisePathCase(directory, normalised, sizeof normalised);
    if (vxgl::CFileDevice* device = aliasFileDevice())
        device->registerAlias(normalised, prefix, 0);
    if (g_aliasTable != nullptr)
        (*g_aliasTable)[prefix] = normalised;
}

// Unlike registerPathAlias, this drops the device's old entry first and stores the directory
// exactly as given, with neither case folding nor a length limit.
void reregisterPathAlias(const char* directory, const char* prefix) {
    if (vxgl::CFileDevice* device = aliasFileDevice()) {
        device->unregisterAlias(prefix);
        device->registerAlias(directory, prefix, 0);
    }
    if (g_aliasTable != nullptr)
        (*g_aliasTable)[prefix] = directory;
}

void registerPathAliases() {
    const std::string root = currentDirectory();
    if (root.empty())
        debugPrintf("files: the current directory cannot be read; ROOT: is empty\n");
    // With an empty root the registrations still go ahead, and this directory is then just the
    // subfolder text.
    const std::string resources = root + kResourceSubfolder;
    registerPathAlias(root.c_str(), kAliasRoot);
    registerPathAlias(resources.c_str(), kAliasRes);
    registerPathAlias(resources.c_str(), kAliasDisc);
    registerPathAlias((root + kDlcSubfolder).c_str(), kAliasDlc);
    registerPathAlias(root.c_str(), kAliasRootDlc);
    registerPathAlias(resources.c_str(), kAliasResDlc);
    const std::string saveData = saveDataDirectory();
    if (saveData.empty())
        debugPrintf("files: no Documents folder; SAVEDATA: is empty\n");
    registerPathAlias(saveData.c_str(), kAliasSaveData);
}

std::string expandPathAlias(const char* prefix) {
    if (g_aliasTable == nullptr || prefix == nullptr)
        return {};
    // An unknown prefix and one registered with an empty directory give the same empty result.
    const auto found = g_aliasTable->find(prefix);
    return found != g_aliasTable->end() ? found->second : std::string();
}

std::string findPathAliasByDirectory(const char* directory) {
    if (g_aliasTable == nullptr || directory == nullptr)
        return {};
    // The comparison is exact, so the directory must be spelled as stored, including its case.
    // Several prefixes can share one directory, as the resource aliases do; the map runs in key
    // order, so the lowest matching prefix is returned.
    for (const auto& [prefix, stored] : *g_aliasTable) {
        if (stored == directory)
            return prefix;
    }
    return {};
}

bool resolvePath(const char* path, char* out, int32_t capacity) {
    vxgl::CFileDevice* device = aliasFileDevice();
    if (device == nullptr || path == nullptr || out == nullptr || capacity <= 0)
        return false;
    return device->getNativePath(path, out, capacity) == vxgl::kFileOk;
}

bool fileExists(const char* name, vxgl::S_FILE_INFO* status) {
    if (name == nullptr)
        return false;
    // A hit in an archive returns before the device is asked, so status is filled only for files
    // found through the device.
    if (existsInArchives(name) != 0)
        return true;
    vxgl::CFileDevice* device = aliasFileDevice();
    if (device == nullptr)
        return false;
    vxgl::S_FILE_INFO scratch;
    return device->getStatus(name, status != nullptr ? status : &scratch) == vxgl::kFileOk;
}

namespace {

// Walks the disk listing of a pattern; visit answers false to stop early.
template <class Visit>
void scanDisk(const char* pattern, Visit visit) {
    if (aliasFileDevice() == nullptr)
        return;
    vxgl::CFileFind find;
    if (find.findFirst(pattern, 0, kFindPriority, false) != vxgl::kFileOk)
        return;
    // findFirst already stands on an entry, so the body runs before the first findNext.
    // Directories are skipped without reaching visit, and an early stop still passes through the
    // close below.
    do {
        const char* name = find.getFileName();
        if (find.getEntry() != nullptr && !find.isDirectory() && name != nullptr && !visit(name))
            break;
    } while (find.findNext(false) == vxgl::kFileOk);
    find.close(false);
}

} // namespace

bool listDirectory(const char* pattern, std::vector<std::string>& names) {
    if (pattern == nullptr)
        return !names.empty();
    listInArchives(pattern, names);
    // The disk is a fallback, not an addition: one archive match hides all disk matches. Names
    // already in the vector count too, so pass it empty to get the disk listing.
    if (names.empty()) {
        scanDisk(pattern, [&](const char* name) {
            names.emplace_back(name);
            return true;
        });
    }
    return !names.empty();
}

// Looks at the disk only, unlike fileExists and listDirectory, and stops at the first file that
// matches.
bool fileMatchExists(const char* pattern) {
    if (pattern == nullptr)
        return false;
    bool found = false;
    scanDisk(pattern, [&](const char*) {
        found = true;
        return false;
    });
    return found;
}

} // namespace ambrix
