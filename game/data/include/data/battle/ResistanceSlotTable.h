// The twelve resistance slots: the six damage-modifying attributes (ATT_ values) and the six
// automatic resistance effects (ACT_ values), each with its slot number 0 to 11. The party-member
// logic collects a member's automatic resistances without repeats and turns resistance attributes
// into slots through these lookups.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int32_t kResistSlotCount = 12;

// True when att is one of the six resistance attributes.
bool isResistAttribute(int32_t att);
// True when act is one of the six automatic resistance effects.
bool isAutoResistAct(int32_t act);
// The slot (0 to 5) of a resistance attribute; -1 for any other value.
int32_t getResistAttributeSlot(int32_t att);
// The slot (6 to 11) of an automatic resistance effect; -1 for any other value.
int32_t getAutoResistSlot(int32_t act);
// Appends act to list when it is an automatic resistance effect not yet in the list.
void addAutoResistAct(int32_t act, std::vector<int32_t>& list);
