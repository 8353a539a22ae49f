// Built-in skill effects on an action, and their name on the HUD.
#include "battle/BtlDamageMgr.h"

#include <cstdio>

void BtlDamageMgr::applyBuiltInSkill(int32_t row) {
    const BtlBuiltInSkill* skill = getBuiltInSkill(row);
    if (skill == nullptr)
        return;
    m_summary[0] = 2;
    m_summary[1] = 2;
    m_summary[2] = 0;
    for (int i = 0; i < 2; ++i)
        m_effects.push_back(BtlEffectEntry{skill->effectFlags[0], kBuiltInEffectValue, skill->effects[i]});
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
