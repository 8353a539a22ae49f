// Builds a battle's set-up record from the current party and an encounter-table row.
#pragma once

#include <cstdint>

class BtlSetupData;

// A new record (owned by the caller until it hands it to the battle): the current party, then,
// for a row index 0 .. 442, the row's monsters and values. Null when the heap has no room.
BtlSetupData* createBattleSetup(int32_t rowIndex);
// Lets the battle read the encounter table (a chain encounter draws its next wave from it).
void installBattleEncountSource();
// Lets the battle stage read map names and sky effects from the field's data.
void installBattleStageServices();
