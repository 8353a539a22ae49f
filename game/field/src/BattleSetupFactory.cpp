// The battle set-up factory.
#include "field/BattleSetupFactory.h"

#include "battle/data/BtlEncountSource.h"
#include "battle/data/BtlSetupData.h"
#include "core/GameObjectHeap.h"
#include "field/EncountTable.h"

// Builds a battle's set-up from the current party and one encounter row, chosen by index or by
// key, and lends the same table look-ups to the battle side.
static_assert(kEncountRowColumns == kEncountColumnCount);

BtlSetupData* createBattleSetup(int32_t rowIndex) {
    BtlSetupData* setup = createGameObject<BtlSetupData>();
    if (setup == nullptr)
        return nullptr;
    setup->fillPartyFromCurrentParty();
    // An index outside the table, such as the -1 of a key without rows, leaves the party-only
    // set-up.
    if (const EncountRecord* row = getEncountRecord(rowIndex))
        setup->fillFromEncounter(*row);
    return setup;
}

BtlSetupData* createBattleSetupForKey(int32_t key) {
    return createBattleSetup(pickEncountRecord(key));
}

void installBattleEncountSource() { btlencount::install(&pickEncountRecord, &getEncountRecord); }
