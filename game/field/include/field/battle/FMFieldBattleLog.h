// What the run reports of the first battle the field started: its encounter row and the result
// the field read back when the battle had left. Plain storage, so it outlives the field mode.
#pragma once

#include <cstdint>

struct FMFieldBattleRecord {
    bool recorded = false;
    int32_t encountRow = -1;
    int32_t result = -1;
};

namespace FMFieldBattleLog {

// Keeps the first battle's row and result; later battles are not recorded.
void noteResult(int32_t encountRow, int32_t result);
const FMFieldBattleRecord& first();
void reset();

} // namespace FMFieldBattleLog
