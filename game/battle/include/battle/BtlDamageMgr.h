// The battle damage manager as far as actions of the built-in kind go: the action summary values
// and the effect entries a built-in skill row adds to the action.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/BattleFieldEffects.h"

class BtlDamageMgr {
public:
    // Value every effect entry of a built-in skill carries.
    static constexpr int32_t kBuiltInEffectValue = kFieldEffectValue;

    // Sets the summary to 2, 2, 0 and appends one entry per effect record of the row (also for
    // kind -1). A row outside 0 .. 35 changes nothing.
    void applyBuiltInSkill(int32_t row);

    const int32_t* getSummary() const { return m_summary; }
    const std::vector<BtlEffectEntry>& getEffectEntries() const { return m_effects; }

private:
    int32_t m_summary[3] = {};
    std::vector<BtlEffectEntry> m_effects;
};

// The HUD's line for a built-in skill: the text of its name text id printed with "%s" into a
// 256-byte buffer. False (nothing shown) for a row outside the table or an empty text.
class BtlHud {
public:
    static constexpr int kTextBufferSize = 256;
    using TextLookup = const char* (*)(int32_t textId);
    static bool formatSkillName(int32_t row, TextLookup lookup, char (&out)[kTextBufferSize]);
};
