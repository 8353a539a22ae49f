// The game's data tables fed one fuzzed XML text as every table file: each table's rows, tag
// resolution and build (row counts, indices, cell codes, nesting of the hand-read files) must
// cope with whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/BattleVoiceTable.h"
#include "data/DataFileEncoder.h"
#include "data/DungeonData.h"
#include "data/EncodedDataFile.h"
#include "data/EnemyXml.h"
#include "data/FragmentData.h"
#include "data/PartyData.h"
#include "data/ResidentEffectData.h"
#include "data/SchoolMapData.h"
#include "data/SkillData.h"
#include "data/WrenActionList.h"

namespace {

// Answers every name with the same encoded file.
class SameFileEverywhere final : public IDataFileReader {
public:
    std::vector<uint8_t> file;
    uint32_t getFileSize(const char*) override { return uint32_t(file.size()); }
    bool readFile(const char*, uint8_t* destination, uint32_t size) override {
        if (size != file.size())
            return false;
        std::copy(file.begin(), file.end(), destination);
        return true;
    }
};

bool everyCharacterHasItsOwnBase(int32_t charaId, int32_t* baseModel) {
    *baseModel = charaId;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SameFileEverywhere files;
    ByteBuffer encoded;
    if (size == 0 || !encodeDataFile(data, size, DataFileEncodeOptions{}, encoded))
        return 0;
    files.file.assign(encoded.data(), encoded.data() + encoded.size());
    setDataFileReader(&files);
    setCharaBaseModelQuery(everyCharacterHasItsOwnBase);

    EnemyXml::getInstance()->loadAll();
    for (int32_t m = -1; m <= kEnemyMonsterCount; ++m)
        EnemyXml::getInstance()->getEnemy(m);
    SkillData::getInstance()->loadAll();
    PartyData::getInstance()->loadAll();
    FragmentData::getInstance()->loadAll();
    BattleVoiceTable::getInstance()->loadAll();
    for (int32_t slot = 0; slot < kBattleVoicePartySlots; ++slot)
        BattleVoiceTable::getInstance()->getPartySkillVoice(slot, 0);
    BattleVoiceTable::getInstance()->getSupportVoice(0);
    ResidentEffectData::getInstance()->loadAll();
    WrenActionList::getInstance()->loadAll();
    WrenActionList::getInstance()->findAction(0, 0);
    DungeonData::getInstance()->loadAll();
    std::vector<const CollectPtnRecord*> collected;
    DungeonData::getInstance()->getCollectPtnList(collected, 0);
    DungeonData::getInstance()->findJointPtn(0);
    SchoolMapData::getInstance()->loadAll();

    EnemyXml::releaseInstance();
    SkillData::releaseInstance();
    PartyData::releaseInstance();
    FragmentData::releaseInstance();
    BattleVoiceTable::releaseInstance();
    ResidentEffectData::releaseInstance();
    WrenActionList::releaseInstance();
    DungeonData::releaseInstance();
    SchoolMapData::releaseInstance();
    setCharaBaseModelQuery(nullptr);
    setDataFileReader(nullptr);
    return 0;
}
