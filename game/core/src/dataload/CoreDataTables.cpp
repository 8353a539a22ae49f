// The core data tables' places in the data-load table. The monster data reads its files here and
// hands its build to the data-load queue (run at once when no queue is installed).
#include "core/dataload/CoreDataTables.h"

#include "CoreDataTablesRecords.h"

#include "core/dataload/DataLoadTable.h"
#include "data/battle/BattleVoiceTable.h"
#include "data/story/DungeonData.h"
#include "data/battle/EnemyXml.h"
#include "data/items/FragmentData.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"
#include "data/screens/LayoutList.h"
#include "data/battle/PartyData.h"
#include "data/character/ResidentEffectData.h"
#include "data/story/SchoolMapData.h"
#include "data/battle/SkillData.h"
#include "data/character/WrenActionList.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"

namespace {

// A table's entry: its singleton (null only without memory) loaded by its own load operation.
template <class Table, bool (Table::*Load)()>
bool loadTable() {
    Table* table = Table::getInstance();
    return table != nullptr && (table->*Load)();
}

// The action list asks the character database whether a character has a row and its base model.
bool charaBaseModel(int32_t charaId, int32_t* baseModel) {
    const CharaDataTable* table = CharaDataTable::getInstance();
    const CharaDataRow* row = table != nullptr ? table->findCharaRow(charaId) : nullptr;
    if (row == nullptr)
        return false;
    if (baseModel != nullptr)
        *baseModel = row->baseId;
    return true;
}

// The action list asks a base's record (after the costume mapping) for the base whose actions it
// uses.
int32_t charaActionBase(int32_t charaBase) {
    const CharaBaseRow* row = CharaDataTable::getInstance() != nullptr ? getCharaDataRecord(charaBase) : nullptr;
    return row != nullptr ? row->motionSets[kCharaActionBaseSlot] : -1;
}

// Entry 1: the character database.
bool loadCharaDatabase() {
    CharaDataTable* table = CharaDataTable::getInstance();
    if (table == nullptr || !table->loadAll())
        return false;
    setCharaBaseModelQuery(&charaBaseModel);
    setCharaActionBaseQuery(&charaActionBase);
    return true;
}

void releaseCharaDatabase() {
    setCharaBaseModelQuery(nullptr);
    setCharaActionBaseQuery(nullptr);
    CharaDataTable::destroy();
}

using coretablerecords::CoreTableEntry;

} // namespace

namespace coretablerecords {

extern const CoreTableEntry kCoreTables[] = {
    {1, &loadCharaDatabase, &releaseCharaDatabase},
    {3, &loadTable<ItemStatusData, &ItemStatusData::loadAll>, &ItemStatusData::releaseInstance},
    {19, &loadTable<PartyData, &PartyData::loadAll>, &PartyData::releaseInstance},
    {20, &loadTable<EnemyXml, &EnemyXml::readAll>, &EnemyXml::releaseInstance},
    {21, &loadTable<SkillData, &SkillData::loadAll>, &SkillData::releaseInstance},
    {22, &loadTable<SchoolMapData, &SchoolMapData::loadAll>, &SchoolMapData::releaseInstance},
    {23, &loadTable<FragmentData, &FragmentData::loadAll>, &FragmentData::releaseInstance},
    {26, &loadTable<LayoutList, &LayoutList::loadAll>, &LayoutList::releaseInstance},
    {29, &loadTable<WrenActionList, &WrenActionList::loadAll>, &WrenActionList::releaseInstance},
    {30, &loadTable<ResidentEffectData, &ResidentEffectData::loadAll>, &ResidentEffectData::releaseInstance},
    {31, &loadTable<DungeonData, &DungeonData::loadAll>, &DungeonData::releaseInstance},
    // The battle voices sort party records by slot, so they come after the party data.
    {40, &loadTable<BattleVoiceTable, &BattleVoiceTable::loadAll>, &BattleVoiceTable::releaseInstance},
};
extern const size_t kCoreTablesCount = sizeof(kCoreTables) / sizeof(kCoreTables[0]);

} // namespace coretablerecords

namespace {

using coretablerecords::kCoreTables;

} // namespace

void installCoreDataTables() {
    // The monster drops, fragments and presents name their items by tag.
    ItemTagTable::install();
    for (const CoreTableEntry& entry : kCoreTables) {
        DataLoadTable::setEntry(entry.index, entry.load);
        DataLoadTable::setRelease(entry.index, entry.release);
    }
}
