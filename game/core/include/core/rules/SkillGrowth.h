// Skill growth: every character can fill three growth slots per skill with growth entries (the
// fragments), each carrying effect entries that add to the skill. The slots a player filled and
// the entries' effects belong to the main menu, which installs a source here at start-up; the
// battle reads the slots and effects through these queries. Without a source no slot is filled.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/items/RandomRange.h"

class SkillGrowth {
public:
    static constexpr int32_t kSlotCount = 3;
    // Growth entry ids are 0 .. kEntryCount - 1.
    static constexpr int32_t kEntryCount = 132;
    using Slots = std::array<int32_t, kSlotCount>;

    struct Source {
        // The growth entry ids in the slots of a character's skill (-1 for an empty slot).
        Slots (*getSlots)(int32_t charaId, int32_t skillId) = nullptr;
        // Appends the effect entries one growth entry gives the skill (an entry may give a skill
        // nothing, for instance when it does not suit the skill's kind).
        void (*appendEntryEffects)(int32_t entryId, int32_t skillId, std::vector<RandomRange>& list) = nullptr;
    };
    static void setSource(const Source& source);
    static void resetSource() { setSource(Source{}); }

    // The three slots of a character's skill; every slot -1 without a source. Entry ids outside
    // the growth table count as empty.
    static Slots getSlots(int32_t charaId, int32_t skillId);
    // Appends the effect entries of every filled slot of a character's skill, slot by slot.
    static void collectEffects(int32_t charaId, int32_t skillId, std::vector<RandomRange>& list);
};
