// Field effects over the built-in skill table.
#include "battle/model/BattleFieldEffects.h"

// Treats an entry of the built-in skill table as a field effect: its effect records are turned
// into list entries, and the same fixed counts are given for each known index.
const BtlBuiltInSkill* getFieldEffect(int32_t index) { return getBuiltInSkill(index); }

void appendFieldEffectRecords(int32_t index, std::vector<BtlEffectEntry>& list) {
    const BtlBuiltInSkill* row = getFieldEffect(index);
    if (row == nullptr)
        return;
    for (const BtlActionEffectRecord& record : row->effects) {
        BtlEffectEntry entry;
        entry.effectId = record.kind;
        entry.attribute = record.secondKey;
        entry.firstRange[0] = record.values[0];
        entry.firstRange[1] = record.values[1];
        entry.secondRange[0] = record.values[2];
        entry.secondRange[1] = record.values[3];
        for (int32_t i = 0; i < 7; ++i)
            entry.weights[i] = record.further[i];
        entry.builderValue = kFieldEffectValue;
        // The filter belongs to the row, so all its entries share one.
        entry.sideFilter = row->effectFlags[0];
        list.push_back(entry);
    }
}

void getFieldEffectCounts(int32_t index, int32_t (&out)[3]) {
    // An unknown index leaves out untouched, so the caller must set it beforehand.
    if (getFieldEffect(index) == nullptr)
        return;
    out[0] = 2;
    out[1] = 2;
    out[2] = 0;
}
