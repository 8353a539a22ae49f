// The HUD part base's skill-name line.
#include "battle/BtlHud.h"

#include <cstdio>

#include "battle/BtlBuiltInSkills.h"

// Puts the looked-up name of a built-in skill into the caller's buffer, or returns false with an
// empty string when skill, lookup or text is missing.
bool BtlHud::formatSkillName(int32_t row, TextLookup lookup, char (&out)[kTextBufferSize]) {
    out[0] = '\0';
    const BtlBuiltInSkill* skill = getBuiltInSkill(row);
    const char* text = skill != nullptr && lookup != nullptr ? lookup(skill->nameTextId) : nullptr;
    if (text == nullptr || *text == '\0')
        return false;
    // Going through "%s" keeps percent signs in the name literal, and a name that is too long is
    // cut but still terminated.
    std::snprintf(out, kTextBufferSize, "%s", text);
    return true;
}
