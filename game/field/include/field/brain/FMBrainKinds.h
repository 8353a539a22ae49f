// The brains of the field characters the player does not steer, by brain kind: the NPC brain (2)
// and the enemy brain (3). The character's brain factory asks here first.
#pragma once

#include <cstdint>

class FMBrainBase;
class FMICharacter;

// A new brain of the kind for the character, or null for the kinds made elsewhere.
FMBrainBase* makeFieldBrainOfKind(int32_t mode, FMICharacter& owner, int32_t savedValue);
