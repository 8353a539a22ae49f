// The field sound maps fed one fuzzed XML text as all three of their files, read through the real
// file system from a temporary game folder, then every query at and past its ranges: no tag or
// number from the text may reach outside the 368 line maps or the four time slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TableFiles.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "data/DataFileSystem.h"
#include "data/LocalizedPath.h"
#include "field/FMSoundMapData.h"
#include "vxgl/system/System.h"

namespace {

constexpr uint64_t kSoundMapEngineBytes = 4 << 20;
constexpr ambrix::FrameworkHeapSizes kSoundMapHeapSizes = {4 << 20, 1 << 20, 8 << 20, 1 << 19, 1 << 19, 1 << 19};

// A game folder with the file device, the heaps and the English data access, made once.
std::filesystem::path makeSoundMapFolder() {
    const vxgl::S_FILE_DEVICE_CONFIG device(0x20002, 12, 7, 1, 0, 0);
    const vxgl::S_SYSTEM_DESC desc(device, nullptr);
    vxgl::createSystem(std::malloc(kSoundMapEngineBytes), kSoundMapEngineBytes, &desc);
    ambrix::createFrameworkHeaps();
    ambrix::allocateHeapMemory(kSoundMapHeapSizes);
    setDefaultHeap(nullptr, nullptr, 0);
    ambrix::createPathAliasTable();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sound_map_fuzz_" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    std::string drive = "Z:" + folder.string();
    for (char& c : drive)
        c = c == '/' ? '\\' : c;
    ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRoot);
    ambrix::setupArchiveSlots();
    installDataFileSystemAccess(kLanguageEnglish);
    return folder;
}

struct SoundMapFolderRemover {
    std::filesystem::path folder;
    ~SoundMapFolderRemover() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SoundMapFolderRemover game{makeSoundMapFolder()};
    static FolderTableSink sink(game.folder, {"Saves_EN"});
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* path : {FMSoundMapData::kPointFile, FMSoundMapData::kLineFile, FMSoundMapData::kTimeFile})
        sink.addTable(path, text, false);

    FMSoundMapData* maps = FMSoundMapData::getInstance();
    maps->loadAll();
    std::vector<FMSoundLine> group;
    for (int32_t map : {-1, 0, 1, FMSoundMapData::kMapCount - 1, FMSoundMapData::kMapCount}) {
        maps->findPoints(map);
        if (const FMSoundMapData::LineMap* lines = maps->getLineMap(map))
            for (const auto& [se, list] : *lines)
                maps->collectLineGroup(map, se, list.empty() ? 0 : list.front().groupNo, group);
        else if (map >= 0 && map < FMSoundMapData::kMapCount)
            __builtin_trap();
        for (int32_t slot = -1; slot <= FMSoundTimeEntry::kSlotCount; ++slot) {
            FMTimeSound sound;
            maps->getTimeSound(map, slot, sound);
            if ((slot < 0 || slot >= FMSoundTimeEntry::kSlotCount || map < 0 || map >= FMSoundMapData::kMapCount) &&
                sound.seNumber != -1)
                __builtin_trap();
        }
    }
    FMSoundMapData::releaseInstance();
    return 0;
}
