// What the data tables' tests read and the game never asks: the number of skill voice rows a
// party slot of the battle voice table holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/battle/BattleVoiceTable.h"

struct DataProbe {
    // 0 outside the party slots.
    static size_t partySkillCount(const BattleVoiceTable& voices, int32_t slot) {
        return slot >= 0 && slot < kBattleVoicePartySlots ? voices.m_partySkill[size_t(slot)].size() : 0;
    }
};
