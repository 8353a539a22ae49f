// Built-in skill effects on an action, and their name on the HUD.
#include "battle/BtlDamageMgr.h"

#include <cstdio>

void BtlDamageMgr::applyBuiltInSkill(int32_t row) {
    getFieldEffectCounts(row, m_summary);
    appendFieldEffectRecords(row, m_effects);
}

bool BtlHud::formatSkillName(int32_t row, TextLookup lookup, char (&out)[kTextBufferSize]) {
    out[0] = '\0';
    const BtlBuiltInSkill* skill = getBuiltInSkill(row);
    const char* text = skill != nullptr && lookup != nullptr ? lookup(skill->nameTextId) : nullptr;
    if (text == nullptr || *text == '\0')
        return false;
    std::snprintf(out, kTextBufferSize, "%s", text);
    return true;
}
