// The battle set-up factory.
#include "field/battle/BattleSetupFactory.h"

#include <memory>

#include "battle/presentation/stage/BtlStageServices.h"
#include "battle/data/BtlEncountSource.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/battle/EncountTable.h"
#include "field/data/FMDataInformation.h"
#include "field/world/FMWorldFacts.h"
#include "field/sky/SkyEffectSet.h"

// Builds battle set-ups from encounter rows and connects the battle code to the field's data
// through installed function pointers. createBattleSetup() combines the current party with a row,
// while the two install functions hand over encounter lookup, stage map names, sky effects and the
// map kind.
static_assert(kEncountRowColumns == kEncountColumnCount);

BtlSetupData* createBattleSetup(int32_t rowIndex) {
    BtlSetupData* setup = createGameObject<BtlSetupData>();
    if (setup == nullptr)
        return nullptr;
    // The party is filled in even when the row index is out of range; such a set-up is still
    // returned, just without encounter data.
    setup->fillPartyFromCurrentParty();
    if (const EncountRecord* row = getEncountRecord(rowIndex))
        setup->fillFromEncounter(*row);
    return setup;
}

void installBattleEncountSource() { btlencount::install(&pickEncountRecord, &getEncountRecord); }

namespace {

const char* stageMapName(int32_t mapNo) {
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMMapRecord* record = info != nullptr ? info->getMapInfo(mapNo) : nullptr;
    // The pointer refers to the record's own string, so it is valid only as long as that record
    // is.
    return record != nullptr && !record->name.empty() ? record->name.c_str() : nullptr;
}

class StageSkyEffects final : public btlstage::SkyEffects {
public:
    SkyEffectSet set;
    void start(EffectManager* effects) override { set.spawnAll(effects); }
    void stop(EffectManager* effects) override { set.stopAll(effects); }
};

std::unique_ptr<btlstage::SkyEffects> stageSkyEffects(int32_t mapNo) {
    auto effects = std::make_unique<StageSkyEffects>();
    // A map whose sky effects fail to load yields null, so the caller never receives an empty set.
    if (!effects->set.load(mapNo))
        return nullptr;
    return effects;
}

} // namespace

void installBattleStageServices() { btlstage::install(&stageMapName, &stageSkyEffects, &getCurrentFieldMapKind); }
