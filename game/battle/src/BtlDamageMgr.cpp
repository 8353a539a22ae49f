// Built-in skill effects on an action.
#include "battle/BtlDamageMgr.h"

void BtlDamageMgr::applyBuiltInSkill(int32_t row) {
    getFieldEffectCounts(row, m_summary);
    appendFieldEffectRecords(row, m_effects);
}
