// The character database fed one fuzzed XML text as every one of its fifteen files, read through
// the real file system from a temporary game folder, then asked every lookup with ids at and past
// its ranges. Record counts and tags from the text must never index past a table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CharaTables.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "data/DataFileSystem.h"
#include "data/LocalizedPath.h"
#include "event/chara/CharaDataTable.h"
#include "vxgl/system/System.h"

namespace {

constexpr uint64_t kEngineBlockBytes = 4 << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 1 << 20, 16 << 20, 1 << 19, 1 << 19, 1 << 19};

std::filesystem::path makeGameFolder() {
    const vxgl::S_FILE_DEVICE_CONFIG device(0x20002, 12, 7, 1, 0, 0);
    const vxgl::S_SYSTEM_DESC desc(device, nullptr);
    vxgl::createSystem(std::malloc(kEngineBlockBytes), kEngineBlockBytes, &desc);
    ambrix::createFrameworkHeaps();
    ambrix::allocateHeapMemory(kHeapSizes);
    setDefaultHeap(nullptr, nullptr, 0);
    ambrix::createPathAliasTable();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("chara_fuzz_" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    std::string drive = "Z:" + folder.string();
    for (char& c : drive)
        c = c == '/' ? '\\' : c;
    ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRoot);
    ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRes);
    ambrix::setupArchiveSlots();
    installDataFileSystemAccess(kLanguageEnglish);
    return folder;
}

struct FolderRemover {
    std::filesystem::path folder;
    ~FolderRemover() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FolderRemover game{makeGameFolder()};
    static FolderTableSink sink(game.folder, {"Saves_EN"});
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int file = 0; file < charatables::CHARA_TABLE_FILE_COUNT; ++file)
        sink.addTable(charatables::charaTablePath(charatables::CharaTableFile(file)), text, false);

    CharaDataTable* table = CharaDataTable::getInstance();
    table->loadAll();
    for (int32_t id : {-1, 0, 1, 42, 43, 654, 655, 736, 737}) {
        table->getNameTextId(id);
        table->findDivList(id);
        table->findPartsChangeList(id);
        table->findWeaponSets(id);
        std::vector<const WeaponEquipRecord*> weapons;
        table->collectEquippedWeapons(id, weapons);
        table->findWeaponChara(id, id);
        std::vector<const CharaSoundEffectRecord*> sounds;
        table->collectSoundEffects(id, id, id, sounds);
        std::vector<const CharaEffectRecord*> effects;
        table->collectCharaEffects(id, effects);
        table->getModelFileList(id);
        table->getExpressionSet(id);
        table->getSkeletonBase(id);
        table->getMotionSpeed(id);
        table->getPartsModelName(id);
        table->getEmissiveGroupId(id);
        table->getResidentEffectChara(id);
        table->getResidentEffectTag(id);
        CharaDataTable::getCharaIdName(id);
        CharaDataTable::getCharaBaseName(id);
        CharaDataTable::getMotionName(id);
    }
    for (const CharaBaseRow& row : table->getBaseRows())
        for (const CharaBaseDivision& division : row.divisions)
            (void)(*division.divisions)[0].start;
    CharaDataTable::destroy();
    return 0;
}
