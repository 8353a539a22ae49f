// The character database fed one fuzzed XML text as every one of its fifteen files, read through
// the real file system from a temporary game folder, then asked every lookup with ids at and past
// its ranges. Record counts and tags from the text must never index past a table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CharaTables.h"
#include "FuzzGameFolder.h"
#include "event/chara/CharaDataTable.h"

namespace {

constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 1 << 20, 16 << 20, 1 << 19, 1 << 19, 1 << 19};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzsupport::TempGameFolder game("chara_fuzz_", kHeapSizes, true);
    static FolderTableSink sink(game.folder(), {"Saves_EN"});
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
