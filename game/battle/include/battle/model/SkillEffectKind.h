// The properties of the 407 skill effect kinds (the ACT_ effect ids 0 to 406 that skills,
// abilities and fragments share): eight flag bytes and a cap per kind, fixed in the program.
// Flag 0: applied once per hit group; 1: critical hits apply; 3: attack power-ups apply; 4: heal
// power-ups apply; 6: power percent applies; 7: offensive (can miss, takes the boss-part factor).
// Flags 2 and 5 are set for no kind. The cap is the highest percent bonus that modifiers may give
// the effect (9999: unlimited).
#pragma once

#include <cstdint>

struct SkillEffectKindEntry {
    uint8_t flags[8];
    int32_t limit;
};
static_assert(sizeof(SkillEffectKindEntry) == 12);

class SkillEffectKind {
public:
    static constexpr int32_t kKindCount = 407;
    static constexpr int32_t kFlagCount = 8;
    static constexpr int32_t kUnlimited = 9999;

    static bool isValid(int32_t kind) { return kind >= 0 && kind < kKindCount; }
    // Null outside 0 to 406.
    static const SkillEffectKindEntry* getEntry(int32_t kind);
    // Flag byte i (0 to 7) of the kind; 0 for a kind or a flag outside the table.
    static int32_t getFlag(int32_t kind, int32_t flag);
    // 9999 outside the table.
    static int32_t getLimit(int32_t kind);
};
