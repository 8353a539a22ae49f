// The record of the field's first battle.
#include "field/battle/FMFieldBattleLog.h"

namespace {
FMFieldBattleRecord g_firstFieldBattle;
} // namespace

namespace FMFieldBattleLog {

void noteResult(int32_t encountRow, int32_t result) {
    if (g_firstFieldBattle.recorded)
        return;
    g_firstFieldBattle = FMFieldBattleRecord{true, encountRow, result};
}

const FMFieldBattleRecord& first() { return g_firstFieldBattle; }

void reset() { g_firstFieldBattle = FMFieldBattleRecord{}; }

} // namespace FMFieldBattleLog
