// The field sound maps fed one fuzzed XML text as all three of their files, read through the real
// file system from a temporary game folder, then every query at and past its ranges: no tag or
// number from the text may reach outside the 368 line maps or the four time slots.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzGameFolder.h"
#include "TableFiles.h"
#include "field/sound/FMSoundMapData.h"

namespace {

constexpr ambrix::FrameworkHeapSizes kSoundMapHeapSizes = {4 << 20, 1 << 20, 8 << 20,
                                                           1 << 19, 1 << 19, 1 << 19};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzsupport::TempGameFolder game("sound_map_fuzz_", kSoundMapHeapSizes, false);
    static FolderTableSink sink(game.folder(), {"Saves_EN"});
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* path :
         {FMSoundMapData::kPointFile, FMSoundMapData::kLineFile, FMSoundMapData::kTimeFile})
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
            if ((slot < 0 || slot >= FMSoundTimeEntry::kSlotCount || map < 0 ||
                 map >= FMSoundMapData::kMapCount) &&
                sound.seNumber != -1)
                __builtin_trap();
        }
    }
    FMSoundMapData::releaseInstance();
    return 0;
}
