// Attribute kinds and attribute modifiers. An attribute kind is 0 to 7; a modifier id is 8 to 37
// and names a constant row of up to four kinds it applies to, a damage factor and an amount. The
// party and growth data gather a member's modifier ids into a list, at most one per first kind,
// and the battle picks the strongest factor or amount of a list for one kind.
#pragma once

#include <cstdint>
#include <vector>

struct BtlAttrModifierRow {
    int32_t kinds[4]; // -1 marks an empty place
    float factor;
    int32_t amount;

    static bool hasKind(const BtlAttrModifierRow& row, int32_t kind);
};

inline constexpr int32_t kAttrKindCount = 8;
inline constexpr int32_t kFirstAttrModifierId = 8;
inline constexpr int32_t kAttrModifierEnd = 38;

// The row of a modifier id 8 to 37; null for any other value.
const BtlAttrModifierRow* getAttrModifierRow(int32_t id);
// The row's amount (factor) when kind is 0 to 7, id 8 to 37 and the row names kind; else 0 (1.0).
int32_t getAttrModifierAmount(int32_t kind, int32_t id);
float getAttrModifierFactor(int32_t kind, int32_t id);
// Over a list of modifier ids for one kind: the largest positive amount, else the most negative,
// else 0; the largest factor above 1.0, else the smallest below it, else 1.0.
int32_t maxAttrModifierAmount(int32_t kind, const std::vector<int32_t>& ids);
float pickAttrModifierFactor(int32_t kind, const std::vector<int32_t>& ids);

inline bool isAttrModifierId(int32_t id) { return id > 7; }
inline bool isAttrKindId(int32_t id) { return id >= 0 && id <= 7; }
// Adds modifier id to a list of modifier ids, keeping one per first kind: 9 takes the place of 8
// and 8 never replaces 9; an id 10 to 37 replaces the element with its first kind when that
// element's factor is greater, and is appended when no element has it. Other ids are ignored.
void addAttrModifierId(int32_t id, std::vector<int32_t>& ids);
// Appends id when it is an attribute kind (0 to 7).
void addAttrKindId(int32_t id, std::vector<int32_t>& ids);
