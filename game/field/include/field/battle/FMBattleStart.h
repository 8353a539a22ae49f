// What the field's encounter states share: starting a battle above the field from an encounter
// row, and the event checks keyed by the row that follow a battle.
#pragma once

#include <cstdint>

class BtlReturn;
class FMIState;

// Builds the battle of the row (an empty battle outside 0 .. 442), gives it the first-strike
// kind, the field's sky in force and the battle field of the current map's area (when the area
// names one), pushes the battle mode on layer 0 above the field and lets the manager create it at
// once. False when there is no field mode or no set-up record could be made.
bool startFieldBattle(int32_t encountRow, int32_t firstStrikeKind, BtlReturn* result);

// The row's event key (value 0), or -1 for a row outside the table.
int32_t encountEventKey(int32_t encountRow);

// The event the check finds for the trigger group and the key, registering it; -1 when none or
// when the key is -1.
int32_t findBattleTriggerEvent(int32_t group, int32_t key);

// Records the found event on the state and requests the event state in front of it.
void requestBattleTriggerEvent(FMIState& state, int32_t eventId);

// After a battle that was not won: the row's lose event (result 2) or draw event (result 3), if
// the check has one.
void requestLoseOrDrawEvent(FMIState& state, int32_t battleResult, int32_t encountRow);

// After a won battle: the row's enemy-kill event, else its field-enemy event, if the check has one.
void requestKillEvent(FMIState& state, int32_t encountRow);

// Sets the field mode's repeat flag (another update pass this frame).
void requestFieldRepeat();
