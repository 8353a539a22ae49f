// Field effects over the built-in skill table.
#include "battle/BattleFieldEffects.h"

// A field effect is a row of the built-in skill table. An index without a row changes nothing: the
// list and the counts stay as the caller passed them.
const BtlBuiltInSkill* getFieldEffect(int32_t index) { return getBuiltInSkill(index); }

void appendFieldEffectRecords(int32_t index, std::vector<BtlEffectEntry>& list) {
    const BtlBuiltInSkill* row = getFieldEffect(index);
    if (row == nullptr)
        return;
    for (const BtlActionEffectRecord& record : row->effects)
        list.push_back(BtlEffectEntry{row->effectFlags[0], kFieldEffectValue, record});
}

void getFieldEffectCounts(int32_t index, int32_t (&out)[3]) {
    if (getFieldEffect(index) == nullptr)
        return;
    out[0] = 2;
    out[1] = 2;
    out[2] = 0;
}
