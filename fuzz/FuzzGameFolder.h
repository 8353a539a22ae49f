// A temporary game folder for fuzz targets that read tables through the real file system: the
// engine's file device, the framework heaps, the path aliases pointing at the folder and the
// English data access, made once per process; the folder goes away when the fuzzer ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "vxgl/system/System.h"

namespace fuzzsupport {

class TempGameFolder {
public:
    // `prefix` names the folder under the temporary directory; `resAlias` also points the
    // resource alias at it (tables that load through "res:" paths).
    TempGameFolder(const char* prefix, const ambrix::FrameworkHeapSizes& heaps, bool resAlias) {
        constexpr uint64_t kEngineBlockBytes = 4 << 20;
        const vxgl::S_FILE_DEVICE_CONFIG device(0x20002, 12, 7, 1, 0, 0);
        const vxgl::S_SYSTEM_DESC desc(device, nullptr);
        vxgl::createSystem(std::malloc(kEngineBlockBytes), kEngineBlockBytes, &desc);
        ambrix::createFrameworkHeaps();
        ambrix::allocateHeapMemory(heaps);
        setDefaultHeap(nullptr, nullptr, 0);
        ambrix::createPathAliasTable();
        m_folder = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(std::rand()));
        std::filesystem::create_directories(m_folder);
        std::string drive = "Z:" + m_folder.string();
        for (char& c : drive)
            c = c == '/' ? '\\' : c;
        ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRoot);
        if (resAlias)
            ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRes);
        ambrix::setupArchiveSlots();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
    }
    ~TempGameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

} // namespace fuzzsupport
