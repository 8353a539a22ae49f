// The battle's tables fed one fuzzed XML text: the field points (point names, the three positions
// of each record, the lookups at and past the entries), the boss types (their names, flags and
// phases, the lookups around every row's phase list), the monster sizes the placement grid
// turns into footprints, a battle stage's settings file (read by a stage as it sets up), the
// commentary's lines and entries (their tags, the 72 slots, the lookups around them) and the chat
// channels with their articles (read whole by the chat channel's article reader, then checked and
// applied) must cope with whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/presentation/stage/BtlField.h"
#include "battle/data/BtlBossTable.h"
#include "battle/data/ChannelTable.h"
#include "battle/data/BtlPlacementGrid.h"
#include "battle/presentation/live/BtlLiveData.h"
#include "data/battle/EnemyXml.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/EncodedDataFile.h"
#include "freespace/channel/ChannelArticleReader.h"

namespace {

// Answers every name with the same encoded file.
class OneBattleTableFile final : public IDataFileReader {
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OneBattleTableFile files;
    ByteBuffer encoded;
    if (size == 0 || !encodeDataFile(data, size, DataFileEncodeOptions{}, encoded))
        return 0;
    files.file.assign(encoded.data(), encoded.data() + encoded.size());
    setDataFileReader(&files);
    if (BtlBossTable* table = BtlBossTable::getInstance()) {
        table->load();
        for (int32_t i = -1; i <= table->getFieldCount(); ++i)
            if (const BtlFieldEntry* entry = table->getField(i))
                (void)entry->positions[2];
        for (int32_t type = -1; type <= BtlBossTable::kBossTypeCount; ++type) {
            const BtlBossRow* row = table->getBoss(type);
            const int32_t phases = row != nullptr ? int32_t(row->phases.size()) : 0;
            for (int32_t phase = -1; phase <= phases; ++phase)
                if (const BtlBossPhase* entry = table->getPhase(type, phase))
                    (void)entry->bossPos[3];
        }
    }
    BtlBossTable::releaseInstance();

    if (BtlLiveData::loadAll()) {
        const BtlLiveData* live = BtlLiveData::getInstance();
        for (int32_t entry = -1; entry <= BtlLiveData::kEntryCount; ++entry) {
            if (const std::vector<BtlLiveLine>* lines = live->getLines(entry))
                for (const BtlLiveLine& line : *lines)
                    (void)line.voiceNo;
            if (const BtlLiveEntry* slot = live->getEntry(entry))
                (void)slot->prm[4];
        }
    }
    BtlLiveData::release();

    // Both chat-channel files read the same text: channels first, then articles by channel tag.
    installChannelArticleReader();
    if (ChannelTable* channels = ChannelTable::get()) {
        channels->load();
        channels->load();
        for (int32_t i = -1; i <= channels->getEntryCount(); ++i)
            if (const ChannelTableEntry* entry = channels->getEntry(i))
                for (const std::unique_ptr<ChArticleData>& article : entry->articles) {
                    if (article->checkConditions(0, 0))
                        article->applyResults(0);
                    for (const std::unique_ptr<ChannelArticlePane>& pane : article->panes)
                        if (pane != nullptr)
                            (void)pane->paneName.size();
                }
        channels->visitEntries([](const ChannelTableEntry& entry) { (void)entry.fieldMapTag; });
    }
    ChannelTable::destroy();
    uninstallChannelArticleReader();

    EnemyXml::getInstance()->loadAll();
    BtlPlacementGrid grid;
    for (int32_t monster = -1; monster <= kEnemyMonsterCount; ++monster) {
        const BtlPlacementGrid::Footprint footprint = BtlPlacementGrid::footprintOfEnemy(monster);
        grid.occupy(footprint, monster % BtlPlacementGrid::kColumns, monster % BtlPlacementGrid::kRows);
        Vector3 where(0.0f, 0.0f, 0.0f);
        grid.pick(footprint, where);
    }
    EnemyXml::releaseInstance();

    // The stage reads its settings file through the same reader; the text parsed directly too.
    { BtlField stage(nullptr, nullptr, 3, 12, false, false); }
    BtlFieldSettings settings;
    settings.parse(reinterpret_cast<const char*>(data), size);
    setDataFileReader(nullptr);
    return 0;
}
