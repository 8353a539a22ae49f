// The game's data tables fed one fuzzed XML text as every table file: each table's rows, tag
// resolution and build (row counts, indices, cell codes, nesting of the hand-read files) must
// cope with whatever the text holds. The item tables are looked up and their action lists built
// over every id; the mission and rank tables parse the text itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/battle/BattleVoiceTable.h"
#include "data/files/DataFileEncoder.h"
#include "data/story/DungeonData.h"
#include "data/files/EncodedDataFile.h"
#include "data/battle/EnemyXml.h"
#include "data/items/FragmentData.h"
#include "data/items/ItemStatusData.h"
#include "data/story/MissionXml.h"
#include "data/battle/PartyData.h"
#include "data/character/ResidentEffectData.h"
#include "data/story/SchoolMapData.h"
#include "data/battle/SkillData.h"
#include "data/character/WrenActionList.h"

namespace {

// Answers every name with the same encoded file.
class SameFileEverywhere final : public IDataFileReader {
public:
    // Holds the encoded form of the current input. It is replaced as a whole on each run, so the
    // size reported and the bytes copied agree within a run.
    std::vector<uint8_t> file;
    uint32_t getFileSize(const char*) override { return uint32_t(file.size()); }
    bool readFile(const char*, uint8_t* destination, uint32_t size) override {
        // Only a request for the exact file length is served; any other size fails before the
        // destination is touched, so there is never a partial copy.
        if (size != file.size())
            return false;
        std::copy(file.begin(), file.end(), destination);
        return true;
    }
};

// Maps each id to itself, so 7 gives 7 and -1 gives -1, and the query never reports failure.
bool everyCharacterHasItsOwnBase(int32_t charaId, int32_t* baseModel) {
    *baseModel = charaId;
    return true;
}

} // namespace

// Results of the lookups are discarded: a run fails only by crashing, hanging or tripping a
// sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SameFileEverywhere files;
    ByteBuffer encoded;
    // Leaving here needs no cleanup, since neither the reader nor the query has been installed
    // yet.
    if (size == 0 || !encodeDataFile(data, size, DataFileEncodeOptions{}, encoded))
        return 0;
    files.file.assign(encoded.data(), encoded.data() + encoded.size());
    // Both hooks go in before the first loadAll, because the tables get their files through the
    // reader.
    setDataFileReader(&files);
    setCharaBaseModelQuery(everyCharacterHasItsOwnBase);

    EnemyXml::getInstance()->loadAll();
    // Both ends are deliberate: a count of 3 would ask for -1, 0, 1, 2 and 3, so ids on either
    // side of 0 to 2 are tried too.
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
    ItemStatusData::getInstance()->loadAll();
    std::vector<ItemAction> actions;
    for (int32_t item = -1; item <= kItemIdCount; ++item) {
        // The same vector is passed for every item and is not emptied here between calls.
        buildItemActions(item, actions);
        getItemKind(item);
    }
    for (int32_t potential = -1; potential <= kItemPotentialIdCount; ++potential)
        potentialRoll(potential, 0);
    MissionXml* missions = MissionXml::getInstance();
    const char* text = reinterpret_cast<const char*>(data);
    // This takes the raw input, not the encoded copy. The text has no terminating zero, so its
    // length must go along.
    missions->parseMissions(text, size);
    missions->parseRanks(text, size);
    for (int32_t id = -1; id <= kMissionIdCount; ++id) {
        // The mask keeps the second argument within 0 to 31: id 33 asks for 1, and id -1 asks for
        // 31.
        missions->hasIcon(id, id & 31);
        missions->getDungeonSet(id);
    }
    missions->getRankForPoints(int32_t(size));

    // Instances are dropped on each run so that rows from one input do not carry over to the next.
    EnemyXml::releaseInstance();
    SkillData::releaseInstance();
    PartyData::releaseInstance();
    FragmentData::releaseInstance();
    BattleVoiceTable::releaseInstance();
    ResidentEffectData::releaseInstance();
    WrenActionList::releaseInstance();
    DungeonData::releaseInstance();
    SchoolMapData::releaseInstance();
    ItemStatusData::releaseInstance();
    MissionXml::release();
    setCharaBaseModelQuery(nullptr);
    setDataFileReader(nullptr);
    return 0;
}
